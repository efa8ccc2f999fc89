#pragma once

#include <QObject>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

class Clock;
class QTimer;

// The drifting, twinkling field of 120 stars on black. Repaints only when an input changes.
class DeepStarfield : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double reveal READ reveal WRITE setReveal NOTIFY revealChanged FINAL)
    Q_PROPERTY(double ambient READ ambient WRITE setAmbient NOTIFY ambientChanged FINAL)

public:
    explicit DeepStarfield(QQuickItem *parent = nullptr);

    double reveal() const { return m_reveal; }
    void setReveal(double value);
    double ambient() const { return m_ambient; }
    void setAmbient(double value);
    void paint(QPainter *painter) override;

Q_SIGNALS:
    void revealChanged();
    void ambientChanged();

private:
    double m_reveal = 0;
    double m_ambient = 0;
};

// The swan: its seven stars light up one after another, then its six lines grow. Repaints only when an
// input changes.
class CygnusSequence : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double starProgress READ starProgress WRITE setStarProgress NOTIFY starProgressChanged FINAL)
    Q_PROPERTY(double lineProgress READ lineProgress WRITE setLineProgress NOTIFY lineProgressChanged FINAL)

public:
    explicit CygnusSequence(QQuickItem *parent = nullptr);

    double starProgress() const { return m_starProgress; }
    void setStarProgress(double value);
    double lineProgress() const { return m_lineProgress; }
    void setLineProgress(double value);
    void paint(QPainter *painter) override;

Q_SIGNALS:
    void starProgressChanged();
    void lineProgressChanged();

private:
    double m_starProgress = 0;
    double m_lineProgress = 0;
};

// The star map's two timelines: the main one (6.2 s, once) and the ambient loop (22 s, repeating), read off
// an injected clock at each frame tick, so that a test can set any moment.
class StarMapTimeline : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double progress READ progress NOTIFY tick FINAL)
    Q_PROPERTY(double ambient READ ambient NOTIFY tick FINAL)
    Q_PROPERTY(bool running READ running NOTIFY runningChanged FINAL)

public:
    static constexpr qint64 mainMs = 6200;
    static constexpr qint64 ambientMs = 22000;

    explicit StarMapTimeline(QObject *parent = nullptr);
    ~StarMapTimeline() override;

    // What every new timeline reads the time from and how often it ticks; a test sets a manual clock.
    static void setDefaultClock(const Clock *clock);
    void setClock(const Clock *clock) { m_clock = clock; }

    double progress() const { return m_progress; }
    double ambient() const { return m_ambient; }
    bool running() const;

    Q_INVOKABLE void start();
    Q_INVOKABLE void stop();
    // Reads the clock now, as a frame tick does.
    Q_INVOKABLE void advance();
    Q_INVOKABLE double reveal(double begin, double end) const;

Q_SIGNALS:
    void tick();
    void runningChanged();

private:
    const Clock *m_clock;
    QTimer *m_frames;
    qint64 m_startMs = 0;
    double m_progress = 0;
    double m_ambient = 0;
};
