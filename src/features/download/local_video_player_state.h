#pragma once

#include "core/media/player_gestures.h"
#include "core/platform/video_controller_factory.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <memory>

class ScreenBrightness;
class VideoController;
class VideoControllerFactory;
class WindowManager;

// The player of finished downloads: one part at a time from its local file, full screen, with a part menu,
// tap, double-tap, long-press, horizontal-drag and vertical-slide gestures, a seek bar and the settings
// panel for volume and speed. No bullet comments, no network, no media session.
//
// The view hands the pointer over (press, move, release, hold); the state tells the gestures apart.
class LocalVideoPlayerState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("core/platform/video_controller.h")
    // ---- Inputs, set before start() ----
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY inputsChanged FINAL)
    // [{part, path}]: each finished part and its file.
    Q_PROPERTY(QVariantList files READ filesValue WRITE setFilesValue NOTIFY inputsChanged FINAL)
    Q_PROPERTY(int initialPart READ initialPart WRITE setInitialPart NOTIFY inputsChanged FINAL)
    // The size of the application's window: drags and slides are measured against it.
    Q_PROPERTY(double windowWidth MEMBER m_windowWidth NOTIFY inputsChanged FINAL)
    Q_PROPERTY(double windowHeight MEMBER m_windowHeight NOTIFY inputsChanged FINAL)

    // ---- What the view shows ----
    Q_PROPERTY(int currentPart READ currentPart NOTIFY stateChanged FINAL)
    Q_PROPERTY(VideoController *controller READ controller NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool ready READ ready NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool switching READ switching NOTIFY stateChanged FINAL)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool hasError READ hasError NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool controlsVisible READ controlsVisible NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool optionsOpen READ optionsOpen NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool seeking READ seeking NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool longPressFast READ longPressFast NOTIFY stateChanged FINAL)
    Q_PROPERTY(QString seekLabel READ seekLabel NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool showsSlideFeedback READ showsSlideFeedback NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool slideIsBrightness READ slideIsBrightness NOTIFY stateChanged FINAL)
    Q_PROPERTY(double slideValue READ slideFeedbackValue NOTIFY stateChanged FINAL)
    // "亮度 70%" or "音量 70%"
    Q_PROPERTY(QString slideText READ slideText NOTIFY stateChanged FINAL)
    Q_PROPERTY(double volume READ volume NOTIFY stateChanged FINAL)
    Q_PROPERTY(double speed READ speed NOTIFY stateChanged FINAL)
    Q_PROPERTY(double brightness READ brightness NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool brightnessAvailable READ brightnessAvailable NOTIFY stateChanged FINAL)
    // The part numbers in ascending order; the menu shows only for two or more.
    Q_PROPERTY(QVariantList partOrder READ partOrderValue NOTIFY inputsChanged FINAL)
    Q_PROPERTY(bool showsPartMenu READ showsPartMenu NOTIFY inputsChanged FINAL)
    // Renewed on every tick while playing, and after seeks and part changes.
    Q_PROPERTY(bool playing READ playing NOTIFY progressChanged FINAL)
    Q_PROPERTY(bool buffering READ buffering NOTIFY progressChanged FINAL)
    Q_PROPERTY(QString positionText READ positionText NOTIFY progressChanged FINAL)
    Q_PROPERTY(QString durationText READ durationText NOTIFY progressChanged FINAL)
    // The seek bar in milliseconds: its maximum is 1 while the duration is zero.
    Q_PROPERTY(double seekMaximum READ seekMaximum NOTIFY progressChanged FINAL)
    Q_PROPERTY(double seekValue READ seekValue NOTIFY progressChanged FINAL)
    // Width over height of the picture; 16:9 while the player reports none.
    Q_PROPERTY(double aspectRatio READ aspectRatio NOTIFY progressChanged FINAL)

public:
    struct Settings
    {
        std::chrono::milliseconds hideDelay{4000};
        std::chrono::milliseconds tickInterval{350};
        // A tap waits this long for a second one before it counts as a single tap.
        std::chrono::milliseconds doubleTapInterval{300};
        std::chrono::milliseconds openTimeLimit{15000};
    };

    explicit LocalVideoPlayerState(QObject *parent = nullptr);
    ~LocalVideoPlayerState() override;

    // Tests shorten the timings; the registry's services are used unless these are given.
    void setSettings(Settings settings) { m_settings = settings; }
    void setFactory(VideoControllerFactory *factory) { m_factory = factory; }

    const QString &title() const { return m_title; }
    void setTitle(const QString &title);
    QVariantList filesValue() const;
    void setFilesValue(const QVariantList &files);
    void setFiles(QMap<int, QString> files);
    int initialPart() const { return m_initialPart; }
    void setInitialPart(int part);

    int currentPart() const { return m_currentPart; }
    VideoController *controller() const;
    bool ready() const { return m_ready; }
    bool switching() const { return m_switching; }
    QString error() const { return m_error; }
    bool hasError() const { return !m_error.isEmpty(); }
    bool controlsVisible() const { return m_controlsVisible; }
    bool optionsOpen() const { return m_optionsOpen; }
    bool seeking() const { return m_seeking; }
    bool longPressFast() const { return m_longPressFast; }
    QString seekLabel() const { return m_seekLabel; }
    bool showsSlideFeedback() const { return m_slideShown; }
    bool slideIsBrightness() const { return m_slideBrightness; }
    double slideFeedbackValue() const { return m_slideValue; }
    QString slideText() const;
    double volume() const { return m_volume; }
    double speed() const { return m_speed; }
    double brightness() const { return m_brightness; }
    bool brightnessAvailable() const { return m_brightnessAvailable; }
    QList<int> partOrder() const { return m_files.keys(); }
    QVariantList partOrderValue() const;
    bool showsPartMenu() const { return m_files.size() >= 2; }
    bool playing() const;
    bool buffering() const;
    QString positionText() const;
    QString durationText() const;
    double seekMaximum() const;
    double seekValue() const;
    double aspectRatio() const;

    // The page opened: open the first part, go full screen, read the brightness, start the timers.
    Q_INVOKABLE void start();
    // The page closes: stop the timers, let the player go, leave full screen.
    Q_INVOKABLE void close();

    // ---- Controls ----
    Q_INVOKABLE void choosePart(int part);
    Q_INVOKABLE void togglePlayback();
    Q_INVOKABLE void toggleOptions();
    // Shows the controls for their time again: the keyboard or a screen reader reached one of them.
    Q_INVOKABLE void showControls();
    Q_INVOKABLE void setVolume(double volume);
    Q_INVOKABLE void setSpeed(double speed);
    // The seek bar: pressed or released, and moved to a value in milliseconds.
    Q_INVOKABLE void seekBarPressed(bool pressed);
    Q_INVOKABLE void seekBarMoved(double ms);

    // ---- The pointer over the picture ----
    Q_INVOKABLE void pointerPressed(double localX, double localY, double globalX, double globalY);
    Q_INVOKABLE void pointerMoved(double localX, double localY, double globalX, double globalY);
    Q_INVOKABLE void pointerReleased();
    // Held past the press-and-hold interval without moving.
    Q_INVOKABLE void pointerHeld();
    Q_INVOKABLE void pointerCanceled();

    // ---- The gestures, as the pointer above resolves them ----
    void tap();
    void doubleTap();
    void setLongPressSpeed(bool on);
    void startDragSeek(double globalX);
    void updateDragSeek(double globalX);
    void finishDragSeek();
    void handleVerticalSlide(double dy, double localX);
    void clearSlideFeedback();

    QCoro::Task<> openPart(int part);
    QCoro::Task<> togglePlaybackFlow();
    QCoro::Task<> setBrightnessFlow(double value);
    QCoro::Task<> loadBrightness();

Q_SIGNALS:
    void inputsChanged();
    void stateChanged();
    void progressChanged();

private:
    enum class Pointer { Idle, Pressed, Held, Horizontal, Vertical };

    void scheduleHide();
    void hideTimedOut();
    void takeController(std::unique_ptr<VideoController> controller);
    void releaseController();
    VideoControllerFactory *factory() const;
    ScreenBrightness *screenBrightness() const;
    WindowManager *windowManager() const;
    void setFullScreen(bool on);

    Settings m_settings;
    QPointer<VideoControllerFactory> m_factory;
    QString m_title;
    QMap<int, QString> m_files;
    int m_initialPart = 1;
    double m_windowWidth = 0;
    double m_windowHeight = 0;

    int m_currentPart = 1;
    std::unique_ptr<VideoController> m_controller;
    bool m_controlsVisible = true;
    bool m_optionsOpen = false;
    bool m_switching = false;
    bool m_seeking = false;
    bool m_seekBarHeld = false;
    bool m_longPressFast = false;
    QString m_seekLabel;
    bool m_slideShown = false;
    bool m_slideBrightness = false;
    double m_slideValue = 0;
    double m_dragStartX = 0;
    qint64 m_dragStartPositionMs = 0;
    double m_volume = 0.7;
    double m_speed = 1.0;
    double m_brightness = 0.5;
    bool m_brightnessAvailable = true;
    QString m_error;
    bool m_ready = false;
    bool m_started = false;
    bool m_closed = false;
    quint64 m_openings = 0;

    Pointer m_pointer = Pointer::Idle;
    double m_pressGlobalX = 0;
    double m_pressGlobalY = 0;
    double m_lastGlobalY = 0;
    QTimer m_hideTimer;
    QTimer m_tickTimer;
    QTimer m_tapTimer;
};
