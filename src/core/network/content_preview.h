#pragma once

#include "core/common/json.h"

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The card of one video, article or feed. A value: built once, never changed.
class ContentPreview
{
    Q_GADGET
    QML_VALUE_TYPE(contentPreview)
    Q_PROPERTY(qint64 id READ id CONSTANT FINAL)
    Q_PROPERTY(QString title READ title CONSTANT FINAL)
    Q_PROPERTY(QString summary READ summary CONSTANT FINAL)
    Q_PROPERTY(QString cover READ cover CONSTANT FINAL)
    Q_PROPERTY(QString authorName READ authorName CONSTANT FINAL)
    Q_PROPERTY(QString category READ category CONSTANT FINAL)
    Q_PROPERTY(int type READ type CONSTANT FINAL)
    Q_PROPERTY(qint64 likeCount READ likeCount CONSTANT FINAL)
    Q_PROPERTY(qint64 commentCount READ commentCount CONSTANT FINAL)
    Q_PROPERTY(qint64 viewCount READ viewCount CONSTANT FINAL)
    // QML sees a missing author or time as undefined.
    Q_PROPERTY(QVariant authorId READ authorIdValue CONSTANT FINAL)
    Q_PROPERTY(QString authorAvatar READ authorAvatar CONSTANT FINAL)
    Q_PROPERTY(QVariant createdAt READ createdAtValue CONSTANT FINAL)

public:
    // Resource types.
    static constexpr int articleType = 0;
    static constexpr int videoType = 1;
    static constexpr int feedType = 3;
    static constexpr int commentType = 4;

    struct Fields
    {
        qint64 id = 0;
        QString title;
        QString summary; // as delivered: plain text, HTML or Quill-delta JSON
        QString cover;   // normalised address or ""
        QString authorName;
        QString category; // category or tag label
        int type = articleType;
        qint64 likeCount = 0;
        qint64 commentCount = 0;
        qint64 viewCount = 0;
        std::optional<qint64> authorId;
        QString authorAvatar;
        std::optional<QDateTime> createdAt;
    };

    ContentPreview() = default;
    explicit ContentPreview(Fields fields) : m_fields(std::move(fields)) {}

    // Reads a card; the entries of a non-empty "resource_info" win over the outer ones. Never fails.
    static ContentPreview fromJson(const Json &item);
    // The standard list of cards: data itself or data."list"; objects only; identifier 0 dropped.
    static QList<ContentPreview> listFromJson(const Json &data);

    // The fields, for building a changed copy.
    const Fields &fields() const { return m_fields; }

    qint64 id() const { return m_fields.id; }
    const QString &title() const { return m_fields.title; }
    const QString &summary() const { return m_fields.summary; }
    const QString &cover() const { return m_fields.cover; }
    const QString &authorName() const { return m_fields.authorName; }
    const QString &category() const { return m_fields.category; }
    int type() const { return m_fields.type; }
    qint64 likeCount() const { return m_fields.likeCount; }
    qint64 commentCount() const { return m_fields.commentCount; }
    qint64 viewCount() const { return m_fields.viewCount; }
    std::optional<qint64> authorId() const { return m_fields.authorId; }
    const QString &authorAvatar() const { return m_fields.authorAvatar; }
    const std::optional<QDateTime> &createdAt() const { return m_fields.createdAt; }

    // A video card opens the video page, every other type the article page.
    bool isVideo() const { return m_fields.type == videoType; }

private:
    QVariant authorIdValue() const;
    QVariant createdAtValue() const;

    Fields m_fields;
};
