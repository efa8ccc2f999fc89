#pragma once

#include "features/latest/latest_kelvu_item.h"

#include <QList>
#include <optional>

// One page of the latest feed.
struct LatestKelvuPage
{
    QList<LatestKelvuItem> items; // in the service's order
    // Seconds to send as "before" for the following page; none when no further page can be asked for.
    std::optional<double> nextBefore;
};
