#pragma once

#include "features/home/records/danmaku_item.h"
#include "features/home/records/video_quality.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <functional>
#include <optional>

class KelvuPlaybackCoordinator;
class Navigator;
class PlayerGestureArbiter;
class ScreenBrightness;
class VideoController;
class WindowManager;

// The full-screen player: it drives the controller the inline player lends it, shows the bullet comments,
// the controls and their menus, takes the keyboard shortcuts and gestures, and asks the inline player for
// part and quality switches. It never creates or releases a controller, and drives one only while the inline
// player still owns it. Closing pops the page with {showDanmaku, volume, speed}.
class FullscreenVideoOverlayState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("core/platform/video_controller.h")
    // Inputs, given by the inline player; start() takes them.
    Q_PROPERTY(QObject *controller READ controllerInput WRITE setControllerInput NOTIFY inputsChanged FINAL)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY inputsChanged FINAL)
    Q_PROPERTY(QVariantList danmaku READ danmakuValue WRITE setDanmakuValue NOTIFY inputsChanged FINAL)
    Q_PROPERTY(QVariantList qualities READ qualitiesValue WRITE setQualitiesValue NOTIFY inputsChanged FINAL)
    Q_PROPERTY(QVariant quality READ qualityValue WRITE setQualityValue NOTIFY inputsChanged FINAL)
    Q_PROPERTY(bool initialShowDanmaku MEMBER m_inShowDanmaku NOTIFY inputsChanged FINAL)
    Q_PROPERTY(double danmakuOpacity MEMBER m_danmakuOpacity NOTIFY inputsChanged FINAL)
    Q_PROPERTY(double danmakuSize MEMBER m_danmakuSize NOTIFY inputsChanged FINAL)
    Q_PROPERTY(QString initialDefaultQuality MEMBER m_inDefaultQuality NOTIFY inputsChanged FINAL)
    Q_PROPERTY(bool initialAutoPlay MEMBER m_inAutoPlay NOTIFY inputsChanged FINAL)
    Q_PROPERTY(double initialVolume MEMBER m_inVolume NOTIFY inputsChanged FINAL)
    Q_PROPERTY(double initialSpeed MEMBER m_inSpeed NOTIFY inputsChanged FINAL)
    // The inline player (KelvuVideoPlayerState): sends bullet comments and switches on the page's behalf.
    Q_PROPERTY(QObject *player READ playerInput WRITE setPlayerInput NOTIFY inputsChanged FINAL)

    // What the page shows.
    // The controller to draw, none while a switch runs or once the inline player let it go.
    Q_PROPERTY(VideoController *videoController READ usable NOTIFY changed FINAL)
    Q_PROPERTY(bool switching READ switching NOTIFY changed FINAL)
    Q_PROPERTY(bool controlsVisible READ controlsVisible NOTIFY changed FINAL)
    Q_PROPERTY(bool optionsOpen READ optionsOpen NOTIFY changed FINAL)
    Q_PROPERTY(bool composerOpen READ composerOpen NOTIFY changed FINAL)
    Q_PROPERTY(bool sending READ sending NOTIFY changed FINAL)
    Q_PROPERTY(bool longPressActive READ longPressActive NOTIFY changed FINAL)
    Q_PROPERTY(bool dragSeeking READ dragSeeking NOTIFY changed FINAL)
    Q_PROPERTY(QString seekLabel READ seekLabel NOTIFY changed FINAL)
    Q_PROPERTY(bool slideShown READ slideShown NOTIFY changed FINAL)
    Q_PROPERTY(bool slideIsBrightness READ slideIsBrightness NOTIFY changed FINAL)
    Q_PROPERTY(double slideValue READ slideValue NOTIFY changed FINAL)
    Q_PROPERTY(bool showDanmaku READ showDanmaku NOTIFY changed FINAL)
    Q_PROPERTY(double volume READ volume NOTIFY changed FINAL)
    Q_PROPERTY(double playbackSpeed READ playbackSpeed NOTIFY changed FINAL)
    Q_PROPERTY(double brightness READ brightness NOTIFY changed FINAL)
    Q_PROPERTY(bool brightnessAvailable READ brightnessAvailable NOTIFY changed FINAL)
    Q_PROPERTY(QString defaultQuality READ defaultQuality NOTIFY changed FINAL)
    Q_PROPERTY(bool autoPlay READ autoPlay NOTIFY changed FINAL)
    // "P1 · 1080p"
    Q_PROPERTY(QString partLine READ partLine NOTIFY changed FINAL)
    Q_PROPERTY(QString partFace READ partFace NOTIFY changed FINAL)
    Q_PROPERTY(QString qualityFace READ qualityFace NOTIFY changed FINAL)
    Q_PROPERTY(bool hasPartMenu READ hasPartMenu NOTIFY changed FINAL)
    // [{text, part, current}]
    Q_PROPERTY(QVariantList partEntries READ partEntries NOTIFY changed FINAL)
    // [{text, index, current}]: the qualities of the current part.
    Q_PROPERTY(QVariantList qualityEntries READ qualityEntries NOTIFY changed FINAL)
    // [{text, speed, current}]: 0.5x … 2.0x
    Q_PROPERTY(QVariantList speedEntries READ speedEntries NOTIFY changed FINAL)
    Q_PROPERTY(QString speedFace READ speedFace NOTIFY changed FINAL)
    Q_PROPERTY(QStringList qualityOptions READ qualityOptions NOTIFY changed FINAL)
    Q_PROPERTY(qint64 positionMs READ positionMs NOTIFY changed FINAL)
    Q_PROPERTY(qint64 durationMs READ durationMs NOTIFY changed FINAL)
    Q_PROPERTY(double sliderValue READ sliderValue NOTIFY changed FINAL)
    Q_PROPERTY(double sliderMaximum READ sliderMaximum NOTIFY changed FINAL)
    // "01:05 / 10:00"
    Q_PROPERTY(QString timeText READ timeText NOTIFY changed FINAL)
    Q_PROPERTY(bool playing READ playing NOTIFY changed FINAL)
    Q_PROPERTY(bool buffering READ buffering NOTIFY changed FINAL)
    Q_PROPERTY(double aspect READ aspect NOTIFY changed FINAL)
    Q_PROPERTY(QList<DanmakuItem> danmakuWindow READ danmakuWindow NOTIFY changed FINAL)

public:
    // The inline player's answer to a switch.
    struct Update
    {
        VideoController *controller = nullptr;
        VideoQuality quality;
        QList<DanmakuItem> danmaku;
    };
    // What the page asks of the inline player; filled from `player` unless given.
    struct Host
    {
        // True once the comment went out.
        std::function<QCoro::Task<bool>(QString)> sendDanmaku;
        std::function<QCoro::Task<std::optional<Update>>(VideoQuality)> selectQuality;
        // The controller the inline player owns now; the page drives no other.
        std::function<VideoController *()> currentController;
    };
    struct Timings
    {
        std::chrono::milliseconds tick{350};
        std::chrono::milliseconds controlsHide{4000};
        // Zero: the platform's double-click and press-and-hold intervals.
        std::chrono::milliseconds doubleTap{0};
        std::chrono::milliseconds longPress{0};
    };
    struct Dependencies
    {
        KelvuPlaybackCoordinator *coordinator = nullptr;
        ScreenBrightness *brightness = nullptr;
        WindowManager *windowManager = nullptr;
        Navigator *navigator = nullptr;
        Timings timings;
    };
    // The registered services and the process-wide coordinator and navigator.
    static Dependencies defaultDependencies();
    // What pages made by QML get from now on; none restores the defaults (tests).
    static void overrideDependencies(std::optional<Dependencies> dependencies);

    explicit FullscreenVideoOverlayState(QObject *parent = nullptr);
    FullscreenVideoOverlayState(Dependencies dependencies, QObject *parent);
    ~FullscreenVideoOverlayState() override;

    QObject *controllerInput() const;
    void setControllerInput(QObject *controller);
    const QString &title() const { return m_title; }
    void setTitle(const QString &title);
    QVariantList danmakuValue() const;
    void setDanmakuValue(const QVariantList &items);
    void setDanmaku(const QList<DanmakuItem> &items);
    QVariantList qualitiesValue() const;
    void setQualitiesValue(const QVariantList &qualities);
    void setQualities(const QList<VideoQuality> &qualities);
    QVariant qualityValue() const;
    void setQualityValue(const QVariant &quality);
    QObject *playerInput() const { return m_playerInput; }
    void setPlayerInput(QObject *player);
    void setHost(Host host) { m_host = std::move(host); }
    // The starting settings (tests; QML sets them one by one).
    void setInitialSettings(bool showDanmaku, double volume, double speed, const QString &defaultQuality,
                            bool autoPlay);

    VideoController *usable() const;
    bool switching() const { return m_switching; }
    bool controlsVisible() const { return m_controlsVisible; }
    bool optionsOpen() const { return m_optionsOpen; }
    bool composerOpen() const { return m_composerOpen; }
    bool sending() const { return m_sending; }
    bool longPressActive() const { return m_longPressActive; }
    bool dragSeeking() const { return m_dragSeeking; }
    QString seekLabel() const { return m_seekLabel.value_or(QString()); }
    bool slideShown() const { return m_slide.has_value(); }
    bool slideIsBrightness() const { return m_slide && m_slide->isBrightness; }
    double slideValue() const { return m_slide ? m_slide->value : 0.0; }
    bool showDanmaku() const { return m_showDanmaku; }
    double volume() const { return m_volume; }
    double playbackSpeed() const { return m_playbackSpeed; }
    double brightness() const { return m_brightness; }
    bool brightnessAvailable() const { return m_brightnessAvailable; }
    const QString &defaultQuality() const { return m_defaultQuality; }
    bool autoPlay() const { return m_autoPlay; }
    const std::optional<VideoQuality> &selectedQuality() const { return m_selectedQuality; }
    QString partLine() const;
    QString partFace() const;
    QString qualityFace() const;
    bool hasPartMenu() const;
    QVariantList partEntries() const;
    QVariantList qualityEntries() const;
    QVariantList speedEntries() const;
    QString speedFace() const;
    QStringList qualityOptions() const;
    qint64 positionMs() const;
    qint64 durationMs() const;
    double sliderValue() const;
    double sliderMaximum() const;
    QString timeText() const;
    bool playing() const;
    bool buffering() const;
    double aspect() const;
    QList<DanmakuItem> danmakuWindow() const;
    bool started() const { return m_started; }
    bool closed() const { return m_closed; }

    // Entering: the settings from the inputs, the keyboard on the window, the brightness, full screen, the
    // timers.
    Q_INVOKABLE void start(QObject *window = nullptr);
    // The window whose keys the page takes; the page may find it only after it started.
    Q_INVOKABLE void attachWindow(QObject *window);
    // Leaving: the timers and the keyboard end, the window leaves full screen.
    Q_INVOKABLE void stop();
    // Pops the page with the settings.
    Q_INVOKABLE void close();
    QVariantMap result() const;

    // Key down or repeat; true when the page took it.
    bool handleKey(int key, bool autoRepeat);

    Q_INVOKABLE void toggleControls();
    // Shows the controls for their time again: the keyboard or a screen reader reached one of them.
    Q_INVOKABLE void showControls();
    Q_INVOKABLE void startTogglePlayback();
    QCoro::Task<> togglePlayback();
    Q_INVOKABLE void toggleOptions();
    Q_INVOKABLE void toggleComposer();
    Q_INVOKABLE void toggleDanmaku();
    Q_INVOKABLE void startSeekBy(int seconds);
    QCoro::Task<> seekBy(int seconds);
    Q_INVOKABLE void setVolume(double volume);
    Q_INVOKABLE void changeVolume(double delta);
    // The speed menu (hides the controls later) and the settings panel (does not).
    Q_INVOKABLE void chooseSpeed(double speed);
    Q_INVOKABLE void setPanelSpeed(double speed);
    Q_INVOKABLE void chooseDefaultQuality(const QString &label);
    Q_INVOKABLE void chooseAutoPlay(bool autoPlay);
    Q_INVOKABLE void choosePart(int part);
    Q_INVOKABLE void chooseQuality(int index);
    // Defers the switch to a later turn of the event loop.
    void queueQualitySelect(const VideoQuality &quality);
    QCoro::Task<> selectQuality(VideoQuality quality);
    Q_INVOKABLE void sliderMoved(double valueMs);
    Q_INVOKABLE void setSliderDragging(bool dragging);
    // The composer's send: clears the field (composerSent) once sent.
    Q_INVOKABLE void sendDanmaku(const QString &text);
    QCoro::Task<> sendDanmakuText(QString text);

    // The gesture area.
    Q_INVOKABLE void pointerPressed(double x, double y, double globalX);
    Q_INVOKABLE void pointerMoved(double x, double y, double globalX, double screenWidth, double screenHeight);
    Q_INVOKABLE void pointerReleased();
    Q_INVOKABLE void pointerCanceled();

    // One tick: the bullet comments move on, then the automatic next part.
    void onTick();
    QCoro::Task<> checkAutoNextPart();

Q_SIGNALS:
    void inputsChanged();
    void changed();
    void composerSent();

public:
    // The window's key events, before the focused item sees them.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct SlideFeedback
    {
        bool isBrightness = false;
        double value = 0;
    };

    void rebuild() { Q_EMIT changed(); }
    void scheduleHide();
    void onHideTimer();
    void closePanels();
    QCoro::Task<> loadBrightness();
    QCoro::Task<> setBrightness(double value);
    void setLongPressSpeed(bool active);
    void startDragSeek(double globalX);
    void updateDragSeek(double globalX, double screenWidth);
    void finishDragSeek();
    void handleVerticalSlide(double dy, double localX, double screenWidth, double screenHeight);
    void setFullScreen(bool on);
    QCoro::Task<> waitForFrame();
    void fillHostFromPlayer();
    void userActed() { m_autoNextFailed = false; }

    Dependencies m_deps;
    Host m_host;
    QPointer<QObject> m_playerInput;
    QPointer<QObject> m_window;

    // Inputs
    QPointer<VideoController> m_controllerInput;
    QString m_title;
    QList<DanmakuItem> m_danmakuInput;
    QList<VideoQuality> m_qualities;
    std::optional<VideoQuality> m_qualityInput;
    bool m_inShowDanmaku = true;
    double m_danmakuOpacity = 1.0;
    double m_danmakuSize = 20.0;
    QString m_inDefaultQuality;
    bool m_inAutoPlay = true;
    double m_inVolume = 1.0;
    double m_inSpeed = 1.0;

    // State
    bool m_started = false;
    bool m_closed = false;
    QPointer<VideoController> m_player;
    std::optional<VideoQuality> m_selectedQuality;
    QList<DanmakuItem> m_danmaku;
    bool m_showDanmaku = true;
    double m_volume = 1.0;
    double m_playbackSpeed = 1.0;
    QString m_defaultQuality;
    bool m_autoPlay = true;
    bool m_controlsVisible = true;
    double m_brightness = 0.5;
    bool m_brightnessAvailable = true;
    bool m_optionsOpen = false;
    bool m_composerOpen = false;
    bool m_switching = false;
    bool m_sending = false;
    bool m_longPressActive = false;
    bool m_dragSeeking = false;
    // An automatic step that found no next part playable is not tried again until the user acts.
    bool m_autoNextFailed = false;
    bool m_autoNextRunning = false;
    std::optional<SlideFeedback> m_slide;
    std::optional<QString> m_seekLabel;
    double m_dragStartX = 0;
    std::chrono::milliseconds m_dragStartPosition{0};
    QTimer m_hideTimer;
    QTimer m_ticker;
    PlayerGestureArbiter *m_gestures = nullptr;
};
