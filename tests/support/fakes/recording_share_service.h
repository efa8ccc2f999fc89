#pragma once

#include "core/platform/share_service.h"

#include <QList>

// Records every share; answers that a sheet took it, or what delivery says, and can be made to fail them, as
// a platform without a share sheet would.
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

    QCoro::Task<Delivery> shareFiles(QList<SharedFile> files) override;
    QCoro::Task<Delivery> shareText(QString text, QString subject, QRect anchor = {}) override;

    bool failShares = false;
    Delivery delivery = Delivery::Sheet;
    QList<QList<SharedFile>> fileShares;
    QList<SharedText> textShares;
};
