#pragma once

#include "core/common/json.h"

#include <QMetaType>
#include <QtQml/qqmlregistration.h>

// The member's unread counters as the service reports them. A value.
class NotifyCounts
{
    Q_GADGET
    QML_VALUE_TYPE(notifyCounts)
    Q_PROPERTY(qint64 like READ like CONSTANT FINAL)
    Q_PROPERTY(qint64 comment READ comment CONSTANT FINAL)
    Q_PROPERTY(qint64 mention READ mention CONSTANT FINAL)
    Q_PROPERTY(qint64 system READ system CONSTANT FINAL)
    Q_PROPERTY(qint64 message READ message CONSTANT FINAL)

public:
    struct Fields
    {
        qint64 like = 0;
        qint64 comment = 0;
        qint64 mention = 0;
        qint64 system = 0;
        qint64 message = 0; // private messages
    };

    NotifyCounts() = default;
    explicit NotifyCounts(Fields fields) : m_fields(fields) {}

    // Each counter 0 when missing or unreadable; data that is not an object gives zeros.
    static NotifyCounts fromJson(const Json &data);

    qint64 like() const { return m_fields.like; }
    qint64 comment() const { return m_fields.comment; }
    qint64 mention() const { return m_fields.mention; }
    qint64 system() const { return m_fields.system; }
    qint64 message() const { return m_fields.message; }

private:
    Fields m_fields;
};
