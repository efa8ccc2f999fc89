/*
 * Turns a list's scroll position into the slider's progress and geometry, and turns presses and
 * drags on the slider back into scroll positions. Scrolling arrives in onScrollChanged, which sets
 * the progress, shows the slider and restarts the hide timer. A press goes straight from seekTo to
 * jumpTo, while a drag passes through scheduleJump and applyPendingJump first. Positions travel as
 * offsets from the start of the content, 0 to maxExtent, and are translated back to contentY in
 * jumpTo. While m_dragging is set the drag owns the progress, and scroll changes update nothing
 * but m_lastOffset.
 */
#include "features/video/pages/article_progress_slider_state.h"

#include <QQuickWindow>
#include <algorithm>
#include <cmath>

namespace ArticleProgressGeometry {

namespace {

// A clamp whose upper end never falls below its lower one, as it would in a body shorter than the parts.
double bounded(double value, double low, double high)
{
    // std::clamp is undefined when high is below low, hence the max: in a height of 20 the
    // centre's range would be 14 to 6, and becomes 14 to 14.
    return std::clamp(value, low, std::max(low, high));
}

} // namespace

double trackLength(double height)
{
    return height - 2 * inset;
}

double thumbCentre(double progress, double height)
{
    // For a height of 128 the track is 100 long, so progress 0.5 puts the centre at 0.5 * 100 + 14
    // = 64.
    return bounded(progress * trackLength(height) + inset, inset, height - inset);
}

double thumbTop(double progress, double height)
{
    return bounded(thumbCentre(progress, height) - thumbHeight / 2, 0, height - thumbHeight);
}

double labelTop(double progress, double height)
{
    // 18 is half of labelHeight, which centres the label on the thumb. At progress 0 that gives 14
    // - 18 = -4, raised to 2; at progress 1 in a height of 128 it gives 96, lowered to 90.
    return bounded(thumbCentre(progress, height) - 18, 2, height - 2 - labelHeight);
}

double progressFromY(double y, double height)
{
    const double length = trackLength(height);
    // Tested before the division: at a height of 28 the length is 0, and below that it is
    // negative.
    if (length <= 0)
        return 0;
    // A press within the inset at either end counts as that end, since the quotient falls outside
    // 0 to 1 there.
    return std::clamp((y - inset) / length, 0.0, 1.0);
}

double draggedProgress(double progress, double delta, double height)
{
    const double length = trackLength(height);
    if (length <= 0)
        return progress;
    return std::clamp(progress + delta / length, 0.0, 1.0);
}

QString percentText(double progress)
{
    // Rounds to the nearest whole number, so 0.996 already reads "100%".
    return QString::number(std::lround(progress * 100)) + u'%';
}

} // namespace ArticleProgressGeometry

namespace Geometry = ArticleProgressGeometry;

int &ArticleProgressSliderState::defaultHideDelayMs()
{
    // Shared by all sliders and read again at each restart of the timer, so a changed value
    // reaches existing objects too.
    static int delay = 2500;
    return delay;
}

ArticleProgressSliderState::ArticleProgressSliderState(QObject *parent) : QObject(parent)
{
    m_hideTimer.setSingleShot(true);
    m_hideTimer.setInterval(defaultHideDelayMs());
    connect(&m_hideTimer, &QTimer::timeout, this, [this] { setShown(false); });
}

void ArticleProgressSliderState::setList(QQuickItem *list)
{
    if (list == m_list)
        return;
    // Without this the old list's scrolling would still call onScrollChanged, which reads its
    // values from m_list, by then the new list.
    disconnect(m_scrollConnection);
    m_list = list;
    disconnect(m_layoutConnection);
    m_laidOut = true;
    m_lastOffset = 0;
    if (list) {
        m_lastOffset = offset();
        // QQuickItem has no contentY of its own, so the signal is named by string; onScrollChanged
        // must therefore stay a declared slot.
        m_scrollConnection = connect(list, SIGNAL(contentYChanged()), this, SLOT(onScrollChanged()));
        // A new view moves its content to the top margin when it first lays out: no reader scrolled yet.
        if (QQuickWindow *window = list->window()) {
            m_laidOut = false;
            // Under threaded rendering frameSwapped comes from the render thread; the queued
            // connection brings the handler to this object's thread. It runs for the first frame,
            // then takes the offset reached by the layout as the one to compare later scrolling
            // with.
            m_layoutConnection = connect(window, &QQuickWindow::frameSwapped, this, [this] {
                disconnect(m_layoutConnection);
                m_laidOut = true;
                m_lastOffset = offset();
            }, Qt::QueuedConnection);
        }
    }
    Q_EMIT listChanged();
}

void ArticleProgressSliderState::setHeight(double height)
{
    if (height == m_height)
        return;
    m_height = height;
    Q_EMIT geometryChanged();
}

double ArticleProgressSliderState::thumbTop() const
{
    return Geometry::thumbTop(m_progress, m_height);
}

double ArticleProgressSliderState::labelTop() const
{
    return Geometry::labelTop(m_progress, m_height);
}

double ArticleProgressSliderState::fillLength() const
{
    // In a height below 28 the track length is negative; the fill stays at 0.
    return std::max(0.0, m_progress * Geometry::trackLength(m_height));
}

QString ArticleProgressSliderState::percentText() const
{
    return Geometry::percentText(m_progress);
}

double ArticleProgressSliderState::maxExtent() const
{
    if (!m_list)
        return 0;
    // The margins scroll along with the content: content 1000, margins 14 and 20 and a view of 600
    // leave an extent of 434.
    const double content = m_list->property("contentHeight").toDouble() + m_list->property("topMargin").toDouble()
        + m_list->property("bottomMargin").toDouble();
    return std::max(0.0, content - m_list->height());
}

double ArticleProgressSliderState::offset() const
{
    if (!m_list)
        return 0;
    // A view can move its origin, so contentY alone does not tell the distance from the start.
    // With originY -300 and a top margin of 10 the start is at -310, and contentY -310 is offset
    // 0.
    const double top = m_list->property("originY").toDouble() - m_list->property("topMargin").toDouble();
    return m_list->property("contentY").toDouble() - top;
}

bool ArticleProgressSliderState::overflowing() const
{
    return m_list && maxExtent() > 0;
}

void ArticleProgressSliderState::onScrollChanged()
{
    // Layout moves contentY too (a delegate above resized, origin shifted) without moving the reader.
    const double now = offset();
    // When originY goes from 0 to -50 and contentY from 200 to 150, the offset is the same and the
    // slider stays as it is.
    if (!m_laidOut || now == m_lastOffset)
        return;
    // Recorded during a drag as well, so the first change after it is compared with where the list
    // is now.
    m_lastOffset = now;
    if (m_dragging)
        return;
    if (!overflowing()) {
        setShown(false);
        return;
    }
    // The extent is above 0 here, as overflowing() was tested first. Overshoot past either end is
    // clamped by setProgress.
    setProgress(offset() / maxExtent());
    setShown(true);
    restartHideTimer();
}

void ArticleProgressSliderState::setProgress(double progress)
{
    const double clamped = std::clamp(progress, 0.0, 1.0);
    if (clamped == m_progress)
        return;
    m_progress = clamped;
    Q_EMIT progressChanged();
    // Thumb, label and fill are computed from the progress, so their bindings need this signal
    // besides progressChanged.
    Q_EMIT geometryChanged();
}

void ArticleProgressSliderState::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    Q_EMIT shownChanged();
}

void ArticleProgressSliderState::restartHideTimer()
{
    m_hideTimer.start(defaultHideDelayMs());
}

void ArticleProgressSliderState::seekTo(double y)
{
    if (!overflowing())
        return;
    const double progress = Geometry::progressFromY(y, m_height);
    // Set directly because jumpTo may skip a short move, and then no scroll change would bring the
    // new progress.
    setProgress(progress);
    jumpTo(progress * maxExtent());
}

void ArticleProgressSliderState::startThumbDrag()
{
    if (!overflowing())
        return;
    // Fixed for the whole drag: if contentHeight changes as the list moves, the same thumb
    // position still asks for the same offset.
    m_dragExtent = maxExtent();
    m_pendingJumpOffset.reset();
    // Keeps the slider from hiding under a resting thumb; endThumbDrag starts the timer again.
    m_hideTimer.stop();
    m_dragging = true;
    Q_EMIT draggingChanged();
}

void ArticleProgressSliderState::updateThumbDrag(double delta)
{
    if (!m_dragging || Geometry::trackLength(m_height) <= 0)
        return;
    // m_progress already includes the earlier steps, so delta is the movement since the last call,
    // not since the drag began. On a track of 100, two calls with 10 take 0.2 to 0.3 and then to
    // 0.4.
    const double progress = Geometry::draggedProgress(m_progress, delta, m_height);
    setProgress(progress);
    scheduleJump(progress * m_dragExtent);
}

void ArticleProgressSliderState::scheduleJump(double target)
{
    if (m_pendingJumpOffset == target)
        return;
    m_pendingJumpOffset = target;
    // A frame handler is already waiting and will read the target just stored.
    if (m_jumpScheduled)
        return;
    QQuickWindow *window = m_list ? m_list->window() : nullptr;
    // With no window there is no frame to wait for.
    if (!window) {
        applyPendingJump();
        return;
    }
    m_jumpScheduled = true;
    // Once per frame: the step runs as the next frame is prepared, with the latest target of the drag.
    m_frameConnection = connect(window, &QQuickWindow::afterAnimating, this, [this] {
        disconnect(m_frameConnection);
        m_jumpScheduled = false;
        applyPendingJump();
    });
    // Asks for a frame; an idle window would otherwise leave the target waiting.
    window->update();
}

void ArticleProgressSliderState::applyPendingJump()
{
    // Emptied as it is read, so a frame handler that runs after endThumbDrag finds nothing left to
    // apply.
    const std::optional<double> target = std::exchange(m_pendingJumpOffset, std::nullopt);
    if (target && overflowing())
        jumpTo(*target);
}

void ArticleProgressSliderState::jumpTo(double target)
{
    // The target may come from the extent fixed at the start of the drag: if that was 1000 and the
    // list now allows 800, a target of 900 becomes 800.
    const double clamped = std::clamp(target, 0.0, maxExtent());
    if (std::abs(clamped - offset()) < minimumJump)
        return;
    const double top = m_list->property("originY").toDouble() - m_list->property("topMargin").toDouble();
    m_list->setProperty("contentY", top + clamped);
}

void ArticleProgressSliderState::endThumbDrag()
{
    // Done while m_dragging is still set, so the scroll change it causes does not yet touch the
    // progress.
    applyPendingJump();
    if (m_dragging) {
        m_dragging = false;
        Q_EMIT draggingChanged();
    }
    // The thumb settles where the list really is, which can differ from the dragged progress after
    // a clamped or skipped jump.
    if (overflowing())
        setProgress(offset() / maxExtent());
    restartHideTimer();
}
