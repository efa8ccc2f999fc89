#pragma once

#include "core/common/kelvu_error.h"
#include "features/content/export/export_result.h"

#include <QCoroTask>
#include <QList>
#include <functional>

using ExportProgress = std::function<void(const QString &)>;

// A folder or file of an export that could not be created, written or copied.
class ExportFileException : public KelvuError
{
public:
    using KelvuError::KelvuError;
};

// A title made safe as a file or folder name; "kelvu_article" when nothing is left of it.
QString sanitizeFileName(const QString &title);

// Copies finished exports from their working folder into the user's own folders:
// <home>/Documents, Pictures or Videos (by MIME type), then "Kelvu Client".
class ExportStorage
{
public:
    ExportStorage() = delete;

    // One updated result per input, in order, stored one after another. Throws ExportFileException; copies
    // made before the failure stay.
    static QCoro::Task<QList<ExportResult>> persist(QList<ExportResult> results, ExportProgress onProgress = {});

    static QString homeDirectory();
    // <home>/<kind>/Kelvu Client for a MIME type (not created).
    static QString userFolderFor(const QString &mimeType);
};
