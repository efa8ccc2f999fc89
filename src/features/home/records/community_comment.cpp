/*
 * Turns the service's comment JSON into CommunityComment values, singly or as a list. fromJson
 * looks for most author and media fields in a nested object first and on the comment itself
 * second, collects them in a Fields and moves that into the value. The private getters convert the
 * runs and the optional time to the QVariant forms that QML reads.
 */
#include "features/home/records/community_comment.h"

#include "features/home/rich_text/rich_text.h"
#include "core/common/value_converters.h"

namespace {

const Json &orElse(const Json &first, const Json &second)
{
    return first.is_null() ? second : first;
}

// The service marks flags as true or 1; the text "1" does not count.
bool isTrueOrOne(const Json &value)
{
    return (value.is_boolean() && value.get<bool>()) || (value.is_number() && value.get<double>() == 1.0);
}

} // namespace

CommunityComment CommunityComment::fromJson(const Json &json)
{
    const Json &item = asMap(json);
    const Json &wrapped = asMap(pick(item, {"user"}));
    // An empty user object counts as missing, so user_info still gets its turn.
    const Json &user = wrapped.empty() ? asMap(pick(item, {"user_info"})) : wrapped;
    const Json &ext = asMap(pick(item, {"content_ext"}));
    const Json &like = asMap(pick(asMap(pick(item, {"like_status"})), {"like"}));

    Fields fields;
    fields.id = asInt(pick(item, {"id"})).value_or(0);
    // A user_id that is not a number falls back to the author object.
    fields.userId = asInt(pick(item, {"user_id"})).value_or(asInt(pick(user, {"id", "user_id"})).value_or(0));
    // Only null triggers the fallback: an empty name in the author object still wins over
    // user_name.
    fields.userName =
        asText(orElse(pick(user, {"name", "username", "nickname"}), pick(item, {"user_name", "nickname"})));
    fields.avatar =
        coverUrl(orElse(pick(user, {"avatar", "face", "user_avatar"}), pick(item, {"avatar", "user_avatar"})));
    // The runs come first because the plain text on the next line is derived from them.
    fields.spans = commentSpans(asText(pick(item, {"content"})));
    fields.text = spansPlainText(fields.spans);
    fields.images = feedImages(orElse(pick(ext, {"images"}), pick(item, {"images"})));
    // A nested count of 5 beats a like_count of 3; like_count is used when the nested one gives no
    // number.
    fields.likeCount = asInt(pick(like, {"count"})).value_or(asInt(pick(item, {"like_count"})).value_or(0));
    fields.liked = isTrueOrOne(pick(like, {"is_active"}));
    fields.replyCount = asInt(pick(item, {"reply_count"})).value_or(0);
    fields.createdAt = asDateTime(pick(item, {"created_at"}));
    return CommunityComment(std::move(fields));
}

QList<CommunityComment> CommunityComment::listFromJson(const Json &data)
{
    // fromJson gives identifier 0 when id is missing or unreadable, so this test drops those
    // records too.
    return readList(data, &CommunityComment::fromJson, [](const CommunityComment &comment) { return comment.id() != 0; });
}

QVariantList CommunityComment::spansValue() const
{
    QVariantList spans;
    spans.reserve(m_fields.spans.size());
    for (const CommentSpan &span : m_fields.spans)
        spans.append(QVariant::fromValue(span));
    return spans;
}

QVariant CommunityComment::createdAtValue() const
{
    return m_fields.createdAt ? QVariant(*m_fields.createdAt) : QVariant();
}
