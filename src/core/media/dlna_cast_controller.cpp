/*
 * Relays commands to the connected renderer and records what it carried out. Play, pause, seek and
 * volume copy m_device, await the renderer through carriedOut() and touch the fields only when
 * that returns true. disconnect() works the other way round, clearing the state before it waits.
 */
#include "core/media/dlna_cast_controller.h"

#include "core/common/detached_task.h"

#include <QJSEngine>
#include <QPointer>
#include <algorithm>
#include <cmath>

DlnaCastController::DlnaCastController(QObject *parent) : QObject(parent) {}

DlnaCastController &DlnaCastController::instance()
{
    static auto *holder = new DlnaCastController(nullptr);
    return *holder;
}

DlnaCastController *DlnaCastController::create(QQmlEngine *, QJSEngine *)
{
    DlnaCastController *holder = &instance();
    QJSEngine::setObjectOwnership(holder, QJSEngine::CppOwnership);
    return holder;
}

// A failed command throws through here, leaving the caller's fields unchanged. self is tested
// before m_device because the controller may be destroyed during the wait.
QCoro::Task<bool> DlnaCastController::carriedOut(std::shared_ptr<DlnaRenderer> renderer, QCoro::Task<> command)
{
    QPointer<DlnaCastController> self(this);
    co_await std::move(command);
    // What a renderer answers changes nothing once another one, or none, is connected.
    co_return self && m_device == renderer;
}

QCoro::Task<> DlnaCastController::play()
{
    // The copy keeps the renderer alive while its command runs, even if disconnect() drops
    // m_device.
    const std::shared_ptr<DlnaRenderer> renderer = m_device;
    if (!renderer || !co_await carriedOut(renderer, renderer->play()))
        co_return;
    m_playing = true;
    Q_EMIT changed();
}

QCoro::Task<> DlnaCastController::pause()
{
    const std::shared_ptr<DlnaRenderer> renderer = m_device;
    if (!renderer || !co_await carriedOut(renderer, renderer->pause()))
        co_return;
    m_playing = false;
    Q_EMIT changed();
}

QCoro::Task<> DlnaCastController::seek(Ms position)
{
    const std::shared_ptr<DlnaRenderer> renderer = m_device;
    if (!renderer)
        co_return;
    // With a duration of 60000 ms, 75400 becomes 60000. A target of 12700 is sent as 12 s, yet
    // m_position keeps 12700.
    Ms target = std::max(position, Ms(0));
    if (m_duration > Ms(0) && target > m_duration)
        target = m_duration;
    if (!co_await carriedOut(renderer, renderer->seek(std::chrono::duration_cast<std::chrono::seconds>(target))))
        co_return;
    m_position = target;
    Q_EMIT changed();
}

QCoro::Task<> DlnaCastController::setVolume(double value)
{
    const std::shared_ptr<DlnaRenderer> renderer = m_device;
    if (!renderer)
        co_return;
    // std::clamp would let NaN through, so non-finite values become 0 first; 0.456 is sent as 46.
    const double clamped = std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
    const int percent = int(std::lround(clamped * 100));
    if (!co_await carriedOut(renderer, renderer->setVolume(percent)))
        co_return;
    m_volume = percent;
    Q_EMIT changed();
}

QCoro::Task<> DlnaCastController::disconnect()
{
    // Emptied before the wait, so commands still in flight fail the check in carriedOut().
    const std::shared_ptr<DlnaRenderer> renderer = std::exchange(m_device, nullptr);
    m_playing = false;
    Q_EMIT changed();
    if (!renderer)
        co_return;
    try {
        co_await renderer->stop();
    } catch (...) {
        // The renderer is forgotten either way.
    }
}

void DlnaCastController::startPlayOrPause()
{
    // m_playing changes only once the renderer has answered, so a second call before that repeats
    // the same command.
    startDetached(m_playing ? pause() : play());
}

void DlnaCastController::startSeek(qint64 positionMs)
{
    startDetached(seek(Ms(positionMs)));
}

void DlnaCastController::startSetVolume(double value)
{
    startDetached(setVolume(value));
}

void DlnaCastController::startDisconnect()
{
    startDetached(disconnect());
}
