/*
 * Drops the milliseconds and splits the rest, clamping negatives before the division: 3661999 ms
 * is 3661 s and reads 1:01:01, with the hours unpadded.
 */
#include "core/media/duration_text.h"

#include <algorithm>

QString formatDuration(std::chrono::milliseconds duration)
{
    const qint64 seconds = std::max<qint64>(0, duration.count()) / 1000;
    const qint64 hours = seconds / 3600;
    const QString minutesAndSeconds = QStringLiteral("%1:%2")
                                          .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
                                          .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return hours == 0 ? minutesAndSeconds : QString::number(hours) + u':' + minutesAndSeconds;
}
