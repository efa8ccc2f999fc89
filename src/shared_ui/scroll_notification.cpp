/*
 * Decides from a single scroll event whether a list is close enough to its end to load more.
 */
#include "shared_ui/scroll_notification.h"

#include <algorithm>

bool shouldLoadMore(const ScrollNotification &notification, qreal extent)
{
    // Pulled past the end, the offset exceeds maxExtent; the clamp counts that as 0 left.
    const qreal remaining = std::max<qreal>(0, notification.maxExtent - notification.offset);
    if (remaining > extent)
        return false;
    const qreal delta = notification.delta.value_or(0);
    switch (notification.kind) {
    case ScrollNotification::Kind::Update:
    case ScrollNotification::Kind::Overscroll:
        return delta > 0;
    case ScrollNotification::Kind::Start:
    case ScrollNotification::Kind::End:
        return false;
    }
    return false;
}
