#pragma once

#include <algorithm>
#include <ctime>
#include <functional>

namespace KelvuTest {

// The CPU time of the calling thread, so that other work on a loaded machine does not count.
inline double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

// The least time of a few runs of the work, each repeated until it takes long enough to measure.
inline double bestMs(const std::function<void()> &work)
{
    double best = 1e300;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const double start = threadCpuMs();
        int runs = 0;
        do {
            work();
            ++runs;
        } while (threadCpuMs() - start < 20);
        best = std::min(best, (threadCpuMs() - start) / runs);
    }
    return best;
}

} // namespace KelvuTest
