/*
 * Throws a NotificationServiceError from each call except requestPermission, which completes at
 * once.
 */
#include "core/platform/desktop_notification_service.h"

namespace {
NotificationServiceError notStarted()
{
    return NotificationServiceError(QStringLiteral("通知服务未初始化"));
}
} // namespace

QCoro::Task<> DesktopNotificationService::initialize(Settings, TapHandler)
{
    throw NotificationServiceError(QStringLiteral("桌面通知缺少初始化设置"));
    // Never reached, but co_return makes this function a coroutine, so the error is stored in the
    // task and surfaces when it is awaited.
    co_return;
}

QCoro::Task<bool> DesktopNotificationService::launchedByNotice()
{
    throw notStarted();
    co_return false;
}

QCoro::Task<> DesktopNotificationService::requestPermission()
{
    // Desktops have no permission to ask for.
    co_return;
}

QCoro::Task<> DesktopNotificationService::show(Notice)
{
    throw notStarted();
    co_return;
}

QCoro::Task<> DesktopNotificationService::cancelAll()
{
    throw notStarted();
    co_return;
}
