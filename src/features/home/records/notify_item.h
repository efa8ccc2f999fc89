#pragma once

#include "core/common/json.h"

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

// One notification: who sent it, when, its text and the comment or resource it concerns. A value.
class NotifyItem
{
    Q_GADGET
    QML_VALUE_TYPE(notifyItem)
    Q_PROPERTY(qint64 senderId READ senderId CONSTANT FINAL)
    Q_PROPERTY(QString senderName READ senderName CONSTANT FINAL)
    Q_PROPERTY(QString senderAvatar READ senderAvatar CONSTANT FINAL)
    // QML sees a missing value as undefined.
    Q_PROPERTY(QVariant time READ timeValue CONSTANT FINAL)
    Q_PROPERTY(QString body READ body CONSTANT FINAL)
    Q_PROPERTY(QVariant commentId READ commentIdValue CONSTANT FINAL)
    Q_PROPERTY(QVariant areaId READ areaIdValue CONSTANT FINAL)
    Q_PROPERTY(QVariant resourceId READ resourceIdValue CONSTANT FINAL)
    Q_PROPERTY(QVariant resourceType READ resourceTypeValue CONSTANT FINAL)

public:
    struct Fields
    {
        qint64 senderId = 0;
        QString senderName; // "" when the service leaves it out; the card looks the profile up
        QString senderAvatar;
        std::optional<QDateTime> time;
        QString body; // plain text
        std::optional<qint64> commentId;
        std::optional<qint64> areaId;
        std::optional<qint64> resourceId;
        // 0 article, 1 video, 3 feed, 4 comment (a feed named in words reads as 4, see fromJson).
        std::optional<int> resourceType;
    };

    NotifyItem() = default;
    explicit NotifyItem(Fields fields) : m_fields(std::move(fields)) {}

    static NotifyItem fromJson(const Json &item);
    // Data itself, or the first present of its "list", "items", "data", "notifications"; objects only,
    // nothing dropped, the service's order.
    static QList<NotifyItem> listFromJson(const Json &data);

    qint64 senderId() const { return m_fields.senderId; }
    const QString &senderName() const { return m_fields.senderName; }
    const QString &senderAvatar() const { return m_fields.senderAvatar; }
    const std::optional<QDateTime> &time() const { return m_fields.time; }
    const QString &body() const { return m_fields.body; }
    std::optional<qint64> commentId() const { return m_fields.commentId; }
    std::optional<qint64> areaId() const { return m_fields.areaId; }
    std::optional<qint64> resourceId() const { return m_fields.resourceId; }
    std::optional<int> resourceType() const { return m_fields.resourceType; }

private:
    QVariant timeValue() const;
    QVariant commentIdValue() const;
    QVariant areaIdValue() const;
    QVariant resourceIdValue() const;
    QVariant resourceTypeValue() const;

    Fields m_fields;
};
