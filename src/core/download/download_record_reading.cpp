/*
 * Converts single JSON fields of a download record to Qt values, writes times as text and computes
 * a progress fraction. The three readers fetch their value through field(), which gives the same
 * null value for an absent key and for JSON that is no object.
 */
#include "core/download/download_record_reading.h"

#include "core/common/kelvu_error.h"
#include "core/common/value_converters.h"

#include <algorithm>

namespace DownloadRecordReading {

namespace {
const Json &field(const Json &map, const char *key)
{
    // Static because the function returns a reference, which must outlive the call.
    static const Json missing;
    if (!map.is_object())
        return missing;
    const auto it = map.find(key);
    return it == map.end() ? missing : *it;
}
} // namespace

QString textField(const Json &map, const char *key)
{
    return asText(field(map, key));
}

qint64 integerField(const Json &map, const char *key, qint64 fallback)
{
    const Json &value = field(map, key);
    // An absent key and an explicit null both take the fallback; a value that is present but does
    // not convert throws.
    if (value.is_null())
        return fallback;
    const std::optional<qint64> number = asInt(value);
    if (!number)
        throw KelvuError(QStringLiteral("下载记录的字段 %1 无法读取").arg(QString::fromLatin1(key)));
    return *number;
}

QDateTime dateTimeField(const Json &map, const char *key)
{
    if (const std::optional<QDateTime> time = asDateTime(field(map, key)); time && time->isValid())
        return *time;
    return QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::LocalTime);
}

QString dateTimeText(const QDateTime &time)
{
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

double progress(qint64 downloadedBytes, qint64 totalBytes)
{
    // Keeps an unknown total of 0 out of the division; 150 bytes of 100 give 1.0 through the
    // clamp.
    if (totalBytes < 1)
        return 0.0;
    return std::clamp(double(downloadedBytes) / double(totalBytes), 0.0, 1.0);
}

} // namespace DownloadRecordReading
