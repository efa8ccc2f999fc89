#pragma once

#include "core/common/json.h"
#include "core/network/content_preview.h"

#include <QList>
#include <optional>

// One page of a favourite folder's items, with the cursor of the next.
class FavoriteItemsPage
{
public:
    FavoriteItemsPage() = default;
    FavoriteItemsPage(QList<ContentPreview> items, std::optional<qint64> lastId)
        : m_items(std::move(items)), m_lastId(lastId)
    {
    }

    // Items by the standard list of data (an object; a bare array counts as empty); the cursor is
    // data."last_id", else the last item's id.
    static FavoriteItemsPage fromData(const Json &data);

    const QList<ContentPreview> &items() const { return m_items; }
    std::optional<qint64> lastId() const { return m_lastId; }

private:
    QList<ContentPreview> m_items;
    std::optional<qint64> m_lastId;
};
