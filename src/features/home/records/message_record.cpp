/*
 * Turns one message object into a MessageRecord. Most fields are looked up in both the message and
 * its nested "data" object, and the first value that is not null wins. The body is read once as
 * raw text, from which the plain text, the spans and the images in the content are derived.
 */
#include "features/home/records/message_record.h"

#include "features/home/rich_text/rich_text.h"
#include "core/common/value_converters.h"

namespace {

// A key chain that runs over several objects: the first value that is not null.
template<typename... Rest>
const Json &firstPresent(const Json &first, const Rest &...rest)
{
    // The recursion ends at the last candidate, which is returned even when it is null.
    if constexpr (sizeof...(rest) == 0)
        return first;
    else
        return first.is_null() ? firstPresent(rest...) : first;
}

} // namespace

MessageRecord MessageRecord::fromJson(const Json &json)
{
    const Json &message = asMap(json);
    const Json &data = asMap(pick(message, {"data"}));
    const QString raw = asText(firstPresent(pick(data, {"message", "msg"}), pick(message, {"message", "msg"})));

    Fields fields;
    // The identifier and uid prefer the outer object, while the body, images and time prefer
    // "data".
    fields.id = asText(firstPresent(pick(message, {"id", "msg_id"}), pick(data, {"id", "msg_id"})));
    fields.uid = asInt(firstPresent(pick(message, {"uid"}), pick(data, {"uid", "user_id"}))).value_or(0);
    fields.text = quillToText(raw);
    fields.spans = commentSpans(raw);
    fields.images = uniqueImages(feedImages(firstPresent(pick(data, {"images"}), pick(message, {"images"})))
                                 + contentImages(raw));
    fields.time = asDateTime(firstPresent(pick(data, {"time"}), pick(message, {"time", "created_at"})));
    return MessageRecord(std::move(fields));
}

QVariant MessageRecord::timeValue() const
{
    return m_fields.time ? QVariant(*m_fields.time) : QVariant();
}
