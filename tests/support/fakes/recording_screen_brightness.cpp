/*
 * Logs a read or set before it can fail; a failed set is in sets but leaves brightness at its old
 * value.
 */
#include "support/fakes/recording_screen_brightness.h"

QCoro::Task<double> RecordingScreenBrightness::applicationScreenBrightness()
{
    ++reads;
    if (failReads)
        throw ScreenBrightnessError(QStringLiteral("无法读取亮度"));
    co_return brightness;
}

QCoro::Task<> RecordingScreenBrightness::setApplicationScreenBrightness(double value)
{
    sets.append(value);
    if (failSets)
        throw ScreenBrightnessError(QStringLiteral("无法设置亮度"));
    brightness = value;
    co_return;
}
