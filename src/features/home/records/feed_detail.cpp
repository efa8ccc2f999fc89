/*
 * Assembles the feed page's record from a single reply object, which supplies the post as well as
 * the body, tags and comment area.
 */
#include "features/home/records/feed_detail.h"

#include "core/common/value_converters.h"

FeedDetail FeedDetail::fromJson(const Json &json)
{
    const Json &data = asMap(json);
    return FeedDetail(TimelineFeed::fromJson(data), asText(pick(data, {"content"})), toTags(pick(data, {"tags"})),
                      asInt(pick(data, {"comment_area_id"})));
}

QVariant FeedDetail::commentAreaIdValue() const
{
    return m_commentAreaId ? QVariant::fromValue(*m_commentAreaId) : QVariant();
}
