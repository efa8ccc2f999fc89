#pragma once

#include <QtGlobal>
#include <algorithm>
#include <chrono>

namespace KelvuTest {

// The least a clock started before a timer can read once the timer has fired, by what Qt promises for the
// timer's kind: a precise timer never fires early; a coarse one may fire up to 5 % early (it is precise up to
// 20 ms and very coarse from 20 s); a very coarse one fires on a whole second of the clock, its interval
// rounded to whole seconds. One millisecond more goes to rounding: the timer's due time and the clock's
// reading both drop what lies below it. A QTimer and QCoro's sleeps and signal limits are coarse unless set
// otherwise; QTimer::singleShot is precise below 2 s.
constexpr qint64 earliestFiringMs(qint64 intervalMs, Qt::TimerType type = Qt::CoarseTimer)
{
    if (type == Qt::CoarseTimer && intervalMs <= 20)
        type = Qt::PreciseTimer;
    else if (type == Qt::CoarseTimer && intervalMs >= 20000)
        type = Qt::VeryCoarseTimer;
    switch (type) {
    case Qt::PreciseTimer:
        return intervalMs - 1;
    case Qt::CoarseTimer:
        return intervalMs - intervalMs / 20 - 1;
    case Qt::VeryCoarseTimer:
        break;
    }
    return std::max<qint64>(0, ((intervalMs + 500) / 1000 - 1) * 1000 - 1);
}

constexpr std::chrono::milliseconds earliestFiring(std::chrono::milliseconds interval,
                                                   Qt::TimerType type = Qt::CoarseTimer)
{
    return std::chrono::milliseconds(earliestFiringMs(interval.count(), type));
}

} // namespace KelvuTest
