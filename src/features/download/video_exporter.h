#pragma once

#include "core/platform/share_service.h"
#include "features/content/export/export_result.h"
#include "features/content/export/export_storage.h"

#include <QCoroTask>
#include <QList>
#include <QString>

// One finished part of a download to copy out.
struct VideoExportItem
{
    int part = 1;
    QString filePath;
    QString title;        // the task's video title
    QString qualityLabel; // the task's quality label

    bool operator==(const VideoExportItem &) const = default;
};

// Copies finished parts into the user's videos folder under readable names and hands the copies to the
// share sheet.
class VideoExporter
{
public:
    VideoExporter() = delete;

    // One result per item whose file exists, in item order; missing files are skipped. Reports
    // "正在保存到本地（i/n）…" before each item. Throws what the copying throws.
    static QCoro::Task<QList<ExportResult>> persist(QList<VideoExportItem> items, ExportProgress onProgress);
    // All copies in one share sheet, completing with where they went; nothing for no copies. Throws
    // ShareServiceError, also when no share service is registered.
    static QCoro::Task<ShareService::Delivery> share(QList<ExportResult> results);

    // The copy's extension: the source's own when it is a known media type, else "mp4".
    static QString extensionOf(const QString &path);
    static QString mimeTypeOf(const QString &extension);
    // "<title>_P<part>_<label>.<extension>", at most 48 characters before the extension: a long title is cut
    // so that the part and the label always remain and parts never share a name.
    static QString exportNameOf(const VideoExportItem &item, const QString &extension);
};
