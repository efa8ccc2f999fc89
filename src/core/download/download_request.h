#pragma once

#include "core/download/download_part_source.h"

#include <QList>
#include <QString>
#include <optional>

// What a caller asks the download engine to fetch: one video in one quality.
struct DownloadRequest
{
    qint64 videoId = 0;
    QString title;
    std::optional<QString> cover;
    QString quality; // a key made by DownloadTask::normalizeQualityKey
    QString qualityLabel;
    QList<DownloadPartSource> parts; // in the caller's order

    QString taskId() const;
};
