#pragma once

#include "features/home/records/notify_item.h"
#include "features/home/records/resource_ref.h"
#include "features/home/records/user_profile.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

class AppController;

// One like, comment or mention notification: who sent it (the profile looked up when the notice leaves the
// name out) and the opening of the content it concerns. The content is found from the resource, else through
// the comment, else through the comment area; then only the page of its own kind is tried, after a request
// that proves the content is there. While the opened page is shown the card opens nothing else.
class NotifyCardState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *controller READ controller WRITE setController NOTIFY itemChanged FINAL)
    // A NotifyItem.
    Q_PROPERTY(QVariant item READ itemValue WRITE setItemValue NOTIFY itemChanged FINAL)
    Q_PROPERTY(QString senderName READ senderName NOTIFY senderChanged FINAL)
    Q_PROPERTY(QString senderAvatar READ senderAvatar NOTIFY senderChanged FINAL)
    Q_PROPERTY(QString senderLetter READ senderLetter NOTIFY senderChanged FINAL)
    Q_PROPERTY(bool canOpenSender READ canOpenSender NOTIFY itemChanged FINAL)
    Q_PROPERTY(bool canOpenReference READ canOpenReference NOTIFY itemChanged FINAL)
    Q_PROPERTY(bool opening READ opening NOTIFY openingChanged FINAL)

public:
    explicit NotifyCardState(QObject *parent = nullptr);

    QObject *controller() const { return m_controllerObject; }
    void setController(QObject *controller);
    const NotifyItem &item() const { return m_item; }
    void setItem(const NotifyItem &item);
    QVariant itemValue() const { return QVariant::fromValue(m_item); }
    void setItemValue(const QVariant &item) { setItem(item.value<NotifyItem>()); }
    QString senderName() const;
    QString senderAvatar() const;
    QString senderLetter() const;
    bool canOpenSender() const { return m_item.senderId() != 0; }
    bool canOpenReference() const;
    bool opening() const { return m_opening; }

    // The sender's profile, from the run's cache or asked for, when the notice leaves the name out.
    QCoro::Task<> loadSender();
    // Returns once the opened page was closed again, or after the notice of a failure.
    QCoro::Task<> openReference();

    Q_INVOKABLE void start();
    Q_INVOKABLE void startOpenReference();
    Q_INVOKABLE void openSender() const;
    Q_INVOKABLE QString timeLabel(const QVariant &time) const;

    // The page kinds tried for a resource type, in order: its own alone, or every kind for a type not known.
    static QList<int> attemptKinds(int resourceType);

Q_SIGNALS:
    void itemChanged();
    void senderChanged();
    void openingChanged();

private:
    QCoro::Task<std::optional<ResourceRef>> resolveResource();
    QCoro::Task<std::optional<ResourceRef>> resolveComment(qint64 commentId);
    QCoro::Task<std::optional<ResourceRef>> resolveArea(qint64 areaId);
    QCoro::Task<bool> navigateToResource(qint64 id, int type);
    QCoro::Task<bool> tryOpen(int kind, qint64 id);
    void setOpening(bool opening);

    QPointer<QObject> m_controllerObject;
    QPointer<AppController> m_controller;
    NotifyItem m_item;
    std::optional<UserProfile> m_profile;
    bool m_opening = false;
};
