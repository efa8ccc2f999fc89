#pragma once

#include "core/common/kelvu_error.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

// The application window's full-screen state. Start-up initialises it once before the root view exists.
class WindowManager : public QObject
{
    Q_OBJECT

public:
    // The name under which the host registers the service.
    static QString serviceName() { return QStringLiteral("window_manager"); }

    using QObject::QObject;
    ~WindowManager() override = default;

    virtual QCoro::Task<> ensureInitialized() = 0;
    // Both throw WindowManagerError when there is no application window.
    virtual QCoro::Task<> setFullScreen(bool fullScreen) = 0;
    virtual QCoro::Task<bool> isFullScreen() = 0;
};

class WindowManagerError : public KelvuError
{
public:
    using KelvuError::KelvuError;
};
