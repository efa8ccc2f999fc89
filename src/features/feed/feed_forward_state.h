#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class AppController;

// The forwarder's state: what is forwarded (as the opening page handed it), the member's comment and the
// busy flag of the send.
class FeedForwardState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *controller READ controller WRITE setController NOTIFY controllerChanged FINAL)
    // The item as the page is handed it (text, see idFromValue); null while it names nothing.
    Q_PROPERTY(QVariant resourceId READ resourceIdValue WRITE setResourceId NOTIFY resourceChanged FINAL)
    // 0 article, 1 video, 3 feed.
    Q_PROPERTY(int resourceType READ resourceType WRITE setResourceType NOTIFY resourceChanged FINAL)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY resourceChanged FINAL)
    Q_PROPERTY(QString cover READ cover WRITE setCover NOTIFY resourceChanged FINAL)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged FINAL)
    Q_PROPERTY(bool publishing READ publishing NOTIFY publishingChanged FINAL)
    Q_PROPERTY(QString typeLabel READ typeLabel NOTIFY resourceChanged FINAL)
    // The title trimmed, or "未命名" and the type label.
    Q_PROPERTY(QString shownTitle READ shownTitle NOTIFY resourceChanged FINAL)
    // The cover through the address filter; empty for none.
    Q_PROPERTY(QString coverAddress READ coverAddress NOTIFY resourceChanged FINAL)

public:
    explicit FeedForwardState(QObject *parent = nullptr);

    static QString typeLabelOf(int resourceType);

    QObject *controller() const { return m_controllerObject; }
    void setController(QObject *controller);
    // 0 while the page was handed no id it can read: the forward is refused before it is sent.
    qint64 resourceId() const { return m_resourceId; }
    void setResourceId(const QVariant &id);
    QVariant resourceIdValue() const { return m_resourceId > 0 ? QVariant(m_resourceId) : QVariant(); }
    int resourceType() const { return m_resourceType; }
    void setResourceType(int type);
    QString title() const { return m_title; }
    void setTitle(const QString &title);
    QString cover() const { return m_cover; }
    void setCover(const QString &cover);
    QString text() const { return m_text; }
    void setText(const QString &text);
    bool publishing() const { return m_publishing; }
    QString typeLabel() const { return typeLabelOf(m_resourceType); }
    QString shownTitle() const;
    QString coverAddress() const;

    QCoro::Task<> publish();
    Q_INVOKABLE void startPublish();

Q_SIGNALS:
    void controllerChanged();
    void resourceChanged();
    void textChanged();
    void publishingChanged();

private:
    QPointer<QObject> m_controllerObject;
    QPointer<AppController> m_controller;
    qint64 m_resourceId = 0;
    int m_resourceType = 0;
    QString m_title;
    QString m_cover;
    QString m_text;
    bool m_publishing = false;
};
