#pragma once

#include "core/platform/video_controller.h"

#include <QSet>
#include <QStringList>
#include <QUrl>
#include <memory>

class QVideoSink;

// A scriptable video controller. It keeps the contract of the real one (operations before a successful
// initialisation fail, every operation after dispose fails) and records every call in order.
class FakeVideoController final : public VideoController
{
    Q_OBJECT

public:
    enum class Opening { Succeeds, Fails, Hangs };

    explicit FakeVideoController(QUrl source = {}, QObject *parent = nullptr);
    ~FakeVideoController() override;

    // How initialize() ends, after the delay; Hangs ends with Kind::TimedOut at the caller's limit.
    void setOpening(Opening opening, Duration delay = Duration(0));
    // What a successful initialisation reports.
    void setMedia(Duration duration, double aspectRatio = 16.0 / 9.0);
    // Makes "play", "pause", "seek", "volume" or "speed" fail with Kind::Failed.
    void setFailing(const QString &operation, bool failing = true);
    // While held, play, pause and seek wait until releaseHeld().
    void holdCalls(bool hold) { m_holding = hold; }
    void releaseHeld();
    int heldCount() const { return m_held; }

    // The player's own changes, as when a video ends or buffers.
    void simulatePlaying(bool playing) { updatePlaying(playing); }
    void simulatePosition(Duration position) { updatePosition(position); }
    void simulateDuration(Duration duration) { updateDuration(duration); }
    void simulateBuffering(bool buffering) { updateBuffering(buffering); }
    void simulateEnd();

    // "initialize 10000", "play", "pause", "seek 1500", "volume 0.5", "speed 2", "dispose".
    QStringList calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }
    QUrl source() const { return m_source; }
    bool isDisposed() const { return m_disposed; }
    // Operations tried after dispose; a player that is correct never makes one.
    int usesAfterDispose() const { return m_usesAfterDispose; }

    QCoro::Task<> initialize(Duration timeLimit) override;
    QCoro::Task<> play() override;
    QCoro::Task<> pause() override;
    QCoro::Task<> seekTo(Duration position) override;
    QCoro::Task<> setVolume(double volume) override;
    QCoro::Task<> setPlaybackSpeed(double speed) override;
    QCoro::Task<> dispose() override;
    QVideoSink *videoSink() override;

Q_SIGNALS:
    void woken();
    void released();

private:
    // Runs the common part of an operation; false when the controller went away while it was held.
    QCoro::Task<bool> enter(QString call, QString operation, bool holdable);

    QUrl m_source;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    Opening m_opening = Opening::Succeeds;
    Duration m_openingDelay{0};
    Duration m_mediaDuration{10000};
    double m_mediaAspectRatio = 16.0 / 9.0;
    QSet<QString> m_failing;
    bool m_holding = false;
    int m_held = 0;
    bool m_disposed = false;
    int m_usesAfterDispose = 0;
    QStringList m_calls;
    QVideoSink *m_sink = nullptr;
};
