/*
 * Builds content cards from JSON in which the same value may stand under different keys. An item
 * and its resource_info are looked at as one object, the values found there fill a Fields struct,
 * and the finished card keeps that struct. The lookups hand out references into the JSON, so the
 * source has to stay alive until fromJson returns. Reading a list runs the same path for its
 * entries and then filters by identifier.
 */
#include "core/network/content_preview.h"

#include "core/common/value_converters.h"

namespace {

// Static, so that a lookup that finds nothing can still return a reference that stays valid.
const Json &nullJson()
{
    static const Json value;
    return value;
}

// Key lookups in the item with the entries of resource_info put over it, without copying either: a key of
// info wins even when its value is null.
class MergedItem
{
public:
    MergedItem(const Json &item, const Json &info) : m_item(item), m_info(info) {}

    const Json &at(const char *key) const
    {
        if (!m_info.empty()) {
            const auto it = m_info.find(key);
            if (it != m_info.end())
                return *it;
        }
        const auto it = m_item.find(key);
        return it != m_item.end() ? *it : nullJson();
    }

    const Json &pick(std::initializer_list<const char *> keys) const
    {
        // Null counts as missing here: with item {"summary":"a"} under info
        // {"summary":null,"content":"b"}, picking summary, then content gives "b", because the
        // null in info hides "a".
        for (const char *key : keys) {
            const Json &value = at(key);
            if (!value.is_null())
                return value;
        }
        return nullJson();
    }

private:
    const Json &m_item;
    const Json &m_info;
};

const Json &orElse(const Json &first, const Json &second)
{
    // Only null falls through, so an empty name in user still wins over user_name.
    return first.is_null() ? second : first;
}

} // namespace

ContentPreview ContentPreview::fromJson(const Json &json)
{
    const Json &item = asMap(json);
    const MergedItem merged(item, asMap(pick(item, {"resource_info"})));
    const Json &user = asMap(merged.at("user"));
    const Json &category = asMap(merged.at("category"));

    Fields fields;
    fields.id = asInt(merged.pick({"id", "resource_id"})).value_or(0);
    fields.title = asText(merged.at("title"), QStringLiteral("未命名内容"));
    fields.summary = asText(merged.pick({"summary", "content"}));
    fields.cover = coverUrl(merged.at("cover"));
    fields.authorName = asText(orElse(pick(user, {"name", "username"}), merged.at("user_name")));
    fields.category = asText(orElse(pick(category, {"name"}), merged.pick({"category_name", "tag"})));
    fields.type = asResourceType(merged.pick({"type", "resource_type"}));
    fields.likeCount = asInt(merged.at("like_count")).value_or(0);
    fields.commentCount = asInt(merged.at("comment_count")).value_or(0);
    fields.viewCount = asInt(merged.at("view_count")).value_or(0);
    fields.authorId = asInt(orElse(pick(user, {"id", "user_id"}), merged.at("user_id")));
    fields.authorAvatar = coverUrl(pick(user, {"avatar", "face"}));
    fields.createdAt = asDateTime(merged.pick({"created_at", "time", "createdAt"}));
    return ContentPreview(std::move(fields));
}

QList<ContentPreview> ContentPreview::listFromJson(const Json &data)
{
    // fromJson sets 0 when no identifier can be read, so such entries are dropped here too.
    return readList(data, &ContentPreview::fromJson, [](const ContentPreview &card) { return card.id() != 0; });
}

QVariant ContentPreview::authorIdValue() const
{
    // The optional is tested, not the number, so an identifier of 0 still reaches QML as a number.
    return m_fields.authorId ? QVariant::fromValue(*m_fields.authorId) : QVariant();
}

QVariant ContentPreview::createdAtValue() const
{
    return m_fields.createdAt ? QVariant(*m_fields.createdAt) : QVariant();
}
