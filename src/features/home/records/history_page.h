#pragma once

#include "core/common/json.h"
#include "core/network/content_preview.h"

#include <QList>
#include <QString>
#include <optional>

// One page of the member's viewing history.
class HistoryPage
{
public:
    HistoryPage() = default;
    HistoryPage(QList<ContentPreview> items, std::optional<QString> nextCursor, bool hasMore,
                std::optional<qint64> total)
        : m_items(std::move(items)), m_nextCursor(std::move(nextCursor)), m_hasMore(hasMore), m_total(total)
    {
    }

    // Reads the history reply's data, which the service shapes in several ways: a bare list, or an object
    // (possibly with an inner "data") holding the list, the cursor, the more flag and the total.
    static HistoryPage fromData(const Json &data);

    const QList<ContentPreview> &items() const { return m_items; }
    // What to send as "start_time" for the next page.
    const std::optional<QString> &nextCursor() const { return m_nextCursor; }
    bool hasMore() const { return m_hasMore; }
    std::optional<qint64> total() const { return m_total; }

private:
    QList<ContentPreview> m_items;
    std::optional<QString> m_nextCursor;
    bool m_hasMore = false;
    std::optional<qint64> m_total;
};
