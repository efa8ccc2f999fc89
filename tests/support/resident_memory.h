#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTimer>
#include <algorithm>

// Header only, so that programs which must link nothing of the app measure the same way as the tests.
namespace KelvuTest {

// A process's resident memory in KiB, or -1 where the system does not tell.
inline qint64 residentKiBOf(const QString &process)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(process));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// This process's.
inline qint64 residentKiB()
{
    return residentKiBOf(QStringLiteral("self"));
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
