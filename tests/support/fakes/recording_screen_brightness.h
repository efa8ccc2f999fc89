#pragma once

#include "core/platform/screen_brightness.h"

#include <QList>

// Keeps a brightness, records every value set; reads and sets can be made to fail separately.
class RecordingScreenBrightness final : public ScreenBrightness
{
    Q_OBJECT

public:
    using ScreenBrightness::ScreenBrightness;

    QCoro::Task<double> applicationScreenBrightness() override;
    QCoro::Task<> setApplicationScreenBrightness(double value) override;

    double brightness = 0.5;
    bool failReads = false;
    bool failSets = false;
    int reads = 0;
    QList<double> sets;
};
