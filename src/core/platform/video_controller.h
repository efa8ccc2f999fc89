#pragma once

#include <QCoroTask>
#include <QObject>
#include <chrono>

class QVideoSink;

// The platform video player behind one interface, so the coordinator and the players never depend on
// which multimedia back end plays the picture. Operations complete when the player has carried them out
// and throw VideoControllerError; every operation fails once the controller is disposed.
class VideoController : public QObject
{
    Q_OBJECT
    // Identifies this controller for the life of the process; never reused, unlike its address.
    Q_PROPERTY(quint64 serial READ serial CONSTANT)
    Q_PROPERTY(bool initialized READ isInitialized NOTIFY initializedChanged)
    Q_PROPERTY(bool playing READ isPlaying NOTIFY playingChanged)
    Q_PROPERTY(bool buffering READ isBuffering NOTIFY bufferingChanged)
    Q_PROPERTY(bool completed READ isCompleted NOTIFY completedChanged)
    Q_PROPERTY(qint64 position READ positionMs NOTIFY positionChanged)
    Q_PROPERTY(qint64 duration READ durationMs NOTIFY durationChanged)
    Q_PROPERTY(double playbackSpeed READ playbackSpeed NOTIFY playbackSpeedChanged)
    Q_PROPERTY(double volume READ volume NOTIFY volumeChanged)
    Q_PROPERTY(double aspectRatio READ aspectRatio NOTIFY aspectRatioChanged)

public:
    using Duration = std::chrono::milliseconds;

    explicit VideoController(QObject *parent = nullptr);
    ~VideoController() override;

    quint64 serial() const { return m_serial; }
    bool isInitialized() const { return m_initialized; }
    bool isPlaying() const { return m_playing; }
    bool isBuffering() const { return m_buffering; }
    // The end of the media was reached; the position then equals the duration.
    bool isCompleted() const { return m_completed; }
    Duration position() const { return m_position; }
    Duration duration() const { return m_duration; }
    qint64 positionMs() const { return m_position.count(); }
    qint64 durationMs() const { return m_duration.count(); }
    double playbackSpeed() const { return m_playbackSpeed; }
    double volume() const { return m_volume; }
    // Width over height of the picture; 0 while unknown.
    double aspectRatio() const { return m_aspectRatio; }

    // Opens the source and prepares it so that a seek before the first play lands. Fails with
    // Kind::TimedOut when the source has not opened within the limit.
    virtual QCoro::Task<> initialize(Duration timeLimit) = 0;
    virtual QCoro::Task<> play() = 0;
    virtual QCoro::Task<> pause() = 0;
    virtual QCoro::Task<> seekTo(Duration position) = 0;
    virtual QCoro::Task<> setVolume(double volume) = 0;
    virtual QCoro::Task<> setPlaybackSpeed(double speed) = 0;
    // Releases the source; a pending initialisation fails with Kind::Disposed. Safe to call twice.
    virtual QCoro::Task<> dispose() = 0;

    // Where the picture arrives; none for a controller that never shows one.
    virtual QVideoSink *videoSink() = 0;

Q_SIGNALS:
    void initializedChanged();
    void playingChanged();
    void bufferingChanged();
    void completedChanged();
    void positionChanged();
    void durationChanged();
    void playbackSpeedChanged();
    void volumeChanged();
    void aspectRatioChanged();

protected:
    // Implementations report the player's state through these; each notifies only on a change.
    void updateInitialized(bool value);
    void updatePlaying(bool value);
    void updateBuffering(bool value);
    void updateCompleted(bool value);
    void updatePosition(Duration value);
    void updateDuration(Duration value);
    void updatePlaybackSpeed(double value);
    void updateVolume(double value);
    void updateAspectRatio(double value);

private:
    const quint64 m_serial;
    bool m_initialized = false;
    bool m_playing = false;
    bool m_buffering = false;
    bool m_completed = false;
    Duration m_position{0};
    Duration m_duration{0};
    double m_playbackSpeed = 1.0;
    double m_volume = 1.0;
    double m_aspectRatio = 0.0;
};
