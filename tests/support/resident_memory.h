#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTimer>
#include <algorithm>

// Header only, so that programs which must link nothing of the app measure the same way as the tests.
namespace KelvuTest {

// A figure in KiB of a process's status ("VmRSS:", "VmHWM:"; "self" for this process), or -1 where the system
// does not tell.
inline qint64 statusKiB(const QString &process, const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(process));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// A process's resident memory in KiB, or -1 where the system does not tell.
inline qint64 residentKiBOf(const QString &process)
{
    return statusKiB(process, "VmRSS:");
}

// This process's.
inline qint64 residentKiB()
{
    return residentKiBOf(QStringLiteral("self"));
}

// The kernel's own high-water mark of this process's resident memory, which no sampling can miss, from the last
// reset on: false where the system cannot reset it, and the mark then counts from the start.
inline bool resetResidentHighWater()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}
inline qint64 residentHighWaterKiB()
{
    return statusKiB(QStringLiteral("self"), "VmHWM:");
}

// The highest resident memory seen while it lives, sampled from the event loop every few milliseconds: the
// peak of a request that frees everything once it fails.
class ResidentPeak
{
public:
    ResidentPeak() : m_startKiB(residentKiB()), m_peakKiB(m_startKiB)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { sample(); });
        m_timer.start(2);
    }

    // How far above the start the peak went, in KiB; -1 where the system does not tell.
    qint64 growthKiB()
    {
        sample();
        return m_startKiB < 0 ? -1 : m_peakKiB - m_startKiB;
    }

private:
    void sample() { m_peakKiB = std::max(m_peakKiB, residentKiB()); }

    QTimer m_timer;
    qint64 m_startKiB;
    qint64 m_peakKiB;
};

} // namespace KelvuTest
