/*
 * Turns the service's conversation rows into MessageConversation values. fromJson takes the other
 * member from the user object and the preview text and time from the last message's data, with the
 * row itself as fallback for the member's identifier and the time.
 */
#include "features/home/records/message_conversation.h"

#include "features/home/rich_text/rich_text.h"
#include "core/common/value_converters.h"

namespace {

// A key chain that runs over several objects: the first value that is not null.
template<typename... Rest>
const Json &firstPresent(const Json &first, const Rest &...rest)
{
    // The branch must be decided at compile time: with nothing left in rest, the recursive call
    // would have no argument and would not compile.
    if constexpr (sizeof...(rest) == 0)
        return first;
    else
        return first.is_null() ? firstPresent(rest...) : first;
}

} // namespace

MessageConversation MessageConversation::fromJson(const Json &json)
{
    const Json &item = asMap(json);
    const Json &user = asMap(pick(item, {"user"}));
    const Json &last = asMap(pick(item, {"last_msg", "last_message"}));
    const Json &data = asMap(pick(last, {"data"}));
    // Kept undecoded because both the preview text and the embedded images are taken from it.
    const QString raw = asText(pick(data, {"message", "msg"}));

    Fields fields;
    fields.userId = asInt(firstPresent(pick(user, {"id", "user_id"}), pick(item, {"user_id"}))).value_or(0);
    // Needs userId to be set already: a nameless member 42 is shown as "用户 42".
    fields.name = asText(pick(user, {"name", "username"}), QStringLiteral("用户 %1").arg(fields.userId));
    fields.avatar = coverUrl(pick(user, {"avatar", "face"}));
    fields.lastMessage = quillToText(raw);
    const QStringList images = uniqueImages(feedImages(pick(data, {"images"})) + contentImages(raw));
    // The image label stands in only when there is no text, so a message with both shows its text.
    if (fields.lastMessage.isEmpty() && !images.isEmpty())
        fields.lastMessage = QStringLiteral("[图片]");
    fields.unread = asInt(pick(item, {"no_read", "unread"})).value_or(0);
    fields.time = asDateTime(firstPresent(pick(data, {"time"}), pick(item, {"updated_at", "time"})));
    return MessageConversation(std::move(fields));
}

QList<MessageConversation> MessageConversation::listFromJson(const Json &data)
{
    // A row whose member cannot be read has userId 0 and is dropped here.
    return readList(data, &MessageConversation::fromJson,
                    [](const MessageConversation &conversation) { return conversation.userId() != 0; });
}

QVariant MessageConversation::timeValue() const
{
    return m_fields.time ? QVariant(*m_fields.time) : QVariant();
}
