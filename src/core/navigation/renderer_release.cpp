/*
 * Measures how far the process's resident memory has grown past a baseline. The first valid
 * reading in due sets that baseline, and released moves it to the current size, so growth counts
 * afresh from there.
 */
#include "core/navigation/renderer_release.h"

#include <QFile>

#if defined(Q_OS_WIN)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <psapi.h>
#elif defined(Q_OS_UNIX)
#include <unistd.h>
#endif

RendererRelease::RendererRelease(qint64 thresholdKiB, Resident resident)
    : m_thresholdKiB(thresholdKiB), m_resident(std::move(resident))
{
}

bool RendererRelease::due()
{
    const qint64 now = m_resident();
    if (now < 0)
        return false;
    if (m_baselineKiB < 0) {
        m_baselineKiB = now;
        return false;
    }
    // With the default 3072 KiB, a baseline of 100000 gives true from 103072 on.
    return now - m_baselineKiB >= m_thresholdKiB;
}

void RendererRelease::released()
{
    // A failed reading stores -1, which makes the next due start a new baseline.
    m_baselineKiB = m_resident();
}

qint64 RendererRelease::residentKiB()
{
#if defined(Q_OS_WIN)
    // The working set is what Windows keeps resident for the process.
    PROCESS_MEMORY_COUNTERS counters{};
    if (!K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        return -1;
    return qint64(counters.WorkingSetSize / 1024);
#elif !defined(Q_OS_UNIX)
    return -1;
#else
    // The second figure of statm is the resident size in pages.
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    bool ok = false;
    // A missing field reads as an empty array, which clears ok and leads to -1.
    const qint64 pages = fields.value(1).toLongLong(&ok);
    return ok ? pages * (sysconf(_SC_PAGESIZE) / 1024) : -1;
#endif
}
