#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class Clock;

// The about dialog's logo taps: the seventh of a series in which no two taps are more than 2 s apart fires
// once; a new dialog makes a new counter.
class AboutLogoEasterEgg : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int tapCount READ tapCount NOTIFY changed FINAL)
    Q_PROPERTY(bool triggered READ triggered NOTIFY changed FINAL)

public:
    static constexpr int tapsToTrigger = 7;
    static constexpr qint64 resetAfterMs = 2000;

    explicit AboutLogoEasterEgg(QObject *parent = nullptr);

    // What every new counter reads the time from; the machine's clock unless a test sets another.
    static void setDefaultClock(const Clock *clock);
    void setClock(const Clock *clock) { m_clock = clock; }

    int tapCount() const;
    bool triggered() const { return m_triggered; }

    Q_INVOKABLE void handleTap();

Q_SIGNALS:
    void changed();
    void fired();

private:
    const Clock *m_clock;
    int m_taps = 0;
    qint64 m_lastTapMs = 0;
    bool m_triggered = false;
};
