#pragma once

#include "core/platform/window_manager.h"

#include <QPointer>
#include <QWindow>

// Works on the application's top-level Qt Quick window. Leaving full screen gives back the state the window
// had before (maximised or normal).
class DesktopWindowManager final : public WindowManager
{
    Q_OBJECT

public:
    using WindowManager::WindowManager;

    // Qt's windows need no preparation, and start-up calls this before the window exists.
    QCoro::Task<> ensureInitialized() override;
    QCoro::Task<> setFullScreen(bool fullScreen) override;
    QCoro::Task<bool> isFullScreen() override;

private:
    QPointer<QWindow> m_restoreWindow;
    Qt::WindowStates m_restoreStates;
};
