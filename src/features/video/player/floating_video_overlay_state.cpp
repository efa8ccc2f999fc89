/*
 * Keeps the state of the floating mini player's window. The holder's changed signal runs
 * followHolder(), which works out whether the window shows, while the view's size and the drag
 * calls move it, with clampDragOffset() holding the offset in range. The position is derived from
 * view size, inset and offset on each read, so those setters only store the value and emit
 * geometryChanged. One single-shot timer hides the controls, and touches that show them restart
 * it.
 */
#include "features/video/player/floating_video_overlay_state.h"

#include "core/common/detached_task.h"
#include "core/media/kelvu_playback_coordinator.h"
#include "features/video/player/floating_video_controller.h"

#include <algorithm>

FloatingVideoOverlayState::FloatingVideoOverlayState(QObject *parent) : QObject(parent)
{
    m_hideTimer.setSingleShot(true);
    m_hideTimer.setInterval(3000);
    connect(&m_hideTimer, &QTimer::timeout, this, [this] {
        if (m_lastVisible && m_controlsVisible)
            setControlsVisible(false);
    });
    setHolder(&FloatingVideoController::instance());
}

void FloatingVideoOverlayState::setHolder(FloatingVideoController *holder)
{
    // Dropped first, or the earlier holder would go on running followHolder(). On the first call
    // the connection is empty and this does nothing.
    disconnect(m_holderConnection);
    m_holder = holder;
    if (holder)
        m_holderConnection = connect(holder, &FloatingVideoController::changed, this, &FloatingVideoOverlayState::followHolder);
    followHolder();
}

void FloatingVideoOverlayState::setViewWidth(double width)
{
    if (width == m_viewWidth)
        return;
    m_viewWidth = width;
    clampDragOffset();
    Q_EMIT geometryChanged();
}

void FloatingVideoOverlayState::setViewHeight(double height)
{
    if (height == m_viewHeight)
        return;
    m_viewHeight = height;
    clampDragOffset();
    Q_EMIT geometryChanged();
}

void FloatingVideoOverlayState::setBottomInset(double inset)
{
    if (inset == m_bottomInset)
        return;
    m_bottomInset = inset;
    Q_EMIT geometryChanged();
}

void FloatingVideoOverlayState::setHideDelay(int msecs)
{
    if (msecs == m_hideTimer.interval())
        return;
    m_hideTimer.setInterval(msecs);
    Q_EMIT hideDelayChanged();
}

double FloatingVideoOverlayState::windowWidth() const
{
    // A view 400 wide gives 192; below 375 the lower bound of 180 holds, and from about 584 on the
    // upper bound of 280.
    return std::clamp(0.48 * m_viewWidth, 180.0, 280.0);
}

VideoController *FloatingVideoOverlayState::controller() const
{
    return m_holder ? m_holder->controller() : nullptr;
}

bool FloatingVideoOverlayState::playing() const
{
    const VideoController *shownController = controller();
    return shownController && shownController->isPlaying();
}

void FloatingVideoOverlayState::tap()
{
    if (m_controlsVisible) {
        m_hideTimer.stop();
        setControlsVisible(false);
    } else {
        showForAWhile();
    }
}

void FloatingVideoOverlayState::dragStarted()
{
    showForAWhile();
}

void FloatingVideoOverlayState::dragMoved(double dx, double dy)
{
    m_dragOffset += QPointF(dx, dy);
    clampDragOffset();
    Q_EMIT geometryChanged();
}

void FloatingVideoOverlayState::dragEnded()
{
    scheduleHide();
}

void FloatingVideoOverlayState::togglePlayback()
{
    showForAWhile();
    KelvuPlaybackCoordinator &coordinator = m_coordinator ? *m_coordinator : KelvuPlaybackCoordinator::instance();
    startDetached(playing() ? coordinator.requestPause() : coordinator.requestPlay());
}

void FloatingVideoOverlayState::close()
{
    if (m_holder)
        m_holder->startClose();
}

void FloatingVideoOverlayState::followHolder()
{
    const bool shownNow = m_holder && m_holder->isVisible() && m_holder->controller();
    if (shownNow != m_lastVisible) {
        m_lastVisible = shownNow;
        // Each change of visibility starts from shown controls and a stopped timer, so time left
        // over from the last showing cannot hide them early.
        m_hideTimer.stop();
        setControlsVisible(true);
        if (shownNow)
            scheduleHide();
        Q_EMIT shownChanged();
    }
    Q_EMIT holderChanged();
}

void FloatingVideoOverlayState::showForAWhile()
{
    if (!m_controlsVisible)
        setControlsVisible(true);
    scheduleHide();
}

void FloatingVideoOverlayState::scheduleHide()
{
    m_hideTimer.start();
}

void FloatingVideoOverlayState::setControlsVisible(bool visible)
{
    if (visible == m_controlsVisible)
        return;
    m_controlsVisible = visible;
    Q_EMIT controlsVisibleChanged();
}

void FloatingVideoOverlayState::clampDragOffset()
{
    // Where the view is too small for the margins, the window stays at its corner.
    const double w = windowWidth();
    // Offsets are zero or negative, as the window starts at the bottom right. A 400 by 800 view
    // has a 192 by 108 window, so minX is -(400 - 192 - 24) = -184 and minY is -(800 - 108 - 40) =
    // -652.
    const double minX = std::min(0.0, -(m_viewWidth - w - 2 * sideMargin));
    const double minY = std::min(0.0, -(m_viewHeight - windowHeight() - 40));
    m_dragOffset = QPointF(std::clamp(m_dragOffset.x(), minX, 0.0), std::clamp(m_dragOffset.y(), minY, 0.0));
}
