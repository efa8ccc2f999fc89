#pragma once

#include "core/common/json.h"
#include "features/home/records/submission_item.h"

#include <QList>

// One page of the member's submissions of one kind.
class SubmissionItemsPage
{
public:
    // The page size the list asks for; has-more is reckoned against it.
    static constexpr int pageSize = 20;

    SubmissionItemsPage() = default;
    SubmissionItemsPage(QList<SubmissionItem> items, bool hasMore) : m_items(std::move(items)), m_hasMore(hasMore) {}

    // The reply's data of the given page. Never fails: an unexpected shape gives an empty page at its end.
    static SubmissionItemsPage fromData(const Json &data, int page);

    const QList<SubmissionItem> &items() const { return m_items; }
    bool hasMore() const { return m_hasMore; }

private:
    QList<SubmissionItem> m_items;
    bool m_hasMore = false;
};
