#pragma once

#include "core/common/json.h"
#include "features/home/value_converters.h"

#include <QList>
#include <optional>

// One page of search results: the items, the page and size that were asked for, and the total the service
// reports. A value: built once, never changed.
template<typename Item>
class SearchResultPage
{
public:
    SearchResultPage() = default;
    SearchResultPage(QList<Item> items, int page, int size, std::optional<qint64> total)
        : m_items(std::move(items)), m_page(page), m_size(size), m_total(total)
    {
    }

    // Items from data itself or data."list" (objects only, identifier 0 dropped); total from data."total".
    template<typename Reader>
    static SearchResultPage fromData(const Json &data, int page, int size, Reader reader)
    {
        QList<Item> items = readList(data, reader, [](const Item &item) { return item.id() != 0; });
        return SearchResultPage(std::move(items), page, size, asInt(pick(asMap(data), {"total"})));
    }

    const QList<Item> &items() const { return m_items; }
    int page() const { return m_page; }
    int size() const { return m_size; }
    std::optional<qint64> total() const { return m_total; }

private:
    QList<Item> m_items;
    int m_page = 1;
    int m_size = 0;
    std::optional<qint64> m_total;
};
