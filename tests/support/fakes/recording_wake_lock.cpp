/*
 * Records the request before it may throw, so enabled() follows refused toggles too.
 */
#include "support/fakes/recording_wake_lock.h"

#include <stdexcept>

QCoro::Task<> RecordingWakeLock::toggle(bool enable)
{
    toggles.append(enable);
    if (failToggles)
        throw std::runtime_error("wake lock refused");
    co_return;
}
