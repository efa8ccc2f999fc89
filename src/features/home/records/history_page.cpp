/*
 * Reads a page of viewing history from replies of differing shape. fromData locates the list
 * first, then the cursor, the more flag and the total, and works out a cursor or flag that the
 * reply leaves out.
 */
#include "features/home/records/history_page.h"

#include "core/common/value_converters.h"

namespace {

const Json &nullJson()
{
    // Static, so that the returned reference stays valid after the call.
    static const Json value;
    return value;
}

// The first value present and not null under any of the keys, the outer object's keys before the inner's.
const Json &firstOf(const Json &outer, const Json &inner, std::initializer_list<const char *> keys)
{
    const Json &value = pick(outer, keys);
    return value.is_null() ? pick(inner, keys) : value;
}

std::optional<QString> fallbackCursor(const Json &raw)
{
    // Walks backwards to the last entry that has a time. For entries timed "300" and "200"
    // followed by one without a time, the cursor is "200".
    for (auto it = raw.crbegin(); it != raw.crend(); ++it) {
        if (!it->is_object())
            continue;
        const QString cursor = trimmedText(asText(pick(*it, {"time", "start_time", "view_time", "created_at"})));
        if (!cursor.isEmpty())
            return cursor;
    }
    return std::nullopt;
}

} // namespace

HistoryPage HistoryPage::fromData(const Json &data)
{
    const Json &outer = asMap(data);
    const Json &inner = asMap(pick(outer, {"data"}));
    // For a bare array the outer object holds nothing, so the cursor and the flag below come from
    // their fallbacks.
    const Json &listed = data.is_array() ? data : firstOf(outer, inner, {"list", "items", "history"});
    const Json &raw = listed.is_array() ? listed : nullJson();

    QList<ContentPreview> items = ContentPreview::listFromJson(raw);
    std::optional<QString> nextCursor =
        nonEmptyString(firstOf(outer, inner, {"next_start_time", "nextStartTime", "next_cursor", "cursor"}));
    if (!nextCursor && raw.is_array())
        nextCursor = fallbackCursor(raw);

    std::optional<bool> hasMore = asBool(firstOf(outer, inner, {"has_more", "hasMore", "more"}));
    // Without a flag from the service, more is assumed only if this page had items and there is a
    // cursor to continue from.
    if (!hasMore)
        hasMore = !items.isEmpty() && nextCursor.has_value();

    std::optional<qint64> total = asInt(firstOf(outer, inner, {"total", "total_count"}));
    // A negative total is treated as unknown.
    if (total && *total < 0)
        total.reset();
    return HistoryPage(std::move(items), std::move(nextCursor), *hasMore, total);
}
