/*
 * Logs what was to be shared, then fails or answers with the delivery the test chose.
 */
#include "support/fakes/recording_share_service.h"

QCoro::Task<ShareService::Delivery> RecordingShareService::shareFiles(QList<SharedFile> files)
{
    fileShares.append(files);
    if (failShares)
        throw ShareServiceError(QStringLiteral("系统分享不可用"));
    // An empty list of files answers Nothing, whatever delivery holds.
    co_return files.isEmpty() ? Delivery::Nothing : delivery;
}

QCoro::Task<ShareService::Delivery> RecordingShareService::shareText(QString text, QString subject, QRect anchor)
{
    textShares.append({text, subject, anchor});
    if (failShares)
        throw ShareServiceError(QStringLiteral("系统分享不可用"));
    co_return delivery;
}
