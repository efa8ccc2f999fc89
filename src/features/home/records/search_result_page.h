#pragma once

#include "core/common/json.h"
#include "core/network/content_preview.h"
#include "core/common/value_converters.h"

#include <QList>
#include <optional>

// One page of search results: cards for the resource search, profiles for the user search.
template<typename T>
class SearchResultPage
{
public:
    SearchResultPage() = default;
    SearchResultPage(QList<T> items, int page, int size, std::optional<qint64> total)
        : m_items(std::move(items)), m_page(page), m_size(size), m_total(total)
    {
    }

    // Items by the standard list reading with the record's reader, those the filter refuses dropped;
    // total = data."total". The page and size are the ones that were asked for.
    template<typename Reader, typename Keep>
    static SearchResultPage fromData(const Json &data, int page, int size, Reader reader, Keep keep)
    {
        return SearchResultPage(readList(data, reader, keep), page, size, asInt(pick(asMap(data), {"total"})));
    }

    const QList<T> &items() const { return m_items; }
    int page() const { return m_page; }
    int size() const { return m_size; }
    std::optional<qint64> total() const { return m_total; }

private:
    QList<T> m_items;
    int m_page = 1;
    int m_size = 0;
    std::optional<qint64> m_total;
};

extern template class SearchResultPage<ContentPreview>;
