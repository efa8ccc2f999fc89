/*
 * Plays the part of a media player without opening the source: calls are logged, checked against
 * the controller's state and reported through the base class's update functions. Playback, seek,
 * volume and speed calls share enter() for logging, holding and scripted failures, while
 * initialize() has its own wait. Waiting coroutines resume on woken or released, which dispose()
 * and the destructor also emit, so each must check m_alive and then m_disposed before it goes on.
 */
#include "support/fakes/fake_video_controller.h"

#include "core/platform/video_controller_error.h"

#include <QCoroSignal>
#include <QVideoSink>

using Kind = VideoControllerError::Kind;

namespace {
VideoControllerError disposedError()
{
    return VideoControllerError(Kind::Disposed, QStringLiteral("fake controller disposed"));
}
} // namespace

FakeVideoController::FakeVideoController(QUrl source, QObject *parent)
    : VideoController(parent), m_source(std::move(source))
{
}

FakeVideoController::~FakeVideoController()
{
    *m_alive = false;
    // Waiting calls end with Kind::Disposed instead of hanging.
    Q_EMIT woken();
    Q_EMIT released();
}

void FakeVideoController::setOpening(Opening opening, Duration delay)
{
    m_opening = opening;
    m_openingDelay = delay;
}

void FakeVideoController::setMedia(Duration duration, double aspectRatio)
{
    m_mediaDuration = duration;
    m_mediaAspectRatio = aspectRatio;
}

void FakeVideoController::setFailing(const QString &operation, bool failing)
{
    if (failing)
        m_failing.insert(operation);
    else
        m_failing.remove(operation);
}

// Wakes the calls waiting now but leaves m_holding as it is, so later calls are held until
// holdCalls(false).
void FakeVideoController::releaseHeld()
{
    Q_EMIT released();
}

void FakeVideoController::simulateEnd()
{
    updatePosition(duration());
    updatePlaying(false);
    updateCompleted(true);
}

QCoro::Task<> FakeVideoController::initialize(Duration timeLimit)
{
    // This copy lives in the coroutine frame, so the flag can still be read after the controller
    // and its members are gone.
    const std::shared_ptr<bool> alive = m_alive;
    m_calls.append(QStringLiteral("initialize %1").arg(timeLimit.count()));
    if (m_disposed) {
        ++m_usesAfterDispose;
        throw disposedError();
    }
    if (isInitialized())
        co_return;

    const bool hangs = m_opening == Opening::Hangs;
    // A hanging source waits for the caller's whole limit, any other for the scripted delay; with
    // a delay of 0 there is no suspension at all.
    const Duration wait = hangs ? timeLimit : m_openingDelay;
    if (wait > Duration(0) || hangs)
        co_await qCoro(this, &FakeVideoController::woken, wait);
    if (!*alive || m_disposed)
        throw disposedError();
    if (hangs)
        throw VideoControllerError(Kind::TimedOut, QStringLiteral("fake source did not open in time"));
    if (m_opening == Opening::Fails)
        throw VideoControllerError(Kind::Failed, QStringLiteral("fake source failed to open"));
    updateDuration(m_mediaDuration);
    updateAspectRatio(m_mediaAspectRatio);
    updateInitialized(true);
}

QCoro::Task<bool> FakeVideoController::enter(QString call, QString operation, bool holdable)
{
    const std::shared_ptr<bool> alive = m_alive;
    m_calls.append(call);
    if (m_disposed) {
        ++m_usesAfterDispose;
        throw disposedError();
    }
    if (!isInitialized())
        throw VideoControllerError(Kind::Failed, QStringLiteral("fake controller is not initialised"));
    // Volume and speed pass false for holdable and so go straight through while playback calls
    // wait.
    if (holdable && m_holding) {
        ++m_held;
        co_await qCoro(this, &FakeVideoController::released);
        // Checked before m_held, which is a member and gone with the controller.
        if (!*alive)
            throw disposedError();
        --m_held;
        if (m_disposed)
            throw disposedError();
    }
    // Tested after the hold, so a failure scripted while a call waits still applies to it.
    if (m_failing.contains(operation))
        throw VideoControllerError(Kind::Failed, QStringLiteral("fake %1 failed").arg(operation));
    co_return true;
}

QCoro::Task<> FakeVideoController::play()
{
    co_await enter(QStringLiteral("play"), QStringLiteral("play"), true);
    updateCompleted(false);
    updatePlaying(true);
}

QCoro::Task<> FakeVideoController::pause()
{
    co_await enter(QStringLiteral("pause"), QStringLiteral("pause"), true);
    updatePlaying(false);
}

QCoro::Task<> FakeVideoController::seekTo(Duration position)
{
    // The log gets the text with its argument, "seek 1500", but m_failing is searched for the bare
    // "seek".
    co_await enter(QStringLiteral("seek %1").arg(position.count()), QStringLiteral("seek"), true);
    updateCompleted(false);
    // With a duration of 10000, 12000 becomes 10000 and -5 becomes 0. The inner max keeps the
    // upper bound from falling below the lower, which std::clamp requires.
    updatePosition(std::clamp(position, Duration(0), std::max(duration(), Duration(0))));
}

QCoro::Task<> FakeVideoController::setVolume(double volume)
{
    co_await enter(QStringLiteral("volume %1").arg(volume), QStringLiteral("volume"), false);
    updateVolume(std::clamp(volume, 0.0, 1.0));
}

QCoro::Task<> FakeVideoController::setPlaybackSpeed(double speed)
{
    co_await enter(QStringLiteral("speed %1").arg(speed), QStringLiteral("speed"), false);
    updatePlaybackSpeed(speed);
}

QCoro::Task<> FakeVideoController::dispose()
{
    m_calls.append(QStringLiteral("dispose"));
    if (!m_disposed) {
        // Set before the signals, so that resumed calls see it and throw Kind::Disposed. A second
        // dispose() is only logged.
        m_disposed = true;
        updatePlaying(false);
        Q_EMIT woken();
        Q_EMIT released();
    }
    co_return;
}

QVideoSink *FakeVideoController::videoSink()
{
    // Made on demand: most tests never show a picture, and a sink loads the multimedia back end.
    if (!m_sink)
        m_sink = new QVideoSink(this);
    return m_sink;
}
