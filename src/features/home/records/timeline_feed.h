#pragma once

#include "core/common/json.h"
#include "core/network/content_preview.h"
#include "features/home/rich_text/comment_span.h"

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

// One short post of the timeline, a member's feed tab or the feed page. A value: built once, never changed.
class TimelineFeed
{
    Q_GADGET
    QML_VALUE_TYPE(timelineFeed)
    Q_PROPERTY(qint64 id READ id CONSTANT FINAL)
    Q_PROPERTY(QString authorName READ authorName CONSTANT FINAL)
    // As text, which QML hands on whole: a JS number rounds an id past 2^53 into another member's.
    Q_PROPERTY(QVariant authorId READ authorIdValue CONSTANT FINAL)
    Q_PROPERTY(QString authorAvatar READ authorAvatar CONSTANT FINAL)
    Q_PROPERTY(QString text READ text CONSTANT FINAL)
    Q_PROPERTY(QVariantList spans READ spansValue CONSTANT FINAL)
    Q_PROPERTY(QVariant createdAt READ createdAtValue CONSTANT FINAL)
    Q_PROPERTY(qint64 likeCount READ likeCount CONSTANT FINAL)
    Q_PROPERTY(qint64 commentCount READ commentCount CONSTANT FINAL)
    Q_PROPERTY(qint64 viewCount READ viewCount CONSTANT FINAL)
    Q_PROPERTY(QStringList images READ images CONSTANT FINAL)
    // A ContentPreview, or undefined when the post refers to nothing.
    Q_PROPERTY(QVariant resource READ resourceValue CONSTANT FINAL)
    Q_PROPERTY(bool isAutoSync READ isAutoSync CONSTANT FINAL)

public:
    struct Fields
    {
        qint64 id = 0;
        QString authorName;
        std::optional<qint64> authorId;
        QString authorAvatar;
        QString text; // plain text of the body; "暂无简介" for an empty one
        CommentSpans spans;
        std::optional<QDateTime> createdAt;
        qint64 likeCount = 0;
        qint64 commentCount = 0;
        qint64 viewCount = 0;
        QStringList images;
        std::optional<ContentPreview> resource; // what the post forwards or stands for
        bool isAutoSync = false;                // created by the service for another item
    };

    TimelineFeed() = default;
    explicit TimelineFeed(Fields fields) : m_fields(std::move(fields)) {}

    // Reads a post; the entries of a non-empty "feed" object win over the outer ones. Never fails.
    static TimelineFeed fromJson(const Json &item);
    // data itself or data."list" | "feeds" | "data"; objects only; identifier 0 dropped.
    static QList<TimelineFeed> listFromJson(const Json &data);

    const Fields &fields() const { return m_fields; }

    qint64 id() const { return m_fields.id; }
    const QString &authorName() const { return m_fields.authorName; }
    std::optional<qint64> authorId() const { return m_fields.authorId; }
    const QString &authorAvatar() const { return m_fields.authorAvatar; }
    const QString &text() const { return m_fields.text; }
    const CommentSpans &spans() const { return m_fields.spans; }
    const std::optional<QDateTime> &createdAt() const { return m_fields.createdAt; }
    qint64 likeCount() const { return m_fields.likeCount; }
    qint64 commentCount() const { return m_fields.commentCount; }
    qint64 viewCount() const { return m_fields.viewCount; }
    const QStringList &images() const { return m_fields.images; }
    const std::optional<ContentPreview> &resource() const { return m_fields.resource; }
    bool isAutoSync() const { return m_fields.isAutoSync; }

private:
    QVariant authorIdValue() const;
    QVariantList spansValue() const;
    QVariant createdAtValue() const;
    QVariant resourceValue() const;

    Fields m_fields;
};
