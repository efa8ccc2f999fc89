/*
 * Answers the screen query without storing anything.
 */
#pragma once

#include "core/platform/screen_geometry.h"

// QGuiApplication's primary screen.
class DesktopScreenGeometry final : public ScreenGeometry
{
    Q_OBJECT

public:
    using ScreenGeometry::ScreenGeometry;

    // Throws ScreenGeometryError when Qt reports no screen.
    Screen primaryScreen() const override;
};
