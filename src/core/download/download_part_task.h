#pragma once

#include "core/common/json.h"
#include "core/download/download_status.h"

#include <QString>
#include <optional>

// One part of a download task. A value: every change makes a new record with copyWith.
struct DownloadPartTask
{
    int part = 1; // 1-based
    QString sourceUrl;
    QString filePath;     // the finished file
    QString tempFilePath; // filePath + ".part" while the bytes arrive
    qint64 downloadedBytes = 0;
    qint64 totalBytes = 0; // below 1 when no length was announced
    DownloadStatus status = DownloadStatus::pending;
    QString errorMessage;

    // The fields copyWith replaces; the part number is always kept.
    struct Changes
    {
        std::optional<QString> sourceUrl;
        std::optional<QString> filePath;
        std::optional<QString> tempFilePath;
        std::optional<qint64> downloadedBytes;
        std::optional<qint64> totalBytes;
        std::optional<DownloadStatus> status;
        std::optional<QString> errorMessage;
    };
    DownloadPartTask copyWith(const Changes &changes) const;

    // 0..1; 0 while no length is known.
    double progress() const;

    // The map of the task file, keys in their stored order.
    Json toMap() const;
    // Missing keys take their defaults; a number field of another type throws KelvuError.
    static DownloadPartTask fromMap(const Json &map);

    // "P<part>:<status>(<downloaded>/<total>)", for diagnostics.
    QString toString() const;

    bool operator==(const DownloadPartTask &) const = default;
};
