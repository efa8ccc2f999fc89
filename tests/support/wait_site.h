#pragma once

#include <QtGlobal>

namespace KelvuTest {

// How long a test waits for a condition before it fails. Generous on purpose: a loaded 2-core machine turns a
// wait of 50 ms into seconds, and a condition that holds ends the wait at once, so the limit costs nothing
// unless the test fails anyway.
inline constexpr int defaultTimeoutMs = 30000;

// Where a wait was called from, for the line a timed-out wait logs: a default argument, so that every caller
// is named without writing it.
struct WaitSite
{
    const char *file;
    int line;

    static constexpr WaitSite here(const char *file = __builtin_FILE(), int line = __builtin_LINE())
    {
        return {file, line};
    }
};

// Logs that a wait gave up: how long it waited, where from, and what it waited for.
inline void reportTimeout(const char *what, int timeoutMs, WaitSite where)
{
    const char *file = where.file;
    for (const char *c = where.file; *c; ++c) {
        if (*c == '/')
            file = c + 1;
    }
    qWarning("Gave up after %d ms waiting (at %s:%d) for %s", timeoutMs, file, where.line, what);
}

} // namespace KelvuTest
