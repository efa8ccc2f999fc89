/*
 * Turns one loosely shaped JSON object of the latest feed into a typed item. fromJson looks the
 * fields up, several of them under two alternative keys, and passes the filled Fields to the
 * constructor; a missing number becomes 0 or stays unset instead of raising an error. Image and
 * time values go through imageUrl and timeOf on the way. The other methods derive what they return
 * from the stored fields: a list key, a preview card, a copy with new mark values, and variants
 * for QML.
 */
#include "features/latest/latest_kelvu_item.h"

#include "core/network/service_config.h"
#include "core/common/value_converters.h"

#include <cmath>

namespace {

const Json &nullJson()
{
    // Static, because callers receive a reference that must stay valid after the call returns.
    static const Json value;
    return value;
}

const Json &member(const Json &object, const char *key)
{
    return pick(object, {key});
}

// The author's fields sit in "user"; the flat author keys count only when there is no user object at all.
const Json &authorValue(const Json &item, const Json &user, const char *userKey, const char *flatKey)
{
    if (const Json &value = member(user, userKey); !value.is_null())
        return value;
    // An empty "user" object lets the flat key count as well. One with other fields blocks it:
    // with {"user": {"id": 5}, "author": "x"} the name stays unset and "x" is not used, so two
    // sources are never mixed.
    return user.empty() ? member(item, flatKey) : nullJson();
}

// Upper bound in milliseconds for timeOf. It lies far below the largest qint64, so the rounding to
// an integer there cannot overflow.
constexpr double maxInstantMsecs = 8'640'000'000'000'000.0;

} // namespace

LatestKelvuItem LatestKelvuItem::fromJson(const Json &json)
{
    const Json &item = asMap(json);
    const Json &user = asMap(member(item, "user"));

    Fields fields;
    // An item without a usable identifier gets 0, which the repository's toItems takes as the sign
    // to drop it.
    fields.id = asInt(member(item, "id")).value_or(0);
    fields.type = asText(member(item, "type"), QStringLiteral("feed"));
    fields.title = asText(member(item, "title"));
    fields.content = asText(pick(item, {"content", "description"}));
    fields.cover = imageUrl(member(item, "cover"));
    fields.publishedAt = timeOf(pick(item, {"created_at", "created_at_timestamp"}));
    fields.authorName = asText(authorValue(item, user, "name", "author"));
    fields.authorId = asInt(authorValue(item, user, "id", "author_id"));
    fields.authorAvatar = imageUrl(authorValue(item, user, "avatar", "author_avatar"));
    fields.likeCount = asInt(pick(item, {"like_count", "likes"})).value_or(0);
    fields.commentCount = asInt(pick(item, {"comment_count", "comments"})).value_or(0);
    fields.viewCount = asInt(pick(item, {"view_count", "views"})).value_or(0);
    fields.category = asText(pick(item, {"category_name", "category"}));
    fields.sourceUrl = asText(pick(item, {"source_url", "url"}));
    fields.markCount = asInt(member(item, "mark_count")).value_or(0);
    const Json &marked = member(item, "marked_by_me");
    // The type is tested first because get<bool>() throws on a value that is not a boolean. A
    // number such as 1 therefore counts as not marked.
    fields.markedByMe = marked.is_boolean() && marked.get<bool>();
    return LatestKelvuItem(std::move(fields));
}

QString LatestKelvuItem::imageUrl(const Json &value)
{
    const QString text = trimmedText(asText(value));
    if (text.isEmpty())
        return text;
    if (text.startsWith(u"//"))
        return QStringLiteral("https:") + text;
    const ServiceConfig &config = ServiceConfig::current();
    if (text.startsWith(u"/static/"))
        return config.cdnBase + text;
    if (text.startsWith(u"static/"))
        return config.cdnBase + u'/' + text;
    const QString legacyStatic = config.legacyResourceBase + QStringLiteral("/static/");
    // Only the host part is cut off, so the path keeps its leading slash: the older base followed
    // by "/static/a.png" becomes cdnBase followed by "/static/a.png".
    if (!config.legacyResourceBase.isEmpty() && text.startsWith(legacyStatic))
        return config.cdnBase + text.mid(config.legacyResourceBase.size());
    return text;
}

std::optional<QDateTime> LatestKelvuItem::timeOf(const Json &value)
{
    if (value.is_string()) {
        // A text that is not a date-time does not end the search; it goes on to the numeric
        // reading below.
        if (std::optional<QDateTime> parsed = isoDateTime(asText(value)))
            return parsed;
    }
    const std::optional<double> seconds = asDouble(value);
    // NaN and the infinities must be turned away before std::llround, whose result for them is
    // unspecified. Zero and negative numbers count as no time.
    if (!seconds || !std::isfinite(*seconds) || *seconds <= 0)
        return std::nullopt;
    // The fraction survives as milliseconds: 1700000000.5 seconds become 1700000000500.
    const double msecs = *seconds * 1000.0;
    if (msecs > maxInstantMsecs)
        return std::nullopt;
    // std::llround rounds halves away from zero.
    return QDateTime::fromMSecsSinceEpoch(std::llround(msecs), Qt::LocalTime);
}

QString LatestKelvuItem::stableId() const
{
    // The type is part of the key so that equal identifiers of different types stay apart:
    // "video-7" and "article-7".
    return m_fields.type + u'-' + QString::number(m_fields.id);
}

ContentPreview LatestKelvuItem::contentPreview() const
{
    ContentPreview::Fields preview;
    preview.id = m_fields.id;
    // An untitled item shows its content as the title, so the same text then appears as title and
    // summary.
    preview.title = m_fields.title.isEmpty() ? m_fields.content : m_fields.title;
    preview.summary = m_fields.content;
    preview.cover = m_fields.cover;
    preview.authorName = m_fields.authorName;
    preview.category = m_fields.category;
    // Two kinds exist here: whatever is not "video", the default "feed" included, opens as an
    // article.
    preview.type = isVideo() ? ContentPreview::videoType : ContentPreview::articleType;
    preview.likeCount = m_fields.likeCount;
    preview.commentCount = m_fields.commentCount;
    preview.viewCount = m_fields.viewCount;
    return ContentPreview(std::move(preview));
}

LatestKelvuItem LatestKelvuItem::copyWith(qint64 markCount, bool markedByMe) const
{
    Fields fields = m_fields;
    fields.markCount = markCount;
    fields.markedByMe = markedByMe;
    return LatestKelvuItem(std::move(fields));
}

QVariant LatestKelvuItem::publishedAtValue() const
{
    return m_fields.publishedAt ? QVariant(*m_fields.publishedAt) : QVariant();
}

QVariant LatestKelvuItem::authorIdValue() const
{
    return m_fields.authorId ? QVariant(QString::number(*m_fields.authorId)) : QVariant();
}
