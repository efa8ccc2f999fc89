/*
 * Copies part records with selected changes and carries them to and from the JSON map of the task
 * file. toMap and fromMap have to agree on key names and on the status's storage name: a key
 * renamed on one side only would read back as its default.
 */
#include "core/download/download_part_task.h"

#include "core/common/kelvu_error.h"
#include "core/download/download_record_reading.h"

#include <limits>

DownloadPartTask DownloadPartTask::copyWith(const Changes &changes) const
{
    DownloadPartTask copy = *this;
    // A set optional replaces the field even when it holds an empty string or zero, so an error
    // message can be cleared; an unset one keeps the old value.
    if (changes.sourceUrl)
        copy.sourceUrl = *changes.sourceUrl;
    if (changes.filePath)
        copy.filePath = *changes.filePath;
    if (changes.tempFilePath)
        copy.tempFilePath = *changes.tempFilePath;
    if (changes.downloadedBytes)
        copy.downloadedBytes = *changes.downloadedBytes;
    if (changes.totalBytes)
        copy.totalBytes = *changes.totalBytes;
    if (changes.status)
        copy.status = *changes.status;
    if (changes.errorMessage)
        copy.errorMessage = *changes.errorMessage;
    return copy;
}

double DownloadPartTask::progress() const
{
    return DownloadRecordReading::progress(downloadedBytes, totalBytes);
}

Json DownloadPartTask::toMap() const
{
    Json map = Json::object();
    map["part"] = part;
    map["source_url"] = JsonText::toStd(sourceUrl);
    map["file_path"] = JsonText::toStd(filePath);
    map["temp_file_path"] = JsonText::toStd(tempFilePath);
    map["downloaded_bytes"] = downloadedBytes;
    map["total_bytes"] = totalBytes;
    map["status"] = JsonText::toStd(status.storageName());
    map["error_message"] = JsonText::toStd(errorMessage);
    return map;
}

DownloadPartTask DownloadPartTask::fromMap(const Json &map)
{
    using namespace DownloadRecordReading;
    DownloadPartTask part;
    const qint64 number = integerField(map, "part", 1);
    // Checked while still 64 bits wide: the cast below would turn 4294967297 into 1, another
    // part's number.
    if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        throw KelvuError(QStringLiteral("下载记录的分段号无法读取"));
    part.part = int(number);
    part.sourceUrl = textField(map, "source_url");
    part.filePath = textField(map, "file_path");
    part.tempFilePath = textField(map, "temp_file_path");
    part.downloadedBytes = integerField(map, "downloaded_bytes", 0);
    part.totalBytes = integerField(map, "total_bytes", 0);
    part.status = DownloadStatus::fromStorageName(textField(map, "status"));
    part.errorMessage = textField(map, "error_message");
    return part;
}

QString DownloadPartTask::toString() const
{
    // Part 2 with 50 of 200 bytes gives P2:, the status text, then (50/200).
    return QStringLiteral("P%1:%2(%3/%4)").arg(part).arg(status.toString()).arg(downloadedBytes).arg(totalBytes);
}
