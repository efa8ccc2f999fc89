#pragma once

#include "core/platform/notification_service.h"

#include <QList>

// Records every call of the client; scripted to refuse or fail where a test needs it.
class RecordingNotificationService final : public NotificationService
{
    Q_OBJECT

public:
    using NotificationService::NotificationService;

    QCoro::Task<> initialize(Settings settings, TapHandler onTap) override;
    QCoro::Task<bool> launchedByNotice() override;
    QCoro::Task<> requestPermission() override;
    QCoro::Task<> show(Notice notice) override;
    QCoro::Task<> cancelAll() override;

    // A tap on a shown notice, as the platform would report it.
    void tap(const QString &payload) const;

    bool refuseInitialize = false;
    bool failCalls = false; // every call after initialize throws

    int initializeCalls = 0;
    int launchQueries = 0;
    int permissionRequests = 0;
    int cancelAllCalls = 0;
    QList<Notice> shown;
    Settings lastSettings;

    // Every call of any kind.
    int totalCalls() const
    {
        return initializeCalls + launchQueries + permissionRequests + cancelAllCalls + int(shown.size());
    }

private:
    TapHandler m_onTap;
};
