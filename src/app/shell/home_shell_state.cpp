/*
 * Keeps the state of a tabbed home view: the current and requested tab, the unread total, the view
 * size and the state objects of the tabs. The other tabs become wanted once, by whichever comes
 * first: leaving the home tab, the home having answered with the first frame shown, or a deadline
 * counted from that frame. A refresh goes to the active tab's state object when it can refresh
 * itself, and otherwise may fall back to the home refresh.
 */
#include "app/shell/home_shell_state.h"

#include "app/shell/refreshable_tab.h"
#include "core/common/detached_task.h"

HomeShellState::HomeShellState(QObject *parent) : QObject(parent)
{
    m_otherTabsTimer.setSingleShot(true);
    m_otherTabsTimer.setInterval(otherTabsDeadline);
    connect(&m_otherTabsTimer, &QTimer::timeout, this, &HomeShellState::wantOtherTabs);
}

void HomeShellState::setHomeAnswered(bool answered)
{
    if (answered == m_homeAnswered)
        return;
    m_homeAnswered = answered;
    Q_EMIT homeAnsweredChanged();
    // An answer that arrives before the first frame is only remembered; firstFrameShown() acts on
    // it.
    if (m_homeAnswered && m_firstFrameShown)
        wantOtherTabs();
}

// One-way: once wanted, the other tabs stay wanted, and stopping the timer spares a pointless
// timeout.
void HomeShellState::wantOtherTabs()
{
    m_otherTabsTimer.stop();
    if (m_otherTabsWanted)
        return;
    m_otherTabsWanted = true;
    Q_EMIT otherTabsWantedChanged();
}

void HomeShellState::setUnreadTotal(int total)
{
    if (total == m_unreadTotal)
        return;
    // Read before the total changes, so hasUnreadChanged goes out only when the flag flips, not on
    // each new total.
    const bool hadUnread = hasUnread();
    m_unreadTotal = total;
    Q_EMIT unreadTotalChanged();
    if (hasUnread() != hadUnread)
        Q_EMIT hasUnreadChanged();
}

void HomeShellState::setViewWidth(qreal width)
{
    setViewSize(width, m_viewHeight);
}

void HomeShellState::setViewHeight(qreal height)
{
    setViewSize(m_viewWidth, height);
}

void HomeShellState::setViewSize(qreal width, qreal height)
{
    if (width == m_viewWidth && height == m_viewHeight)
        return;
    // Width and height arrive through separate setters, so the orientation is compared around each
    // step and may change when only one of them has been updated.
    const bool wasLandscape = landscape();
    m_viewWidth = width;
    m_viewHeight = height;
    Q_EMIT viewSizeChanged();
    if (landscape() != wasLandscape)
        Q_EMIT landscapeChanged();
}

void HomeShellState::setDiscoverState(QObject *state)
{
    if (state == m_discoverState)
        return;
    m_discoverState = state;
    Q_EMIT tabStatesChanged();
}

void HomeShellState::setTimelineState(QObject *state)
{
    if (state == m_timelineState)
        return;
    m_timelineState = state;
    Q_EMIT tabStatesChanged();
}

void HomeShellState::setMessageCenterState(QObject *state)
{
    if (state == m_messageCenterState)
        return;
    m_messageCenterState = state;
    Q_EMIT tabStatesChanged();
}

void HomeShellState::setCurrentTab(int tab)
{
    // An index outside 0 to tabCount - 1 is ignored and the current tab stays.
    if (tab < 0 || tab >= tabCount || tab == m_currentTab)
        return;
    m_currentTab = tab;
    Q_EMIT currentTabChanged();
    // The tab now being opened is one of the others, so it cannot wait for the answer or the
    // deadline.
    if (m_currentTab != HomeTab)
        wantOtherTabs();
}

void HomeShellState::switchTab(int index)
{
    if (index < 0 || index >= tabCount)
        return;
    setCurrentTab(index);
    // Asked for even when the messages tab is already current, since setCurrentTab() returning
    // early does not end this method.
    if (index == MessagesTab)
        Q_EMIT unreadCountsRefreshRequested();
}

void HomeShellState::setController(QObject *controller)
{
    if (controller == m_controller)
        return;
    m_controller = controller;
    Q_EMIT controllerChanged();
}

void HomeShellState::setRequestedTab(int tab)
{
    if (tab == m_requestedTab)
        return;
    m_requestedTab = tab;
    Q_EMIT requestedTabChanged();
    onTabRequest();
}

void HomeShellState::onTabRequest()
{
    setCurrentTab(m_requestedTab);
}

void HomeShellState::firstFrameShown()
{
    if (m_firstFrameShown)
        return;
    m_firstFrameShown = true;
    Q_EMIT homeCardsWantedChanged();
    // If the home has answered there is nothing left to wait for; otherwise the deadline starts
    // now, unless a tab change has already made the other tabs wanted.
    if (m_homeAnswered)
        wantOtherTabs();
    else if (!m_otherTabsWanted)
        m_otherTabsTimer.start();
    if (m_requestedTab != HomeTab && m_requestedTab != m_currentTab)
        setCurrentTab(m_requestedTab);
}

QCoro::Task<> HomeShellState::refreshActiveTab()
{
    Q_EMIT unreadCountsRefreshRequested();
    QObject *page = nullptr;
    switch (m_currentTab) {
    case MessagesTab:
        page = m_messageCenterState;
        break;
    case TimelineTab:
        page = m_timelineState;
        break;
    default:
        // The profile tab has no refresh of its own: the button refreshes the recommendations.
        page = m_discoverState;
        break;
    }
    // The cast gives null both for a state object that was not set and for one that is not a
    // RefreshableTab, so both cases reach the fallback below.
    if (auto *tab = qobject_cast<RefreshableTab *>(page)) {
        auto refreshing = tab->refreshActiveTab();
        co_await std::move(refreshing);
        co_return;
    }
    // The messages and timeline tabs have no fallback, so their refresh ends with the unread
    // counts.
    if (m_currentTab != HomeTab && m_currentTab != ProfileTab)
        co_return;
    // Without a refresh function the signal stands in, and the coroutine finishes at once instead
    // of waiting for the refresh to end.
    if (!m_homeRefresh) {
        Q_EMIT homeRefreshRequested();
        co_return;
    }
    auto refreshing = m_homeRefresh();
    co_await std::move(refreshing);
}

void HomeShellState::refresh()
{
    startDetached(refreshActiveTab());
}
