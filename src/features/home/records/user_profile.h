/*
 * Gives C++ and QML one read-only view of a member's profile. The data sits in a single Fields
 * struct: whoever builds a profile fills that struct, hands it to the explicit constructor, and
 * from then on it is read through the accessors that the QML properties also use. There are no
 * setters, so other numbers mean another profile, as copyWith gives. The level and experience have
 * two read paths, a std::optional for C++ and a QVariant for QML.
 */
#pragma once

#include "core/common/json.h"

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

// A member's public profile: headers, follow and fan lists, search results, the blacklist, comment authors.
// A value: built once, never changed.
class UserProfile
{
    Q_GADGET
    QML_VALUE_TYPE(userProfile)
    Q_PROPERTY(qint64 id READ id CONSTANT FINAL)
    Q_PROPERTY(QString name READ name CONSTANT FINAL)
    Q_PROPERTY(QString avatar READ avatar CONSTANT FINAL)
    Q_PROPERTY(QString avatarFrame READ avatarFrame CONSTANT FINAL)
    Q_PROPERTY(QString banner READ banner CONSTANT FINAL)
    Q_PROPERTY(QString bio READ bio CONSTANT FINAL)
    Q_PROPERTY(QString gender READ gender CONSTANT FINAL)
    // Undefined when unknown.
    Q_PROPERTY(QVariant levelId READ levelIdValue CONSTANT FINAL)
    Q_PROPERTY(QVariant exp READ expValue CONSTANT FINAL)
    Q_PROPERTY(qint64 fans READ fans CONSTANT FINAL)
    Q_PROPERTY(qint64 follows READ follows CONSTANT FINAL)
    Q_PROPERTY(qint64 totalLikes READ totalLikes CONSTANT FINAL)

public:
    struct Fields
    {
        qint64 id = 0;
        QString name;
        QString avatar;
        QString avatarFrame;
        QString banner;
        QString bio; // plain text; "暂无简介" when empty
        QString gender;
        // Empty means unknown, which is not the same as a known 0.
        std::optional<qint64> levelId;
        std::optional<qint64> exp;
        qint64 fans = 0;
        qint64 follows = 0;
        qint64 totalLikes = 0;
    };

    UserProfile() = default;
    // Takes the struct by value and moves it in, so a caller that passes a temporary or std::move
    // copies no strings.
    explicit UserProfile(Fields fields) : m_fields(std::move(fields)) {}

    // Reads a profile, unwrapping a non-empty "user" object. Never fails.
    static UserProfile fromJson(const Json &item);

    // The same profile with other follower and following counts.
    UserProfile copyWith(qint64 fans, qint64 follows) const;

    // The reference lives only as long as this profile; copy the struct to build a changed one.
    const Fields &fields() const { return m_fields; }

    qint64 id() const { return m_fields.id; }
    const QString &name() const { return m_fields.name; }
    const QString &avatar() const { return m_fields.avatar; }
    const QString &avatarFrame() const { return m_fields.avatarFrame; }
    const QString &banner() const { return m_fields.banner; }
    const QString &bio() const { return m_fields.bio; }
    const QString &gender() const { return m_fields.gender; }
    std::optional<qint64> levelId() const { return m_fields.levelId; }
    std::optional<qint64> exp() const { return m_fields.exp; }
    qint64 fans() const { return m_fields.fans; }
    qint64 follows() const { return m_fields.follows; }
    qint64 totalLikes() const { return m_fields.totalLikes; }

private:
    // QML cannot read a std::optional, so the levelId property goes through this getter instead of
    // levelId().
    QVariant levelIdValue() const;
    QVariant expValue() const;

    Fields m_fields;
};
