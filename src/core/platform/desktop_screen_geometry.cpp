/*
 * Reports the primary screen's size in device-independent pixels together with its pixel ratio,
 * asked afresh per call.
 */
#include "core/platform/desktop_screen_geometry.h"

#include <QGuiApplication>
#include <QScreen>

ScreenGeometry::Screen DesktopScreenGeometry::primaryScreen() const
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        throw ScreenGeometryError(QStringLiteral("没有可用的屏幕"));
    return {screen->size(), screen->devicePixelRatio()};
}
