/*
 * Keeps the level as a plain number and signals its changes, so that bound properties follow.
 */
#include "core/platform/desktop_screen_brightness.h"

QCoro::Task<double> DesktopScreenBrightness::applicationScreenBrightness()
{
    co_return m_brightness;
}

QCoro::Task<> DesktopScreenBrightness::setApplicationScreenBrightness(double value)
{
    // The negated test also refuses NaN.
    if (!(value >= 0.0 && value <= 1.0))
        throw ScreenBrightnessError(QStringLiteral("亮度须在 0 到 1 之间：%1").arg(value));
    // Setting the current level again emits nothing, which spares bindings a needless update.
    if (value != m_brightness) {
        m_brightness = value;
        Q_EMIT brightnessChanged();
    }
    co_return;
}
