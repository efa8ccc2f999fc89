/*
 * Copies frames from the controller's sink to the output's sink. Changing either end goes through
 * reconnect(), which drops the old link, sets a first picture and then subscribes to new frames.
 */
#include "core/media/video_frame_relay.h"

#include "core/platform/video_controller.h"

#include <QVideoFrame>
#include <QVideoSink>

VideoFrameRelay::VideoFrameRelay(QObject *parent) : QObject(parent) {}

void VideoFrameRelay::setController(VideoController *controller)
{
    if (controller == m_controller)
        return;
    m_controller = controller;
    reconnect();
    Q_EMIT controllerChanged();
}

void VideoFrameRelay::setVideoSink(QVideoSink *sink)
{
    if (sink == m_target)
        return;
    m_target = sink;
    reconnect();
    Q_EMIT videoSinkChanged();
}

void VideoFrameRelay::reconnect()
{
    // Must come before the early returns, or the previous controller's frames would keep reaching
    // the output.
    disconnect(m_frames);
    if (!m_target)
        return;
    QVideoSink *source = m_controller ? m_controller->videoSink() : nullptr;
    // A paused player shows its last picture at once; without a player the output goes blank.
    m_target->setVideoFrame(source ? source->videoFrame() : QVideoFrame());
    if (!source)
        return;
    m_frames = connect(source, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame &frame) {
        // The output can be destroyed while the source still delivers frames.
        if (m_target)
            m_target->setVideoFrame(frame);
    });
}
