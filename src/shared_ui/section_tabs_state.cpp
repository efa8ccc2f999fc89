/*
 * Derives one weight per label from the swipe position, computed afresh on each read.
 */
#include "shared_ui/section_tabs_state.h"

#include <algorithm>
#include <cmath>

SectionTabsState::SectionTabsState(QObject *parent) : QObject(parent) {}

qreal SectionTabsState::emphasis(qreal position, int index)
{
    // At position 1.25 label 1 gets 0.75, label 2 gets 0.25 and label 0 gets 0.
    return std::clamp<qreal>(1 - std::abs(position - index), 0, 1);
}

void SectionTabsState::setCount(int count)
{
    count = std::max(0, count);
    if (count == m_count)
        return;
    m_count = count;
    Q_EMIT emphasesChanged();
}

void SectionTabsState::setPosition(qreal position)
{
    // NaN differs even from itself, so without this test it would signal on every write.
    if (position == m_position || std::isnan(position))
        return;
    m_position = position;
    Q_EMIT emphasesChanged();
}

QList<qreal> SectionTabsState::emphases() const
{
    QList<qreal> list;
    for (int index = 0; index < m_count; ++index)
        list.append(emphasis(m_position, index));
    return list;
}
