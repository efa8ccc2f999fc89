/*
 * Logs each client call before deciding whether it fails, so failed calls are counted too.
 * initialize() obeys refuseInitialize, the later calls failCalls.
 */
#include "support/fakes/recording_notification_service.h"

QCoro::Task<> RecordingNotificationService::initialize(Settings settings, TapHandler onTap)
{
    ++initializeCalls;
    lastSettings = settings;
    if (refuseInitialize)
        throw NotificationServiceError(QStringLiteral("refused"));
    // Stored only on success: after a refused initialize(), tap() still uses the handler of an
    // earlier one, or does nothing if there was none.
    m_onTap = std::move(onTap);
    co_return;
}

QCoro::Task<bool> RecordingNotificationService::launchedByNotice()
{
    ++launchQueries;
    if (failCalls)
        throw NotificationServiceError(QStringLiteral("launch details failed"));
    // A launch by a notice is never reported.
    co_return false;
}

QCoro::Task<> RecordingNotificationService::requestPermission()
{
    ++permissionRequests;
    if (failCalls)
        throw NotificationServiceError(QStringLiteral("permission failed"));
    co_return;
}

QCoro::Task<> RecordingNotificationService::show(Notice notice)
{
    shown.append(notice);
    if (failCalls)
        throw NotificationServiceError(QStringLiteral("show failed"));
    co_return;
}

QCoro::Task<> RecordingNotificationService::cancelAll()
{
    ++cancelAllCalls;
    if (failCalls)
        throw NotificationServiceError(QStringLiteral("cancel failed"));
    co_return;
}

void RecordingNotificationService::tap(const QString &payload) const
{
    if (m_onTap)
        m_onTap(payload);
}
