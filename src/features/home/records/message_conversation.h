#pragma once

#include "core/common/json.h"

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

// One row of the private-message conversation list. A value: built once, never changed.
class MessageConversation
{
    Q_GADGET
    QML_VALUE_TYPE(messageConversation)
    Q_PROPERTY(qint64 userId READ userId CONSTANT FINAL)
    Q_PROPERTY(QString name READ name CONSTANT FINAL)
    Q_PROPERTY(QString avatar READ avatar CONSTANT FINAL)
    Q_PROPERTY(QString lastMessage READ lastMessage CONSTANT FINAL)
    Q_PROPERTY(qint64 unread READ unread CONSTANT FINAL)
    // QML sees a missing time as undefined.
    Q_PROPERTY(QVariant time READ timeValue CONSTANT FINAL)

public:
    struct Fields
    {
        qint64 userId = 0; // the other member
        QString name;
        QString avatar;
        QString lastMessage; // plain text; "[图片]" for a message of images only
        qint64 unread = 0;
        std::optional<QDateTime> time;
    };

    MessageConversation() = default;
    explicit MessageConversation(Fields fields) : m_fields(std::move(fields)) {}

    static MessageConversation fromJson(const Json &item);
    // Data itself or data."list"; objects only; rows without a member dropped; the service's order.
    static QList<MessageConversation> listFromJson(const Json &data);

    qint64 userId() const { return m_fields.userId; }
    const QString &name() const { return m_fields.name; }
    const QString &avatar() const { return m_fields.avatar; }
    const QString &lastMessage() const { return m_fields.lastMessage; }
    qint64 unread() const { return m_fields.unread; }
    const std::optional<QDateTime> &time() const { return m_fields.time; }

private:
    QVariant timeValue() const;

    Fields m_fields;
};
