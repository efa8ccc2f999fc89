/*
 * Writes one line per stage, joining the monotonic time with the resident memory read from the
 * proc file system. The switch is checked first, so a disabled mark reads neither clock nor file.
 */
#include "core/platform/startup_trace.h"

#include <QFile>
#include <QtGlobal>
#include <chrono>
#include <cstdio>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// -1 where the system does not tell.
long long residentKiB()
{
#ifdef Q_OS_UNIX
    static const long long pageKiB = sysconf(_SC_PAGESIZE) / 1024;
#else
    static const long long pageKiB = 0;
#endif
    QFile status(QStringLiteral("/proc/self/statm"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // Pages: the program's size, then the resident ones.
    const QList<QByteArray> fields = status.readAll().split(' ');
    if (fields.size() < 2 || pageKiB <= 0)
        return -1;
    // With 4 KiB pages, a second field of 1200 gives 4800 KiB.
    return fields.at(1).toLongLong() * pageKiB;
}

} // namespace

bool StartupTrace::enabled()
{
    // Read once, at the first call; later changes to the variable have no effect.
    static const bool on = qEnvironmentVariableIntValue("KELVU_HOST_TRACE") == 1;
    return on;
}

void StartupTrace::mark(const char *stage, const QByteArray &detail)
{
    if (!enabled())
        return;
    const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    std::fprintf(stderr, "kelvu-trace: %s us=%lld rss=%lld%s%s\n", stage, static_cast<long long>(now.count()),
                 residentKiB(), detail.isEmpty() ? "" : " ", detail.constData());
    // Pushes the line out at once, even where stderr is buffered.
    std::fflush(stderr);
}
