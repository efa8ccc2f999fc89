/*
 * Builds timeline posts from replies whose fields may sit in several places. listFromJson finds
 * the array and runs fromJson on its entries; fromJson flattens a nested "feed", then fills Fields
 * through chains of fallback keys. The item a post refers to is settled last by feedResource,
 * which either reads an embedded resource or, for automatic posts, builds a card from the post
 * itself. The QVariant getters at the end adapt the optionals and the spans for QML.
 */
#include "features/home/records/timeline_feed.h"

#include "features/home/rich_text/rich_text.h"
#include "core/common/value_converters.h"

namespace {

// A key chain that runs on into another object.
const Json &orElse(const Json &first, const Json &second)
{
    // Tests for null alone, so a count of 0 or an empty array in first is kept and second is not
    // consulted.
    return first.is_null() ? second : first;
}

// The service marks flags as true or 1; the text "1" does not count.
bool isTrueOrOne(const Json &value)
{
    // Comparing as double accepts both 1 and 1.0; 2 is not a set flag.
    return (value.is_boolean() && value.get<bool>()) || (value.is_number() && value.get<double>() == 1.0);
}

// A forwarded feed is not a card the service describes for us, so it is built from its own fields.
ContentPreview forwardedFeedPreview(const Json &r)
{
    const Json &ru = asMap(pick(r, {"user"}));
    const QString plain = trimmedText(toPlainText(asText(pick(r, {"title", "content", "summary"}))));

    ContentPreview::Fields fields;
    fields.id = asInt(pick(r, {"id", "resource_id"})).value_or(0);
    fields.title = plain.isEmpty() ? QStringLiteral("动态内容") : plain;
    fields.summary = plain;
    // The forwarded post's own "images" come first, then those in its "extra". The first image
    // becomes the cover, and the "cover" key is read only when there are none.
    const QStringList images = feedImages(orElse(pick(r, {"images"}), pick(asMap(pick(r, {"extra"})), {"images"})));
    fields.cover = images.isEmpty() ? coverUrl(pick(r, {"cover"})) : images.first();
    fields.authorName = asText(orElse(pick(ru, {"name", "username"}), pick(r, {"user_name"})));
    fields.category = QStringLiteral("动态");
    fields.type = ContentPreview::feedType;
    // Follows like_status.like, whose "count" is used when "like_count" is null.
    const Json &likeStatus = asMap(pick(asMap(pick(r, {"like_status"})), {"like"}));
    fields.likeCount = asInt(orElse(pick(r, {"like_count"}), pick(likeStatus, {"count"}))).value_or(0);
    fields.commentCount = asInt(pick(r, {"comment_count", "floor_count", "floor_num"})).value_or(0);
    fields.viewCount = asInt(pick(r, {"view_count", "views"})).value_or(0);
    // Left without a default, unlike the counts, so an unknown author stays distinct from an
    // author numbered 0.
    fields.authorId = asInt(orElse(pick(ru, {"id", "user_id"}), pick(r, {"user_id"})));
    fields.authorAvatar = coverUrl(pick(ru, {"avatar", "face"}));
    fields.createdAt = asDateTime(pick(r, {"created_at"}));
    return ContentPreview(std::move(fields));
}

// An automatic post announces another item; the post itself describes it.
ContentPreview announcedItemPreview(const Json &item, const Json &user, qint64 id, int type)
{
    ContentPreview::Fields fields;
    fields.id = id;
    fields.title = asText(pick(item, {"title"}));
    fields.summary = toPlainText(asText(pick(item, {"content"})));
    fields.cover = coverUrl(pick(item, {"cover"}));
    fields.authorName = asText(orElse(pick(user, {"name", "username"}), pick(item, {"user_name"})));
    fields.type = type;
    fields.likeCount = asInt(pick(item, {"like_count"})).value_or(0);
    fields.commentCount = asInt(pick(item, {"comment_count"})).value_or(0);
    fields.viewCount = asInt(pick(item, {"view_count"})).value_or(0);
    fields.authorId = asInt(pick(user, {"id", "user_id"}));
    fields.authorAvatar = coverUrl(pick(user, {"avatar", "face"}));
    return ContentPreview(std::move(fields));
}

std::optional<ContentPreview> feedResource(const Json &item, const Json &user, bool isAutoSync)
{
    const Json &r = asMap(pick(asMap(pick(item, {"extra"})), {"resource"}));
    // An embedded resource wins even on an automatic post. Only one of feed type needs the
    // hand-built card; other types go to ContentPreview's own reader.
    if (!r.empty()) {
        if (asResourceType(pick(r, {"type", "resource_type"})) != ContentPreview::feedType)
            return ContentPreview::fromJson(r);
        return forwardedFeedPreview(r);
    }
    // An ordinary post without an embedded resource refers to nothing, even if it carries a
    // "resource_id".
    if (!isAutoSync)
        return std::nullopt;
    const std::optional<qint64> id = asInt(pick(item, {"resource_id"}));
    const std::optional<qint64> type = asInt(pick(item, {"resource_type"}));
    // Both numbers are required and the id must be positive. With resource_id 42 and resource_type
    // 1 the card gets id 42 and type 1; with resource_id 0 there is no card.
    if (!id || !type || *id <= 0)
        return std::nullopt;
    return announcedItemPreview(item, user, *id, int(*type));
}

} // namespace

TimelineFeed TimelineFeed::fromJson(const Json &json)
{
    const Json &outer = asMap(json);
    const Json &nested = asMap(pick(outer, {"feed"}));
    // Has to live as long as the function body: item, and the references picked from it below, may
    // point into it.
    Json merged;
    if (!nested.empty()) {
        // Copies outer only when there is something to overlay. Outer {"id": 1, "user": U} with
        // feed {"id": 9} reads as id 9 and user U. A null in the nested object also replaces the
        // outer value.
        merged = outer;
        for (const auto &[key, value] : nested.items())
            merged[key] = value;
    }
    const Json &item = nested.empty() ? outer : merged;

    const Json &user = asMap(pick(item, {"user", "user_info"}));
    const Json &extra = asMap(pick(item, {"extra"}));
    const Json &resource = asMap(pick(extra, {"resource"}));
    const Json &like = asMap(pick(asMap(pick(item, {"like_status"})), {"like"}));
    // A post with no body of its own takes the embedded resource's summary or title as its text.
    const QString raw = asText(orElse(pick(item, {"content", "text", "summary"}), pick(resource, {"summary", "title"})));

    Fields fields;
    fields.id = asInt(pick(item, {"id", "feed_id"})).value_or(0);
    fields.authorName = asText(orElse(pick(user, {"name", "username"}), pick(item, {"user_name", "author"})));
    fields.authorId = asInt(orElse(pick(user, {"id", "user_id"}), pick(item, {"user_id", "author_id"})));
    fields.authorAvatar = coverUrl(orElse(pick(user, {"avatar", "face"}), pick(item, {"avatar", "user_avatar"})));
    fields.text = toPlainText(raw);
    // Uses the same raw body as the plain text above, so both describe one source even when it
    // came from the resource.
    fields.spans = commentSpans(raw);
    fields.createdAt = asDateTime(pick(item, {"created_at", "time", "createdAt"}));
    // Tries the post, then its like_status, then the resource. With no count on the post, a
    // like_status count of 7 gives 7, while a count of 0 on the post stays 0.
    fields.likeCount = asInt(orElse(orElse(pick(item, {"like_count", "likes"}), pick(like, {"count"})),
                                    pick(resource, {"like_count"})))
                           .value_or(0);
    fields.commentCount = asInt(orElse(pick(item, {"comment_count", "comments"}), pick(resource, {"comment_count"})))
                              .value_or(0);
    fields.viewCount = asInt(orElse(pick(item, {"view_count", "views"}), pick(resource, {"view_count"}))).value_or(0);
    fields.images = feedImages(orElse(pick(item, {"images", "image_list", "pictures"}), pick(extra, {"images"})));
    fields.isAutoSync = isTrueOrOne(pick(item, {"is_auto_sync"}));
    // Needs isAutoSync to be set already, since the flag decides whether the post may stand in for
    // its missing resource. It gets the flattened item, so the nested entries count here too.
    fields.resource = feedResource(item, user, fields.isAutoSync);
    return TimelineFeed(std::move(fields));
}

QList<TimelineFeed> TimelineFeed::listFromJson(const Json &data)
{
    static const Json none = Json::array();
    const Json &list = data.is_array() ? data : pick(asMap(data), {"list", "feeds", "data"});
    // Anything but an array, such as an object under "data", is swapped for the shared empty
    // array, so the result is an empty list. Posts whose id could not be read have id 0 and are
    // dropped as well.
    return readList(list.is_array() ? list : none, &TimelineFeed::fromJson,
                    [](const TimelineFeed &feed) { return feed.id() != 0; });
}

QVariant TimelineFeed::authorIdValue() const
{
    return m_fields.authorId ? QVariant(QString::number(*m_fields.authorId)) : QVariant();
}

QVariantList TimelineFeed::spansValue() const
{
    QVariantList spans;
    spans.reserve(m_fields.spans.size());
    // Wraps the spans one by one because QML receives a QVariantList and not the CommentSpans
    // type.
    for (const CommentSpan &span : m_fields.spans)
        spans.append(QVariant::fromValue(span));
    return spans;
}

QVariant TimelineFeed::createdAtValue() const
{
    return m_fields.createdAt ? QVariant(*m_fields.createdAt) : QVariant();
}

QVariant TimelineFeed::resourceValue() const
{
    // Copies the card into the variant, so what QML holds does not depend on this post's lifetime.
    return m_fields.resource ? QVariant::fromValue(*m_fields.resource) : QVariant();
}
