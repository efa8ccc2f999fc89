#pragma once

#include "core/network/content_preview.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

class AppController;

// The author of an item with a follow button. The follow state is asked once at start (signed in, someone
// else's item) and changes only to what the service confirmed.
class AuthorBarState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *controller READ controller WRITE setController NOTIFY controllerChanged FINAL)
    Q_PROPERTY(ContentPreview preview READ preview WRITE setPreview NOTIFY previewChanged FINAL)
    // True, false, or null until known.
    Q_PROPERTY(QVariant following READ followingValue NOTIFY followChanged FINAL)
    Q_PROPERTY(bool busy READ busy NOTIFY followChanged FINAL)
    Q_PROPERTY(bool hasAuthor READ hasAuthor NOTIFY previewChanged FINAL)
    Q_PROPERTY(bool isOwnProfile READ isOwnProfile NOTIFY previewChanged FINAL)
    // "Kelvu 用户" for an author without a name.
    Q_PROPERTY(QString displayName READ displayName NOTIFY previewChanged FINAL)
    // The avatar's fallback: the name's first UTF-16 unit, or "?".
    Q_PROPERTY(QString initial READ initial NOTIFY previewChanged FINAL)
    Q_PROPERTY(QString followLabel READ followLabel NOTIFY followChanged FINAL)

public:
    explicit AuthorBarState(QObject *parent = nullptr);

    QObject *controller() const { return m_controllerObject; }
    void setController(QObject *controller);
    const ContentPreview &preview() const { return m_preview; }
    void setPreview(const ContentPreview &preview);

    const std::optional<bool> &following() const { return m_following; }
    bool busy() const { return m_busy; }
    bool hasAuthor() const { return m_preview.authorId().has_value(); }
    bool isOwnProfile() const;
    QString displayName() const;
    QString initial() const;
    QString followLabel() const { return m_following.value_or(false) ? QStringLiteral("已关注") : QStringLiteral("关注"); }

    Q_INVOKABLE void start();
    Q_INVOKABLE void toggleFollow() { startTask(changeFollow()); }
    Q_INVOKABLE void openProfile();

    QCoro::Task<> loadStatus();
    QCoro::Task<> changeFollow();

Q_SIGNALS:
    void controllerChanged();
    void previewChanged();
    void followChanged();

private:
    QVariant followingValue() const { return m_following ? QVariant(*m_following) : QVariant(); }
    void startTask(QCoro::Task<> task);

    QPointer<QObject> m_controllerObject;
    QPointer<AppController> m_controller;
    ContentPreview m_preview;
    std::optional<bool> m_following;
    bool m_busy = false;
    bool m_started = false;
};
