#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <optional>

// Where the parts of the reading-progress slider sit in a body of height H: the track is inset 14 at both
// ends, so L = H − 28 is its length. A body too short for the track keeps every part at the top.
namespace ArticleProgressGeometry {

constexpr double inset = 14;
constexpr double thumbHeight = 26;
constexpr double labelHeight = 36;

double trackLength(double height);
double thumbCentre(double progress, double height);
double thumbTop(double progress, double height);
double labelTop(double progress, double height);
// The progress a press at y on the track asks for; 0 when there is no track.
double progressFromY(double y, double height);
// The progress after a drag by delta; unchanged when there is no track.
double draggedProgress(double progress, double delta, double height);
// "0%" … "100%".
QString percentText(double progress);

} // namespace ArticleProgressGeometry

// The reading-progress slider of an article list: shown while the list scrolls, hidden 2.5 s after, never
// while its thumb is dragged. A drag moves the list at most once a frame, to the latest position, and skips
// moves under half a pixel; the last position is applied when the drag ends, also between frames.
class ArticleProgressSliderState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The article list (a Flickable); its scrolling drives the slider.
    Q_PROPERTY(QQuickItem *list READ list WRITE setList NOTIFY listChanged FINAL)
    // The slider's height: the body's.
    Q_PROPERTY(double height READ height WRITE setHeight NOTIFY geometryChanged FINAL)
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged FINAL)
    Q_PROPERTY(bool dragging READ dragging NOTIFY draggingChanged FINAL)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged FINAL)
    Q_PROPERTY(double thumbTop READ thumbTop NOTIFY geometryChanged FINAL)
    Q_PROPERTY(double labelTop READ labelTop NOTIFY geometryChanged FINAL)
    Q_PROPERTY(double fillLength READ fillLength NOTIFY geometryChanged FINAL)
    Q_PROPERTY(QString percentText READ percentText NOTIFY progressChanged FINAL)

public:
    // How long the slider stays after the last scroll; tests shorten it.
    static int &defaultHideDelayMs();
    // Jumps closer than this to where the list is are skipped.
    static constexpr double minimumJump = 0.5;

    explicit ArticleProgressSliderState(QObject *parent = nullptr);

    QQuickItem *list() const { return m_list; }
    void setList(QQuickItem *list);
    double height() const { return m_height; }
    void setHeight(double height);
    bool shown() const { return m_shown; }
    bool dragging() const { return m_dragging; }
    double progress() const { return m_progress; }
    double thumbTop() const;
    double labelTop() const;
    double fillLength() const;
    QString percentText() const;

    // The list can scroll: it is longer than its view.
    bool overflowing() const;
    double maxExtent() const;
    double offset() const;

    // A press on the track at y from its top.
    Q_INVOKABLE void seekTo(double y);
    Q_INVOKABLE void startThumbDrag();
    Q_INVOKABLE void updateThumbDrag(double delta);
    // The end and the cancel of a drag alike.
    Q_INVOKABLE void endThumbDrag();

    int hideDelayMs() const { return m_hideTimer.interval(); }
    bool jumpScheduled() const { return m_jumpScheduled; }

Q_SIGNALS:
    void listChanged();
    void shownChanged();
    void draggingChanged();
    void progressChanged();
    void geometryChanged();

private Q_SLOTS:
    void onScrollChanged();

private:
    void setProgress(double progress);
    void setShown(bool shown);
    void restartHideTimer();
    void scheduleJump(double target);
    void applyPendingJump();
    void jumpTo(double target);

    QPointer<QQuickItem> m_list;
    QMetaObject::Connection m_scrollConnection;
    QMetaObject::Connection m_frameConnection;
    double m_height = 0;
    QTimer m_hideTimer;
    bool m_shown = false;
    bool m_dragging = false;
    double m_progress = 0;
    double m_dragExtent = 0;
    std::optional<double> m_pendingJumpOffset;
    bool m_jumpScheduled = false;
    double m_lastOffset = 0;
    QMetaObject::Connection m_layoutConnection;
    bool m_laidOut = true;
};
