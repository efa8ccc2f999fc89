#pragma once

#include "core/common/kelvu_error.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QRect>
#include <QString>

// The system share sheet. Each call completes once the sheet call returns and tells where the share went;
// failures throw ShareServiceError, and callers fall back to a notice of their own.
class ShareService : public QObject
{
    Q_OBJECT

public:
    enum class Delivery {
        Sheet,     // the system's share sheet took it
        Clipboard, // there is no sheet: what would have been shared was copied to the clipboard instead
        Nothing,   // there was nothing to share
    };
    Q_ENUM(Delivery)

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
    virtual QCoro::Task<Delivery> shareFiles(QList<SharedFile> files) = 0;
    // A text (or a link) with its subject; the anchor is where the sheet points to, where sheets point.
    virtual QCoro::Task<Delivery> shareText(QString text, QString subject, QRect anchor = {}) = 0;
};

class ShareServiceError : public KelvuError
{
public:
    using KelvuError::KelvuError;
};
