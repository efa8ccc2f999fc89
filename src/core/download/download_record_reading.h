#pragma once

#include "core/common/json.h"

#include <QDateTime>
#include <QString>

// How the task file's fields are read: tolerantly, through the shared converters, except that a number
// field holding something that is no number at all throws KelvuError (the reader skips that entry).
namespace DownloadRecordReading {

QString textField(const Json &map, const char *key);
qint64 integerField(const Json &map, const char *key, qint64 fallback);
// An unreadable or missing time is the epoch in local time.
QDateTime dateTimeField(const Json &map, const char *key);
// Local time without zone: 2026-03-01T09:05:07.042.
QString dateTimeText(const QDateTime &time);

double progress(qint64 downloadedBytes, qint64 totalBytes);

} // namespace DownloadRecordReading
