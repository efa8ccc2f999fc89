/*
 * Publishes a media item and a playback state, read from the coordinator's snapshot, to the media
 * session backend. attach() binds the controller, pushes the item and starts a timer whose ticks
 * call sync(), which throttles the state and pushes the item again when the duration changes.
 * detach() stops the timer and publishes an idle state. Both raise m_generation, which decides
 * whether an attach that was waiting may still finish.
 */
#include "core/media/kelvu_audio_handler.h"

#include "core/common/clock.h"
#include "core/common/kelvu_error.h"
#include "core/media/kelvu_playback_coordinator.h"
#include "core/platform/desktop_media_session_backend.h"
#include "core/platform/platform_registry.h"
#include "core/platform/video_controller.h"

#include <QTimer>

namespace {
const QString kelvu = QStringLiteral("Kelvu");
}

KelvuAudioHandler &KelvuAudioHandler::instance()
{
    static KelvuAudioHandler *handler = [] {
        MediaSessionBackend *backend =
            PlatformRegistry::service<MediaSessionBackend>(MediaSessionBackend::serviceName());
        auto *created = new KelvuAudioHandler(KelvuPlaybackCoordinator::instance(), backend, Clock::system(), {});
        // The fallback backend takes the handler as its constructor argument, so the handler has
        // to exist first.
        if (!backend)
            created->m_backend = new DesktopMediaSessionBackend(created);
        return created;
    }();
    return *handler;
}

KelvuAudioHandler::KelvuAudioHandler(KelvuPlaybackCoordinator &coordinator, MediaSessionBackend *backend,
                                     const Clock &clock, Settings settings, QObject *parent)
    : QObject(parent), m_coordinator(coordinator), m_backend(backend), m_clock(clock), m_settings(settings)
{
}

QCoro::Task<> KelvuAudioHandler::attach(QString artUri, int part, VideoController *controller, QString title,
                                        QString url)
{
    // The handler or the controller may be destroyed while the bind waits; both pointers then read
    // null.
    QPointer<KelvuAudioHandler> self(this);
    QPointer<VideoController> target(controller);
    const quint64 generation = ++m_generation;
    try {
        // Cancelled before the wait, so no tick runs while the bind waits.
        cancelTimer();
        m_mediaTitle = title;
        m_artUri = artUri;
        co_await m_coordinator.bindVideo(controller, part, url, title, kelvu, artUri);
        // self comes first, since m_generation is a member. A newer attach() or detach() has
        // raised the number and owns the state now.
        if (!self || generation != m_generation || !target)
            co_return;
        // Throws on an unparsable cover address, before the timer starts, which is what leaves the
        // handler detached.
        pushMediaItem(artUri, target->duration(), title);
        startTimer();
        // Forced, so the new video's state goes out even right after an earlier publish.
        sync(true);
    } catch (...) {
    }
}

// Leaves the coordinator's binding and the last media item in place; only the timer and the
// published state change.
QCoro::Task<> KelvuAudioHandler::detach()
{
    ++m_generation;
    try {
        cancelTimer();
        MediaPlaybackState idle;
        idle.processingState = MediaProcessingState::Idle;
        idle.playing = false;
        idle.position = std::chrono::milliseconds(0);
        publishState(idle);
    } catch (...) {
    }
    co_return;
}

void KelvuAudioHandler::sync(bool force)
{
    const std::optional<MediaPlaybackSnapshot> snapshot = m_coordinator.mediaSnapshot();
    if (!snapshot)
        return;

    if (snapshot->duration != m_lastDuration) {
        // Stored before the push, so a push that throws is not repeated on each tick for the same
        // duration.
        m_lastDuration = snapshot->duration;
        pushMediaItem(m_artUri, snapshot->duration, m_mediaTitle.value_or(kelvu));
    }

    const qint64 now = m_clock.nowMsecsSinceEpoch();
    // A change between playing and paused goes out at once. Otherwise, after a publish at 1000 ms,
    // a call at 1499 is skipped and one at 1500 publishes.
    if (!force && m_lastPlaying == snapshot->playing && now - m_lastPublishedAtMs <= 499)
        return;
    m_lastPlaying = snapshot->playing;
    m_lastPublishedAtMs = now;

    MediaPlaybackState state;
    state.controls = {MediaControl::SkipToPrevious, snapshot->playing ? MediaControl::Pause : MediaControl::Play,
                      MediaControl::SkipToNext};
    state.systemActions = {MediaAction::Seek, MediaAction::Play, MediaAction::Pause, MediaAction::Stop};
    // Positions in controls above: previous, play or pause, next. They must follow any change to
    // that list.
    state.compactActionIndices = {0, 1, 2};
    state.processingState = MediaProcessingState::Ready;
    state.playing = snapshot->playing;
    state.position = snapshot->position;
    state.bufferedPosition = snapshot->bufferedPosition;
    state.speed = snapshot->speed;
    publishState(state);
}

void KelvuAudioHandler::pushMediaItem(const std::optional<QString> &artUri, std::chrono::milliseconds duration,
                                      const QString &title)
{
    std::optional<QUrl> art;
    if (artUri && !artUri->isEmpty()) {
        // Parsed before m_mediaItem is touched, so a bad address leaves the previous item
        // standing; an empty one just means no art.
        const QUrl parsed(*artUri, QUrl::StrictMode);
        if (!parsed.isValid())
            throw KelvuError(QStringLiteral("cover address cannot be parsed"));
        art = parsed;
    }
    m_mediaItem = MediaItem{QStringLiteral("kelvu-video"), title, kelvu, kelvu, duration, art, true};
    Q_EMIT mediaItemChanged();
    if (m_backend)
        m_backend->publishMediaItem(*m_mediaItem);
}

void KelvuAudioHandler::publishState(const MediaPlaybackState &state)
{
    // Stored before the signal, so slots reading playbackState() see the new value.
    m_playbackState = state;
    Q_EMIT playbackStateChanged();
    if (m_backend)
        m_backend->publishPlaybackState(state);
}

void KelvuAudioHandler::cancelTimer()
{
    // isAttached() reads this pointer, so it must be null whenever no timer runs.
    delete m_syncTimer;
    m_syncTimer = nullptr;
}

void KelvuAudioHandler::startTimer()
{
    // Never more than one timer, whatever order overlapping calls end in.
    cancelTimer();
    m_syncTimer = new QTimer(this);
    m_syncTimer->setInterval(m_settings.syncInterval);
    connect(m_syncTimer, &QTimer::timeout, this, [this] {
        try {
            sync();
        } catch (...) {
            // A tick publishes what it can; nothing reaches the event loop.
        }
    });
    m_syncTimer->start();
}
