#pragma once

#include <QtGlobal>
#include <optional>

// One scroll event of a list, in the terms the load-more test reads: how far the list can scroll, where it
// is, and what moved it.
struct ScrollNotification
{
    enum class Kind {
        Start,      // a drag or fling began
        Update,     // the offset moved by delta; positive is towards the end
        Overscroll, // a pull past an edge by delta; positive is past the end
        End,        // the movement stopped
    };

    Kind kind = Kind::Update;
    qreal maxExtent = 0;
    qreal offset = 0;
    std::optional<qreal> delta;
};

// True when the event moved towards the end, or pulled past it, with at most extent left below the view.
bool shouldLoadMore(const ScrollNotification &notification, qreal extent = 220);
