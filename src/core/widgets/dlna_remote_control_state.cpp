/*
 * Presents a cast controller as slider values and texts and forwards the viewer's presses to it.
 * The getters read the controller on each call, so the one changed signal refreshes every
 * property. The only value kept here is the drag position, which stands in for the reported one
 * from drag() until release().
 */
#include "core/widgets/dlna_remote_control_state.h"

#include "core/common/detached_task.h"
#include "core/media/dlna_cast_controller.h"
#include "core/media/duration_text.h"

#include <algorithm>
#include <cmath>

using namespace std::chrono_literals;
using Ms = std::chrono::milliseconds;

DlnaRemoteControlState::DlnaRemoteControlState(QObject *parent) : QObject(parent)
{
    setCast(&DlnaCastController::instance());
}

void DlnaRemoteControlState::setCast(DlnaCastController *cast)
{
    // Without this a replaced controller would go on emitting changed through this object.
    disconnect(m_castConnection);
    m_cast = cast;
    if (cast)
        m_castConnection = connect(cast, &DlnaCastController::changed, this, &DlnaRemoteControlState::changed);
    Q_EMIT changed();
}

DlnaCastController &DlnaRemoteControlState::cast() const
{
    return m_cast ? *m_cast : DlnaCastController::instance();
}

QString DlnaRemoteControlState::title() const
{
    return cast().title();
}

QString DlnaRemoteControlState::deviceLine() const
{
    return QStringLiteral("投屏设备：") + cast().deviceName();
}

bool DlnaRemoteControlState::playing() const
{
    return cast().isPlaying();
}

bool DlnaRemoteControlState::sliderEnabled() const
{
    return cast().durationMs() > 0;
}

double DlnaRemoteControlState::sliderValue() const
{
    if (!sliderEnabled())
        return 0;
    if (m_dragValue)
        return *m_dragValue;
    // A position of 65000 with a duration of 60000 shows as 60000, so the handle stays on the
    // track.
    return std::clamp(double(cast().positionMs()), 0.0, sliderMaximum());
}

double DlnaRemoteControlState::sliderMaximum() const
{
    return sliderEnabled() ? double(cast().durationMs()) : 1.0;
}

QString DlnaRemoteControlState::positionText() const
{
    // Built from the slider's value, so the text follows the handle during a drag: 61499.6 becomes
    // 61500 ms.
    return formatDuration(Ms(std::llround(sliderValue())));
}

QString DlnaRemoteControlState::durationText() const
{
    return formatDuration(cast().duration());
}

double DlnaRemoteControlState::volumeValue() const
{
    return cast().volume() / 100.0;
}

QString DlnaRemoteControlState::volumeText() const
{
    return QString::number(cast().volume()) + u'%';
}

void DlnaRemoteControlState::drag(double value)
{
    if (!sliderEnabled())
        return;
    m_dragValue = value;
    Q_EMIT changed();
}

void DlnaRemoteControlState::release(double value)
{
    // Cleared before the signal so that readers get the controller's position again. The drag ends
    // even if the duration has dropped to 0 meanwhile; only the seek is left out.
    m_dragValue.reset();
    Q_EMIT changed();
    if (sliderEnabled())
        startDetached(cast().seek(Ms(std::llround(value))));
}

void DlnaRemoteControlState::seekBackward()
{
    startDetached(cast().seek(cast().position() - 10s));
}

void DlnaRemoteControlState::seekForward()
{
    startDetached(cast().seek(cast().position() + 10s));
}

void DlnaRemoteControlState::playOrPause()
{
    cast().startPlayOrPause();
}

void DlnaRemoteControlState::setVolume(double value)
{
    startDetached(cast().setVolume(value));
}

void DlnaRemoteControlState::exitCast()
{
    // The lambda captures nothing, because it is a temporary that is gone once the coroutine first
    // suspends. Parameters live in the coroutine's frame, and as weak pointers they show whether
    // either object died during the disconnect.
    startDetached([](QPointer<DlnaRemoteControlState> self, QPointer<DlnaCastController> cast) -> QCoro::Task<> {
        if (cast)
            co_await cast->disconnect();
        if (self)
            Q_EMIT self->closeRequested();
    }(this, &cast()));
}
