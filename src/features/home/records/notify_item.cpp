/*
 * Turns notices of varying shape into NotifyItem values. fromJson gathers each field from up to
 * four places: the item, its params, its sender and the resource inside the params. firstPresent
 * sets the priority among them, and the choice is made before conversion, so a chosen value that
 * cannot be read does not give way to the next place. listFromJson applies fromJson to every
 * notice of a list, and the private getters pass the optional fields to QML.
 */
#include "features/home/records/notify_item.h"

#include "core/network/content_preview.h"
#include "features/home/rich_text/rich_text.h"
#include "core/common/value_converters.h"

namespace {

// A key chain that runs over several objects: the first value that is not null.
template<typename... Rest>
const Json &firstPresent(const Json &first, const Rest &...rest)
{
    if constexpr (sizeof...(rest) == 0)
        return first;
    else
        return first.is_null() ? firstPresent(rest...) : first;
}

// Some notices name their resource in words instead of a number. Feeds read as 4, the type the
// notifications page resolves through the comment lookup first and opens as a feed.
std::optional<int> resourceTypeFromText(const QString &text)
{
    // The order of the tests matters: a text with both "video" and "comment" reads as a video,
    // since the comment test comes last.
    const QString words = trimmedText(text).toLower();
    if (words.contains(u"video"))
        return ContentPreview::videoType;
    if (words.contains(u"article") || words.contains(u"post"))
        return ContentPreview::articleType;
    if (words.contains(u"feed") || words.contains(u"dynamic") || words.contains(u"comment"))
        return ContentPreview::commentType;
    return std::nullopt;
}

// Narrows the number to the int that Fields holds and keeps a missing type apart from 0, which is
// the article type.
std::optional<int> asType(std::optional<qint64> number)
{
    if (!number)
        return std::nullopt;
    return int(*number);
}

} // namespace

NotifyItem NotifyItem::fromJson(const Json &json)
{
    const Json &item = asMap(json);
    const Json &params = asMap(pick(item, {"notify_params", "params"}));
    const Json &sender = asMap(pick(item, {"sender", "user", "user_info"}));
    const Json &resource = asMap(pick(params, {"resource"}));

    Fields fields;
    // The item's own sender_user_id outranks the nested sender object; 0 stands for an unknown
    // sender.
    fields.senderId = asInt(firstPresent(pick(item, {"sender_user_id"}), pick(sender, {"id", "user_id"}))).value_or(0);
    fields.senderName = asText(pick(sender, {"name", "username"}));
    fields.senderAvatar = coverUrl(pick(sender, {"avatar", "face"}));
    fields.time = asDateTime(pick(item, {"created_at", "time"}));
    // The text in the params outranks the item's. firstPresent passes over null alone, so an empty
    // text it is given still wins.
    const Json &body =
        firstPresent(pick(params, {"reply_text", "text", "content"}), pick(item, {"content", "text", "title"}));
    fields.body = notifyBodyText(asText(body));
    fields.commentId = asInt(pick(params, {"comment_id"}));
    fields.areaId = asInt(firstPresent(pick(params, {"area_id"}), pick(item, {"area_id"})));
    // With resource_id 7 on the item and id 9 in the resource object the result is 7; content_id
    // is the last resort.
    fields.resourceId = asInt(firstPresent(pick(params, {"resource_id", "resourceId"}), pick(item, {"resource_id"}),
                                           pick(resource, {"id", "resource_id"}), pick(item, {"content_id"})));
    fields.resourceType = asType(asInt(firstPresent(pick(params, {"resource_type", "resourceType"}),
                                                    pick(item, {"resource_type"}),
                                                    pick(resource, {"type", "resource_type"}),
                                                    pick(item, {"content_type"}))));
    // Reached when no type was found or the chosen value is no integer, such as "video". Words
    // that match nothing leave the type unset.
    if (!fields.resourceType)
        fields.resourceType =
            resourceTypeFromText(asText(firstPresent(pick(params, {"resource_type"}), pick(resource, {"type"}))));
    return NotifyItem(std::move(fields));
}

QList<NotifyItem> NotifyItem::listFromJson(const Json &data)
{
    // Only the first present member counts: a "list" that is not an array gives no notices.
    const Json &list = data.is_array() ? data : pick(data, {"list", "items", "data", "notifications"});
    if (!list.is_array())
        return {};
    // The filter accepts everything, so a notice without a sender or a text stays in the list.
    return readList(list, &NotifyItem::fromJson, [](const NotifyItem &) { return true; });
}

QVariant NotifyItem::timeValue() const
{
    return m_fields.time ? QVariant(*m_fields.time) : QVariant();
}

// Tests the optional and not the number, so an identifier of 0 still reaches QML as 0. The getters
// below do the same.
QVariant NotifyItem::commentIdValue() const
{
    return m_fields.commentId ? QVariant::fromValue(*m_fields.commentId) : QVariant();
}

QVariant NotifyItem::areaIdValue() const
{
    return m_fields.areaId ? QVariant::fromValue(*m_fields.areaId) : QVariant();
}

QVariant NotifyItem::resourceIdValue() const
{
    return m_fields.resourceId ? QVariant::fromValue(*m_fields.resourceId) : QVariant();
}

QVariant NotifyItem::resourceTypeValue() const
{
    return m_fields.resourceType ? QVariant(*m_fields.resourceType) : QVariant();
}
