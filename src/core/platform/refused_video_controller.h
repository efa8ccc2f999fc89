/*
 * A controller without a player behind it: a fixed reason and a disposed flag are its whole state,
 * and they decide which error its operations give.
 */
#pragma once

#include "core/platform/video_controller.h"

#include <QString>

// Stands for a source that must not be opened: its initialisation fails with the reason.
class RefusedVideoController final : public VideoController
{
    Q_OBJECT

public:
    explicit RefusedVideoController(QString reason, QObject *parent = nullptr);

    QCoro::Task<> initialize(Duration timeLimit) override;
    QCoro::Task<> play() override;
    QCoro::Task<> pause() override;
    QCoro::Task<> seekTo(Duration position) override;
    QCoro::Task<> setVolume(double volume) override;
    QCoro::Task<> setPlaybackSpeed(double speed) override;
    QCoro::Task<> dispose() override;
    // Null, as no picture ever arrives.
    QVideoSink *videoSink() override { return nullptr; }

    QString reason() const { return m_reason; }

private:
    // Throws Kind::Failed with the reason, or Kind::Disposed after dispose().
    QCoro::Task<> fail() const;

    QString m_reason;
    bool m_disposed = false;
};
