#pragma once

#include "core/platform/notification_service.h"

// The desktop's notices. The client's settings describe the phone platforms only, and a desktop service
// cannot start without settings of its own, so every initialisation is refused and nothing is ever shown.
class DesktopNotificationService final : public NotificationService
{
    Q_OBJECT

public:
    using NotificationService::NotificationService;

    QCoro::Task<> initialize(Settings settings, TapHandler onTap) override;
    QCoro::Task<bool> launchedByNotice() override;
    QCoro::Task<> requestPermission() override;
    QCoro::Task<> show(Notice notice) override;
    QCoro::Task<> cancelAll() override;
};
