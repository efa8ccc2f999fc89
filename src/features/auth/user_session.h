#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <optional>

// The signed-in member. QML reads everything but the token, which never leaves C++.
struct UserSession
{
    Q_GADGET
    Q_PROPERTY(QVariant userId READ userIdValue CONSTANT FINAL)
    Q_PROPERTY(QString name MEMBER name CONSTANT FINAL)
    Q_PROPERTY(QString avatarUrl MEMBER avatarUrl CONSTANT FINAL)
    Q_PROPERTY(QVariant levelId READ levelIdValue CONSTANT FINAL)
    Q_PROPERTY(QVariant exp READ expValue CONSTANT FINAL)
    Q_PROPERTY(QVariant nekoCoin READ nekoCoinValue CONSTANT FINAL)

public:
    QString accessToken; // the token the service accepted
    std::optional<qint64> userId;
    QString name;
    QString avatarUrl; // absolute, or ""
    std::optional<qint64> levelId;
    std::optional<qint64> exp;
    std::optional<double> nekoCoin;

    // Null when unknown.
    QVariant userIdValue() const;
    QVariant levelIdValue() const;
    QVariant expValue() const;
    QVariant nekoCoinValue() const;

    bool operator==(const UserSession &) const = default;
};
