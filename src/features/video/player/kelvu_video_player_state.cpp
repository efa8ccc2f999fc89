/*
 * Runs the inline video player: it opens a chosen quality, recovers when opening fails, and turns
 * gestures, sliders and menus into calls on the current controller. start() loads the preferences,
 * then either takes over a player from the floating window or sends the preferred quality to
 * select(), which replaces m_player. Play and pause go through the shared playback coordinator,
 * while volume, speed and seeks go straight to the controller. A ticker refreshes the surface, the
 * wake lock and the automatic next part. Coroutines hold a QPointer to the state and compare
 * m_loadGeneration, because the view or the selection can change while they wait.
 */
#include "features/video/player/kelvu_video_player_state.h"

#include "app/controller/app_controller.h"
#include "app/shell/notice_host.h"
#include "core/common/detached_task.h"
#include "core/common/kelvu_error.h"
#include "core/common/variant_lists.h"
#include "core/config/user_preferences.h"
#include "core/download/download_manager.h"
#include "core/media/kelvu_audio_handler.h"
#include "core/media/kelvu_playback_coordinator.h"
#include "core/media/playback_log.h"
#include "core/media/playback_source.h"
#include "core/media/player_gesture_arbiter.h"
#include "core/media/player_gestures.h"
#include "core/media/video_controller_handle.h"
#include "core/navigation/navigator.h"
#include "core/navigation/route_observer.h"
#include "core/platform/platform_registry.h"
#include "core/platform/screen_brightness.h"
#include "core/platform/video_controller.h"
#include "core/platform/video_controller_error.h"
#include "core/platform/video_controller_factory.h"
#include "core/platform/wake_lock.h"
#include "features/video/pages/video_detail_state.h"
#include "features/video/player/floating_video_controller.h"
#include "features/video/player/player_helpers.h"

#include <QCoroTimer>
#include <QGuiApplication>
#include <algorithm>

using namespace std::chrono_literals;

namespace {

// The replacement set by overrideDependencies(), kept in a function-local static so that it is
// constructed on first use. Empty means that the real services are looked up.
std::optional<KelvuVideoPlayerState::Dependencies> &overridden()
{
    static std::optional<KelvuVideoPlayerState::Dependencies> dependencies;
    return dependencies;
}

// Compares four fields, so two entries with the same label but different addresses count as
// different. The menu's selection mark and the fallback in select() both depend on this.
bool sameQuality(const VideoQuality &a, const VideoQuality &b)
{
    return a.part() == b.part() && a.name() == b.name() && a.label() == b.label() && a.url() == b.url();
}

QString controllerId(VideoController *controller)
{
    return VideoControllerHandle(controller).id();
}

// The player's end: disposed, then deleted once the event loop has left every handler that may hold it.
QCoro::Task<> disposeController(std::unique_ptr<VideoController> controller)
{
    // The parameter owns the controller inside the coroutine frame, so the wait can go on after
    // the state that started it is gone. An empty pointer is accepted, which lets select() call
    // this even when no controller was created.
    if (!controller)
        co_return;
    try {
        // A failing dispose() is swallowed on purpose: the deletion below has to happen either
        // way, and callers await this in the middle of their own cleanup.
        co_await controller->dispose();
    } catch (...) {
    }
    controller.release()->deleteLater();
}

// Turns a stored exception into text for a notice by throwing it again and sorting it by type.
// KelvuError comes first so that its own message is used rather than what().
QString errorText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const KelvuError &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("未知错误");
    }
}

} // namespace

KelvuVideoPlayerState::Dependencies KelvuVideoPlayerState::defaultDependencies()
{
    // An override replaces the whole set; it is not merged with the registered services. A field
    // left empty there stays empty.
    if (overridden())
        return *overridden();
    Dependencies deps;
    deps.factory = PlatformRegistry::service<VideoControllerFactory>(VideoControllerFactory::serviceName());
    deps.coordinator = &KelvuPlaybackCoordinator::instance();
    deps.audioHandler = &KelvuAudioHandler::instance();
    deps.floating = &FloatingVideoController::instance();
    // Looks the download manager up at the time of the call, so a file that finishes downloading
    // later is found by the next select().
    deps.localFileFor = [](int part, const QString &key, qint64 videoId) {
        return DownloadManager::instance().localFileFor(part, key, videoId);
    };
    deps.wakeLock = PlatformRegistry::service<WakeLock>(WakeLock::serviceName());
    deps.brightness = PlatformRegistry::service<ScreenBrightness>(ScreenBrightness::serviceName());
    deps.lifecycle = qGuiApp;
    deps.routes = appRouteObserver();
    deps.navigator = Navigator::instance();
    return deps;
}

void KelvuVideoPlayerState::overrideDependencies(std::optional<Dependencies> dependencies)
{
    // Affects states constructed afterwards. Existing ones keep the copy they took in their
    // constructor.
    overridden() = std::move(dependencies);
}

KelvuVideoPlayerState::KelvuVideoPlayerState(QObject *parent)
    : KelvuVideoPlayerState(defaultDependencies(), parent)
{
}

// Only wires timers and gestures together; nothing ticks or loads until start(). The arbiter is a
// child of this object, so it needs no explicit deletion.
KelvuVideoPlayerState::KelvuVideoPlayerState(Dependencies dependencies, QObject *parent)
    : PlayerHandle(parent), m_deps(std::move(dependencies))
{
    m_ticker.setInterval(m_deps.timings.tick);
    connect(&m_ticker, &QTimer::timeout, this, &KelvuVideoPlayerState::onTick);
    m_hideTimer.setSingleShot(true);
    // Hides the controls only during playback. If the timer runs out while the video is paused,
    // the controls stay, and they remain until something schedules the hiding again.
    connect(&m_hideTimer, &QTimer::timeout, this, [this] {
        if (m_player && m_player->isPlaying()) {
            m_controlsVisible = false;
            rebuild();
        }
    });
    m_gestures = new PlayerGestureArbiter(m_deps.timings.doubleTap, m_deps.timings.longPress, this);
    connect(m_gestures, &PlayerGestureArbiter::tapped, this, &KelvuVideoPlayerState::toggleControls);
    // Gesture handlers that return a task are started detached: a signal has nobody to await the
    // result.
    connect(m_gestures, &PlayerGestureArbiter::doubleTapped, this, [this] { startDetached(togglePlayback()); });
    connect(m_gestures, &PlayerGestureArbiter::longPressChanged, this,
            [this](bool held) { startDetached(setLongPressSpeed(held)); });
    connect(m_gestures, &PlayerGestureArbiter::seekStarted, this, &KelvuVideoPlayerState::startDragSeek);
    connect(m_gestures, &PlayerGestureArbiter::seekMoved, this, &KelvuVideoPlayerState::updateDragSeek);
    connect(m_gestures, &PlayerGestureArbiter::seekFinished, this, &KelvuVideoPlayerState::finishDragSeek);
    connect(m_gestures, &PlayerGestureArbiter::slid, this, &KelvuVideoPlayerState::handleVerticalSlide);
    connect(m_gestures, &PlayerGestureArbiter::slideFinished, this, &KelvuVideoPlayerState::clearSlideFeedback);
}

KelvuVideoPlayerState::~KelvuVideoPlayerState()
{
    // Set before dispose() so that it skips its final rebuild(): listeners should not read
    // properties of an object that is being destroyed.
    m_destroying = true;
    dispose();
}

// ---- inputs

void KelvuVideoPlayerState::setController(QObject *controller)
{
    if (controller == m_controllerObject)
        return;
    // Keeps both the object as given and its typed form. An object of another type leaves
    // m_controller null, and the bullet comment methods then behave as if there were no
    // controller.
    m_controllerObject = controller;
    m_controller = qobject_cast<AppController *>(controller);
    Q_EMIT inputsChanged();
}

VideoDetailState *KelvuVideoPlayerState::pageState() const
{
    return m_pageState;
}

void KelvuVideoPlayerState::setPageState(VideoDetailState *state)
{
    if (state == m_pageState)
        return;
    // Stored before registerPlayer(), so code reached from that call already sees the new page
    // state through pageState().
    m_pageState = state;
    if (state)
        state->registerPlayer(this);
    Q_EMIT inputsChanged();
}

void KelvuVideoPlayerState::setRoute(QObject *route)
{
    if (route == m_route)
        return;
    m_route = route;
    Q_EMIT inputsChanged();
}

void KelvuVideoPlayerState::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    // titleLine() is built from the title, so the surface needs a refresh as well as the input
    // signal.
    m_title = title;
    Q_EMIT inputsChanged();
    rebuild();
}

void KelvuVideoPlayerState::setCover(const QString &cover)
{
    if (cover == m_cover)
        return;
    m_cover = cover;
    Q_EMIT inputsChanged();
}

void KelvuVideoPlayerState::setPreview(const ContentPreview &preview)
{
    m_preview = preview;
    Q_EMIT inputsChanged();
}

// Replaces the list without selecting anything. loadPreferences() reads it when start() runs, so
// the qualities have to be set before that for the first choice to find them.
void KelvuVideoPlayerState::setQualities(const QList<VideoQuality> &qualities)
{
    m_qualities = qualities;
    Q_EMIT inputsChanged();
}

QVariantList KelvuVideoPlayerState::qualitiesValue() const
{
    return toVariantList(m_qualities);
}

void KelvuVideoPlayerState::setQualitiesValue(const QVariantList &qualities)
{
    setQualities(fromVariantList<VideoQuality>(qualities));
}

// ---- what the surface shows

KelvuVideoPlayerState::Surface KelvuVideoPlayerState::surface() const
{
    // A live player wins over a stored error. With neither, the surface counts as loading, which
    // covers the gap while select() has released the old player and the new one is not ready.
    if (m_player)
        return Surface::Ready;
    return m_loadError ? Surface::Failed : Surface::Loading;
}

// Appends the part once a quality is selected: the title "Trip" with part 2 selected gives "Trip ·
// P2".
QString KelvuVideoPlayerState::titleLine() const
{
    if (!m_selectedQuality)
        return m_title;
    return m_title + QStringLiteral(" · P") + QString::number(m_selectedQuality->part());
}

QString KelvuVideoPlayerState::slideText() const
{
    return m_slide ? PlayerGestures::slideText(m_slide->isBrightness, m_slide->value) : QString();
}

// Lists the qualities of the selected part. The index is the position in the full list, not the
// menu row, because chooseQuality() uses it on m_qualities. With entries P1 1080p, P1 720p, P2
// 1080p, P2 720p and part 2 selected, the two rows carry 2 and 3.
QVariantList KelvuVideoPlayerState::menuEntries() const
{
    QVariantList entries;
    if (!m_selectedQuality)
        return entries;
    for (qsizetype i = 0; i < m_qualities.size(); ++i) {
        const VideoQuality &quality = m_qualities.at(i);
        if (quality.part() != m_selectedQuality->part())
            continue;
        entries.append(QVariantMap{{QStringLiteral("label"), PlayerHelpers::qualityDisplayLabel(quality)},
                                   {QStringLiteral("index"), int(i)},
                                   {QStringLiteral("selected"), sameQuality(quality, *m_selectedQuality)}});
    }
    return entries;
}

qint64 KelvuVideoPlayerState::positionMs() const
{
    return m_player ? m_player->positionMs() : 0;
}

qint64 KelvuVideoPlayerState::durationMs() const
{
    return m_player ? m_player->durationMs() : 0;
}

bool KelvuVideoPlayerState::playing() const
{
    return m_player && m_player->isPlaying();
}

bool KelvuVideoPlayerState::buffering() const
{
    return m_player && m_player->isBuffering();
}

double KelvuVideoPlayerState::aspect() const
{
    // Without a player the helper gets 0.0 and chooses the shape itself, so the surface has an
    // aspect before anything is loaded.
    return PlayerHelpers::displayAspect(m_player ? m_player->aspectRatio() : 0.0);
}

// Picks the comments to draw from the current position at each call. Nothing is cached, so they
// move on only when a rebuild() makes the surface read this again.
QList<DanmakuItem> KelvuVideoPlayerState::danmakuWindow() const
{
    if (!m_showDanmaku)
        return {};
    return PlayerHelpers::danmakuWindow(m_danmaku, std::chrono::milliseconds(positionMs()));
}

// ---- start, preferences, choice of quality

void KelvuVideoPlayerState::start()
{
    // Runs once. A second call, or a call after dispose(), would connect the signals again and
    // load a second player.
    if (m_set || m_disposed)
        return;
    m_set = true;
    if (m_deps.lifecycle) {
        // The string form finds the signal by name at run time, so the lifecycle object may be any
        // QObject that has it. A renamed signal or slot would therefore show up only as a failed
        // connection when running.
        connect(m_deps.lifecycle, SIGNAL(applicationStateChanged(Qt::ApplicationState)), this,
                SLOT(applicationStateChanged(Qt::ApplicationState)));
    }
    if (m_deps.routes) {
        connect(m_deps.routes, &RouteObserver::covered, this, &KelvuVideoPlayerState::pageCovered);
        connect(m_deps.routes, &RouteObserver::uncovered, this, &KelvuVideoPlayerState::pageUncovered);
    }
    // The task runs at once up to its first real wait, so the preferences are already in place
    // when the ticker starts below.
    startDetached(loadPreferences());
    m_ticker.start();
    scheduleControlsHide();
    startDetached(loadBrightness());
}

QCoro::Task<> KelvuVideoPlayerState::loadPreferences()
{
    // The state may be destroyed while this coroutine waits; the QPointer then reads null, and
    // members must not be touched.
    QPointer<KelvuVideoPlayerState> self(this);
    m_showDanmaku = UserPreferences::loadDanmakuOn();
    m_danmakuOpacity = UserPreferences::loadDanmakuOpacity();
    m_danmakuSize = UserPreferences::loadDanmakuSize();
    m_defaultQuality = UserPreferences::loadDefaultQuality();
    m_autoPlay = UserPreferences::loadAutoPlay();
    m_backgroundPlay = UserPreferences::loadBackgroundPlay();
    rebuild();
    Q_EMIT danmakuChanged(m_showDanmaku);

    // Asks the floating window for a running player of this same video, so that coming back to the
    // page continues it instead of opening the source again.
    std::optional<FloatingVideoSession> session = m_deps.floating ? m_deps.floating->takeFor(videoId())
                                                                   : std::nullopt;
    if (session && session->controller() && session->controller()->isInitialized()) {
        VideoController *taken = session->controller();
        VideoQuality quality = session->quality().value_or(VideoQuality());
        // Swaps the session's quality for the matching entry of this page's list. Address and part
        // are enough to find it, but the menu marks a row only if label and name agree too.
        // Without a match the session's own value stays.
        for (const VideoQuality &entry : std::as_const(m_qualities)) {
            if (entry.url() == quality.url() && entry.part() == quality.part()) {
                quality = entry;
                break;
            }
        }
        // Ownership moves here. Volume and speed are read from the player, since it is already
        // running with them; a position above zero counts as started.
        m_player.reset(taken);
        m_selectedQuality = quality;
        m_volume = taken->volume();
        m_playbackSpeed = taken->playbackSpeed();
        m_started = taken->positionMs() > 0;
        rebuild();
        // The claim may wait, and a selection made meanwhile can replace m_player. The comparison
        // below stops this coroutine from registering a player that is no longer shown.
        co_await m_deps.coordinator->claimExistingVideo(taken, m_cover, quality.part(), m_title, quality.url());
        if (!self || m_player.get() != taken)
            co_return;
        if (m_deps.floating)
            m_deps.floating->attach(FloatingVideoSession(taken, m_preview, quality));
        attachMediaSession(taken, quality);
        co_await loadDanmaku(quality.part());
        // Ends here so that the player taken over is not replaced by the preferred quality below.
        co_return;
    }
    if (const std::optional<VideoQuality> quality = preferredQuality())
        startDetached(select(*quality, SelectFlags{.autoPlay = m_autoPlay}));
}

// Chooses what to open first: the saved default label if the first part has it, else that part's
// largest picture. With P1 480p, P1 1080p and P2 2160p and a default of "720p", no label matches,
// P2 is left out, and P1 1080p is returned. An empty list gives nothing.
std::optional<VideoQuality> KelvuVideoPlayerState::preferredQuality() const
{
    if (m_qualities.isEmpty())
        return std::nullopt;
    // Only the first part's entries compete: a video always starts at its beginning.
    const int firstPart = m_qualities.first().part();
    // Compares display labels without regard to case, so a saved "1080P" matches "1080p".
    if (!m_defaultQuality.isEmpty()) {
        for (const VideoQuality &quality : m_qualities) {
            if (quality.part() == firstPart
                && PlayerHelpers::qualityDisplayLabel(quality).compare(m_defaultQuality, Qt::CaseInsensitive) == 0)
                return quality;
        }
    }
    std::optional<VideoQuality> best;
    // Starting at -1 lets an entry with 0 pixels still be chosen. The strict comparison below
    // keeps the earlier entry when two are equal.
    int bestPixels = -1;
    for (const VideoQuality &quality : m_qualities) {
        if (quality.part() != firstPart)
            continue;
        const int pixels = PlayerHelpers::qualityPixels(quality);
        if (pixels > bestPixels) {
            best = quality;
            bestPixels = pixels;
        }
    }
    return best;
}

// ---- selection and recovery

void KelvuVideoPlayerState::selectQuality(const VideoQuality &quality)
{
    startDetached(select(quality));
}

void KelvuVideoPlayerState::chooseQuality(int index)
{
    // The index comes from a menu that may have been built from an older list, so one out of range
    // is ignored.
    if (index >= 0 && index < m_qualities.size())
        startDetached(select(m_qualities.at(index)));
}

void KelvuVideoPlayerState::retry()
{
    // Selects the same quality again; m_selectedQuality survives a failed load, which is what
    // makes this possible.
    if (m_selectedQuality)
        startDetached(select(*m_selectedQuality));
}

// Replaces the current player with one for the given quality. The old player is ended first, then
// the new one is opened, set up, bound to the coordinator and only then shown. When an attempt
// fails, the flags decide what follows: the same source once more after a pause, then one other
// quality of the same part, then the error text. Starting with retrySameSource set, that makes
// three attempts at most.
QCoro::Task<> KelvuVideoPlayerState::select(VideoQuality quality, SelectFlags flags)
{
    QPointer<KelvuVideoPlayerState> self(this);
    // What outlives this state: the wait for a player's end may come after the view went away.
    const Dependencies deps = m_deps;
    // Each call takes a new number, and the latest one wins. If selection 5 is waiting and the
    // user chooses again, the counter becomes 6, and selection 5 finds current() false and cleans
    // up after itself. dispose() raises the counter for the same reason.
    const quint64 generation = ++m_loadGeneration;
    auto current = [&] { return self && generation == m_loadGeneration; };

    // Moved out before any wait, so m_player is empty during the switch. The surface shows
    // loading, and a tick cannot start another automatic step on the finished player.
    std::unique_ptr<VideoController> previous = std::move(m_player);
    // Must be read before m_selectedQuality is overwritten below. Changing 1080p to 720p within
    // part 1 at 65 s resumes at 65 s; changing to part 2 starts at 0.
    const int playedPart = m_selectedQuality ? m_selectedQuality->part() : quality.part();
    const VideoController::Duration resume =
        previous && playedPart == quality.part() ? previous->position() : VideoController::Duration(0);
    const bool wasPlaying = previous && previous->isPlaying();

    m_selectedQuality = quality;
    m_loadError.reset();
    // The old comments may belong to another part; loadDanmaku() fills the list again once the new
    // player is up.
    m_danmaku.clear();
    rebuild();
    Q_EMIT qualityChanged(quality);

    if (previous) {
        if (deps.floating)
            deps.floating->detach(previous.get());
        deps.coordinator->unbindVideo(previous.get());
        // A player shown in the floating window is still in use, so only the ownership is given up
        // here. Otherwise it is disposed and awaited, which keeps the old player from overlapping
        // with the new one.
        if (deps.floating && deps.floating->isFloating(previous.get()))
            (void)previous.release();
        else
            co_await disposeController(std::move(previous));
    }
    if (!current())
        co_return;

    std::unique_ptr<VideoController> created;
    bool local = false;
    bool timedOut = false;
    bool failed = false;
    // Prefers a downloaded file over the network address. Errors in finding or creating the source
    // are only recorded here, so they take the same recovery path as a failed opening.
    try {
        const std::optional<QString> path =
            deps.localFileFor ? deps.localFileFor(quality.part(), PlayerHelpers::qualityKey(quality), videoId())
                              : std::nullopt;
        const PlaybackSource source = resolvePlaybackSource(path, quality.url());
        if (!deps.factory)
            throw KelvuError(QStringLiteral("没有可用的播放器"));
        if (const auto *file = std::get_if<LocalPlaybackSource>(&source)) {
            local = true;
            created = deps.factory->createForFile(file->path);
        } else {
            created = deps.factory->createForNetwork(std::get<NetworkPlaybackSource>(source).uri);
        }
        if (!created)
            throw KelvuError(QStringLiteral("没有可用的播放器"));
    } catch (...) {
        failed = true;
    }

    // A plain pointer that stays usable after created is moved into m_player. It also lets the
    // recovery below recognise the player it made.
    VideoController *live = created.get();
    if (!failed) {
        PlaybackLog::d(QStringLiteral("create player id=%1 url=%2 local=%3")
                           .arg(controllerId(live), quality.url(), local ? QStringLiteral("true")
                                                                         : QStringLiteral("false")));
        try {
            co_await live->initialize(deps.timings.openLimit);
            PlaybackLog::d(QStringLiteral("initialize ok id=%1 duration=%2")
                               .arg(controllerId(live), PlaybackLog::durationText(live->duration())));
            // Thrown to reach the recovery code, which unbinds and disposes the player and then
            // returns because the selection is outdated.
            if (!current())
                throw VideoControllerError(VideoControllerError::Kind::Disposed, QString());
            // Copied while the state is known to exist: it may be gone after the first wait below,
            // and reading the members then would be invalid.
            const double volume = m_volume;
            const double speed = m_playbackSpeed;
            co_await live->setVolume(volume);
            co_await live->setPlaybackSpeed(speed);
            // The other quality may be slightly shorter, so the position is limited to its length:
            // resuming at 600 s in a file of 598 s seeks to 598 s.
            if (resume > VideoController::Duration(0))
                co_await live->seekTo(std::min(resume, live->duration()));
            // Not a conditional inside the co_await: gcc 12 destroys the temporary it makes there twice.
            std::optional<QString> boundUrl;
            // A local file is bound without an address, so the coordinator can tell it from a
            // network source.
            if (!local)
                boundUrl = quality.url();
            co_await deps.coordinator->bindVideo(live, quality.part(), std::move(boundUrl));
            // Has to follow bindVideo(): requestPlay() names no player and acts on the one the
            // coordinator holds.
            if (wasPlaying || flags.forcePlay)
                co_await deps.coordinator->requestPlay();
            // Several waits have passed since the last check. The player still belongs to this
            // coroutine, so it has to be unbound and ended here; just returning would leave the
            // coordinator bound to it.
            if (!current()) {
                deps.coordinator->unbindVideo(live);
                co_await disposeController(std::move(created));
                co_return;
            }
            m_player = std::move(created);
            rebuild();
            if (deps.floating)
                deps.floating->attach(FloatingVideoSession(live, m_preview, quality));
            attachMediaSession(live, quality);
            // The automatic start happens once in the life of this state. Later selections play
            // only if the old player was playing or forcePlay is set.
            if (flags.autoPlay && !m_autoPlayed) {
                m_autoPlayed = true;
                m_started = true;
                rebuild();
                co_await deps.coordinator->requestPlay();
                if (!self)
                    co_return;
            }
            // Awaited, so that a caller of select() such as selectForFullscreen() finds the new
            // comments already loaded.
            co_await loadDanmaku(quality.part());
            co_return;
        } catch (const VideoControllerError &error) {
            // A failure is noted and handled after the handler, since C++ does not allow co_await
            // inside a catch block.
            failed = true;
            timedOut = error.kind() == VideoControllerError::Kind::TimedOut;
        } catch (...) {
            failed = true;
        }
    }

    // Recovery. A player already shown is taken back first.
    if (self && live && m_player.get() == live) {
        // Reached when a step after the handover failed, such as the automatic start. Taking the
        // player back empties m_player, so the surface no longer draws a controller that is about
        // to be disposed.
        created = std::move(m_player);
        if (deps.floating)
            deps.floating->detach(live);
        rebuild();
    }
    // Unbinding comes before disposal, so the coordinator does not hold a player that has ended.
    if (live)
        deps.coordinator->unbindVideo(live);
    co_await disposeController(std::move(created));
    if (!current())
        co_return;
    // The pause gives a brief network fault time to pass. The nested call has its own generation
    // and clears retrySameSource, which keeps the retry from repeating itself.
    if (flags.retrySameSource) {
        co_await QCoro::sleepFor(deps.timings.retryPause);
        if (!current())
            co_return;
        co_await select(quality, SelectFlags{.retrySameSource = false, .allowFallback = true});
        co_return;
    }
    if (flags.allowFallback) {
        // Only the same part: another part would start the video somewhere the user did not ask for.
        for (const VideoQuality &other : std::as_const(m_qualities)) {
            if (other.part() == quality.part() && !sameQuality(other, quality)) {
                // Both flags are off, so a second bad quality ends in the error text instead of
                // walking through the whole list.
                co_await select(other, SelectFlags{.retrySameSource = false, .allowFallback = false});
                co_return;
            }
        }
    }
    // Reached when no further attempt is allowed or no other quality of the part exists. Setting
    // the error turns surface() from loading to failed.
    m_loadError = timedOut ? QStringLiteral("视频加载超时（10 秒），请检查网络后重试")
                           : QStringLiteral("播放地址加载失败，请点击重试");
    rebuild();
}

// Tells the system's media controls about the player. Started detached, so showing the video does
// not wait for it.
void KelvuVideoPlayerState::attachMediaSession(VideoController *controller, const VideoQuality &quality)
{
    if (m_deps.audioHandler)
        startDetached(m_deps.audioHandler->attach(m_cover, quality.part(), controller, m_title, quality.url()));
}

// Fetches the comments of one part. A failure is silent and leaves the list as it was, since the
// video plays without them.
QCoro::Task<> KelvuVideoPlayerState::loadDanmaku(int part)
{
    QPointer<KelvuVideoPlayerState> self(this);
    QPointer<AppController> controller = m_controller;
    if (!controller)
        co_return;
    QList<DanmakuItem> list;
    try {
        list = co_await controller->danmaku(videoId(), part);
    } catch (...) {
        co_return;
    }
    // The user may have gone to another part during the fetch; those comments would appear at the
    // wrong times. A mere quality change within the part keeps the result, because comments belong
    // to the part.
    if (!self || !m_selectedQuality || m_selectedQuality->part() != part)
        co_return;
    m_danmaku = list;
    rebuild();
}

// Moves to the next part when the current one has ended, and is asked at each tick. It holds back
// while the full-screen page is open, while another page covers this one, and during background
// playback.
void KelvuVideoPlayerState::checkAutoNextPart()
{
    if (m_fullscreenOpen || (m_route && m_covered) || !m_player || !m_selectedQuality)
        return;
    const KelvuPlaybackPhase &phase = m_deps.coordinator->phase();
    if (phase == KelvuPlaybackPhase::backgroundPlaying || phase == KelvuPlaybackPhase::backgroundPaused)
        return;
    // Tells an ended video from a paused one. With a length of 600000 ms, stopped at 300000 is a
    // pause and nothing happens; stopped at 600000, or marked completed, is the end. A length of 0
    // means it is not known yet.
    const qint64 duration = m_player->durationMs();
    if (duration <= 0 || m_player->isPlaying())
        return;
    if (m_player->positionMs() < duration && !m_player->isCompleted())
        return;
    // Looks for exactly the following number, so after part 2 only part 3 will do. If it is
    // missing, the video simply stays at its end.
    if (const auto next = PlayerHelpers::matchingPartQuality(m_qualities, *m_selectedQuality,
                                                             m_selectedQuality->part() + 1))
        startDetached(select(*next, SelectFlags{.forcePlay = true}));
}

// Makes this page's player the coordinator's current one again after another page may have used
// it. The player itself is not reopened.
QCoro::Task<> KelvuVideoPlayerState::reclaimPlayback()
{
    QPointer<KelvuVideoPlayerState> self(this);
    if (!m_player || !m_selectedQuality)
        co_return;
    co_await m_deps.coordinator->claimExistingVideo(m_player.get(), m_cover, m_selectedQuality->part(), m_title,
                                                    m_selectedQuality->url());
    if (self)
        rebuild();
}

void KelvuVideoPlayerState::openDiagnostics()
{
    if (m_deps.navigator)
        m_deps.navigator->push(QStringLiteral("NetworkDiagnosticsPage"));
}

void KelvuVideoPlayerState::back()
{
    if (m_deps.navigator)
        m_deps.navigator->pop();
}

void KelvuVideoPlayerState::home()
{
    if (m_deps.navigator)
        m_deps.navigator->popToRoot();
}

// ---- the tick, the wake lock, the controls

void KelvuVideoPlayerState::onTick()
{
    // Position and buffering are read from the player on demand, so the surface must be told to
    // read them again. A paused video changes nothing and is left alone.
    if (m_player && (m_player->isPlaying() || m_player->isBuffering()))
        rebuild();
    syncWakelock();
    checkAutoNextPart();
}

// Keeps the screen awake during playback. m_wakelockOn remembers the last request, so the service
// is called when playback starts or stops and not at each tick.
void KelvuVideoPlayerState::syncWakelock()
{
    const bool isPlaying = m_player && m_player->isPlaying();
    if (isPlaying == m_wakelockOn)
        return;
    m_wakelockOn = isPlaying;
    if (m_deps.wakeLock)
        startDetached(m_deps.wakeLock->toggle(isPlaying));
}

void KelvuVideoPlayerState::scheduleControlsHide()
{
    // Starting a running timer begins its interval again, so each action gives the controls their
    // full time.
    m_hideTimer.start(m_deps.timings.controlsHide);
}

void KelvuVideoPlayerState::toggleControls()
{
    m_controlsVisible = !m_controlsVisible;
    rebuild();
    if (m_controlsVisible)
        scheduleControlsHide();
}

// Unlike toggleControls(), this cannot hide anything, and it extends the time when the controls
// are already visible.
void KelvuVideoPlayerState::showControls()
{
    if (!m_controlsVisible) {
        m_controlsVisible = true;
        rebuild();
    }
    scheduleControlsHide();
}

void KelvuVideoPlayerState::startTogglePlayback()
{
    startDetached(togglePlayback());
}

QCoro::Task<> KelvuVideoPlayerState::togglePlayback()
{
    QPointer<KelvuVideoPlayerState> self(this);
    if (!m_player)
        co_return;
    // Marks the first start, whether or not the request below succeeds.
    if (!m_started) {
        m_started = true;
        rebuild();
    }
    // Asks the coordinator instead of the player, so that its phase stays in step with what is
    // heard. checkAutoNextPart() relies on that phase.
    if (m_player->isPlaying())
        co_await m_deps.coordinator->requestPause();
    else
        co_await m_deps.coordinator->requestPlay();
    if (!self)
        co_return;
    m_controlsVisible = true;
    rebuild();
    scheduleControlsHide();
}

QCoro::Task<> KelvuVideoPlayerState::setLongPressSpeed(bool active)
{
    if (active == m_longPressActive)
        co_return;
    m_longPressActive = active;
    rebuild();
    if (m_player) {
        try {
            co_await m_player->setPlaybackSpeed(active ? 2.0 : m_playbackSpeed);
        } catch (...) {
        }
    }
}

void KelvuVideoPlayerState::startDragSeek(double globalX)
{
    if (!m_player)
        return;
    // Remembers where finger and video were. Later moves are measured from here and not from the
    // previous move, so rounding errors do not add up.
    m_dragStartX = globalX;
    m_dragStartPosition = m_player->position();
    m_dragSeeking = true;
    rebuild();
}

void KelvuVideoPlayerState::updateDragSeek(double globalX, double screenWidth)
{
    // Without a known length there is no scale for turning a distance into time, so the move is
    // ignored.
    if (!m_player || m_player->durationMs() == 0)
        return;
    const qint64 duration = m_player->durationMs();
    const qint64 offset = PlayerGestures::seekOffsetMs(globalX - m_dragStartX, screenWidth, duration);
    const qint64 target = PlayerGestures::seekTargetMs(m_dragStartPosition.count(), offset, duration);
    // Seeks during the drag, so the picture follows the finger. A target of 65000 ms in 600000 ms
    // is labelled "01:05 / 10:00".
    startDetached(m_player->seekTo(std::chrono::milliseconds(target)));
    m_seekLabel = PlayerHelpers::formatDuration(std::chrono::milliseconds(target)) + QStringLiteral(" / ")
        + PlayerHelpers::formatDuration(std::chrono::milliseconds(duration));
    m_controlsVisible = true;
    rebuild();
    scheduleControlsHide();
}

// Only ends the display of the drag; the last move has already sent its seek.
void KelvuVideoPlayerState::finishDragSeek()
{
    m_dragSeeking = false;
    rebuild();
}

// Changes brightness or volume, depending on where the finger is and whether brightness can be
// set. The result is stored and is the base for the next call, so dy has to be the step since the
// last event, not the whole distance.
void KelvuVideoPlayerState::handleVerticalSlide(double dy, double localX, double screenWidth, double surfaceHeight)
{
    if (PlayerGestures::slidesBrightness(localX, screenWidth, m_brightnessAvailable)) {
        const double value = PlayerGestures::slideValue(m_brightness, dy, surfaceHeight);
        m_brightness = value;
        m_slide = SlideFeedback{true, value};
        m_controlsVisible = true;
        rebuild();
        startDetached(setBrightness(value));
    } else {
        const double value = PlayerGestures::slideValue(m_volume, dy, surfaceHeight);
        m_volume = value;
        m_slide = SlideFeedback{false, value};
        m_controlsVisible = true;
        rebuild();
        if (m_player)
            startDetached(m_player->setVolume(value));
    }
    scheduleControlsHide();
}

void KelvuVideoPlayerState::clearSlideFeedback()
{
    m_slide.reset();
    rebuild();
}

// Reads the starting brightness. A missing service or a failed read marks brightness as
// unavailable, which handleVerticalSlide() takes into account when it picks what a slide changes.
QCoro::Task<> KelvuVideoPlayerState::loadBrightness()
{
    QPointer<KelvuVideoPlayerState> self(this);
    ScreenBrightness *service = m_deps.brightness;
    bool ok = service != nullptr;
    double value = 0;
    if (service) {
        try {
            value = co_await service->applicationScreenBrightness();
        } catch (...) {
            ok = false;
        }
    }
    if (!self)
        co_return;
    if (ok)
        m_brightness = std::clamp(value, 0.0, 1.0);
    else
        m_brightnessAvailable = false;
    rebuild();
}

QCoro::Task<> KelvuVideoPlayerState::setBrightness(double value)
{
    QPointer<KelvuVideoPlayerState> self(this);
    bool ok = m_deps.brightness != nullptr;
    if (ok) {
        try {
            co_await m_deps.brightness->setApplicationScreenBrightness(value);
        } catch (...) {
            ok = false;
        }
    }
    // One failed write is enough to turn the brightness slide off for the rest of this state's
    // life; nothing here turns it on again.
    if (self && !ok) {
        m_brightnessAvailable = false;
        rebuild();
    }
}

void KelvuVideoPlayerState::sliderMoved(double valueMs)
{
    if (!m_player)
        return;
    // Rounds and limits the slider's value: 61234.6 becomes 61235, and anything past the end
    // becomes the length.
    const qint64 target = std::clamp<qint64>(qRound64(valueMs), 0, m_player->durationMs());
    startDetached(m_player->seekTo(std::chrono::milliseconds(target)));
    scheduleControlsHide();
}

void KelvuVideoPlayerState::setSliderDragging(bool dragging)
{
    // Shares the flag with the drag gesture, so the surface treats both kinds of seeking alike.
    // The seeks themselves come through sliderMoved().
    m_dragSeeking = dragging;
    rebuild();
}

// ---- the gesture area

void KelvuVideoPlayerState::pointerPressed(double x, double y, double globalX)
{
    // The pointer methods only pass events on. The arbiter decides between tap, hold, drag and
    // slide and answers through the signals connected in the constructor.
    m_gestures->press(x, y, globalX);
}

void KelvuVideoPlayerState::pointerMoved(double x, double y, double globalX, double screenWidth,
                                         double surfaceHeight)
{
    m_gestures->move(x, y, globalX, screenWidth, surfaceHeight);
}

void KelvuVideoPlayerState::pointerReleased()
{
    m_gestures->release();
}

void KelvuVideoPlayerState::pointerCanceled()
{
    m_gestures->cancel();
}

// ---- bullet comments

void KelvuVideoPlayerState::toggleDanmaku()
{
    // Changes the current display and tells listeners; the saved preference is not written here.
    m_showDanmaku = !m_showDanmaku;
    rebuild();
    Q_EMIT danmakuChanged(m_showDanmaku);
}

void KelvuVideoPlayerState::sendDanmakuText(const QString &text)
{
    // Drops the outcome. The user learns of success, failure or a missing login from a notice;
    // blank text or a missing player ends silently.
    startDetached(sendDanmaku(text));
}

// Sends one comment for the current position. The checks run from cheap to costly, and the
// returned outcome tells the caller which one stopped it.
QCoro::Task<KelvuVideoPlayerState::SendOutcome> KelvuVideoPlayerState::sendDanmaku(QString text)
{
    QPointer<KelvuVideoPlayerState> self(this);
    const QString content = text.trimmed();
    if (content.isEmpty())
        co_return SendOutcome::Blank;
    if (!m_player || !m_selectedQuality)
        co_return SendOutcome::NotReady;
    QPointer<AppController> controller = m_controller;
    if (!controller || !controller->session()) {
        NoticeHost::instance()->show(QStringLiteral("请先在“我的”页面登录后再发送弹幕"));
        co_return SendOutcome::SignedOut;
    }
    // Part and time are taken before the wait, so the comment lands where the user was when
    // sending, even if the video moves on. A position of 65500 ms is sent as 65.5 s.
    const int part = m_selectedQuality->part();
    const double seconds = double(m_player->positionMs()) / 1000.0;
    std::exception_ptr failure;
    try {
        co_await controller->sendDanmaku(content, videoId(), part, seconds);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        NoticeHost::instance()->show(QStringLiteral("发送失败：") + errorText(failure));
        co_return SendOutcome::Failed;
    }
    // Fetches the list again so the new comment can appear. The notice below does not depend on
    // this state and is shown even if the view has gone.
    if (self)
        co_await loadDanmaku(part);
    NoticeHost::instance()->show(QStringLiteral("弹幕已发送"));
    co_return SendOutcome::Sent;
}

// ---- full screen and the settings sheet

void KelvuVideoPlayerState::openFullscreen()
{
    startDetached(openFullscreenPage());
}

// Lends the player to the full-screen page and waits until that page is popped. Ownership stays
// here, so the page must ask this state for a switch. Without a player there is nothing to show
// and the page is not opened.
QCoro::Task<> KelvuVideoPlayerState::openFullscreenPage()
{
    QPointer<KelvuVideoPlayerState> self(this);
    if (!m_player || !m_deps.navigator)
        co_return;
    // Set before the page is pushed: from now on checkAutoNextPart() leaves the next part to the
    // full-screen page, and two switches cannot compete.
    m_fullscreenOpen = true;
    rebuild();
    // Whatever happens below, full screen is over when this ends.
    struct Closing
    {
        QPointer<KelvuVideoPlayerState> state;
        ~Closing()
        {
            // The state may have been destroyed while the page was open, so it is reached through
            // the QPointer.
            if (state && state->m_fullscreenOpen) {
                state->m_fullscreenOpen = false;
                state->rebuild();
            }
        }
    } closing{self};

    QVariantList danmaku;
    for (const DanmakuItem &item : std::as_const(m_danmaku))
        danmaku.append(QVariant::fromValue(item));
    const QVariantMap properties{
        {QStringLiteral("controller"), QVariant::fromValue<QObject *>(m_player.get())},
        {QStringLiteral("title"), m_title},
        {QStringLiteral("danmaku"), danmaku},
        {QStringLiteral("qualities"), qualitiesValue()},
        {QStringLiteral("quality"), m_selectedQuality ? QVariant::fromValue(*m_selectedQuality) : QVariant()},
        {QStringLiteral("showDanmaku"), m_showDanmaku},
        // Not "opacity": the page's own opacity would take it.
        {QStringLiteral("danmakuOpacity"), m_danmakuOpacity},
        {QStringLiteral("danmakuSize"), m_danmakuSize},
        {QStringLiteral("defaultQuality"), m_defaultQuality},
        {QStringLiteral("autoPlay"), m_autoPlay},
        {QStringLiteral("volume"), m_volume},
        {QStringLiteral("speed"), m_playbackSpeed},
        // Sends bullet comments and switches qualities on the overlay's behalf.
        {QStringLiteral("player"), QVariant::fromValue(static_cast<QObject *>(this))},
    };
    const QVariant result =
        co_await m_deps.navigator->pushForResult(QStringLiteral("FullscreenVideoOverlay"), properties);
    if (!self)
        co_return;
    m_controlsVisible = true;
    const QVariantMap values = result.toMap();
    // A page closed without a settings map changes nothing; only the controls are shown again.
    if (result.typeId() != QMetaType::QVariantMap) {
        rebuild();
        co_return;
    }
    // The present value serves as the default, so a key missing from the map leaves its setting
    // alone.
    m_showDanmaku = values.value(QStringLiteral("showDanmaku"), m_showDanmaku).toBool();
    m_volume = values.value(QStringLiteral("volume"), m_volume).toDouble();
    m_playbackSpeed = values.value(QStringLiteral("speed"), m_playbackSpeed).toDouble();
    rebuild();
    Q_EMIT danmakuChanged(m_showDanmaku);
    const QVariant chosen = values.value(QStringLiteral("quality"));
    // canConvert() alone would also accept types that merely convert, so the exact type is
    // required. Without a "quality" entry the variant is invalid and no switch happens.
    if (chosen.canConvert<VideoQuality>() && chosen.metaType() == QMetaType::fromType<VideoQuality>()) {
        const VideoQuality quality = chosen.value<VideoQuality>();
        if (!m_selectedQuality || !sameQuality(quality, *m_selectedQuality))
            co_await select(quality);
    }
}

QCoro::Task<std::optional<KelvuVideoPlayerState::FullscreenPlayerUpdate>>
KelvuVideoPlayerState::selectForFullscreen(VideoQuality quality)
{
    QPointer<KelvuVideoPlayerState> self(this);
    // Waits through retries and fallback, so the quality returned below is the one really opened
    // and may differ from the one requested.
    co_await select(std::move(quality));
    if (!self || !m_player || !m_selectedQuality)
        co_return std::nullopt;
    // The controller is borrowed: it remains owned by m_player and is valid until the next
    // selection or disposal. An empty answer means that no player is available.
    co_return FullscreenPlayerUpdate{m_player.get(), *m_selectedQuality, m_danmaku};
}

void KelvuVideoPlayerState::openPlaybackSettings()
{
    startDetached(openPlaybackSettingsSheet());
}

QCoro::Task<> KelvuVideoPlayerState::openPlaybackSettingsSheet()
{
    QPointer<KelvuVideoPlayerState> self(this);
    if (!m_deps.navigator)
        co_return;
    // Stops the countdown so that the controls do not vanish behind the open sheet; it starts
    // afresh when the sheet closes.
    m_hideTimer.stop();
    // The values are a snapshot for the sheet's first display. The player entry gives it the
    // object whose change methods apply and store a new choice.
    const QVariantMap properties{
        {QStringLiteral("player"), QVariant::fromValue(static_cast<QObject *>(this))},
        {QStringLiteral("volume"), m_volume},
        {QStringLiteral("speed"), m_playbackSpeed},
        {QStringLiteral("defaultQuality"), m_defaultQuality},
        {QStringLiteral("qualityOptions"), qualityOptions()},
        {QStringLiteral("autoPlay"), m_autoPlay},
    };
    co_await m_deps.navigator->pushForResult(QStringLiteral("PlayerSettingsSheet"), properties);
    if (self)
        scheduleControlsHide();
}

void KelvuVideoPlayerState::changeVolume(double volume)
{
    // Limits the volume to 0.0 to 1.0, so 1.3 becomes 1.0. It is kept even without a player, and
    // select() applies it to the next one.
    m_volume = std::clamp(volume, 0.0, 1.0);
    rebuild();
    if (m_player)
        startDetached(m_player->setVolume(m_volume));
}

void KelvuVideoPlayerState::changeSpeed(double speed)
{
    // Taken as given, without limits. Kept for later players and as the speed that returns after a
    // long press.
    m_playbackSpeed = speed;
    rebuild();
    if (m_player)
        startDetached(m_player->setPlaybackSpeed(speed));
}

void KelvuVideoPlayerState::changeDefaultQuality(const QString &label)
{
    // Applies to the first choice of a later start; the running video keeps its quality.
    m_defaultQuality = label;
    rebuild();
    UserPreferences::saveDefaultQuality(label);
}

void KelvuVideoPlayerState::changeAutoPlay(bool autoPlay)
{
    // Read by loadPreferences() when a video is first opened, so a change here neither starts nor
    // stops the current one.
    m_autoPlay = autoPlay;
    rebuild();
    UserPreferences::saveAutoPlay(autoPlay);
}

// Collects the labels of all parts once each, in list order: P1 1080p, P1 720p, P2 1080p gives
// 1080p, 720p.
QStringList KelvuVideoPlayerState::qualityOptions() const
{
    QStringList options;
    for (const VideoQuality &quality : m_qualities) {
        const QString label = PlayerHelpers::qualityDisplayLabel(quality);
        if (!options.contains(label))
            options.append(label);
    }
    return options;
}

// ---- lifecycle, routes, disposal

void KelvuVideoPlayerState::applicationStateChanged(Qt::ApplicationState state)
{
    if (!m_deps.coordinator)
        return;
    // Inactive is only a lost focus on the desktop: the video goes on.
    if (state == Qt::ApplicationSuspended || state == Qt::ApplicationHidden)
        startDetached(m_deps.coordinator->onAppBackgrounded(m_backgroundPlay));
    else if (state == Qt::ApplicationActive)
        startDetached(m_deps.coordinator->onAppForegrounded());
}

void KelvuVideoPlayerState::pageCovered(QObject *page)
{
    // The observer reports other pages too, so only this page's route counts. The null check keeps
    // a missing page from matching a route that was not set.
    if (page && page == m_route)
        m_covered = true;
}

void KelvuVideoPlayerState::pageUncovered(QObject *page)
{
    if (!page || page != m_route)
        return;
    m_covered = false;
    // The covering page may have played something of its own, so the coordinator has to be given
    // this player again.
    startDetached(reclaimPlayback());
}

// Ends everything once, whether called directly or from the destructor. Signals and timers go
// first, so no tick or route change can start new work while the player is being released.
void KelvuVideoPlayerState::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    if (m_deps.routes)
        disconnect(m_deps.routes, nullptr, this, nullptr);
    if (m_deps.lifecycle)
        disconnect(m_deps.lifecycle, nullptr, this, nullptr);
    m_ticker.stop();
    m_hideTimer.stop();
    m_gestures->stop();
    // Selections still running see a newer generation and release what they made.
    ++m_loadGeneration;
    // The ticker no longer runs, so syncWakelock() would not release the lock; it has to be done
    // here.
    if (m_wakelockOn) {
        m_wakelockOn = false;
        if (m_deps.wakeLock)
            startDetached(m_deps.wakeLock->toggle(false));
    }
    if (!m_player)
        return;
    // A floating video outlives the page. Ownership is given up without unbinding or disposing, so
    // playback and the media session continue.
    if (m_deps.floating && m_deps.floating->isFloating(m_player.get())) {
        (void)m_player.release();
        return;
    }
    VideoController *player = m_player.get();
    if (m_deps.floating)
        m_deps.floating->detach(player);
    // Tells whether this player was the bound one. If another had already taken its place, the
    // media session belongs to that one and must not be detached below.
    const bool bound = m_deps.coordinator->unbindVideo(player);
    PlaybackLog::d(QStringLiteral("player dispose id=%1 bound=%2")
                       .arg(controllerId(player), bound ? QStringLiteral("true") : QStringLiteral("false")));
    // Runs as a free coroutine that owns the controller, so it can finish after this object has
    // been destroyed.
    startDetached(disposeController(std::move(m_player)));
    if (bound && m_deps.audioHandler)
        startDetached(m_deps.audioHandler->detach());
    if (!m_destroying)
        rebuild();
}
