/*
 * Holds the state that every video controller shows, whichever back end reports it.
 * Implementations call the update methods, and each passes its field and signal to one helper that
 * stores and announces a change.
 */
#include "core/platform/video_controller.h"

#include <atomic>

namespace {
// Counts from 1, so 0 is never handed out. The atomic counter keeps serials distinct when
// controllers are created on several threads.
quint64 nextSerial()
{
    static std::atomic<quint64> counter{0};
    return ++counter;
}

template<typename T, typename Signal>
void assign(VideoController *controller, T &field, const T &value, Signal signal)
{
    // Reporting a position of 1500 ms twice gives one signal. This also stops a loop in which a
    // slot sets the same value again.
    if (field == value)
        return;
    // Stored before the signal, so a slot that calls the getter reads the new value.
    field = value;
    Q_EMIT(controller->*signal)();
}
} // namespace

VideoController::VideoController(QObject *parent) : QObject(parent), m_serial(nextSerial()) {}

VideoController::~VideoController() = default;

void VideoController::updateInitialized(bool value)
{
    assign(this, m_initialized, value, &VideoController::initializedChanged);
}

void VideoController::updatePlaying(bool value)
{
    assign(this, m_playing, value, &VideoController::playingChanged);
}

void VideoController::updateBuffering(bool value)
{
    assign(this, m_buffering, value, &VideoController::bufferingChanged);
}

void VideoController::updateCompleted(bool value)
{
    assign(this, m_completed, value, &VideoController::completedChanged);
}

void VideoController::updatePosition(Duration value)
{
    assign(this, m_position, value, &VideoController::positionChanged);
}

void VideoController::updateDuration(Duration value)
{
    assign(this, m_duration, value, &VideoController::durationChanged);
}

void VideoController::updatePlaybackSpeed(double value)
{
    assign(this, m_playbackSpeed, value, &VideoController::playbackSpeedChanged);
}

void VideoController::updateVolume(double value)
{
    assign(this, m_volume, value, &VideoController::volumeChanged);
}

void VideoController::updateAspectRatio(double value)
{
    assign(this, m_aspectRatio, value, &VideoController::aspectRatioChanged);
}
