#pragma once

#include "core/platform/video_controller.h"
#include "core/platform/video_controller_error.h"

#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>
#include <memory>
#include <optional>

class DecoderWarmUp;
class QAudioOutput;
class QVideoSink;

// The desktop video player over QtMultimedia. Opening loads the source, pauses it and waits until it can
// seek: a seek issued before the pipeline is paused and seekable is silently dropped, and the player seeks
// to the resume position before it first plays. The time limit starts once the decoders are loaded.
class QtVideoController final : public VideoController
{
    Q_OBJECT

public:
    QtVideoController(QUrl source, DecoderWarmUp &decoders, QObject *parent = nullptr);
    ~QtVideoController() override;

    QUrl source() const { return m_source; }

    QCoro::Task<> initialize(Duration timeLimit) override;
    QCoro::Task<> play() override;
    QCoro::Task<> pause() override;
    QCoro::Task<> seekTo(Duration position) override;
    QCoro::Task<> setVolume(double volume) override;
    QCoro::Task<> setPlaybackSpeed(double speed) override;
    QCoro::Task<> dispose() override;
    QVideoSink *videoSink() override { return m_sink; }

private:
    class OpenWaiter;
    enum class Stage { Idle, Opening, Prerolling, Ready, Failed, Disposed };

    void openSource();
    void settle(std::optional<VideoControllerError> failure);
    void requireReady() const;
    void onMediaStatus(QMediaPlayer::MediaStatus status);
    void onSeekable(bool seekable);
    void onError(QMediaPlayer::Error error, const QString &text);
    void onTimeLimit();
    void readAspectRatio();

    QUrl m_source;
    DecoderWarmUp &m_decoders;
    QMediaPlayer *m_player;
    QAudioOutput *m_audio;
    QVideoSink *m_sink;
    QTimer m_timeLimit;
    Duration m_limit{0};
    Stage m_stage = Stage::Idle;
    std::shared_ptr<OpenWaiter> m_waiter;
};
