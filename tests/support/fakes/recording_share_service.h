#pragma once

#include "core/platform/share_service.h"

#include <QList>

// Records every share; can be made to fail them, as a platform without a share sheet would.
class RecordingShareService final : public ShareService
{
    Q_OBJECT

public:
    struct SharedText
    {
        QString text;
        QString subject;
        QRect anchor;
    };

    using ShareService::ShareService;

    QCoro::Task<> shareFiles(QList<SharedFile> files) override;
    QCoro::Task<> shareText(QString text, QString subject, QRect anchor = {}) override;

    bool failShares = false;
    QList<QList<SharedFile>> fileShares;
    QList<SharedText> textShares;
};
