/*
 * Answers initialize and the playback operations with the task of one failing coroutine. Disposal
 * opens or releases nothing; it only switches the error from Failed with the reason to Disposed.
 */
#include "core/platform/refused_video_controller.h"

#include "core/platform/video_controller_error.h"

RefusedVideoController::RefusedVideoController(QString reason, QObject *parent)
    : VideoController(parent), m_reason(std::move(reason))
{
}

QCoro::Task<> RefusedVideoController::fail() const
{
    if (m_disposed)
        throw VideoControllerError(VideoControllerError::Kind::Disposed, QStringLiteral("video controller disposed"));
    throw VideoControllerError(VideoControllerError::Kind::Failed, m_reason);
    // Never reached, but it makes this function a coroutine: the exception is kept in the task for
    // whoever awaits it, instead of escaping from the call itself.
    co_return;
}

QCoro::Task<> RefusedVideoController::initialize(Duration)
{
    return fail();
}

QCoro::Task<> RefusedVideoController::play()
{
    return fail();
}

QCoro::Task<> RefusedVideoController::pause()
{
    return fail();
}

QCoro::Task<> RefusedVideoController::seekTo(Duration)
{
    return fail();
}

QCoro::Task<> RefusedVideoController::setVolume(double)
{
    return fail();
}

QCoro::Task<> RefusedVideoController::setPlaybackSpeed(double)
{
    return fail();
}

QCoro::Task<> RefusedVideoController::dispose()
{
    m_disposed = true;
    co_return;
}
