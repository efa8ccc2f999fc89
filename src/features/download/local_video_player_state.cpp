/*
 * Plays one local part at a time through a VideoController and turns pointer events into taps,
 * seeks, slides and a temporary speed-up. start() opens the initial part and close(), which the
 * destructor also runs, ends the session; each takes effect once. openPart() swaps players in a
 * coroutine and checks m_closed and m_openings after its waits, because the page may close or
 * another part may be chosen meanwhile. Player calls run detached, while the values shown are kept
 * here and announced through stateChanged() and progressChanged().
 */
#include "features/download/local_video_player_state.h"

#include "app/controller/pending_result.h"
#include "core/common/detached_task.h"
#include "core/platform/platform_registry.h"
#include "core/platform/screen_brightness.h"
#include "core/platform/video_controller.h"
#include "core/platform/video_controller_factory.h"
#include "core/platform/window_manager.h"

#include <QVariantMap>
#include <algorithm>
#include <cmath>

using namespace PlayerGestures;

namespace {

// The player goes away in the background: a page that closes must not wait for it.
void disposeLater(VideoController *controller)
{
    if (!controller)
        return;
    // The controller is passed as an argument, not captured: a coroutine copies its parameters
    // into its own frame, whereas captures would vanish with the temporary lambda at the first
    // suspension. A failed dispose() is swallowed so that deleteLater() still runs.
    startDetached([](VideoController *disposed) -> QCoro::Task<> {
        try {
            co_await disposed->dispose();
        } catch (...) {
        }
        disposed->deleteLater();
    }(controller));
}

} // namespace

LocalVideoPlayerState::LocalVideoPlayerState(QObject *parent) : QObject(parent)
{
    m_hideTimer.setSingleShot(true);
    connect(&m_hideTimer, &QTimer::timeout, this, &LocalVideoPlayerState::hideTimedOut);
    // The player's position has no signal connected here, so this timer is what moves the clock
    // and the seek bar during playback. It keeps running while paused but then announces nothing.
    connect(&m_tickTimer, &QTimer::timeout, this, [this] {
        if (playing())
            Q_EMIT progressChanged();
    });
    m_tapTimer.setSingleShot(true);
    connect(&m_tapTimer, &QTimer::timeout, this, &LocalVideoPlayerState::tap);
}

LocalVideoPlayerState::~LocalVideoPlayerState()
{
    // Does nothing if the page has closed already. Otherwise the controller is handed to a
    // detached disposal that no longer needs this object.
    close();
}

void LocalVideoPlayerState::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    Q_EMIT inputsChanged();
}

QVariantList LocalVideoPlayerState::filesValue() const
{
    QVariantList files;
    for (auto it = m_files.cbegin(); it != m_files.cend(); ++it)
        files.append(QVariantMap{{QStringLiteral("part"), it.key()}, {QStringLiteral("path"), it.value()}});
    return files;
}

void LocalVideoPlayerState::setFilesValue(const QVariantList &files)
{
    // A QMap sorts by key, so parts given as 3, 1, 2 come back as 1, 2, 3 from filesValue() and
    // partOrder().
    QMap<int, QString> map;
    for (const QVariant &entry : files) {
        const QVariantMap file = entry.toMap();
        const int part = file.value(QStringLiteral("part")).toInt();
        // The first path given for a part wins, as in the caller's insertion-ordered map.
        if (!map.contains(part))
            map.insert(part, file.value(QStringLiteral("path")).toString());
    }
    setFiles(std::move(map));
}

void LocalVideoPlayerState::setFiles(QMap<int, QString> files)
{
    m_files = std::move(files);
    Q_EMIT inputsChanged();
}

void LocalVideoPlayerState::setInitialPart(int part)
{
    if (part == m_initialPart)
        return;
    m_initialPart = part;
    // Before start() the shown part follows the input. Afterwards only a successful openPart()
    // changes it, so a late input can't mislabel the playing video.
    if (!m_started)
        m_currentPart = part;
    Q_EMIT inputsChanged();
}

VideoController *LocalVideoPlayerState::controller() const
{
    return m_controller.get();
}

QString LocalVideoPlayerState::slideText() const
{
    return PlayerGestures::slideText(m_slideBrightness, m_slideValue);
}

QVariantList LocalVideoPlayerState::partOrderValue() const
{
    QVariantList parts;
    for (const int part : partOrder())
        parts.append(part);
    return parts;
}

bool LocalVideoPlayerState::playing() const
{
    return m_controller && m_controller->isPlaying();
}

bool LocalVideoPlayerState::buffering() const
{
    return m_controller && m_controller->isBuffering();
}

QString LocalVideoPlayerState::positionText() const
{
    return clockText(m_controller ? m_controller->positionMs() : 0);
}

QString LocalVideoPlayerState::durationText() const
{
    return clockText(m_controller ? m_controller->durationMs() : 0);
}

double LocalVideoPlayerState::seekMaximum() const
{
    const qint64 duration = m_controller ? m_controller->durationMs() : 0;
    // Falls back to 1 so that the bar keeps a range above zero before the duration is known.
    return duration > 0 ? double(duration) : 1.0;
}

double LocalVideoPlayerState::seekValue() const
{
    const qint64 duration = m_controller ? m_controller->durationMs() : 0;
    // Leaving early also covers the missing controller and keeps the clamp's upper bound above its
    // lower one. A position of 60200 in a video of 60000 ms yields 60000.
    if (duration <= 0)
        return 0;
    return double(std::clamp<qint64>(m_controller->positionMs(), 0, duration));
}

double LocalVideoPlayerState::aspectRatio() const
{
    const double ratio = m_controller ? m_controller->aspectRatio() : 0;
    return ratio > 0 ? ratio : 16.0 / 9.0;
}

VideoControllerFactory *LocalVideoPlayerState::factory() const
{
    // A factory that was set takes precedence. The QPointer turns null once that object is
    // destroyed, and the registry is asked again.
    if (m_factory)
        return m_factory;
    return PlatformRegistry::service<VideoControllerFactory>(VideoControllerFactory::serviceName());
}

ScreenBrightness *LocalVideoPlayerState::screenBrightness() const
{
    return PlatformRegistry::service<ScreenBrightness>(ScreenBrightness::serviceName());
}

WindowManager *LocalVideoPlayerState::windowManager() const
{
    return PlatformRegistry::service<WindowManager>(WindowManager::serviceName());
}

void LocalVideoPlayerState::setFullScreen(bool on)
{
    WindowManager *manager = windowManager();
    if (!manager)
        return;
    // Failures change nothing for the player.
    startDetached(manager->setFullScreen(on));
}

void LocalVideoPlayerState::start()
{
    if (m_started || m_closed)
        return;
    // Set before openPart(), which runs at once up to its first wait and emits signals on the way;
    // a start() called from one of those returns early. A closed state can't be started again.
    m_started = true;
    m_currentPart = m_initialPart;
    startDetached(openPart(m_initialPart));
    setFullScreen(true);
    scheduleHide();
    m_tickTimer.start(int(m_settings.tickInterval.count()));
    startDetached(loadBrightness());
}

void LocalVideoPlayerState::close()
{
    if (m_closed)
        return;
    // Raised before the controller is let go, so that an openPart() still waiting sees it on
    // resuming and ends without touching the state. Full screen is left only if start() had
    // requested it.
    m_closed = true;
    m_hideTimer.stop();
    m_tickTimer.stop();
    m_tapTimer.stop();
    releaseController();
    if (m_started)
        setFullScreen(false);
}

void LocalVideoPlayerState::takeController(std::unique_ptr<VideoController> controller)
{
    m_controller = std::move(controller);
    VideoController *current = m_controller.get();
    // The list works because the four signals share one member pointer type. Each leads to
    // progressChanged(), so the view reads playing, buffering, duration and ratio again together.
    for (auto signal : {&VideoController::playingChanged, &VideoController::bufferingChanged,
                        &VideoController::durationChanged, &VideoController::aspectRatioChanged}) {
        connect(current, signal, this, &LocalVideoPlayerState::progressChanged);
    }
}

void LocalVideoPlayerState::releaseController()
{
    if (!m_controller)
        return;
    // The player outlives this call while it is being disposed, and its late signals must not
    // reach the view. release() empties m_controller first, so the getters already answer as
    // without a player.
    disconnect(m_controller.get(), nullptr, this, nullptr);
    disposeLater(m_controller.release());
}

QCoro::Task<> LocalVideoPlayerState::openPart(int part)
{
    if (m_closed)
        co_return;
    // value() gives an empty string for an unknown part, so that case and an empty path end alike.
    // Returning before m_openings is raised leaves the present player and any opening under way
    // untouched.
    const QString path = m_files.value(part);
    if (path.isEmpty()) {
        m_error = QStringLiteral("本地文件不存在：P%1").arg(part);
        Q_EMIT stateChanged();
        co_return;
    }
    QPointer<LocalVideoPlayerState> self(this);
    // A later part chosen meanwhile starts its own opening; this one then ends without a word.
    const quint64 generation = ++m_openings;
    // The order matters: self is tested first because the members may not be read once this object
    // is gone. If part 2 opens as number 1 and part 3 as number 2, the first one finds 2 instead
    // of 1 and stops.
    const auto superseded = [&] { return !self || m_closed || m_openings != generation; };
    // Moved into the coroutine's own frame, the old player stays alive through its dispose() even
    // if this object is destroyed. The view is told right away, so it stops using the old
    // controller before the disposal begins.
    std::unique_ptr<VideoController> previous = std::move(m_controller);
    if (previous)
        disconnect(previous.get(), nullptr, this, nullptr);
    m_switching = true;
    m_error.clear();
    m_ready = false;
    Q_EMIT stateChanged();
    Q_EMIT progressChanged();
    if (previous) {
        try {
            co_await previous->dispose();
        } catch (...) {
        }
        // Done before the check below, so the old player is freed even when this opening has been
        // overtaken. The new player is created only after the old one has finished its disposal.
        previous.release()->deleteLater();
        if (superseded())
            co_return;
    }

    VideoControllerFactory *maker = factory();
    if (!maker) {
        m_switching = false;
        m_error = QStringLiteral("本地视频打开失败：没有可用的播放器");
        Q_EMIT stateChanged();
        co_return;
    }
    // Stored before initialize() so that close() or a later opening can find this player and
    // dispose of it while it is still loading.
    takeController(maker->createForFile(path));
    VideoController *opened = m_controller.get();
    std::optional<QString> failure;
    try {
        co_await opened->initialize(m_settings.openTimeLimit);
        if (superseded())
            co_return;
        // A new player gets the volume kept here, so the level chosen for one part carries over to
        // the next. Playback starts only afterwards.
        co_await opened->setVolume(m_volume);
        if (superseded())
            co_return;
        co_await opened->play();
    } catch (...) {
        failure = PendingResult::messageOf(std::current_exception());
    }
    // Needed after the catch as well: a player disposed in mid-opening may fail, and that failure
    // must not show as an error of the part chosen since.
    if (superseded())
        co_return;
    m_switching = false;
    if (failure) {
        // The failed player stays until the page closes; the part shown keeps its number.
        m_ready = false;
        m_error = QStringLiteral("本地视频打开失败：") + *failure;
    } else {
        m_currentPart = part;
        m_ready = true;
        m_controlsVisible = true;
    }
    Q_EMIT stateChanged();
    Q_EMIT progressChanged();
}

void LocalVideoPlayerState::choosePart(int part)
{
    if (part == m_currentPart || !m_files.contains(part))
        return;
    startDetached(openPart(part));
}

void LocalVideoPlayerState::togglePlayback()
{
    startDetached(togglePlaybackFlow());
}

QCoro::Task<> LocalVideoPlayerState::togglePlaybackFlow()
{
    VideoController *current = m_controller.get();
    if (!current)
        co_return;
    // This object may be destroyed while the player answers, so self is checked before any member
    // is used again.
    QPointer<LocalVideoPlayerState> self(this);
    try {
        if (current->isPlaying())
            co_await current->pause();
        else
            co_await current->play();
    } catch (...) {
        // The buttons show what the player reports; a refused play or pause shows as such.
    }
    if (!self)
        co_return;
    m_controlsVisible = true;
    scheduleHide();
    Q_EMIT stateChanged();
    Q_EMIT progressChanged();
}

void LocalVideoPlayerState::toggleOptions()
{
    m_optionsOpen = !m_optionsOpen;
    m_controlsVisible = true;
    // An open panel stops the countdown so that the controls stay while a setting is being chosen.
    // Closing it starts a full delay again.
    if (m_optionsOpen)
        m_hideTimer.stop();
    else
        scheduleHide();
    Q_EMIT stateChanged();
}

void LocalVideoPlayerState::showControls()
{
    const bool changed = !m_controlsVisible;
    m_controlsVisible = true;
    // The countdown is renewed even if the controls were already visible, but stateChanged() is
    // sent only when they really appear.
    if (!m_optionsOpen)
        scheduleHide();
    if (changed)
        Q_EMIT stateChanged();
}

void LocalVideoPlayerState::setVolume(double volume)
{
    // Kept even without a player, for the next openPart() to apply. A request for 1.3 is stored as
    // 1.0.
    m_volume = std::clamp(volume, 0.0, 1.0);
    Q_EMIT stateChanged();
    if (m_controller)
        startDetached(m_controller->setVolume(m_volume));
}

void LocalVideoPlayerState::setSpeed(double speed)
{
    // Also the speed that setLongPressSpeed(false) goes back to.
    m_speed = speed;
    Q_EMIT stateChanged();
    if (m_controller)
        startDetached(m_controller->setPlaybackSpeed(speed));
}

void LocalVideoPlayerState::seekBarPressed(bool pressed)
{
    if (pressed == m_seekBarHeld)
        return;
    // Held separately from m_seeking, which a drag over the picture sets too. finishDragSeek()
    // reads it to tell whether seeking goes on.
    m_seekBarHeld = pressed;
    m_seeking = pressed;
    Q_EMIT stateChanged();
}

void LocalVideoPlayerState::seekBarMoved(double ms)
{
    if (!m_controller)
        return;
    startDetached(m_controller->seekTo(std::chrono::milliseconds(std::llround(ms))));
    scheduleHide();
    Q_EMIT progressChanged();
}

void LocalVideoPlayerState::scheduleHide()
{
    // Starting a running QTimer restarts it, so the delay counts from the latest call: with the
    // default 4000 ms, calls at 0 and 3000 lead to one timeout at 7000.
    m_hideTimer.start(int(m_settings.hideDelay.count()));
}

void LocalVideoPlayerState::hideTimedOut()
{
    // The timer fires once, so if hidesControls() declines, the controls stay until a later
    // scheduleHide() runs out or a tap hides them.
    if (!hidesControls(playing()) || !m_controlsVisible)
        return;
    m_controlsVisible = false;
    Q_EMIT stateChanged();
}

void LocalVideoPlayerState::tap()
{
    m_controlsVisible = !m_controlsVisible;
    // Hiding leaves a running countdown alone, since hideTimedOut() ignores controls that are
    // already hidden.
    if (m_controlsVisible)
        scheduleHide();
    Q_EMIT stateChanged();
}

void LocalVideoPlayerState::doubleTap()
{
    togglePlayback();
}

void LocalVideoPlayerState::setLongPressSpeed(bool on)
{
    if (on == m_longPressFast)
        return;
    m_longPressFast = on;
    Q_EMIT stateChanged();
    // m_speed is left as it is during the hold, which is how the release finds its way back: 1.5
    // becomes 2.0 while held, then 1.5 again.
    if (m_controller)
        startDetached(m_controller->setPlaybackSpeed(on ? 2.0 : m_speed));
}

void LocalVideoPlayerState::startDragSeek(double globalX)
{
    if (!m_controller)
        return;
    // The anchor of the whole drag. Each move is measured from this point and this position, not
    // from the player's current one, which the seeks themselves keep changing.
    m_dragStartX = globalX;
    m_dragStartPositionMs = m_controller->positionMs();
    m_seeking = true;
    Q_EMIT stateChanged();
}

void LocalVideoPlayerState::updateDragSeek(double globalX)
{
    if (!m_controller || m_controller->durationMs() <= 0)
        return;
    const qint64 duration = m_controller->durationMs();
    // Uses the full distance since the press: pressed at x 200, moves to 260 and then 240 pass 60
    // and then 40, so dragging back undoes part of the seek. Without a known duration there is no
    // scale, hence the early return.
    const qint64 target =
        seekTargetMs(m_dragStartPositionMs, seekOffsetMs(globalX - m_dragStartX, m_windowWidth, duration), duration);
    startDetached(m_controller->seekTo(std::chrono::milliseconds(target)));
    m_seekLabel = clockText(target) + QStringLiteral(" / ") + clockText(duration);
    m_controlsVisible = true;
    scheduleHide();
    Q_EMIT stateChanged();
    Q_EMIT progressChanged();
}

void LocalVideoPlayerState::finishDragSeek()
{
    // The label stays: it shows again whenever the controls do.
    m_seeking = m_seekBarHeld;
    Q_EMIT stateChanged();
}

void LocalVideoPlayerState::handleVerticalSlide(double dy, double localX)
{
    // Decided anew on each move from localX, so a slide that crosses the boundary changes from one
    // value to the other. Here dy is the step since the previous move, because it is added to a
    // value that already contains the earlier steps.
    if (slidesBrightness(localX, m_windowWidth, m_brightnessAvailable)) {
        m_brightness = slideValue(m_brightness, dy, m_windowHeight);
        m_slideBrightness = true;
        // A copy for the feedback text, so it keeps showing what the last slide set even if the
        // volume is later changed from the panel.
        m_slideValue = m_brightness;
        startDetached(setBrightnessFlow(m_brightness));
    } else {
        m_volume = slideValue(m_volume, dy, m_windowHeight);
        m_slideBrightness = false;
        m_slideValue = m_volume;
        if (m_controller)
            startDetached(m_controller->setVolume(m_volume));
    }
    m_slideShown = true;
    m_controlsVisible = true;
    scheduleHide();
    Q_EMIT stateChanged();
}

void LocalVideoPlayerState::clearSlideFeedback()
{
    m_slideShown = false;
    Q_EMIT stateChanged();
}

QCoro::Task<> LocalVideoPlayerState::setBrightnessFlow(double value)
{
    ScreenBrightness *service = screenBrightness();
    QPointer<LocalVideoPlayerState> self(this);
    // A platform without the service is treated like a refused call. The service is awaited before
    // self is tested, as the page may be gone by then.
    bool failed = !service;
    if (service) {
        try {
            co_await service->setApplicationScreenBrightness(value);
        } catch (...) {
            failed = true;
        }
    }
    // From then on the whole picture slides the volume.
    if (failed && self && m_brightnessAvailable) {
        m_brightnessAvailable = false;
        Q_EMIT stateChanged();
    }
}

QCoro::Task<> LocalVideoPlayerState::loadBrightness()
{
    ScreenBrightness *service = screenBrightness();
    QPointer<LocalVideoPlayerState> self(this);
    std::optional<double> value;
    if (service) {
        try {
            value = co_await service->applicationScreenBrightness();
        } catch (...) {
        }
    }
    if (!self)
        co_return;
    // Without a reading, brightness is marked unavailable and m_brightness keeps its initial 0.5.
    // A reading is limited to 0 to 1, the range the slide works in.
    if (value)
        m_brightness = std::clamp(*value, 0.0, 1.0);
    else
        m_brightnessAvailable = false;
    Q_EMIT stateChanged();
}

void LocalVideoPlayerState::pointerPressed(double, double, double globalX, double globalY)
{
    // Until the part is ready m_pointer isn't set to Pressed, so the moves and the release that
    // follow find no gesture to continue.
    if (!m_ready || !m_controller)
        return;
    m_pointer = Pointer::Pressed;
    m_pressGlobalX = globalX;
    m_pressGlobalY = globalY;
    m_lastGlobalY = globalY;
}

void LocalVideoPlayerState::pointerMoved(double localX, double, double globalX, double globalY)
{
    switch (m_pointer) {
    case Pointer::Idle:
    // Once the hold has begun, movement is ignored until the release, so a long press can't turn
    // into a seek or a slide.
    case Pointer::Held:
        return;
    case Pointer::Pressed:
        // Measured from the press, so slow small moves add up until an axis is recognised. The
        // axis then stays fixed for the rest of the gesture.
        switch (classifyDrag(globalX - m_pressGlobalX, globalY - m_pressGlobalY)) {
        case DragAxis::Undecided:
            return;
        case DragAxis::Horizontal:
            m_pointer = Pointer::Horizontal;
            // Anchored at the press rather than at the current point, so the distance spent on
            // recognising the drag counts towards the seek.
            startDragSeek(m_pressGlobalX);
            updateDragSeek(globalX);
            return;
        case DragAxis::Vertical:
            m_pointer = Pointer::Vertical;
            // The first step covers everything since the press and later ones only the newest
            // move: pressed at y 500 and recognised at 480 gives -20, then 470 gives -10.
            handleVerticalSlide(globalY - m_pressGlobalY, localX);
            m_lastGlobalY = globalY;
            return;
        }
        return;
    case Pointer::Horizontal:
        updateDragSeek(globalX);
        return;
    case Pointer::Vertical:
        handleVerticalSlide(globalY - m_lastGlobalY, localX);
        m_lastGlobalY = globalY;
        return;
    }
}

void LocalVideoPlayerState::pointerReleased()
{
    const Pointer ended = m_pointer;
    // Reset before the handlers run, because they emit signals and whoever reacts should find the
    // gesture already over.
    m_pointer = Pointer::Idle;
    switch (ended) {
    case Pointer::Idle:
        return;
    case Pointer::Pressed:
        // A second tap within the interval is a double tap; otherwise the first counts once the wait is over.
        if (m_tapTimer.isActive()) {
            m_tapTimer.stop();
            doubleTap();
        } else {
            // The wait runs from this release to the next one. When it ends undisturbed, the
            // timeout calls tap().
            m_tapTimer.start(int(m_settings.doubleTapInterval.count()));
        }
        return;
    case Pointer::Held:
        setLongPressSpeed(false);
        return;
    case Pointer::Horizontal:
        finishDragSeek();
        return;
    case Pointer::Vertical:
        clearSlideFeedback();
        return;
    }
}

void LocalVideoPlayerState::pointerHeld()
{
    // A hold counts only while the press is undecided; after a drag has begun it is ignored.
    if (m_pointer != Pointer::Pressed)
        return;
    m_pointer = Pointer::Held;
    // Drops a tap still waiting from just before, which would otherwise toggle the controls in the
    // middle of the hold.
    m_tapTimer.stop();
    setLongPressSpeed(true);
}

void LocalVideoPlayerState::pointerCanceled()
{
    // Ends a running gesture just as a release would, except that a plain press is dropped and
    // never becomes a tap.
    const Pointer ended = m_pointer;
    m_pointer = Pointer::Idle;
    if (ended == Pointer::Held)
        setLongPressSpeed(false);
    else if (ended == Pointer::Horizontal)
        finishDragSeek();
    else if (ended == Pointer::Vertical)
        clearSlideFeedback();
}
