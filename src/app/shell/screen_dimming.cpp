/*
 * Passes the desktop brightness service's dimming on to QML, read on demand, with its change
 * signal forwarded.
 */
#include "app/shell/screen_dimming.h"

#include "core/platform/desktop_screen_brightness.h"
#include "core/platform/platform_registry.h"

ScreenDimming::ScreenDimming(QObject *parent)
    : QObject(parent),
      m_service(PlatformRegistry::service<DesktopScreenBrightness>(ScreenBrightness::serviceName()))
{
    if (m_service)
        connect(m_service, &DesktopScreenBrightness::brightnessChanged, this, &ScreenDimming::dimmingChanged);
}

ScreenDimming *ScreenDimming::create(QQmlEngine *, QJSEngine *)
{
    // No parent is needed: the QML engine owns the singleton this returns.
    return new ScreenDimming(nullptr);
}

double ScreenDimming::dimming() const
{
    return m_service ? m_service->dimming() : 0.0;
}
