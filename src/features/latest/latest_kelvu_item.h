#pragma once

#include "core/common/json.h"
#include "core/network/content_preview.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

// One item of the latest-content feed. A value: built once, never changed.
class LatestKelvuItem
{
    Q_GADGET
    QML_VALUE_TYPE(latestKelvuItem)
    Q_PROPERTY(qint64 id READ id CONSTANT FINAL)
    Q_PROPERTY(QString type READ type CONSTANT FINAL)
    Q_PROPERTY(QString title READ title CONSTANT FINAL)
    Q_PROPERTY(QString content READ content CONSTANT FINAL)
    Q_PROPERTY(QString cover READ cover CONSTANT FINAL)
    // QML sees a missing time or author as undefined.
    Q_PROPERTY(QVariant publishedAt READ publishedAtValue CONSTANT FINAL)
    Q_PROPERTY(QString authorName READ authorName CONSTANT FINAL)
    // As text, which QML hands on whole: a JS number rounds an id past 2^53 into another member's.
    Q_PROPERTY(QVariant authorId READ authorIdValue CONSTANT FINAL)
    Q_PROPERTY(QString authorAvatar READ authorAvatar CONSTANT FINAL)
    Q_PROPERTY(qint64 likeCount READ likeCount CONSTANT FINAL)
    Q_PROPERTY(qint64 commentCount READ commentCount CONSTANT FINAL)
    Q_PROPERTY(qint64 viewCount READ viewCount CONSTANT FINAL)
    Q_PROPERTY(QString category READ category CONSTANT FINAL)
    Q_PROPERTY(QString sourceUrl READ sourceUrl CONSTANT FINAL)
    Q_PROPERTY(qint64 markCount READ markCount CONSTANT FINAL)
    Q_PROPERTY(bool markedByMe READ markedByMe CONSTANT FINAL)
    Q_PROPERTY(QString stableId READ stableId CONSTANT FINAL)
    Q_PROPERTY(bool isVideo READ isVideo CONSTANT FINAL)
    Q_PROPERTY(bool isArticle READ isArticle CONSTANT FINAL)
    Q_PROPERTY(ContentPreview contentPreview READ contentPreview CONSTANT FINAL)

public:
    struct Fields
    {
        qint64 id = 0;
        QString type = QStringLiteral("feed"); // "video", "article", "feed" or any other text as delivered
        QString title;
        QString content; // may hold HTML tags
        QString cover;
        std::optional<QDateTime> publishedAt;
        QString authorName;
        std::optional<qint64> authorId;
        QString authorAvatar;
        qint64 likeCount = 0;
        qint64 commentCount = 0;
        qint64 viewCount = 0;
        QString category;
        QString sourceUrl; // the item's address on the site
        qint64 markCount = 0;
        bool markedByMe = false; // by the member named in the request
    };

    LatestKelvuItem() = default;
    explicit LatestKelvuItem(Fields fields) : m_fields(std::move(fields)) {}

    // Reads one item of either feed contract. Never fails.
    static LatestKelvuItem fromJson(const Json &item);

    // The service's image addresses: protocol-relative ones get https, "/static/" and "static/" paths and the
    // older resource host's "/static/" addresses move to the CDN; anything else stays as it is.
    static QString imageUrl(const Json &value);
    // The service's times: a date-time text, else a positive number of seconds (never milliseconds; fractions
    // kept). None for anything else.
    static std::optional<QDateTime> timeOf(const Json &value);

    const Fields &fields() const { return m_fields; }

    qint64 id() const { return m_fields.id; }
    const QString &type() const { return m_fields.type; }
    const QString &title() const { return m_fields.title; }
    const QString &content() const { return m_fields.content; }
    const QString &cover() const { return m_fields.cover; }
    const std::optional<QDateTime> &publishedAt() const { return m_fields.publishedAt; }
    const QString &authorName() const { return m_fields.authorName; }
    std::optional<qint64> authorId() const { return m_fields.authorId; }
    const QString &authorAvatar() const { return m_fields.authorAvatar; }
    qint64 likeCount() const { return m_fields.likeCount; }
    qint64 commentCount() const { return m_fields.commentCount; }
    qint64 viewCount() const { return m_fields.viewCount; }
    const QString &category() const { return m_fields.category; }
    const QString &sourceUrl() const { return m_fields.sourceUrl; }
    qint64 markCount() const { return m_fields.markCount; }
    bool markedByMe() const { return m_fields.markedByMe; }

    // Type, "-" and identifier: the key of the latest list and of the remembered marks.
    QString stableId() const;
    bool isVideo() const { return m_fields.type == u"video"; }
    bool isArticle() const { return m_fields.type == u"article"; }
    // The card the shared content pages open.
    ContentPreview contentPreview() const;
    LatestKelvuItem copyWith(qint64 markCount, bool markedByMe) const;

private:
    QVariant publishedAtValue() const;
    QVariant authorIdValue() const;

    Fields m_fields;
};
