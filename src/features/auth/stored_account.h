#pragma once

#include "core/common/clock.h"
#include "core/common/json.h"
#include "features/auth/user_session.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <optional>

// One saved account of the secure store. QML reads everything but the token, which never leaves C++.
struct StoredAccount
{
    Q_GADGET
    Q_PROPERTY(QString key READ key CONSTANT FINAL)
    Q_PROPERTY(QVariant userId READ userIdValue CONSTANT FINAL)
    Q_PROPERTY(QString name MEMBER name CONSTANT FINAL)
    Q_PROPERTY(QString avatar MEMBER avatar CONSTANT FINAL)
    Q_PROPERTY(QVariant levelId READ levelIdValue CONSTANT FINAL)
    Q_PROPERTY(QVariant exp READ expValue CONSTANT FINAL)
    Q_PROPERTY(QVariant nekoCoin READ nekoCoinValue CONSTANT FINAL)
    Q_PROPERTY(QDateTime lastUsedAt READ lastUsedAtValue CONSTANT FINAL)

public:
    QString accessToken;
    std::optional<qint64> userId;
    QString name = defaultName();
    QString avatar;
    std::optional<qint64> levelId;
    std::optional<qint64> exp;
    std::optional<double> nekoCoin;
    std::optional<QDateTime> lastUsedAt; // local time

    // Reads an entry of the stored list; a field that does not read takes its default.
    static StoredAccount fromJson(const Json &object);
    // Keys in a fixed order; the optional fields only when set, the last use as whole milliseconds.
    Json toJson() const;
    // The member of a session, used now.
    static StoredAccount fromSession(const UserSession &session, const Clock &clock = Clock::system());
    // The member as the account was saved: what a start shows when the service cannot check the token.
    UserSession toSession() const;

    // Identifies an account within one run: "u" and the user id when known, else "t" and a hash of the
    // token. Never stored, so the hash only has to be stable for the run.
    static QString keyFor(std::optional<qint64> userId, const QString &token);
    QString key() const { return keyFor(userId, accessToken); }

    static QString defaultName() { return QStringLiteral("已登录用户"); }

    // Null (or an invalid time) when unknown.
    QVariant userIdValue() const;
    QVariant levelIdValue() const;
    QVariant expValue() const;
    QVariant nekoCoinValue() const;
    QDateTime lastUsedAtValue() const { return lastUsedAt.value_or(QDateTime()); }

    bool operator==(const StoredAccount &) const = default;
};
