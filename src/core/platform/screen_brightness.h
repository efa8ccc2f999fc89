#pragma once

#include "core/common/kelvu_error.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

// The brightness of the application's screen, 0 (darkest) to 1 (brightest), as the players' gesture reads
// and sets it. Either call may fail where the platform refuses; callers then stop offering the gesture.
class ScreenBrightness : public QObject
{
    Q_OBJECT

public:
    // The name under which the host registers the service.
    static QString serviceName() { return QStringLiteral("screen_brightness"); }

    using QObject::QObject;
    ~ScreenBrightness() override = default;

    virtual QCoro::Task<double> applicationScreenBrightness() = 0;
    // Throws ScreenBrightnessError for a value outside 0..1 and keeps the brightness it had.
    virtual QCoro::Task<> setApplicationScreenBrightness(double value) = 0;
};

class ScreenBrightnessError : public KelvuError
{
public:
    using KelvuError::KelvuError;
};
