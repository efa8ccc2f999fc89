#pragma once

#include "core/platform/video_controller.h"

#include <QPointer>
#include <QString>

// The coordinator's view of one video controller, which it does not own. Every handle of one controller
// has the same id, built from the controller's serial, so a fresh handle of the bound controller counts as
// the bound one and a new controller at a reused address never does.
class VideoControllerHandle
{
public:
    using Duration = VideoController::Duration;

    explicit VideoControllerHandle(VideoController *controller);

    const QString &id() const { return m_id; }

    // A controller that is gone reads as stopped at zero.
    bool isPlaying() const;
    Duration position() const;
    Duration duration() const;
    double playbackSpeed() const;
    Duration buffered() const { return Duration(0); }

    QCoro::Task<> play() const;
    QCoro::Task<> pause() const;

private:
    QPointer<VideoController> m_controller;
    QString m_id;
};
