/*
 * Turns a download task into the map of the task file and back, and derives the keys that name a
 * quality and a task. toMap and fromMap must use the same key names, since a key changed on one
 * side alone reads back as its default. The parts are nested as JSON text inside a string, which
 * readParts decodes, checks and sorts. Labels, keys and task identifiers build on each other and
 * all end in normalizeQualityKey.
 */
#include "core/download/download_task.h"

#include "core/common/kelvu_error.h"
#include "core/download/download_record_reading.h"
#include "core/common/value_converters.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

// An unset field keeps its old value, while an empty text or a 0 counts as a change: errorMessage
// set to "" clears the message.
DownloadTask DownloadTask::copyWith(const QDateTime &updatedAt, const Changes &changes) const
{
    DownloadTask copy = *this;
    copy.updatedAt = updatedAt;
    if (changes.status)
        copy.status = *changes.status;
    if (changes.downloadedBytes)
        copy.downloadedBytes = *changes.downloadedBytes;
    if (changes.totalBytes)
        copy.totalBytes = *changes.totalBytes;
    if (changes.errorMessage)
        copy.errorMessage = *changes.errorMessage;
    if (changes.speedBytesPerSecond)
        copy.speedBytesPerSecond = *changes.speedBytesPerSecond;
    // The list is replaced as a whole and the byte sums are not recomputed from it, so a caller
    // that changes the parts passes matching sums too.
    if (changes.parts)
        copy.parts = *changes.parts;
    return copy;
}

double DownloadTask::progress() const
{
    return DownloadRecordReading::progress(downloadedBytes, totalBytes);
}

// The result points into this task's own list, so it must not outlive the task or a change of its
// parts.
const DownloadPartTask *DownloadTask::findPart(int part) const
{
    for (const DownloadPartTask &candidate : parts) {
        if (candidate.part == part)
            return &candidate;
    }
    return nullptr;
}

Json DownloadTask::toMap() const
{
    Json partMaps = Json::array();
    for (const DownloadPartTask &part : parts)
        partMaps.push_back(part.toMap());

    Json map = Json::object();
    map["task_id"] = JsonText::toStd(taskId);
    map["video_id"] = videoId;
    map["title"] = JsonText::toStd(title);
    map["cover"] = cover ? Json(JsonText::toStd(*cover)) : Json();
    map["quality"] = JsonText::toStd(quality);
    map["quality_label"] = JsonText::toStd(qualityLabel);
    map["status"] = JsonText::toStd(status.storageName());
    map["downloaded_bytes"] = downloadedBytes;
    map["total_bytes"] = totalBytes;
    map["error_message"] = JsonText::toStd(errorMessage);
    map["created_at"] = JsonText::toStd(DownloadRecordReading::dateTimeText(createdAt));
    map["updated_at"] = JsonText::toStd(DownloadRecordReading::dateTimeText(updatedAt));
    map["parts_json"] = JsonText::toStd(JsonText::dump(partMaps));
    return map;
}

namespace {

// Parts as the task file holds them: none for anything but a readable list; damaged tells whether there was
// something that could not be read.
QList<DownloadPartTask> readParts(const Json &value, bool &damaged)
{
    damaged = false;
    // A missing, null or empty value means that no parts were stored, which is not damage.
    if (value.is_null() || (value.is_string() && value.get_ref<const std::string &>().empty()))
        return {};
    // Set ahead of the checks, so that each early return below reports damage; only a list decoded
    // to its end can clear it.
    damaged = true;
    if (!value.is_string())
        return {};
    const std::optional<Json> decoded = JsonText::parse(asText(value));
    if (!decoded || !decoded->is_array())
        return {};
    QList<DownloadPartTask> parts;
    try {
        for (const Json &element : *decoded) {
            if (element.is_object())
                parts.append(DownloadPartTask::fromMap(element));
        }
    } catch (const KelvuError &) {
        // One part that cannot be read drops those already collected as well.
        return {};
    }
    // Elements that are not objects were skipped above: a list of three with one bare number gives
    // two parts and still counts as damaged.
    damaged = parts.size() != qsizetype(decoded->size());
    // Stable, so parts with the same number keep their stored order and findPart returns the first
    // of them.
    std::stable_sort(parts.begin(), parts.end(),
                     [](const DownloadPartTask &a, const DownloadPartTask &b) { return a.part < b.part; });
    return parts;
}

} // namespace

DownloadTask DownloadTask::fromMap(const Json &map, bool *partsDamaged)
{
    using namespace DownloadRecordReading;
    DownloadTask task;
    task.taskId = textField(map, "task_id");
    task.videoId = integerField(map, "video_id", 0);
    task.title = textField(map, "title");
    task.cover = textField(map, "cover");
    task.quality = textField(map, "quality");
    task.qualityLabel = textField(map, "quality_label");
    task.status = DownloadStatus::fromStorageName(textField(map, "status"));
    task.downloadedBytes = integerField(map, "downloaded_bytes", 0);
    task.totalBytes = integerField(map, "total_bytes", 0);
    task.errorMessage = textField(map, "error_message");
    task.createdAt = dateTimeField(map, "created_at");
    task.updatedAt = dateTimeField(map, "updated_at");
    bool damaged = false;
    // Static, so that the reference below can bind to a null value without copying the parts text.
    static const Json missing;
    const Json &partsJson = map.is_object() && map.contains("parts_json") ? map.at("parts_json") : missing;
    task.parts = readParts(partsJson, damaged);
    if (partsDamaged)
        *partsDamaged = damaged;
    return task;
}

QString DownloadTask::normalizeQualityKey(QStringView text)
{
    // Lower-cased before the filter, or capitals would be dropped: "1080P 60" becomes "1080p60".
    const QString lowered = trimmedText(text).toLower();
    QString key;
    key.reserve(lowered.size());
    for (const QChar c : lowered) {
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
            key.append(c);
    }
    return key.isEmpty() ? QStringLiteral("default") : key;
}

QString DownloadTask::qualityLabelFromLabels(const QString &name, const QString &label)
{
    // The digit checks on both sides accept only a whole run of three or four digits: "1080p60"
    // gives 1080, "10800" nothing.
    static const QRegularExpression resolution(QStringLiteral("(?<!\\d)(\\d{3,4})\\s*[pP]?(?!\\d)"));
    // The blank keeps digits of the two texts apart: "720" and "1080p" would otherwise join into
    // "7201080p" and match nothing. The leftmost match wins, so the name goes before the label.
    const QRegularExpressionMatch match = resolution.match(name + u' ' + label);
    if (match.hasMatch())
        return match.captured(1) + u'p';
    if (!name.isEmpty())
        return name;
    if (!label.isEmpty())
        return label;
    return QStringLiteral("default");
}

QString DownloadTask::qualityKeyFromLabels(const QString &name, const QString &label)
{
    return normalizeQualityKey(qualityLabelFromLabels(name, label));
}

QString DownloadTask::buildTaskId(const QString &quality, qint64 videoId)
{
    // Normalizing again leaves a finished key unchanged, so "1080P" and "1080p" both give
    // "v42_1080p" for video 42.
    return QStringLiteral("v%1_%2").arg(videoId).arg(normalizeQualityKey(quality));
}

QString DownloadTask::toString() const
{
    QStringList partTexts;
    for (const DownloadPartTask &part : parts)
        partTexts.append(part.toString());
    // Concatenated, not arg(): an identifier or error text may itself hold "%1".
    return QStringLiteral("DownloadTask(") + taskId + QStringLiteral(", ") + status.toString()
        + QStringLiteral(", ") + QString::number(downloadedBytes) + u'/' + QString::number(totalBytes)
        + QStringLiteral(", parts=[") + partTexts.join(QStringLiteral(", ")) + QStringLiteral("], err=")
        + errorMessage + u')';
}
