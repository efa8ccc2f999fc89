#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>

// One arbiter for a player's gesture area: a tap (given after the double-click interval, so a double tap never
// flashes the controls), a double tap, a long press, a horizontal drag that seeks and a vertical slide. It keeps
// the pointer's state and says what it saw; the player does the rest. x and y are local to the area; globalX is
// the pointer's position in the window, which a seek follows past the area's edge.
class PlayerGestureArbiter : public QObject
{
    Q_OBJECT

public:
    // Zero: the platform's double-click and press-and-hold intervals.
    explicit PlayerGestureArbiter(std::chrono::milliseconds doubleTap, std::chrono::milliseconds longPress,
                                  QObject *parent = nullptr);

    void press(double x, double y, double globalX);
    void move(double x, double y, double globalX, double width, double height);
    void release();
    // A pointer taken away (by a popup or the window losing it) ends whatever was under way, without a tap.
    void cancel();
    // Also forgets a tap that is waiting out the double-click interval.
    void stop();

Q_SIGNALS:
    void tapped();
    void doubleTapped();
    void longPressChanged(bool held);
    void seekStarted(double pressGlobalX);
    void seekMoved(double globalX, double width);
    void seekFinished();
    void slid(double dy, double x, double width, double height);
    void slideFinished();

private:
    enum class Gesture { None, Pressed, LongPress, Seek, Slide };

    std::chrono::milliseconds doubleTapInterval() const;
    std::chrono::milliseconds longPressInterval() const;

    std::chrono::milliseconds m_doubleTap;
    std::chrono::milliseconds m_longPress;
    Gesture m_gesture = Gesture::None;
    double m_pressX = 0;
    double m_pressY = 0;
    double m_pressGlobalX = 0;
    double m_lastY = 0;
    QTimer m_longPressTimer;
    QTimer m_tapTimer;
};
