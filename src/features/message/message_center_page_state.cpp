/*
 * Turns the movement of a two-page swipe into the current sub-tab, and taps or controller requests
 * into movement of that swipe. The view writes its offset, width, index and moving flag through
 * the setters; offset and width become a position counted in sub-tabs, and syncTab adopts a
 * position once it rests on a whole one. In the other direction moveTo stores a target and emits
 * subTabRequested, and the sub-tab changes when the swipe reports its arrival. While no swipe is
 * attached, a move takes effect at once.
 */
#include "features/message/message_center_page_state.h"

#include "app/controller/app_controller.h"
#include "app/shell/reloadable_page.h"
#include "core/common/detached_task.h"

#include <cmath>

MessageCenterPageState::MessageCenterPageState(QObject *parent) : QObject(parent) {}

void MessageCenterPageState::setController(QObject *controller)
{
    if (controller == m_controllerObject)
        return;
    // The old connections go first, or the previous controller would keep driving this state.
    // Before the first controller both handles are empty and disconnecting them does nothing.
    disconnect(m_changed);
    disconnect(m_subTabChanged);
    m_controllerObject = controller;
    m_controller = qobject_cast<AppController *>(controller);
    if (m_controller) {
        m_changed = connect(m_controller, &AppController::changed, this, &MessageCenterPageState::memberChanged);
        m_subTabChanged = connect(m_controller, &AppController::messageSubTabChanged, this,
                                  &MessageCenterPageState::onSubTabRequest);
    }
    Q_EMIT controllerChanged();
    // signedIn, restoring and notificationsDot are read through the controller, so a new one can
    // change all three.
    Q_EMIT memberChanged();
}

bool MessageCenterPageState::signedIn() const
{
    return m_controller && m_controller->signedIn();
}

bool MessageCenterPageState::restoring() const
{
    return m_controller && m_controller->awaitingMember();
}

bool MessageCenterPageState::notificationsDot() const
{
    return m_controller && m_controller->unreadInteractions() > 0;
}

void MessageCenterPageState::setViewAttached(bool attached)
{
    if (attached == m_viewAttached)
        return;
    m_viewAttached = attached;
    // A swipe built anew starts on the current sub-tab; where it rests on the way there does not count.
    if (m_viewAttached)
        m_target = m_currentSubTab;
    else
        m_target.reset();
    Q_EMIT viewChanged();
    // The position survives a detach, so a new swipe may already stand on its target; this settles
    // it without waiting for another report.
    syncTab();
}

void MessageCenterPageState::setSwipeOffset(qreal offset)
{
    if (offset == m_swipeOffset)
        return;
    m_swipeOffset = offset;
    // Offset and width are reported separately, and each report recomputes the position from the
    // latest pair: offset 180 at width 360 gives 0.5. While the width is 0 there is nothing to
    // divide by and the old position stays.
    if (m_swipeWidth > 0)
        setPosition(m_swipeOffset / m_swipeWidth);
}

void MessageCenterPageState::setSwipeWidth(qreal width)
{
    if (width == m_swipeWidth)
        return;
    m_swipeWidth = width;
    // A resize can give a passing value until the offset follows: offset 360 with the width going
    // from 360 to 720 reads 0.5, which syncTab does not take for a rest.
    if (m_swipeWidth > 0)
        setPosition(m_swipeOffset / m_swipeWidth);
}

void MessageCenterPageState::setPosition(qreal position)
{
    // NaN never equals itself, so the comparison alone would let it through on every call, and
    // syncTab could not convert it to an index.
    if (position == m_position || std::isnan(position))
        return;
    m_position = position;
    Q_EMIT positionChanged();
    syncTab();
}

void MessageCenterPageState::setMoving(bool moving)
{
    if (moving == m_moving)
        return;
    m_moving = moving;
    // A hand on the swipe takes over from a tap's or a request's animation.
    if (m_moving)
        m_target.reset();
    Q_EMIT viewChanged();
    // When the hand lets go, a swipe already at rest sends no further position, so the check has
    // to run here.
    syncTab();
}

void MessageCenterPageState::setSwipeIndex(int index)
{
    if (index == m_swipeIndex)
        return;
    m_swipeIndex = index;
    Q_EMIT viewChanged();
}

void MessageCenterPageState::setMessageListState(QObject *state)
{
    if (state == m_messageListState)
        return;
    m_messageListState = state;
    Q_EMIT pagesChanged();
}

void MessageCenterPageState::setNotificationsState(QObject *state)
{
    if (state == m_notificationsState)
        return;
    m_notificationsState = state;
    Q_EMIT pagesChanged();
}

void MessageCenterPageState::selectSubTab(int subTab)
{
    if (subTab < 0 || subTab >= subTabCount)
        return;
    moveTo(subTab);
}

void MessageCenterPageState::firstFrameShown()
{
    if (m_firstFrameSeen)
        return;
    m_firstFrameSeen = true;
    onSubTabRequest();
}

void MessageCenterPageState::onSubTabRequest()
{
    if (!m_controller)
        return;
    const int requested = m_controller->messageSubTab();
    if (requested < 0 || requested >= subTabCount)
        return;
    // Where the swipe will end up: a pending target first, then the index it heads for, then the
    // current sub-tab. With target 1 pending, a repeated request for 1 starts no second move.
    const int heading = m_target ? *m_target : m_viewAttached ? m_swipeIndex : m_currentSubTab;
    if (requested != m_currentSubTab && requested != heading)
        moveTo(requested);
}

void MessageCenterPageState::moveTo(int subTab)
{
    // Without the swipe (a visitor) the sub-tab changes at once, as a move that has arrived.
    if (!m_viewAttached) {
        if (subTab == m_currentSubTab)
            return;
        setCurrentSubTab(subTab);
        return;
    }
    // Set before the signal, because the view may answer it directly with setters that run
    // syncTab. The call after the signal covers a swipe that already rests there and would report
    // nothing more.
    m_target = subTab;
    Q_EMIT subTabRequested(subTab);
    syncTab();
}

void MessageCenterPageState::syncTab()
{
    if (!m_viewAttached || m_moving)
        return;
    const qreal nearest = std::round(m_position);
    // 0.9995 lies 0.0005 from 1 and counts as arrived; 0.4 is still between the pages.
    if (std::abs(m_position - nearest) > settledWithin)
        return;
    const int subTab = int(nearest);
    if (subTab < 0 || subTab >= subTabCount)
        return;
    // A rest anywhere but on the target is ignored: with target 1, position 0 changes nothing.
    // Arrival clears the target, so later swipes are followed freely again.
    if (m_target) {
        if (*m_target != subTab)
            return;
        m_target.reset();
    }
    if (subTab != m_currentSubTab)
        setCurrentSubTab(subTab);
}

void MessageCenterPageState::setCurrentSubTab(int subTab)
{
    m_currentSubTab = subTab;
    Q_EMIT currentSubTabChanged();
    // Each arrival on the notifications asks for fresh counts, without holding up the switch.
    if (subTab == Notifications && m_controller)
        startDetached(m_controller->refreshUnreadCounts());
}

QCoro::Task<> MessageCenterPageState::reloadActiveTab()
{
    // The page is chosen once; a change of sub-tab during the reload does not redirect it.
    QObject *page = m_currentSubTab != Messages ? m_notificationsState.data() : m_messageListState.data();
    auto *reloadable = qobject_cast<ReloadablePage *>(page);
    if (!reloadable)
        co_return;
    auto reloading = reloadable->reload();
    co_await std::move(reloading);
}
