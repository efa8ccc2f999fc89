/*
 * Decides from pull distance and drag state when to ask for a refresh, then follows it until it
 * ends. setPull() arms the state at the threshold, releasing the drag then calls refresh(), and
 * the receiver of refreshRequested() passes its PendingResult to track(), which clears refreshing
 * when that is done.
 */
#include "shared_ui/pull_to_refresh_state.h"

#include <algorithm>

PullToRefreshState::PullToRefreshState(QObject *parent) : QObject(parent) {}

void PullToRefreshState::setPull(qreal pull)
{
    pull = std::max<qreal>(0, pull);
    if (pull == m_pull)
        return;
    m_pull = pull;
    updateArmed();
    Q_EMIT pullChanged();
}

void PullToRefreshState::setDragging(bool dragging)
{
    if (dragging == m_dragging)
        return;
    m_dragging = dragging;
    Q_EMIT draggingChanged();
    // m_armed still holds the value from before the release; calling updateArmed() first would
    // clear it and no refresh would start.
    if (!m_dragging && m_armed) {
        m_armed = false;
        Q_EMIT pullChanged();
        refresh();
    }
}

void PullToRefreshState::setThreshold(qreal threshold)
{
    // progress() divides by the threshold, so zero and below are refused.
    if (threshold == m_threshold || threshold <= 0)
        return;
    m_threshold = threshold;
    updateArmed();
    Q_EMIT thresholdChanged();
    Q_EMIT pullChanged();
}

qreal PullToRefreshState::progress() const
{
    return std::clamp<qreal>(m_pull / m_threshold, 0, 1);
}

void PullToRefreshState::updateArmed()
{
    // Armed only by a hand on the list: a fling that overshoots the top refreshes nothing.
    m_armed = m_dragging && !m_refreshing && m_pull >= m_threshold;
}

void PullToRefreshState::refresh()
{
    if (m_refreshing)
        return;
    setRefreshing(true);
    Q_EMIT refreshRequested();
}

void PullToRefreshState::track(PendingResult *refresh)
{
    // An earlier result that finishes late must not stop the spinning of the new one.
    if (m_refresh)
        disconnect(m_refresh, nullptr, this, nullptr);
    m_refresh = refresh;
    if (!refresh || refresh->done()) {
        setRefreshing(false);
        return;
    }
    setRefreshing(true);
    // It reports once and then deletes itself; either ends the spinning.
    connect(refresh, &PendingResult::doneChanged, this, [this] { setRefreshing(false); });
    connect(refresh, &QObject::destroyed, this, [this] { setRefreshing(false); });
}

void PullToRefreshState::setRefreshing(bool refreshing)
{
    if (refreshing == m_refreshing)
        return;
    m_refreshing = refreshing;
    updateArmed();
    Q_EMIT refreshingChanged();
}
