#pragma once

#include "core/platform/screen_brightness.h"

// Desktops let no application set the screen's brightness, so the application dims itself: the root view lays
// a black overlay over everything with `dimming` as its opacity.
class DesktopScreenBrightness final : public ScreenBrightness
{
    Q_OBJECT
    Q_PROPERTY(double brightness READ brightness NOTIFY brightnessChanged)
    Q_PROPERTY(double dimming READ dimming NOTIFY brightnessChanged)

public:
    // At the darkest the overlay stops at this opacity, so the window never turns fully black.
    static constexpr double maximumDimming = 0.8;

    using ScreenBrightness::ScreenBrightness;

    QCoro::Task<double> applicationScreenBrightness() override;
    QCoro::Task<> setApplicationScreenBrightness(double value) override;

    double brightness() const { return m_brightness; }
    double dimming() const { return (1.0 - m_brightness) * maximumDimming; }

Q_SIGNALS:
    void brightnessChanged();

private:
    double m_brightness = 1.0; // undimmed until a player asks otherwise
};
