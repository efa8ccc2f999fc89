/*
 * Turns raw pointer events into one gesture at a time. A press starts the long-press timer; then
 * either that timer fires, a move passes the slop and fixes the gesture as a seek or a slide, or
 * the release counts as a tap. Once chosen, the gesture stays until release, cancel, stop or the
 * next press. The tap timer outlives the press, because it links two taps.
 */
#include "core/media/player_gesture_arbiter.h"

#include "core/media/player_gestures.h"

#include <QGuiApplication>
#include <QStyleHints>

using namespace std::chrono_literals;

PlayerGestureArbiter::PlayerGestureArbiter(std::chrono::milliseconds doubleTap, std::chrono::milliseconds longPress,
                                           QObject *parent)
    : QObject(parent)
    , m_doubleTap(doubleTap)
    , m_longPress(longPress)
{
    m_longPressTimer.setSingleShot(true);
    connect(&m_longPressTimer, &QTimer::timeout, this, [this] {
        // A drag or a release that came first has already decided the gesture.
        if (m_gesture != Gesture::Pressed)
            return;
        m_gesture = Gesture::LongPress;
        // When a second press turns into a hold, the first tap still waiting is dropped, so no
        // tapped follows.
        m_tapTimer.stop();
        Q_EMIT longPressChanged(true);
    });
    m_tapTimer.setSingleShot(true);
    connect(&m_tapTimer, &QTimer::timeout, this, &PlayerGestureArbiter::tapped);
}

std::chrono::milliseconds PlayerGestureArbiter::doubleTapInterval() const
{
    // Zero or less selects the platform's interval, which is read anew on each call.
    if (m_doubleTap > 0ms)
        return m_doubleTap;
    return std::chrono::milliseconds(QGuiApplication::styleHints()->mouseDoubleClickInterval());
}

std::chrono::milliseconds PlayerGestureArbiter::longPressInterval() const
{
    if (m_longPress > 0ms)
        return m_longPress;
    return std::chrono::milliseconds(QGuiApplication::styleHints()->mousePressAndHoldInterval());
}

void PlayerGestureArbiter::press(double x, double y, double globalX)
{
    m_gesture = Gesture::Pressed;
    m_pressX = x;
    m_pressY = y;
    m_pressGlobalX = globalX;
    // The first slide step is measured from the press, so the distance spent on the slop counts:
    // pressed at 100 and moved to 88, it reports -12.
    m_lastY = y;
    m_longPressTimer.start(longPressInterval());
}

void PlayerGestureArbiter::move(double x, double y, double globalX, double width, double height)
{
    switch (m_gesture) {
    case Gesture::Pressed: {
        const auto axis = PlayerGestures::classifyDrag(x - m_pressX, y - m_pressY);
        if (axis == PlayerGestures::DragAxis::Undecided)
            return;
        m_longPressTimer.stop();
        if (axis == PlayerGestures::DragAxis::Horizontal) {
            m_gesture = Gesture::Seek;
            // The start carries the press position and the move follows at once, so the listener
            // has both ends of the drag from the first event.
            Q_EMIT seekStarted(m_pressGlobalX);
            Q_EMIT seekMoved(globalX, width);
        } else {
            m_gesture = Gesture::Slide;
            const double dy = y - m_lastY;
            m_lastY = y;
            Q_EMIT slid(dy, x, width, height);
        }
        return;
    }
    case Gesture::Seek:
        Q_EMIT seekMoved(globalX, width);
        return;
    case Gesture::Slide: {
        const double dy = y - m_lastY;
        m_lastY = y;
        Q_EMIT slid(dy, x, width, height);
        return;
    }
    case Gesture::None:
    case Gesture::LongPress:
        return;
    }
}

void PlayerGestureArbiter::release()
{
    const Gesture gesture = m_gesture;
    // This resets m_gesture, hence the copy above, and sends the end signal of a hold or a drag;
    // only a plain press goes on to count as a tap.
    cancel();
    if (gesture != Gesture::Pressed)
        return;
    // A running timer means an earlier tap is still unreported, so the two become one double tap
    // and tapped is not sent.
    if (m_tapTimer.isActive()) {
        m_tapTimer.stop();
        Q_EMIT doubleTapped();
    } else {
        m_tapTimer.start(doubleTapInterval());
    }
}

void PlayerGestureArbiter::cancel()
{
    m_longPressTimer.stop();
    const Gesture gesture = m_gesture;
    // Cleared before the signals go out, so a slot that calls back into the arbiter finds no
    // gesture to end twice.
    m_gesture = Gesture::None;
    switch (gesture) {
    case Gesture::LongPress:
        Q_EMIT longPressChanged(false);
        break;
    case Gesture::Seek:
        Q_EMIT seekFinished();
        break;
    case Gesture::Slide:
        Q_EMIT slideFinished();
        break;
    case Gesture::None:
    case Gesture::Pressed:
        break;
    }
}

void PlayerGestureArbiter::stop()
{
    // Unlike cancel(), this sends no end signal for a hold or a drag under way.
    m_longPressTimer.stop();
    m_tapTimer.stop();
    m_gesture = Gesture::None;
}
