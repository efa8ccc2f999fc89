#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <chrono>
#include <optional>

// What the system's media controls show of the current video.
struct MediaItem
{
    QString id;
    QString title;
    QString album;
    QString artist;
    std::optional<std::chrono::milliseconds> duration;
    std::optional<QUrl> artUri;
    bool playable = false;

    bool operator==(const MediaItem &) const = default;
};

enum class MediaControl { SkipToPrevious, Play, Pause, SkipToNext };
enum class MediaAction { Seek, Play, Pause, Stop };
enum class MediaProcessingState { Idle, Loading, Buffering, Ready, Completed, Error };

// The playback state the media controls show. The default is the state before anything was published.
struct MediaPlaybackState
{
    QList<MediaControl> controls;
    QList<MediaAction> systemActions;
    QList<int> compactActionIndices; // indices into controls shown in the compact view
    MediaProcessingState processingState = MediaProcessingState::Idle;
    bool playing = false;
    std::chrono::milliseconds position{0};
    std::chrono::milliseconds bufferedPosition{0};
    double speed = 1.0;

    bool operator==(const MediaPlaybackState &) const = default;
};

// The system's media session: receives what the media-controls handler publishes. The host registers the
// desktop one under serviceName(), tests a recording fake.
class MediaSessionBackend : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    static QString serviceName() { return QStringLiteral("media_session"); }

    virtual void publishMediaItem(const MediaItem &item) = 0;
    virtual void publishPlaybackState(const MediaPlaybackState &state) = 0;
};
