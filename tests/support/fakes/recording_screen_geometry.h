#pragma once

#include "core/platform/screen_geometry.h"

// Reports the screen a test sets and counts the reads.
class RecordingScreenGeometry final : public ScreenGeometry
{
    Q_OBJECT

public:
    using ScreenGeometry::ScreenGeometry;

    Screen primaryScreen() const override
    {
        ++reads;
        return screen;
    }

    Screen screen{QSize(1280, 720), 1.0};
    mutable int reads = 0;
};
