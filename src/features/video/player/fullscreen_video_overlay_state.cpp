/*
 * Runs the fullscreen video page from start() to a single stop(). start() copies most inputs into
 * working members, which gestures, keys and menu calls then change, each followed by rebuild().
 * What reads or commands the controller goes through usable(), which gives null while a switch is
 * under way, so the old controller is left alone until selectQuality() has put the new one in
 * place. Play and pause go through the coordinator instead. A ticker refreshes the page during
 * playback and moves on to the next part at the end. Coroutines hold a QPointer to the page, as it
 * may be gone when they resume.
 */
#include "features/video/player/fullscreen_video_overlay_state.h"

#include "core/common/detached_task.h"
#include "core/common/variant_lists.h"
#include "core/config/user_preferences.h"
#include "core/media/kelvu_playback_coordinator.h"
#include "core/media/player_gesture_arbiter.h"
#include "core/media/player_gestures.h"
#include "core/navigation/navigator.h"
#include "core/platform/platform_registry.h"
#include "core/platform/screen_brightness.h"
#include "core/platform/video_controller.h"
#include "core/platform/window_manager.h"
#include "features/video/player/kelvu_video_player_state.h"
#include "features/video/player/player_helpers.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QKeyEvent>
#include <QQuickWindow>
#include <algorithm>

using namespace std::chrono_literals;

namespace {

// One value for the whole process, built on the first call. While it is empty,
// defaultDependencies() looks up the real services.
std::optional<FullscreenVideoOverlayState::Dependencies> &overridden()
{
    static std::optional<FullscreenVideoOverlayState::Dependencies> dependencies;
    return dependencies;
}

// Marks the current entry in the quality menu, stops a switch to what is already selected and
// tells checkAutoNextPart() whether its switch took place.
bool sameQuality(const VideoQuality &a, const VideoQuality &b)
{
    return a.part() == b.part() && a.name() == b.name() && a.label() == b.label() && a.url() == b.url();
}

// "1x" would read as a chip of the settings panel; the menu writes at least one decimal.
QString menuSpeedText(double speed)
{
    // 1.0 is formatted as "1" and becomes "1.0x", while 1.25 has its point already and becomes
    // "1.25x".
    QString text = QString::number(speed, 'g', 4);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text + QStringLiteral("x");
}

// speedEntries() compares these with the current speed by ==. All six are exact in binary, so a
// speed chosen here matches its entry; a speed such as 1.1 marks none.
const QList<double> menuSpeeds{0.5, 0.75, 1.0, 1.25, 1.5, 2.0};

} // namespace

FullscreenVideoOverlayState::Dependencies FullscreenVideoOverlayState::defaultDependencies()
{
    // An override replaces the whole set, not single members. Pointers in either set may be null,
    // and the methods here test them before use.
    if (overridden())
        return *overridden();
    Dependencies deps;
    deps.coordinator = &KelvuPlaybackCoordinator::instance();
    deps.brightness = PlatformRegistry::service<ScreenBrightness>(ScreenBrightness::serviceName());
    deps.windowManager = PlatformRegistry::service<WindowManager>(WindowManager::serviceName());
    deps.navigator = Navigator::instance();
    return deps;
}

void FullscreenVideoOverlayState::overrideDependencies(std::optional<Dependencies> dependencies)
{
    // Reaches only pages built afterwards with the default constructor, since each page keeps its
    // own copy. An empty optional brings the real services back.
    overridden() = std::move(dependencies);
}

FullscreenVideoOverlayState::FullscreenVideoOverlayState(QObject *parent)
    : FullscreenVideoOverlayState(defaultDependencies(), parent)
{
}

FullscreenVideoOverlayState::FullscreenVideoOverlayState(Dependencies dependencies, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies))
{
    // The constructor only sets up and connects; neither timer runs before start().
    m_ticker.setInterval(m_deps.timings.tick);
    connect(&m_ticker, &QTimer::timeout, this, &FullscreenVideoOverlayState::onTick);
    m_hideTimer.setSingleShot(true);
    connect(&m_hideTimer, &QTimer::timeout, this, &FullscreenVideoOverlayState::onHideTimer);
    m_gestures = new PlayerGestureArbiter(m_deps.timings.doubleTap, m_deps.timings.longPress, this);
    connect(m_gestures, &PlayerGestureArbiter::tapped, this, &FullscreenVideoOverlayState::toggleControls);
    connect(m_gestures, &PlayerGestureArbiter::doubleTapped, this, &FullscreenVideoOverlayState::startTogglePlayback);
    connect(m_gestures, &PlayerGestureArbiter::longPressChanged, this,
            &FullscreenVideoOverlayState::setLongPressSpeed);
    connect(m_gestures, &PlayerGestureArbiter::seekStarted, this, &FullscreenVideoOverlayState::startDragSeek);
    connect(m_gestures, &PlayerGestureArbiter::seekMoved, this, &FullscreenVideoOverlayState::updateDragSeek);
    connect(m_gestures, &PlayerGestureArbiter::seekFinished, this, &FullscreenVideoOverlayState::finishDragSeek);
    connect(m_gestures, &PlayerGestureArbiter::slid, this, &FullscreenVideoOverlayState::handleVerticalSlide);
    // The feedback of a slide stays up until the arbiter reports its end, not just until the last
    // movement.
    connect(m_gestures, &PlayerGestureArbiter::slideFinished, this, [this] {
        m_slide.reset();
        rebuild();
    });
}

FullscreenVideoOverlayState::~FullscreenVideoOverlayState()
{
    // Covers a page destroyed without close(), which would otherwise leave the window in full
    // screen. After close() this does nothing.
    stop();
}

// ---- inputs

QObject *FullscreenVideoOverlayState::controllerInput() const
{
    return m_controllerInput.data();
}

void FullscreenVideoOverlayState::setControllerInput(QObject *controller)
{
    // An object of another type becomes null here. The input is read once, in start(), so a later
    // change does not replace the running controller.
    m_controllerInput = qobject_cast<VideoController *>(controller);
    Q_EMIT inputsChanged();
}

void FullscreenVideoOverlayState::setTitle(const QString &title)
{
    m_title = title;
    Q_EMIT inputsChanged();
}

QVariantList FullscreenVideoOverlayState::danmakuValue() const
{
    return toVariantList(m_danmakuInput);
}

void FullscreenVideoOverlayState::setDanmakuValue(const QVariantList &items)
{
    setDanmaku(fromVariantList<DanmakuItem>(items));
}

void FullscreenVideoOverlayState::setDanmaku(const QList<DanmakuItem> &items)
{
    m_danmakuInput = items;
    Q_EMIT inputsChanged();
}

QVariantList FullscreenVideoOverlayState::qualitiesValue() const
{
    return toVariantList(m_qualities);
}

void FullscreenVideoOverlayState::setQualitiesValue(const QVariantList &qualities)
{
    setQualities(fromVariantList<VideoQuality>(qualities));
}

void FullscreenVideoOverlayState::setQualities(const QList<VideoQuality> &qualities)
{
    // Unlike the title's neighbours such as quality and danmaku, the list has no working copy:
    // menus and part lookups read it directly, so a list set after start() takes effect at once.
    m_qualities = qualities;
    Q_EMIT inputsChanged();
}

QVariant FullscreenVideoOverlayState::qualityValue() const
{
    return m_qualityInput ? QVariant::fromValue(*m_qualityInput) : QVariant();
}

void FullscreenVideoOverlayState::setQualityValue(const QVariant &quality)
{
    // Any value that does not hold a VideoQuality, an undefined one from QML included, clears the
    // input.
    if (quality.metaType() == QMetaType::fromType<VideoQuality>())
        m_qualityInput = quality.value<VideoQuality>();
    else
        m_qualityInput.reset();
    Q_EMIT inputsChanged();
}

void FullscreenVideoOverlayState::setPlayerInput(QObject *player)
{
    m_playerInput = player;
    Q_EMIT inputsChanged();
}

void FullscreenVideoOverlayState::setInitialSettings(bool showDanmaku, double volume, double speed,
                                                     const QString &defaultQuality, bool autoPlay)
{
    m_inShowDanmaku = showDanmaku;
    m_inVolume = volume;
    m_inSpeed = speed;
    m_inDefaultQuality = defaultQuality;
    m_inAutoPlay = autoPlay;
    Q_EMIT inputsChanged();
}

void FullscreenVideoOverlayState::fillHostFromPlayer()
{
    // Fills only the hooks that are not set yet, so ones given from outside win. The lambdas hold
    // a QPointer and test it when called: once the inline player is gone, sending reports false, a
    // switch gives no update, and the current controller is null, which makes usable() null as
    // well.
    QPointer<KelvuVideoPlayerState> player = qobject_cast<KelvuVideoPlayerState *>(m_playerInput.data());
    if (!player)
        return;
    if (!m_host.sendDanmaku) {
        m_host.sendDanmaku = [player](QString text) -> QCoro::Task<bool> {
            if (!player)
                co_return false;
            co_return co_await player->sendDanmaku(std::move(text)) == KelvuVideoPlayerState::SendOutcome::Sent;
        };
    }
    if (!m_host.selectQuality) {
        m_host.selectQuality = [player](VideoQuality quality) -> QCoro::Task<std::optional<Update>> {
            if (!player)
                co_return std::nullopt;
            const auto update = co_await player->selectForFullscreen(std::move(quality));
            if (!update)
                co_return std::nullopt;
            co_return Update{update->controller, update->quality, update->danmaku};
        };
    }
    if (!m_host.currentController)
        m_host.currentController = [player]() -> VideoController * { return player ? player->player() : nullptr; };
}

// ---- entering and leaving

void FullscreenVideoOverlayState::start(QObject *window)
{
    // Runs once in the page's life: a second call and a call after stop() are both ignored.
    if (m_started || m_closed)
        return;
    m_started = true;
    fillHostFromPlayer();
    // From here on the page works on its own copies. They are taken before the window is attached,
    // so the first key already acts on the right volume, speed and controller.
    m_player = m_controllerInput;
    m_selectedQuality = m_qualityInput;
    m_danmaku = m_danmakuInput;
    m_showDanmaku = m_inShowDanmaku;
    m_volume = m_inVolume;
    m_playbackSpeed = m_inSpeed;
    m_defaultQuality = m_inDefaultQuality;
    m_autoPlay = m_inAutoPlay;
    attachWindow(window);
    startDetached(loadBrightness());
    setFullScreen(true);
    scheduleHide();
    m_ticker.start();
    rebuild();
}

void FullscreenVideoOverlayState::attachWindow(QObject *window)
{
    // Moves the key filter when the page changes windows. After stop() the request is refused, or
    // the filter would come back on a page that has ended.
    if (m_window == window || m_closed)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (m_window)
        m_window->installEventFilter(this);
}

void FullscreenVideoOverlayState::stop()
{
    // A page that was never started has not touched the window, so it must not switch full screen
    // off either.
    if (!m_started || m_closed)
        return;
    // Set before the rest, so that coroutines resuming later see a closed page and leave its state
    // alone.
    m_closed = true;
    m_hideTimer.stop();
    m_ticker.stop();
    m_gestures->stop();
    if (m_window)
        m_window->removeEventFilter(this);
    setFullScreen(false);
}

void FullscreenVideoOverlayState::setFullScreen(bool on)
{
    if (!m_deps.windowManager)
        return;
    // A window that cannot change leaves the page as it is.
    startDetached(m_deps.windowManager->setFullScreen(on), [](std::exception_ptr) {});
}

QVariantMap FullscreenVideoOverlayState::result() const
{
    // The speed is the chosen one. The 2.0 of a long press is sent to the controller only and does
    // not enter m_playbackSpeed, so it is not handed back.
    return {{QStringLiteral("showDanmaku"), m_showDanmaku},
            {QStringLiteral("volume"), m_volume},
            {QStringLiteral("speed"), m_playbackSpeed}};
}

void FullscreenVideoOverlayState::close()
{
    if (m_closed)
        return;
    // Taken before the page is popped, which comes last: by then the timers are stopped, the key
    // filter is off and the return from full screen has been asked for.
    const QVariantMap values = result();
    stop();
    if (m_deps.navigator)
        m_deps.navigator->pop(values);
}

// ---- the controller

VideoController *FullscreenVideoOverlayState::usable() const
{
    // The gate for controller access. Callers have to expect null at any moment and ask again
    // after each co_await, since a switch or a close may have happened in between.
    if (m_switching || m_closed || !m_player)
        return nullptr;
    // After a switch the inline player has already let the old controller go.
    if (m_host.currentController && m_host.currentController() != m_player.data())
        return nullptr;
    return m_player.data();
}

qint64 FullscreenVideoOverlayState::positionMs() const
{
    VideoController *player = usable();
    return player ? player->positionMs() : 0;
}

qint64 FullscreenVideoOverlayState::durationMs() const
{
    VideoController *player = usable();
    return player ? player->durationMs() : 0;
}

double FullscreenVideoOverlayState::sliderValue() const
{
    // With no known duration the slider stands at 0 of 1, which keeps its range from being empty.
    // A position of 60200 in a video of 60000 is shown as 60000.
    const qint64 duration = durationMs();
    return duration > 0 ? double(std::clamp<qint64>(positionMs(), 0, duration)) : 0.0;
}

double FullscreenVideoOverlayState::sliderMaximum() const
{
    const qint64 duration = durationMs();
    return duration > 0 ? double(duration) : 1.0;
}

QString FullscreenVideoOverlayState::timeText() const
{
    return PlayerHelpers::formatDuration(std::chrono::milliseconds(positionMs())) + QStringLiteral(" / ")
        + PlayerHelpers::formatDuration(std::chrono::milliseconds(durationMs()));
}

bool FullscreenVideoOverlayState::playing() const
{
    VideoController *player = usable();
    return player && player->isPlaying();
}

bool FullscreenVideoOverlayState::buffering() const
{
    VideoController *player = usable();
    return player && player->isBuffering();
}

double FullscreenVideoOverlayState::aspect() const
{
    VideoController *player = usable();
    return PlayerHelpers::displayAspect(player ? player->aspectRatio() : 0.0);
}

QList<DanmakuItem> FullscreenVideoOverlayState::danmakuWindow() const
{
    // Empty during a switch as well, so comments of the old part do not stand over the new one.
    if (!m_showDanmaku || !usable())
        return {};
    return PlayerHelpers::danmakuWindow(m_danmaku, std::chrono::milliseconds(positionMs()));
}

// ---- menus and texts

QString FullscreenVideoOverlayState::partFace() const
{
    return QStringLiteral("P%1").arg(m_selectedQuality ? m_selectedQuality->part() : 1);
}

QString FullscreenVideoOverlayState::qualityFace() const
{
    return m_selectedQuality ? PlayerHelpers::qualityDisplayLabel(*m_selectedQuality) : QStringLiteral("默认");
}

QString FullscreenVideoOverlayState::partLine() const
{
    return partFace() + QStringLiteral(" · ") + qualityFace();
}

bool FullscreenVideoOverlayState::hasPartMenu() const
{
    return PlayerHelpers::partNumbers(m_qualities).size() > 1;
}

QVariantList FullscreenVideoOverlayState::partEntries() const
{
    QVariantList entries;
    // Without a selected quality the part counts as 1, the same fallback partFace() uses.
    const int current = m_selectedQuality ? m_selectedQuality->part() : 1;
    for (int part : PlayerHelpers::partNumbers(m_qualities)) {
        entries.append(QVariantMap{{QStringLiteral("text"), QStringLiteral("P%1").arg(part)},
                                   {QStringLiteral("part"), part},
                                   {QStringLiteral("current"), part == current}});
    }
    return entries;
}

QVariantList FullscreenVideoOverlayState::qualityEntries() const
{
    QVariantList entries;
    if (!m_selectedQuality)
        return entries;
    // The entry carries the index in the full list, because chooseQuality() looks it up there.
    // With two qualities of P1 followed by one of P2, and P2 selected, the menu has a single entry
    // whose index is 2.
    for (qsizetype i = 0; i < m_qualities.size(); ++i) {
        const VideoQuality &quality = m_qualities.at(i);
        if (quality.part() != m_selectedQuality->part())
            continue;
        entries.append(QVariantMap{{QStringLiteral("text"), PlayerHelpers::qualityDisplayLabel(quality)},
                                   {QStringLiteral("index"), int(i)},
                                   {QStringLiteral("current"), sameQuality(quality, *m_selectedQuality)}});
    }
    return entries;
}

QVariantList FullscreenVideoOverlayState::speedEntries() const
{
    QVariantList entries;
    for (double speed : menuSpeeds) {
        entries.append(QVariantMap{{QStringLiteral("text"), menuSpeedText(speed)},
                                   {QStringLiteral("speed"), speed},
                                   {QStringLiteral("current"), speed == m_playbackSpeed}});
    }
    return entries;
}

QString FullscreenVideoOverlayState::speedFace() const
{
    return QString::number(m_playbackSpeed, 'g', 4) + QStringLiteral("x");
}

QStringList FullscreenVideoOverlayState::qualityOptions() const
{
    QStringList options;
    // Goes over all parts, so a label that several parts share is added once, at its first place
    // in the list.
    for (const VideoQuality &quality : m_qualities) {
        const QString label = PlayerHelpers::qualityDisplayLabel(quality);
        if (!options.contains(label))
            options.append(label);
    }
    return options;
}

// ---- controls and timers

void FullscreenVideoOverlayState::scheduleHide()
{
    // Starting a running timer begins its wait anew, so each call pushes the hiding back by the
    // full delay.
    if (!m_closed)
        m_hideTimer.start(m_deps.timings.controlsHide);
}

void FullscreenVideoOverlayState::onHideTimer()
{
    // A timeout that comes while paused, switching, dragging or with a panel open is dropped, not
    // put off: the controls then stay until something calls scheduleHide() again.
    if (m_closed || !playing() || m_optionsOpen || m_composerOpen || m_dragSeeking)
        return;
    m_controlsVisible = false;
    rebuild();
}

void FullscreenVideoOverlayState::closePanels()
{
    m_optionsOpen = false;
    m_composerOpen = false;
}

void FullscreenVideoOverlayState::toggleControls()
{
    // Hiding the controls takes the open panel with them. A timer still running at that point does
    // no harm, as it would only hide what is hidden.
    m_controlsVisible = !m_controlsVisible;
    if (!m_controlsVisible)
        closePanels();
    rebuild();
    if (m_controlsVisible)
        scheduleHide();
}

void FullscreenVideoOverlayState::showControls()
{
    if (m_closed)
        return;
    if (!m_controlsVisible) {
        m_controlsVisible = true;
        rebuild();
    }
    scheduleHide();
}

void FullscreenVideoOverlayState::startTogglePlayback()
{
    startDetached(togglePlayback());
}

QCoro::Task<> FullscreenVideoOverlayState::togglePlayback()
{
    QPointer<FullscreenVideoOverlayState> self(this);
    // Runs before the first co_await, thus within the call that started the coroutine. During a
    // switch playing() is false, so a toggle then asks to play.
    userActed();
    if (!m_deps.coordinator)
        co_return;
    // Through the coordinator, which knows the controller now bound, even during a switch.
    if (playing())
        co_await m_deps.coordinator->requestPause();
    else
        co_await m_deps.coordinator->requestPlay();
    // The page may have been destroyed during the request. One that is merely closed is handled by
    // showControls() itself.
    if (self)
        showControls();
}

void FullscreenVideoOverlayState::toggleOptions()
{
    // The options and the composer exclude each other, so opening one closes the other. An open
    // panel stops the hide timer; closing it starts the full delay again. toggleComposer() mirrors
    // this.
    m_optionsOpen = !m_optionsOpen;
    m_composerOpen = false;
    m_controlsVisible = true;
    rebuild();
    if (m_optionsOpen)
        m_hideTimer.stop();
    else
        scheduleHide();
}

void FullscreenVideoOverlayState::toggleComposer()
{
    m_composerOpen = !m_composerOpen;
    m_optionsOpen = false;
    m_controlsVisible = true;
    rebuild();
    if (m_composerOpen)
        m_hideTimer.stop();
    else
        scheduleHide();
}

void FullscreenVideoOverlayState::toggleDanmaku()
{
    m_showDanmaku = !m_showDanmaku;
    rebuild();
}

// ---- the keyboard

bool FullscreenVideoOverlayState::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true keeps the key from the watched window. Keys that handleKey() does not want,
    // and other events, go on their normal way.
    if (event->type() == QEvent::KeyPress && !m_closed) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (handleKey(key->key(), key->isAutoRepeat()))
            return true;
    }
    return QObject::eventFilter(watched, event);
}

bool FullscreenVideoOverlayState::handleKey(int key, bool autoRepeat)
{
    // Tested before the composer's exception below, so Escape closes the composer too. The first
    // press closes an open panel, the next one leaves the page.
    if (key == Qt::Key_Escape) {
        if (m_optionsOpen || m_composerOpen) {
            closePanels();
            rebuild();
            scheduleHide();
        } else {
            close();
        }
        return true;
    }
    // Typing in the composer is the text field's.
    if (m_composerOpen)
        return false;
    switch (key) {
    case Qt::Key_Space:
    case Qt::Key_MediaTogglePlayPause:
    case Qt::Key_MediaPlay:
    case Qt::Key_MediaPause:
        // A held key would otherwise flip playback with each repeat. The repeats still count as
        // handled, so they do not reach the window. The arrow keys accept them, and holding one
        // goes on seeking or changing the volume.
        if (!autoRepeat)
            startTogglePlayback();
        return true;
    case Qt::Key_Left:
        startSeekBy(-10);
        return true;
    case Qt::Key_Right:
        startSeekBy(10);
        return true;
    case Qt::Key_Up:
        changeVolume(0.05);
        return true;
    case Qt::Key_Down:
        changeVolume(-0.05);
        return true;
    case Qt::Key_M:
        // Mute keeps no earlier volume: from 0.4 the first press gives 0 and the second 0.7.
        if (!autoRepeat)
            setVolume(m_volume == 0.0 ? 0.7 : 0.0);
        return true;
    default:
        return false;
    }
}

// ---- volume, brightness and speed

void FullscreenVideoOverlayState::setVolume(double volume)
{
    userActed();
    const double value = std::clamp(volume, 0.0, 1.0);
    // Stored whether or not a controller is usable. A volume set during a switch is passed to the
    // new controller at the end of selectQuality().
    m_volume = value;
    m_slide = SlideFeedback{false, value};
    m_controlsVisible = true;
    rebuild();
    if (VideoController *player = usable())
        startDetached(player->setVolume(value), [](std::exception_ptr) {});
    scheduleHide();
}

void FullscreenVideoOverlayState::changeVolume(double delta)
{
    // Rounded to the step, so 0.98 + 0.05 lands on 1 and 0.02 - 0.05 on 0 without float residue.
    setVolume(std::round((m_volume + delta) * 1000.0) / 1000.0);
}

void FullscreenVideoOverlayState::chooseSpeed(double speed)
{
    // Adds the hide delay to setPanelSpeed(), which leaves the timer as it is.
    setPanelSpeed(speed);
    scheduleHide();
}

void FullscreenVideoOverlayState::setPanelSpeed(double speed)
{
    userActed();
    // Kept apart from the controller's own speed, as the value to return to after a long press and
    // to give to the next controller.
    m_playbackSpeed = speed;
    rebuild();
    if (VideoController *player = usable())
        startDetached(player->setPlaybackSpeed(speed), [](std::exception_ptr) {});
}

void FullscreenVideoOverlayState::chooseDefaultQuality(const QString &label)
{
    // Changes the saved preference only; the quality now playing stays.
    m_defaultQuality = label;
    rebuild();
    UserPreferences::saveDefaultQuality(label);
}

void FullscreenVideoOverlayState::chooseAutoPlay(bool autoPlay)
{
    m_autoPlay = autoPlay;
    rebuild();
    UserPreferences::saveAutoPlay(autoPlay);
}

void FullscreenVideoOverlayState::handleVerticalSlide(double dy, double localX, double screenWidth,
                                                      double screenHeight)
{
    userActed();
    // The position, the screen's width and whether brightness can be set decide which of the two
    // values changes. Each event starts from the value the last one stored, so the result builds
    // up over the slide. It is stored and shown at once, without waiting for the device.
    if (PlayerGestures::slidesBrightness(localX, screenWidth, m_brightnessAvailable)) {
        const double value = PlayerGestures::slideValue(m_brightness, dy, screenHeight);
        m_brightness = value;
        m_slide = SlideFeedback{true, value};
        m_controlsVisible = true;
        rebuild();
        startDetached(setBrightness(value));
    } else {
        const double value = PlayerGestures::slideValue(m_volume, dy, screenHeight);
        m_volume = value;
        m_slide = SlideFeedback{false, value};
        m_controlsVisible = true;
        rebuild();
        if (VideoController *player = usable())
            startDetached(player->setVolume(value), [](std::exception_ptr) {});
    }
    scheduleHide();
}

QCoro::Task<> FullscreenVideoOverlayState::loadBrightness()
{
    QPointer<FullscreenVideoOverlayState> self(this);
    ScreenBrightness *service = m_deps.brightness;
    // A missing service and a failing one end the same way: brightness is marked unavailable and
    // later slides are told so.
    bool ok = service != nullptr;
    double value = 0;
    if (service) {
        try {
            value = co_await service->applicationScreenBrightness();
        } catch (...) {
            ok = false;
        }
    }
    // Tested before any member is touched, since the answer may come after the page has closed or
    // gone.
    if (!self || self->m_closed)
        co_return;
    if (ok)
        m_brightness = std::clamp(value, 0.0, 1.0);
    else
        m_brightnessAvailable = false;
    rebuild();
}

QCoro::Task<> FullscreenVideoOverlayState::setBrightness(double value)
{
    QPointer<FullscreenVideoOverlayState> self(this);
    bool ok = m_deps.brightness != nullptr;
    if (ok) {
        try {
            co_await m_deps.brightness->setApplicationScreenBrightness(value);
        } catch (...) {
            ok = false;
        }
    }
    // Success needs no further step, as the slide has already stored and shown the value. A
    // failure turns brightness off for the rest of the page's life.
    if (self && !self->m_closed && !ok) {
        m_brightnessAvailable = false;
        rebuild();
    }
}

void FullscreenVideoOverlayState::setLongPressSpeed(bool active)
{
    // Repeated reports of the same state send nothing. With a chosen speed of 1.5, pressing sends
    // 2.0 and letting go sends 1.5 again.
    if (active == m_longPressActive)
        return;
    m_longPressActive = active;
    rebuild();
    if (VideoController *player = usable())
        startDetached(player->setPlaybackSpeed(active ? 2.0 : m_playbackSpeed), [](std::exception_ptr) {});
}

// ---- seeking

void FullscreenVideoOverlayState::startSeekBy(int seconds)
{
    startDetached(seekBy(seconds));
}

QCoro::Task<> FullscreenVideoOverlayState::seekBy(int seconds)
{
    QPointer<FullscreenVideoOverlayState> self(this);
    userActed();
    if (VideoController *player = usable()) {
        // Stays within the video: 10 seconds back from 4000 gives -6000 and becomes 0, and 10
        // forward from 55000 of 60000 stops at 60000. The inner max keeps the upper bound from
        // falling below 0, which std::clamp does not allow; an unknown duration therefore leads to
        // 0.
        const qint64 target = std::clamp<qint64>(player->positionMs() + qint64(seconds) * 1000, 0,
                                                 std::max<qint64>(player->durationMs(), 0));
        // A failed seek is swallowed, and the label below is shown all the same.
        try {
            co_await player->seekTo(std::chrono::milliseconds(target));
        } catch (...) {
        }
    }
    if (!self || self->m_closed)
        co_return;
    // Only the plus sign has to be added, because a negative number brings its own: 10 gives "+10
    // 秒" and -10 gives "-10 秒".
    m_seekLabel = seconds >= 1 ? QStringLiteral("+%1 秒").arg(seconds) : QStringLiteral("%1 秒").arg(seconds);
    m_controlsVisible = true;
    rebuild();
    scheduleHide();
}

void FullscreenVideoOverlayState::startDragSeek(double globalX)
{
    // Each move is measured from this start point and position, not from the player's current
    // position, which the seeks sent during the drag keep changing.
    m_dragStartX = globalX;
    m_dragStartPosition = std::chrono::milliseconds(positionMs());
    m_dragSeeking = true;
    rebuild();
}

void FullscreenVideoOverlayState::updateDragSeek(double globalX, double screenWidth)
{
    VideoController *player = usable();
    // Without a duration there is nothing to scale the drag against, so the move is ignored.
    if (!player || player->durationMs() <= 0)
        return;
    userActed();
    const qint64 duration = player->durationMs();
    const qint64 offset = PlayerGestures::seekOffsetMs(globalX - m_dragStartX, screenWidth, duration);
    const qint64 target = PlayerGestures::seekTargetMs(m_dragStartPosition.count(), offset, duration);
    startDetached(player->seekTo(std::chrono::milliseconds(target)), [](std::exception_ptr) {});
    m_seekLabel = PlayerHelpers::formatDuration(std::chrono::milliseconds(target)) + QStringLiteral(" / ")
        + PlayerHelpers::formatDuration(std::chrono::milliseconds(duration));
    m_controlsVisible = true;
    rebuild();
    scheduleHide();
}

void FullscreenVideoOverlayState::finishDragSeek()
{
    m_dragSeeking = false;
    rebuild();
}

void FullscreenVideoOverlayState::sliderMoved(double valueMs)
{
    VideoController *player = usable();
    if (!player)
        return;
    userActed();
    // The slider counts in milliseconds as a double, so the value is rounded before it is bounded
    // to the video, as in seekBy().
    const qint64 target = std::clamp<qint64>(qRound64(valueMs), 0, std::max<qint64>(player->durationMs(), 0));
    startDetached(player->seekTo(std::chrono::milliseconds(target)), [](std::exception_ptr) {});
}

void FullscreenVideoOverlayState::setSliderDragging(bool dragging)
{
    // Shares its flag with the drag on the picture, so onHideTimer() leaves the controls up during
    // either. The hide delay starts over when the slider is let go.
    m_dragSeeking = dragging;
    if (dragging)
        m_hideTimer.stop();
    rebuild();
    if (!dragging)
        scheduleHide();
}

// ---- bullet comments

void FullscreenVideoOverlayState::sendDanmaku(const QString &text)
{
    startDetached(sendDanmakuText(text));
}

QCoro::Task<> FullscreenVideoOverlayState::sendDanmakuText(QString text)
{
    const QString content = text.trimmed();
    // Text of blanks only is dropped, and m_sending lets one comment through at a time, so a
    // second tap during the request does not send it twice.
    if (content.isEmpty() || m_sending || !m_host.sendDanmaku)
        co_return;
    QPointer<FullscreenVideoOverlayState> self(this);
    m_sending = true;
    rebuild();
    // The inline player tells the user how it went; a failed comment stays in the field.
    bool sent = false;
    // An exception counts as not sent: m_sending is cleared below, but composerSent is not
    // emitted.
    try {
        sent = co_await m_host.sendDanmaku(content);
    } catch (...) {
    }
    if (!self || self->m_closed)
        co_return;
    m_sending = false;
    rebuild();
    if (sent)
        Q_EMIT composerSent();
}

// ---- part and quality switching

void FullscreenVideoOverlayState::choosePart(int part)
{
    if (!m_selectedQuality || part == m_selectedQuality->part())
        return;
    // Looks in the other part for a quality that goes with the current one. If there is none, the
    // choice has no effect.
    if (const auto quality = PlayerHelpers::matchingPartQuality(m_qualities, *m_selectedQuality, part))
        queueQualitySelect(*quality);
}

void FullscreenVideoOverlayState::chooseQuality(int index)
{
    // The index comes from a menu built earlier, and the list may have been replaced since.
    if (index >= 0 && index < m_qualities.size())
        queueQualitySelect(m_qualities.at(index));
}

void FullscreenVideoOverlayState::queueQualitySelect(const VideoQuality &quality)
{
    userActed();
    QPointer<FullscreenVideoOverlayState> self(this);
    // The switch starts from the event loop, after the handler that asked for it has returned. The
    // quality is captured by value, so it outlives the caller's list entry, and the timer is bound
    // to this page and dies with it.
    QTimer::singleShot(0, this, [self, quality] {
        if (self && !self->m_closed)
            startDetached(self->selectQuality(quality));
    });
}

QCoro::Task<> FullscreenVideoOverlayState::waitForFrame()
{
    QPointer<QQuickWindow> window = qobject_cast<QQuickWindow *>(m_window.data());
    // Lets the page draw its switching state before the host starts work. update() asks for a
    // frame, as a window with nothing new to draw might not swap one.
    if (window && window->isExposed()) {
        window->update();
        // A window that draws nothing (hidden meanwhile) must not hold the switch for ever.
        co_await qCoro(window.data(), &QQuickWindow::frameSwapped, 500ms);
    } else {
        // With no exposed window there is no frame to wait for; a zero timer still gives the event
        // loop one turn.
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(0);
        co_await timer;
    }
}

QCoro::Task<> FullscreenVideoOverlayState::selectQuality(VideoQuality quality)
{
    // Turns away a second switch while one runs, and a choice of what is already selected.
    if (m_switching || m_closed || (m_selectedQuality && sameQuality(quality, *m_selectedQuality))
        || !m_host.selectQuality)
        co_return;
    QPointer<FullscreenVideoOverlayState> self(this);
    // From here on usable() is null, so ticks, keys and gestures cannot reach the controller that
    // the host is about to let go.
    m_switching = true;
    rebuild();
    co_await waitForFrame();
    if (!self || self->m_closed)
        co_return;
    const std::optional<Update> update = co_await m_host.selectQuality(quality);
    if (!self || self->m_closed)
        co_return;
    if (!update || !update->controller) {
        // The inline player has let the old controller go and has none to give: it shows its own error.
        m_switching = false;
        // Keeps the ticker from trying the next part again after this failure.
        m_autoNextFailed = true;
        close();
        co_return;
    }
    // Controller, quality and danmaku are replaced with no co_await in between, so no event can
    // see the new controller with the old part's comments.
    m_player = update->controller;
    m_selectedQuality = update->quality;
    m_danmaku = update->danmaku;
    m_switching = false;
    m_optionsOpen = false;
    m_controlsVisible = true;
    rebuild();
    // The new controller does not know this page's volume and speed, which may also have changed
    // while none was usable.
    if (VideoController *player = usable()) {
        startDetached(player->setVolume(m_volume), [](std::exception_ptr) {});
        startDetached(player->setPlaybackSpeed(m_playbackSpeed), [](std::exception_ptr) {});
    }
    scheduleHide();
}

void FullscreenVideoOverlayState::onTick()
{
    if (m_closed)
        return;
    // The position moves only during playback, so a paused page is not refreshed. The check for
    // the next part has to run regardless, because a finished video is no longer playing.
    if (playing())
        rebuild();
    if (!m_autoNextRunning)
        startDetached(checkAutoNextPart());
}

QCoro::Task<> FullscreenVideoOverlayState::checkAutoNextPart()
{
    if (m_switching || m_autoNextFailed || !m_deps.coordinator)
        co_return;
    const KelvuPlaybackPhase &phase = m_deps.coordinator->phase();
    // No part is started while playback is in the background; the check goes on with the first
    // tick after it returns.
    if (phase == KelvuPlaybackPhase::backgroundPlaying || phase == KelvuPlaybackPhase::backgroundPaused)
        co_return;
    VideoController *player = usable();
    // A part counts as finished when it has a known duration, has stopped and stands at or past
    // its end. A pause at 59000 of 60000 is just a pause.
    if (!player || !m_selectedQuality || player->durationMs() <= 0 || player->isPlaying()
        || player->positionMs() < player->durationMs())
        co_return;
    // From P2 this looks for P3. No match means the last part has played, and the page stays where
    // it is.
    const auto next = PlayerHelpers::matchingPartQuality(m_qualities, *m_selectedQuality, m_selectedQuality->part() + 1);
    if (!next)
        co_return;
    QPointer<FullscreenVideoOverlayState> self(this);
    // Held across the whole switch, so the ticks that come meanwhile do not start a second check.
    m_autoNextRunning = true;
    co_await selectQuality(*next);
    if (!self)
        co_return;
    m_autoNextRunning = false;
    // selectQuality() returns no result, so success is read from the selection: it must now be the
    // quality that was asked for.
    if (m_closed || !m_selectedQuality || !sameQuality(*m_selectedQuality, *next))
        co_return;
    // The new controller may already be playing; only one that stands still is asked to start.
    if (!playing())
        co_await m_deps.coordinator->requestPlay();
}

// ---- the gesture area

void FullscreenVideoOverlayState::pointerPressed(double x, double y, double globalX)
{
    // Raw pointer events go straight to the arbiter, which sorts them into taps, long presses,
    // seeks and slides and answers through the signals connected in the constructor.
    m_gestures->press(x, y, globalX);
}

void FullscreenVideoOverlayState::pointerMoved(double x, double y, double globalX, double screenWidth,
                                               double screenHeight)
{
    m_gestures->move(x, y, globalX, screenWidth, screenHeight);
}

void FullscreenVideoOverlayState::pointerReleased()
{
    m_gestures->release();
}

void FullscreenVideoOverlayState::pointerCanceled()
{
    m_gestures->cancel();
}
