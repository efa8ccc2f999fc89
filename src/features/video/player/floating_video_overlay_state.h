#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class FloatingVideoController;
class KelvuPlaybackCoordinator;
class VideoController;

// The floating mini player's window: whether it shows, where it stands and where it was dragged, and its
// controls, which hide hideDelay after the last touch. It follows the floating holder, which nothing in
// this client makes visible.
class FloatingVideoOverlayState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("core/platform/video_controller.h")
    // The view the window stands in, and how far its bottom edge keeps from the view's (86 above the cast bar,
    // else 12).
    Q_PROPERTY(double viewWidth READ viewWidth WRITE setViewWidth NOTIFY geometryChanged FINAL)
    Q_PROPERTY(double viewHeight READ viewHeight WRITE setViewHeight NOTIFY geometryChanged FINAL)
    Q_PROPERTY(double bottomInset READ bottomInset WRITE setBottomInset NOTIFY geometryChanged FINAL)
    Q_PROPERTY(int hideDelay READ hideDelay WRITE setHideDelay NOTIFY hideDelayChanged FINAL)

    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged FINAL)
    Q_PROPERTY(double windowX READ windowX NOTIFY geometryChanged FINAL)
    Q_PROPERTY(double windowY READ windowY NOTIFY geometryChanged FINAL)
    Q_PROPERTY(double windowWidth READ windowWidth NOTIFY geometryChanged FINAL)
    Q_PROPERTY(double windowHeight READ windowHeight NOTIFY geometryChanged FINAL)
    Q_PROPERTY(bool controlsVisible READ controlsVisible NOTIFY controlsVisibleChanged FINAL)
    Q_PROPERTY(VideoController *controller READ controller NOTIFY holderChanged FINAL)
    Q_PROPERTY(bool playing READ playing NOTIFY holderChanged FINAL)

public:
    static constexpr double sideMargin = 12;

    explicit FloatingVideoOverlayState(QObject *parent = nullptr);

    // The process-wide holder and coordinator unless given others before use.
    void setHolder(FloatingVideoController *holder);
    void setCoordinator(KelvuPlaybackCoordinator *coordinator) { m_coordinator = coordinator; }

    double viewWidth() const { return m_viewWidth; }
    void setViewWidth(double width);
    double viewHeight() const { return m_viewHeight; }
    void setViewHeight(double height);
    double bottomInset() const { return m_bottomInset; }
    void setBottomInset(double inset);
    int hideDelay() const { return m_hideTimer.interval(); }
    void setHideDelay(int msecs);

    bool shown() const { return m_lastVisible; }
    double windowWidth() const;
    double windowHeight() const { return windowWidth() * 9 / 16; }
    double windowX() const { return m_viewWidth - (sideMargin - m_dragOffset.x()) - windowWidth(); }
    double windowY() const { return m_viewHeight - (m_bottomInset - m_dragOffset.y()) - windowHeight(); }
    QPointF dragOffset() const { return m_dragOffset; }
    bool controlsVisible() const { return m_controlsVisible; }
    VideoController *controller() const;
    bool playing() const;

    // A tap on the window hides shown controls at once and shows hidden ones for a while.
    Q_INVOKABLE void tap();
    Q_INVOKABLE void dragStarted();
    Q_INVOKABLE void dragMoved(double dx, double dy);
    Q_INVOKABLE void dragEnded();
    Q_INVOKABLE void togglePlayback();
    Q_INVOKABLE void close();

Q_SIGNALS:
    void geometryChanged();
    void hideDelayChanged();
    void shownChanged();
    void controlsVisibleChanged();
    void holderChanged();

private:
    void followHolder();
    void showForAWhile();
    void scheduleHide();
    void setControlsVisible(bool visible);
    // The drag keeps the window 12 from the view's sides and 40 in all from its top and bottom.
    void clampDragOffset();

    QPointer<FloatingVideoController> m_holder;
    QMetaObject::Connection m_holderConnection;
    KelvuPlaybackCoordinator *m_coordinator = nullptr;
    double m_viewWidth = 0;
    double m_viewHeight = 0;
    double m_bottomInset = 12;
    QPointF m_dragOffset;
    bool m_controlsVisible = true;
    bool m_lastVisible = false;
    QTimer m_hideTimer;
};
