#pragma once

#include "core/common/kelvu_error.h"

#include <QObject>
#include <QSize>
#include <QString>

// The primary screen's size and pixel density.
class ScreenGeometry : public QObject
{
    Q_OBJECT

public:
    struct Screen
    {
        QSize size; // logical pixels
        qreal devicePixelRatio = 1.0;
    };

    // The name under which the host registers the service.
    static QString serviceName() { return QStringLiteral("screen_geometry"); }

    using QObject::QObject;
    ~ScreenGeometry() override = default;

    // Throws ScreenGeometryError when there is no screen.
    virtual Screen primaryScreen() const = 0;
};

class ScreenGeometryError : public KelvuError
{
public:
    using KelvuError::KelvuError;
};
