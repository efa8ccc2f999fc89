/*
 * Counts initialisations and records full-screen requests before they can fail; the flag itself
 * changes only when a request succeeds.
 */
#include "support/fakes/recording_window_manager.h"

QCoro::Task<> RecordingWindowManager::ensureInitialized()
{
    ++initializations;
    if (failInitialization)
        throw WindowManagerError(QStringLiteral("窗口管理不可用"));
    co_return;
}

QCoro::Task<> RecordingWindowManager::setFullScreen(bool wanted)
{
    fullScreenRequests.append(wanted);
    if (failFullScreen)
        throw WindowManagerError(QStringLiteral("找不到应用窗口"));
    fullScreen = wanted;
    co_return;
}

// Shares its failure switch with setFullScreen(), so a failed request cannot be checked here until
// failFullScreen is cleared.
QCoro::Task<bool> RecordingWindowManager::isFullScreen()
{
    if (failFullScreen)
        throw WindowManagerError(QStringLiteral("找不到应用窗口"));
    co_return fullScreen;
}
