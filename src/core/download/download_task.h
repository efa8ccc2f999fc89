#pragma once

#include "core/common/json.h"
#include "core/download/download_part_task.h"
#include "core/download/download_status.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

// The persisted download of one video in one quality, with its parts in ascending part number. A value:
// every change makes a new record with copyWith.
struct DownloadTask
{
    QString taskId; // "v<videoId>_<quality key>"
    qint64 videoId = 0;
    QString title;
    std::optional<QString> cover;
    QString quality;
    QString qualityLabel;
    DownloadStatus status = DownloadStatus::pending;
    qint64 downloadedBytes = 0; // sum over the parts
    qint64 totalBytes = 0;      // sum over the parts; below 1 when no length was announced
    QDateTime createdAt;        // the task list is ordered by it
    QDateTime updatedAt;
    QString errorMessage;
    double speedBytesPerSecond = 0; // in memory only
    QList<DownloadPartTask> parts;

    // The fields copyWith replaces; identity, names and createdAt are always kept.
    struct Changes
    {
        std::optional<DownloadStatus> status;
        std::optional<qint64> downloadedBytes;
        std::optional<qint64> totalBytes;
        std::optional<QString> errorMessage;
        std::optional<double> speedBytesPerSecond;
        std::optional<QList<DownloadPartTask>> parts;
    };
    DownloadTask copyWith(const QDateTime &updatedAt, const Changes &changes = {}) const;

    double progress() const;
    int totalPartCount() const { return int(parts.size()); }
    const DownloadPartTask *findPart(int part) const;

    // The map of the task file; the parts travel as a JSON text under "parts_json".
    Json toMap() const;
    Json toJson() const { return toMap(); }
    // Missing keys take their defaults and unreadable parts give no parts; a number field of another type
    // throws KelvuError. partsDamaged, when given, tells whether "parts_json" held parts that could not be read.
    static DownloadTask fromMap(const Json &map, bool *partsDamaged = nullptr);

    // The quality key that names a quality everywhere: trimmed, lower-cased, only a-z and 0-9 kept;
    // "default" when nothing is left.
    static QString normalizeQualityKey(QStringView text);
    // The key of a playable quality: its resolution ("1080p") when name or label carries one, else the name,
    // else the label.
    static QString qualityKeyFromLabels(const QString &name, const QString &label);
    // The same quality as people read it: "1080p", else the name, else the label, else "default".
    static QString qualityLabelFromLabels(const QString &name, const QString &label);
    static QString buildTaskId(const QString &quality, qint64 videoId);

    // "DownloadTask(<id>, <status>, <downloaded>/<total>, parts=[...], err=<error>)", for diagnostics.
    QString toString() const;

    bool operator==(const DownloadTask &) const = default;
};
