/*
 * Converts pointer distances into seek times and slider values, and formats the text shown for
 * them. Ranges are enforced here, so callers can pass raw drag distances.
 */
#include "core/media/player_gestures.h"

#include <algorithm>
#include <cmath>

namespace PlayerGestures {

DragAxis classifyDrag(double dx, double dy, double slop)
{
    if (std::hypot(dx, dy) <= slop)
        return DragAxis::Undecided;
    // A tie counts as horizontal: (10, 10) seeks.
    return std::abs(dx) >= std::abs(dy) ? DragAxis::Horizontal : DragAxis::Vertical;
}

qint64 seekOffsetMs(double dx, double width, qint64 durationMs)
{
    if (width <= 0 || durationMs <= 0)
        return 0;
    // std::llround rounds halves away from zero.
    return std::llround(dx / width * double(durationMs));
}

qint64 seekTargetMs(qint64 startMs, qint64 offsetMs, qint64 durationMs)
{
    // std::clamp needs its upper bound no lower than its lower one, so a negative duration becomes
    // 0 and the target is 0.
    return std::clamp<qint64>(startMs + offsetMs, 0, std::max<qint64>(durationMs, 0));
}

double slideValue(double value, double dy, double height)
{
    if (height <= 0)
        return std::clamp(value, 0.0, 1.0);
    // y grows downwards, so an upward drag has a negative dy: 0.5 with dy -50 over a height of 200
    // gives 0.75.
    return std::clamp(value - dy / height, 0.0, 1.0);
}

bool slidesBrightness(double localX, double width, bool brightnessAvailable)
{
    return brightnessAvailable && localX < width / 2;
}

int percentOf(double value)
{
    return int(std::round(value * 100));
}

QString slideText(bool brightness, double value)
{
    return QStringLiteral("%1 %2%").arg(brightness ? QStringLiteral("亮度") : QStringLiteral("音量")).arg(percentOf(value));
}

QString clockText(qint64 ms)
{
    const qint64 seconds = std::max<qint64>(ms, 0) / 1000;
    const auto two = [](qint64 value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
    const QString minutesAndSeconds = two((seconds / 60) % 60) + u':' + two(seconds % 60);
    // 3725000 ms is 3725 seconds, which reads "01:02:05".
    return seconds < 3600 ? minutesAndSeconds : two(seconds / 3600) + u':' + minutesAndSeconds;
}

} // namespace PlayerGestures
