#pragma once

#include "core/media/floating_video_holder.h"
#include "core/network/content_preview.h"
#include "features/home/records/danmaku_item.h"
#include "features/home/records/video_quality.h"
#include "features/video/player/floating_video_session.h"
#include "features/video/player/player_handle.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class AppController;
class KelvuAudioHandler;
class KelvuPlaybackCoordinator;
class Navigator;
class PlayerGestureArbiter;
class RouteObserver;
class ScreenBrightness;
class VideoController;
class VideoControllerFactory;
class VideoDetailState;
class WakeLock;

// The inline player of the video page: which quality it starts with, the platform player it makes for each
// selection (a finished download first), retries and fallback, the part's bullet comments and the move to
// the next part; the surface's states, the control layer's timers and the gestures; and its exchanges with
// full screen, the settings sheet, the application's lifecycle and the page stack. The view only lays out
// and binds.
class KelvuVideoPlayerState : public PlayerHandle
{
    Q_OBJECT
    QML_ELEMENT
    // Two of the enums share a value's name (Failed): QML names the values with their enum, never alone.
    Q_CLASSINFO("RegisterEnumClassesUnscoped", "false")
    Q_MOC_INCLUDE("core/platform/video_controller.h")
    Q_MOC_INCLUDE("features/video/pages/video_detail_state.h")
    Q_PROPERTY(QObject *controller READ controller WRITE setController NOTIFY inputsChanged FINAL)
    Q_PROPERTY(VideoDetailState *pageState READ pageState WRITE setPageState NOTIFY inputsChanged FINAL)
    // The page whose covering and uncovering the route observer reports.
    Q_PROPERTY(QObject *route READ route WRITE setRoute NOTIFY inputsChanged FINAL)
    // The preview's: read in QML, an id would reach C++ as a JS number, which rounds it past 2^53.
    Q_PROPERTY(qint64 videoId READ videoId NOTIFY inputsChanged FINAL)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY inputsChanged FINAL)
    Q_PROPERTY(QString cover READ cover WRITE setCover NOTIFY inputsChanged FINAL)
    Q_PROPERTY(ContentPreview preview READ preview WRITE setPreview NOTIFY inputsChanged FINAL)
    Q_PROPERTY(QVariantList qualities READ qualitiesValue WRITE setQualitiesValue NOTIFY inputsChanged FINAL)

    Q_PROPERTY(Surface surface READ surface NOTIFY changed FINAL)
    Q_PROPERTY(VideoController *player READ player NOTIFY changed FINAL)
    Q_PROPERTY(QString loadError READ loadError NOTIFY changed FINAL)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY changed FINAL)
    Q_PROPERTY(QString titleLine READ titleLine NOTIFY changed FINAL)
    Q_PROPERTY(bool started READ started NOTIFY changed FINAL)
    Q_PROPERTY(bool controlsVisible READ controlsVisible NOTIFY changed FINAL)
    Q_PROPERTY(bool longPressActive READ longPressActive NOTIFY changed FINAL)
    Q_PROPERTY(bool dragSeeking READ dragSeeking NOTIFY changed FINAL)
    Q_PROPERTY(QString seekLabel READ seekLabel NOTIFY changed FINAL)
    Q_PROPERTY(bool slideShown READ slideShown NOTIFY changed FINAL)
    Q_PROPERTY(bool slideIsBrightness READ slideIsBrightness NOTIFY changed FINAL)
    Q_PROPERTY(double slideValue READ slideValue NOTIFY changed FINAL)
    // "亮度 70%", "音量 0%".
    Q_PROPERTY(QString slideText READ slideText NOTIFY changed FINAL)
    Q_PROPERTY(bool showDanmaku READ showDanmaku NOTIFY changed FINAL)
    Q_PROPERTY(double danmakuOpacity READ danmakuOpacity NOTIFY changed FINAL)
    Q_PROPERTY(double danmakuSize READ danmakuSize NOTIFY changed FINAL)
    Q_PROPERTY(double volume READ volume NOTIFY changed FINAL)
    Q_PROPERTY(double playbackSpeed READ playbackSpeed NOTIFY changed FINAL)
    Q_PROPERTY(double brightness READ brightness NOTIFY changed FINAL)
    Q_PROPERTY(bool brightnessAvailable READ brightnessAvailable NOTIFY changed FINAL)
    Q_PROPERTY(QString defaultQuality READ defaultQuality NOTIFY changed FINAL)
    Q_PROPERTY(bool autoPlay READ autoPlay NOTIFY changed FINAL)
    Q_PROPERTY(bool fullscreenOpen READ fullscreenOpen NOTIFY changed FINAL)
    Q_PROPERTY(bool wakelockOn READ wakelockOn NOTIFY changed FINAL)
    // The quality menu: {label, index, selected} for the selected part's entries, in list order.
    Q_PROPERTY(QVariantList menuEntries READ menuEntries NOTIFY changed FINAL)
    // The snapshot a rebuild (every state change, and the tick while playing) takes.
    Q_PROPERTY(qint64 positionMs READ positionMs NOTIFY changed FINAL)
    Q_PROPERTY(qint64 durationMs READ durationMs NOTIFY changed FINAL)
    Q_PROPERTY(bool playing READ playing NOTIFY changed FINAL)
    Q_PROPERTY(bool buffering READ buffering NOTIFY changed FINAL)
    Q_PROPERTY(double aspect READ aspect NOTIFY changed FINAL)
    Q_PROPERTY(QList<DanmakuItem> danmakuWindow READ danmakuWindow NOTIFY changed FINAL)

public:
    enum class Surface { Loading, Failed, Ready };
    Q_ENUM(Surface)

    enum class SendOutcome { Sent, Blank, NotReady, SignedOut, Failed };
    Q_ENUM(SendOutcome)

    struct Timings
    {
        std::chrono::milliseconds openLimit{10000};
        std::chrono::milliseconds retryPause{300};
        std::chrono::milliseconds tick{350};
        std::chrono::milliseconds controlsHide{4000};
        // Zero: the platform's double-click and press-and-hold intervals.
        std::chrono::milliseconds doubleTap{0};
        std::chrono::milliseconds longPress{0};
    };

    struct Dependencies
    {
        VideoControllerFactory *factory = nullptr;
        KelvuPlaybackCoordinator *coordinator = nullptr;
        KelvuAudioHandler *audioHandler = nullptr;
        FloatingVideoHolder<FloatingVideoSession> *floating = nullptr;
        // The finished, verified file of a part at a quality key; none otherwise. May throw.
        std::function<std::optional<QString>(int part, const QString &qualityKey, qint64 videoId)> localFileFor;
        WakeLock *wakeLock = nullptr;
        ScreenBrightness *brightness = nullptr;
        // Anything with the signal applicationStateChanged(Qt::ApplicationState); the application by default.
        QObject *lifecycle = nullptr;
        RouteObserver *routes = nullptr;
        Navigator *navigator = nullptr;
        Timings timings;
    };

    // The registered services and the process-wide holders.
    static Dependencies defaultDependencies();
    // What players made by QML get from now on; none restores the defaults (tests).
    static void overrideDependencies(std::optional<Dependencies> dependencies);

    explicit KelvuVideoPlayerState(QObject *parent = nullptr);
    KelvuVideoPlayerState(Dependencies dependencies, QObject *parent);
    ~KelvuVideoPlayerState() override;

    QObject *controller() const { return m_controllerObject; }
    void setController(QObject *controller);
    VideoDetailState *pageState() const;
    void setPageState(VideoDetailState *state);
    QObject *route() const { return m_route; }
    void setRoute(QObject *route);
    qint64 videoId() const { return m_preview.id(); }
    const QString &title() const { return m_title; }
    void setTitle(const QString &title);
    const QString &cover() const { return m_cover; }
    void setCover(const QString &cover);
    const ContentPreview &preview() const { return m_preview; }
    void setPreview(const ContentPreview &preview);
    const QList<VideoQuality> &qualities() const { return m_qualities; }
    void setQualities(const QList<VideoQuality> &qualities);
    QVariantList qualitiesValue() const;
    void setQualitiesValue(const QVariantList &qualities);

    Surface surface() const;
    VideoController *player() const { return m_player.get(); }
    const std::optional<QString> &loadErrorValue() const { return m_loadError; }
    QString loadError() const { return m_loadError.value_or(QString()); }
    bool hasSelection() const { return m_selectedQuality.has_value(); }
    const std::optional<VideoQuality> &selectedQuality() const { return m_selectedQuality; }
    QString titleLine() const;
    bool started() const { return m_started; }
    bool controlsVisible() const { return m_controlsVisible; }
    bool longPressActive() const { return m_longPressActive; }
    bool dragSeeking() const { return m_dragSeeking; }
    QString seekLabel() const { return m_seekLabel.value_or(QString()); }
    bool slideShown() const { return m_slide.has_value(); }
    bool slideIsBrightness() const { return m_slide && m_slide->isBrightness; }
    double slideValue() const { return m_slide ? m_slide->value : 0.0; }
    QString slideText() const;
    bool showDanmaku() const { return m_showDanmaku; }
    double danmakuOpacity() const { return m_danmakuOpacity; }
    double danmakuSize() const { return m_danmakuSize; }
    double volume() const { return m_volume; }
    double playbackSpeed() const { return m_playbackSpeed; }
    double brightness() const { return m_brightness; }
    bool brightnessAvailable() const { return m_brightnessAvailable; }
    const QString &defaultQuality() const { return m_defaultQuality; }
    bool autoPlay() const { return m_autoPlay; }
    bool backgroundPlay() const { return m_backgroundPlay; }
    bool fullscreenOpen() const { return m_fullscreenOpen; }
    bool wakelockOn() const { return m_wakelockOn; }
    const QList<DanmakuItem> &danmaku() const { return m_danmaku; }
    QVariantList menuEntries() const;
    qint64 positionMs() const;
    qint64 durationMs() const;
    bool playing() const;
    bool buffering() const;
    double aspect() const;
    QList<DanmakuItem> danmakuWindow() const;
    bool covered() const { return m_covered; }

    // Set-up, once the inputs are given: preferences, the tick, the hiding, the brightness.
    Q_INVOKABLE void start();
    // The quality to start with.
    std::optional<VideoQuality> preferredQuality() const;

    struct SelectFlags
    {
        bool retrySameSource = true;
        bool allowFallback = true;
        bool autoPlay = false;
        bool forcePlay = false;
    };
    QCoro::Task<> select(VideoQuality quality, SelectFlags flags);
    QCoro::Task<> select(VideoQuality quality) { return select(std::move(quality), SelectFlags{}); }
    QCoro::Task<> loadDanmaku(int part);
    void checkAutoNextPart();
    QCoro::Task<> reclaimPlayback();

    // The quality menu and the error panel's "点击重试".
    Q_INVOKABLE void chooseQuality(int index);
    Q_INVOKABLE void retry();
    Q_INVOKABLE void openDiagnostics();
    Q_INVOKABLE void back();
    Q_INVOKABLE void home();

    Q_INVOKABLE void toggleControls();
    // Shows the controls for their time again: the keyboard or a screen reader reached one of them.
    Q_INVOKABLE void showControls();
    Q_INVOKABLE void startTogglePlayback();
    QCoro::Task<> togglePlayback();
    QCoro::Task<> setLongPressSpeed(bool active);
    void startDragSeek(double globalX);
    void updateDragSeek(double globalX, double screenWidth);
    void finishDragSeek();
    void handleVerticalSlide(double dy, double localX, double screenWidth, double surfaceHeight);
    void clearSlideFeedback();

    // The progress slider.
    Q_INVOKABLE void sliderMoved(double valueMs);
    Q_INVOKABLE void setSliderDragging(bool dragging);

    // The gesture area: one arbiter for taps, double taps, long presses and the two drag axes. x is local to
    // the player, globalX in the window; the widths and height are the screen's and the surface's.
    Q_INVOKABLE void pointerPressed(double x, double y, double globalX);
    Q_INVOKABLE void pointerMoved(double x, double y, double globalX, double screenWidth, double surfaceHeight);
    Q_INVOKABLE void pointerReleased();
    Q_INVOKABLE void pointerCanceled();

    void toggleDanmaku() override;
    bool acceptsDanmaku() const override { return m_player && m_selectedQuality; }
    void sendDanmakuText(const QString &text) override;
    QCoro::Task<SendOutcome> sendDanmaku(QString text);
    void selectQuality(const VideoQuality &quality) override;
    std::optional<VideoQuality> currentQuality() const override { return m_selectedQuality; }
    bool danmakuOn() const override { return m_showDanmaku; }

    struct FullscreenPlayerUpdate
    {
        VideoController *controller = nullptr;
        VideoQuality quality;
        QList<DanmakuItem> danmaku;
    };
    Q_INVOKABLE void openFullscreen();
    QCoro::Task<> openFullscreenPage();
    QCoro::Task<std::optional<FullscreenPlayerUpdate>> selectForFullscreen(VideoQuality quality);
    Q_INVOKABLE void openPlaybackSettings();
    QCoro::Task<> openPlaybackSettingsSheet();
    // The settings sheet's callbacks: volume and speed live and unsaved, the other two saved.
    Q_INVOKABLE void changeVolume(double volume);
    Q_INVOKABLE void changeSpeed(double speed);
    Q_INVOKABLE void changeDefaultQuality(const QString &label);
    Q_INVOKABLE void changeAutoPlay(bool autoPlay);
    // The distinct display labels of every quality, in order of first appearance.
    Q_INVOKABLE QStringList qualityOptions() const;

    // The view goes away: timers, wake lock, the player. Once; the destructor calls it too.
    Q_INVOKABLE void dispose();

public Q_SLOTS:
    // Suspended or hidden is the background; inactive (focus elsewhere) is not.
    void applicationStateChanged(Qt::ApplicationState state);

Q_SIGNALS:
    void inputsChanged();
    void changed();

private:
    struct SlideFeedback
    {
        bool isBrightness = false;
        double value = 0;
    };

    void rebuild() { Q_EMIT changed(); }
    void onTick();
    void syncWakelock();
    void scheduleControlsHide();
    QCoro::Task<> loadPreferences();
    QCoro::Task<> loadBrightness();
    QCoro::Task<> setBrightness(double value);
    QCoro::Task<> releaseController(VideoController *controller);
    void attachMediaSession(VideoController *controller, const VideoQuality &quality);
    void pageUncovered(QObject *page);
    void pageCovered(QObject *page);

    Dependencies m_deps;
    QPointer<QObject> m_controllerObject;
    QPointer<AppController> m_controller;
    QPointer<VideoDetailState> m_pageState;
    QPointer<QObject> m_route;
    QString m_title;
    QString m_cover;
    ContentPreview m_preview;
    QList<VideoQuality> m_qualities;
    bool m_set = false;
    bool m_disposed = false;
    bool m_destroying = false;
    bool m_covered = false;

    std::unique_ptr<VideoController> m_player;
    std::optional<VideoQuality> m_selectedQuality;
    QList<DanmakuItem> m_danmaku;
    std::optional<QString> m_loadError;
    bool m_showDanmaku = true;
    double m_playbackSpeed = 1.0;
    double m_volume = 0.7;
    double m_brightness = 0.5;
    bool m_brightnessAvailable = true;
    bool m_controlsVisible = true;
    bool m_started = false;
    bool m_longPressActive = false;
    bool m_dragSeeking = false;
    std::optional<QString> m_seekLabel;
    std::optional<SlideFeedback> m_slide;
    QTimer m_ticker;
    QTimer m_hideTimer;
    quint64 m_loadGeneration = 0;
    double m_danmakuOpacity = 1.0;
    double m_danmakuSize = 20;
    bool m_autoPlay = true;
    bool m_autoPlayed = false;
    double m_dragStartX = 0;
    std::chrono::milliseconds m_dragStartPosition{0};
    bool m_wakelockOn = false;
    bool m_fullscreenOpen = false;
    bool m_backgroundPlay = false;
    QString m_defaultQuality;

    PlayerGestureArbiter *m_gestures = nullptr;
};
