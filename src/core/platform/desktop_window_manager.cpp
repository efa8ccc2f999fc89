/*
 * Switches the application window in and out of full screen, looking it up on each call and
 * throwing when there is none.
 */
#include "core/platform/desktop_window_manager.h"

#include "core/platform/application_window.h"

#include <QQuickWindow>

namespace {

QWindow *requireWindow()
{
    QWindow *window = applicationWindow();
    if (!window)
        throw WindowManagerError(QStringLiteral("找不到应用窗口"));
    return window;
}

} // namespace

QCoro::Task<> DesktopWindowManager::ensureInitialized()
{
    co_return;
}

QCoro::Task<> DesktopWindowManager::setFullScreen(bool fullScreen)
{
    QWindow *window = requireWindow();
    const bool isFull = window->windowStates().testFlag(Qt::WindowFullScreen);
    // Returning early keeps a repeated request from recording full screen as the state to restore.
    if (fullScreen == isFull)
        co_return;
    if (fullScreen) {
        m_restoreWindow = window;
        m_restoreStates = window->windowStates();
        window->showFullScreen();
    } else if (m_restoreWindow == window && m_restoreStates.testFlag(Qt::WindowMaximized)) {
        window->showMaximized();
    } else {
        // Also reached when full screen was not entered through this object, since no earlier
        // state is recorded for the window.
        window->showNormal();
    }
}

QCoro::Task<bool> DesktopWindowManager::isFullScreen()
{
    co_return requireWindow()->windowStates().testFlag(Qt::WindowFullScreen);
}
