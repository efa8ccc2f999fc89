/*
 * Divides the swipe offset by the section width to get a position, and reports a section once that
 * position rests on a whole number. The setters tell whether anything changed, and a pending tap
 * target holds settled back until it is reached.
 */
#include "shared_ui/swipe_sections.h"

#include <cmath>

namespace {
// How close the swipe must be to a section to have arrived there.
constexpr qreal settledWithin = 0.001;
} // namespace

bool SwipeSections::setOffset(qreal offset)
{
    if (offset == m_offset)
        return false;
    m_offset = offset;
    return updatePosition();
}

bool SwipeSections::setWidth(qreal width)
{
    if (width == m_width)
        return false;
    m_width = width;
    return updatePosition();
}

bool SwipeSections::updatePosition()
{
    // Without a width yet, the offset is kept and divided once setWidth brings one.
    if (m_width <= 0)
        return false;
    const qreal position = m_offset / m_width;
    if (position == m_position || std::isnan(position))
        return false;
    m_position = position;
    return true;
}

bool SwipeSections::setMoving(bool moving)
{
    if (moving == m_moving)
        return false;
    m_moving = moving;
    if (m_moving)
        m_target.reset();
    return true;
}

std::optional<int> SwipeSections::settled()
{
    if (m_moving)
        return std::nullopt;
    const qreal nearest = std::round(m_position);
    if (std::abs(m_position - nearest) > settledWithin)
        return std::nullopt;
    const int section = int(nearest);
    if (section < 0 || section >= m_count)
        return std::nullopt;
    // With target 3, a rest on 1 reports none; arriving at 3 clears the target.
    if (m_target) {
        if (*m_target != section)
            return std::nullopt;
        m_target.reset();
    }
    return section;
}
