#pragma once

#include "core/platform/media_session_backend.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <optional>

class Clock;
class KelvuPlaybackCoordinator;
class QTimer;
class VideoController;

// Mirrors the application's current video to the system's media controls: one media item describing the
// video and, on a periodic sync, the playback state of whatever controller the coordinator has bound. It
// answers none of the commands the controls may send.
class KelvuAudioHandler : public QObject
{
    Q_OBJECT

public:
    struct Settings
    {
        std::chrono::milliseconds syncInterval{500};
    };

    // The one handler of the process over the registered media session (the desktop one when none is
    // registered), created on first use and never destroyed.
    static KelvuAudioHandler &instance();

    KelvuAudioHandler(KelvuPlaybackCoordinator &coordinator, MediaSessionBackend *backend, const Clock &clock,
                      Settings settings, QObject *parent = nullptr);

    // Both swallow every failure: a bind refused in the background or an unparsable cover address leaves the
    // handler detached.
    QCoro::Task<> attach(QString artUri, int part, VideoController *controller, QString title, QString url);
    QCoro::Task<> detach();

    bool isAttached() const { return m_syncTimer != nullptr; }
    const std::optional<MediaItem> &mediaItem() const { return m_mediaItem; }
    const MediaPlaybackState &playbackState() const { return m_playbackState; }

Q_SIGNALS:
    void mediaItemChanged();
    void playbackStateChanged();

private:
    friend class TestKelvuAudioHandler;

    void sync(bool force = false);
    void pushMediaItem(const std::optional<QString> &artUri, std::chrono::milliseconds duration, const QString &title);
    void publishState(const MediaPlaybackState &state);
    void cancelTimer();
    void startTimer();

    KelvuPlaybackCoordinator &m_coordinator;
    QPointer<MediaSessionBackend> m_backend;
    const Clock &m_clock;
    Settings m_settings;
    // Raised by every attach and detach, so an attach that resumes after a newer call leaves it alone.
    quint64 m_generation = 0;

    QTimer *m_syncTimer = nullptr;
    std::optional<bool> m_lastPlaying;
    qint64 m_lastPublishedAtMs = 0;
    std::optional<std::chrono::milliseconds> m_lastDuration;
    std::optional<QString> m_mediaTitle;
    std::optional<QString> m_artUri;

    std::optional<MediaItem> m_mediaItem;
    MediaPlaybackState m_playbackState;
};
