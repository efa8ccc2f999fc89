/*
 * Keeps at most one video controller bound and passes play, pause and application background moves
 * on to it. The video methods wrap the controller in a VideoControllerHandle and leave the work to
 * the handle methods, which change the binding fields and report to m_machine. The phase held
 * there decides whether requestPlay() and requestPause() act at all. While a player is awaited,
 * the coordinator may be destroyed, the binding replaced or the phase moved, so the methods check
 * again before they touch state.
 */
#include "core/media/kelvu_playback_coordinator.h"

#include "core/media/playback_log.h"

#include <QPointer>

namespace {
QString orNull(const std::optional<QString> &text)
{
    return text ? *text : QStringLiteral("null");
}

QString orNull(const std::optional<int> &number)
{
    return number ? QString::number(*number) : QStringLiteral("null");
}

QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}
} // namespace

KelvuPlaybackCoordinator &KelvuPlaybackCoordinator::instance()
{
    static auto *coordinator = new KelvuPlaybackCoordinator;
    return *coordinator;
}

KelvuPlaybackCoordinator::KelvuPlaybackCoordinator(QObject *parent) : QObject(parent) {}

QCoro::Task<> KelvuPlaybackCoordinator::bindVideo(VideoController *controller, int part, std::optional<QString> url,
                                                  std::optional<QString>, std::optional<QString>,
                                                  std::optional<QString>)
{
    return bindHandle(VideoControllerHandle(controller), std::move(url), part);
}

QCoro::Task<> KelvuPlaybackCoordinator::claimExistingVideo(VideoController *controller, std::optional<QString> artUri,
                                                           int part, std::optional<QString> title, QString url)
{
    return claimExistingHandle(VideoControllerHandle(controller), std::move(artUri), part, std::move(title),
                               std::move(url));
}

bool KelvuPlaybackCoordinator::unbindVideo(VideoController *controller)
{
    return unbindHandle(VideoControllerHandle(controller));
}

// Pauses a different player that is still playing, then takes over the binding. An absent url or
// part keeps the stored one, which requestPlay() relies on to bind the same player again.
QCoro::Task<> KelvuPlaybackCoordinator::bindHandle(VideoControllerHandle handle, std::optional<QString> url,
                                                   std::optional<int> part)
{
    QPointer<KelvuPlaybackCoordinator> self(this);
    if (m_bound && m_boundId != handle.id() && m_bound->isPlaying()) {
        // A copy, because m_bound may be reset or replaced while the pause is awaited.
        const VideoControllerHandle other = *m_bound;
        PlaybackLog::d(QStringLiteral("pause other player %1 before bind").arg(m_boundId));
        try {
            co_await other.pause();
        } catch (...) {
            // The other player is on its way out; the bind goes on.
        }
        if (!self)
            co_return;
    }

    m_bound = handle;
    m_boundId = handle.id();
    if (url)
        m_boundUrl = std::move(url);
    if (part)
        m_boundPart = part;
    // isPlaying() is read here, after the wait, so the phase starts from what the player is doing
    // now.
    m_machine.claim(handle.isPlaying());
    PlaybackLog::d(QStringLiteral("bind player %1 url=%2 part=%3 phase=%4")
                       .arg(m_boundId, orNull(m_boundUrl), orNull(m_boundPart), phaseName()));
}

// With another player bound this goes through bindHandle(), which pauses that one. With none, or
// the same one, it completes without waiting and overwrites both url and part.
QCoro::Task<> KelvuPlaybackCoordinator::claimExistingHandle(VideoControllerHandle handle, std::optional<QString>,
                                                            int part, std::optional<QString>, QString url)
{
    if (m_bound && m_boundId != handle.id()) {
        co_await bindHandle(std::move(handle), std::move(url), part);
        co_return;
    }
    m_bound = handle;
    m_boundId = handle.id();
    m_boundUrl = url;
    m_boundPart = part;
    m_machine.claim(handle.isPlaying());
    PlaybackLog::d(QStringLiteral("reclaim player %1 url=%2 part=%3 phase=%4")
                       .arg(m_boundId, url, QString::number(part), phaseName()));
}

// Returns false and changes nothing for a handle that is not the bound one, so a player already
// replaced cannot release its successor.
bool KelvuPlaybackCoordinator::unbindHandle(const VideoControllerHandle &handle)
{
    if (!isBound(handle.id()))
        return false;
    // Copied for the log line, as the member is cleared before it is written.
    const QString id = m_boundId;
    m_bound.reset();
    m_boundId.clear();
    m_boundUrl.reset();
    m_boundPart.reset();
    m_machine.release();
    PlaybackLog::d(QStringLiteral("unbind player %1 phase=%2").arg(id, phaseName()));
    return true;
}

// Does nothing in a background phase or with no player bound. A failure to start reaches the
// caller, and the machine is then not told to play.
QCoro::Task<> KelvuPlaybackCoordinator::requestPlay()
{
    QPointer<KelvuPlaybackCoordinator> self(this);
    PlaybackLog::d(QStringLiteral("play requested phase=%1").arg(phaseName()));
    if (m_machine.isBackgroundPhase() || !m_bound)
        co_return;

    // The copy still names the player after the waits, when m_bound may be empty or hold another.
    const VideoControllerHandle handle = *m_bound;
    // The handle is the bound one, so the pausing branch is skipped; this claims the machine again
    // and keeps url and part.
    co_await bindHandle(handle, std::nullopt, std::nullopt);
    if (!self)
        co_return;
    co_await handle.play();
    if (!self || !isBound(handle.id()))
        co_return; // unbound while it started: the move belongs to nobody now
    if (m_machine.isBackgroundPhase()) {
        // The application went to the background while the player started; there a video stays paused.
        try {
            co_await handle.pause();
        } catch (...) {
        }
        co_return;
    }
    // Reached only when the player has started, is still bound and the application is in the
    // foreground.
    m_machine.play();
    PlaybackLog::d(QStringLiteral("play actual (video %1) phase=%2").arg(handle.id(), phaseName()));
}

// The phase moves only after the player has paused; if the pause throws, the caller gets the error
// and the phase stays.
QCoro::Task<> KelvuPlaybackCoordinator::requestPause()
{
    QPointer<KelvuPlaybackCoordinator> self(this);
    PlaybackLog::d(QStringLiteral("pause requested phase=%1").arg(phaseName()));
    if (m_machine.isBackgroundPhase() || !m_bound)
        co_return;

    const VideoControllerHandle handle = *m_bound;
    co_await handle.pause();
    // Unbound meanwhile (stopped) or gone to the background (paused there): the phase is already right.
    if (!self || !isBound(handle.id()) || m_machine.isBackgroundPhase())
        co_return;
    m_machine.pause();
    PlaybackLog::d(QStringLiteral("pause actual (video %1) phase=%2").arg(handle.id(), phaseName()));
}

// A playing video is paused whatever backgroundPlay says; the value only goes into the log. A
// repeated call in a background phase returns early.
QCoro::Task<> KelvuPlaybackCoordinator::onAppBackgrounded(bool backgroundPlay)
{
    QPointer<KelvuPlaybackCoordinator> self(this);
    PlaybackLog::d(QStringLiteral("background enter (backgroundPlay=%1) phase=%2").arg(flag(backgroundPlay), phaseName()));
    if (m_machine.isBackgroundPhase())
        co_return;

    if (!m_bound) {
        enterBackground();
        PlaybackLog::d(QStringLiteral("background enter no player phase=%1").arg(phaseName()));
        co_return;
    }

    const VideoControllerHandle handle = *m_bound;
    if (handle.isPlaying()) {
        PlaybackLog::d(QStringLiteral("pause requested (background without handoff)"));
        try {
            co_await handle.pause();
        } catch (...) {
            // The application leaves the foreground either way.
        }
        if (!self)
            co_return;
    }
    // The phase changes after the pause attempt, not before it, and also when the pause failed.
    enterBackground();
    PlaybackLog::d(QStringLiteral("background enter paused phase=%1").arg(phaseName()));
}

// Starts no playback: a video paused on the way to the background stays paused, and the machine
// only learns whether the bound player is playing now.
QCoro::Task<> KelvuPlaybackCoordinator::onAppForegrounded()
{
    PlaybackLog::d(QStringLiteral("foreground enter phase=%1").arg(phaseName()));
    const bool playing = m_bound && m_bound->isPlaying();
    m_machine.foregroundEnter(playing);
    PlaybackLog::d(
        QStringLiteral("foreground enter without handoff phase=%1 videoPlaying=%2").arg(phaseName(), flag(playing)));
    co_return;
}

// Reads the player afresh on each call. Nothing is returned without a bound player, and
// KelvuAudioHandler::sync() then publishes nothing.
std::optional<MediaPlaybackSnapshot> KelvuPlaybackCoordinator::mediaSnapshot() const
{
    if (!m_bound)
        return std::nullopt;
    return MediaPlaybackSnapshot{m_bound->isPlaying(), m_bound->position(), m_bound->duration(),
                                 m_bound->buffered(), m_bound->playbackSpeed()};
}

void KelvuPlaybackCoordinator::enterBackground()
{
    // Checked again here because onAppBackgrounded() may have waited: of two overlapping calls,
    // the second finds the background phase already set and leaves it alone.
    const KelvuPlaybackPhase &phase = m_machine.phase();
    if (phase == KelvuPlaybackPhase::foregroundPlaying || phase == KelvuPlaybackPhase::foregroundPaused)
        m_machine.backgroundEnter();
}
