/*
 * Provides the system clock as one shared instance, built on the first call.
 */
#include "core/common/clock.h"

namespace {
class SystemClock final : public Clock
{
public:
    qint64 nowMsecsSinceEpoch() const override { return QDateTime::currentMSecsSinceEpoch(); }
};
} // namespace

const Clock &Clock::system()
{
    static const SystemClock clock;
    return clock;
}
