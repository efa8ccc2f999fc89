#include "features/home/records/submission_items_page.h"

#include "core/common/value_converters.h"

namespace {

const Json &firstPresent(std::initializer_list<const Json *> values)
{
    for (const Json *value : values) {
        if (!value->is_null())
            return *value;
    }
    static const Json none;
    return none;
}

} // namespace

SubmissionItemsPage SubmissionItemsPage::fromData(const Json &data, int page)
{
    const Json &outer = asMap(data);
    const Json &inner = asMap(pick(outer, {"data"}));
    const Json &source = data.is_array() ? data
                                         : firstPresent({&pick(outer, {"list"}), &pick(outer, {"items"}),
                                                         &pick(inner, {"list"}), &pick(inner, {"items"})});

    // The source is the list itself: an object standing there holds no items.
    ListShape arrayOnly;
    arrayOnly.members.clear();
    QList<SubmissionItem> items = readList(
        source, &SubmissionItem::fromJson, [](const SubmissionItem &item) { return item.id() != 0; }, arrayOnly);

    const std::optional<qint64> total = asInt(firstPresent({&pick(outer, {"total"}), &pick(inner, {"total"})}));
    // Without a total, a full raw page (dropped items included) means another may follow.
    const bool hasMore = total ? qint64(page) * pageSize < *total
                               : source.is_array() && source.size() >= size_t(pageSize);
    return SubmissionItemsPage(std::move(items), hasMore);
}
