#pragma once

#include "features/home/records/user_profile.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

class AppController;
class PendingResult;

// The blacklist page's state: the blacklisted members (none until the first answer), the login hint or the
// last load's failure, and the members whose unblock runs.
class BlacklistState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *controller READ controller WRITE setController NOTIFY controllerChanged FINAL)
    // {id, name, avatar (filtered), subtitle, pending}; empty until loaded.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed FINAL)
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed FINAL)
    Q_PROPERTY(QString error READ error NOTIFY changed FINAL)
    // What the empty layout says: the error, or "黑名单为空".
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed FINAL)
    // "重试" is offered for a failed load only, never for the login hint.
    Q_PROPERTY(bool canRetry READ canRetry NOTIFY changed FINAL)

public:
    explicit BlacklistState(QObject *parent = nullptr);

    QObject *controller() const { return m_controllerObject; }
    void setController(QObject *controller);
    const std::optional<QList<UserProfile>> &users() const { return m_users; }
    QVariantList rows() const;
    bool loaded() const { return m_users.has_value(); }
    QString error() const { return m_error.value_or(QString()); }
    QString emptyText() const;
    bool canRetry() const;
    const QSet<qint64> &pendingIds() const { return m_pendingIds; }

    QCoro::Task<> load();
    QCoro::Task<> unblock(qint64 userId);

    Q_INVOKABLE void start();
    Q_INVOKABLE void retry();
    Q_INVOKABLE PendingResult *startRefresh();
    // A row's member as its button holds it (text, see idFromValue).
    Q_INVOKABLE void startUnblock(const QVariant &userId);

Q_SIGNALS:
    void controllerChanged();
    void changed();

private:
    QPointer<QObject> m_controllerObject;
    QPointer<AppController> m_controller;
    std::optional<QList<UserProfile>> m_users;
    std::optional<QString> m_error;
    QSet<qint64> m_pendingIds;
    bool m_started = false;
};
