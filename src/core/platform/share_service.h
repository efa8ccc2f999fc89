#pragma once

#include "core/common/kelvu_error.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QRect>
#include <QString>

// The system share sheet. Each call completes once the sheet call returns; failures throw ShareServiceError,
// and callers fall back to a notice of their own.
class ShareService : public QObject
{
    Q_OBJECT

public:
    struct SharedFile
    {
        QString path;
        QString mimeType;

        friend bool operator==(const SharedFile &, const SharedFile &) = default;
    };

    // The name under which the host registers the service.
    static QString serviceName() { return QStringLiteral("sharing"); }

    using QObject::QObject;
    ~ShareService() override = default;

    // All files in one sheet; an empty list does nothing.
    virtual QCoro::Task<> shareFiles(QList<SharedFile> files) = 0;
    // A text (or a link) with its subject; the anchor is where the sheet points to, where sheets point.
    virtual QCoro::Task<> shareText(QString text, QString subject, QRect anchor = {}) = 0;
};

class ShareServiceError : public KelvuError
{
public:
    using KelvuError::KelvuError;
};
