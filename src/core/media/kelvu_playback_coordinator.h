#pragma once

#include "core/media/playback_state_machine.h"
#include "core/media/video_controller_handle.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <chrono>
#include <optional>

// What the media controls show of the bound video.
struct MediaPlaybackSnapshot
{
    bool playing = false;
    std::chrono::milliseconds position{0};
    std::chrono::milliseconds duration{0};
    std::chrono::milliseconds bufferedPosition{0}; // always zero
    double speed = 1.0;

    bool operator==(const MediaPlaybackSnapshot &) const = default;
};

// Decides which video controller is the application's current video and follows the application between
// foreground and background. It never creates or disposes a controller; the players do. Everything runs on
// the UI thread; operations interleave only at their waits.
class KelvuPlaybackCoordinator : public QObject
{
    Q_OBJECT

public:
    // The one coordinator of the process, created on first use and never destroyed.
    static KelvuPlaybackCoordinator &instance();

    explicit KelvuPlaybackCoordinator(QObject *parent = nullptr);

    // title, subtitle and artUri are accepted for the callers' sake and not used.
    QCoro::Task<> bindVideo(VideoController *controller, int part, std::optional<QString> url,
                            std::optional<QString> title = {}, std::optional<QString> subtitle = {},
                            std::optional<QString> artUri = {});
    QCoro::Task<> claimExistingVideo(VideoController *controller, std::optional<QString> artUri, int part,
                                     std::optional<QString> title, QString url);
    // Whether that controller was the bound one.
    bool unbindVideo(VideoController *controller);

    // An absent url or part keeps the stored one.
    QCoro::Task<> bindHandle(VideoControllerHandle handle, std::optional<QString> url, std::optional<int> part);
    QCoro::Task<> claimExistingHandle(VideoControllerHandle handle, std::optional<QString> artUri, int part,
                                      std::optional<QString> title, QString url);
    bool unbindHandle(const VideoControllerHandle &handle);

    QCoro::Task<> requestPlay();
    QCoro::Task<> requestPause();
    // The flag is only logged: a playing video is always paused on the way into the background.
    QCoro::Task<> onAppBackgrounded(bool backgroundPlay);
    QCoro::Task<> onAppForegrounded();

    const KelvuPlaybackPhase &phase() const { return m_machine.phase(); }
    // None while nothing is bound.
    std::optional<MediaPlaybackSnapshot> mediaSnapshot() const;

private:
    bool isBound(const QString &id) const { return m_bound.has_value() && m_boundId == id; }
    QString phaseName() const { return m_machine.phase().name(); }
    // Enters the background from a foreground phase; any other phase stays as it is, which is also what
    // reconciles a move that an overlapping call has already made.
    void enterBackground();

    PlaybackStateMachine m_machine;
    std::optional<VideoControllerHandle> m_bound;
    QString m_boundId;
    std::optional<QString> m_boundUrl;
    std::optional<int> m_boundPart;
};
