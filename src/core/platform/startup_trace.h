#pragma once

#include <QByteArray>

// The stages of a start (the host's window and engine, the app's root view and home), for whoever measures
// them: with KELVU_HOST_TRACE=1 in the environment each stage writes the line
//     kelvu-trace: <stage> us=<microseconds> rss=<KiB>
// to standard error, the time on the system's monotonic clock (the one std::chrono::steady_clock reads, the
// same in every process), so the program that started this one places each stage after its own start.
// Without the variable nothing is written. Any thread may mark.
namespace StartupTrace {

bool enabled();
void mark(const char *stage, const QByteArray &detail = {});

} // namespace StartupTrace
