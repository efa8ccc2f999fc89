/*
 * Wraps a controller that may be destroyed at any time. The QPointer turns null when that happens,
 * so the getters fall back to fixed values while play and pause fail with a Disposed error.
 */
#include "core/media/video_controller_handle.h"

#include "core/platform/video_controller_error.h"

namespace {
VideoControllerError goneError()
{
    return VideoControllerError(VideoControllerError::Kind::Disposed, QStringLiteral("video controller is gone"));
}

// The pointer is taken by value, so the coroutine keeps its own copy. An error thrown here reaches
// the caller when it awaits the task, not at the call.
QCoro::Task<> playOn(QPointer<VideoController> controller)
{
    if (!controller)
        throw goneError();
    co_await controller->play();
}

QCoro::Task<> pauseOn(QPointer<VideoController> controller)
{
    if (!controller)
        throw goneError();
    co_await controller->pause();
}
} // namespace

VideoControllerHandle::VideoControllerHandle(VideoController *controller)
    : m_controller(controller),
      m_id(QStringLiteral("video#") + QString::number(controller ? controller->serial() : 0))
{
}

bool VideoControllerHandle::isPlaying() const
{
    return m_controller && m_controller->isPlaying();
}

VideoControllerHandle::Duration VideoControllerHandle::position() const
{
    return m_controller ? m_controller->position() : Duration(0);
}

VideoControllerHandle::Duration VideoControllerHandle::duration() const
{
    return m_controller ? m_controller->duration() : Duration(0);
}

double VideoControllerHandle::playbackSpeed() const
{
    return m_controller ? m_controller->playbackSpeed() : 1.0;
}

// Free coroutines: the handle may be replaced while the controller works, so nothing waits on `this`.
QCoro::Task<> VideoControllerHandle::play() const
{
    return playOn(m_controller);
}

QCoro::Task<> VideoControllerHandle::pause() const
{
    return pauseOn(m_controller);
}
