/*
 * Lists the download states and gives each a storage name, a Chinese label and a diagnostic text.
 * Reading a name back compares it with storageName() of each listed state, so both directions rest
 * on the same names.
 */
#include "core/download/download_status.h"

// A new state must be added here too, or fromStorageName() would read its name as pending.
QList<DownloadStatus> DownloadStatus::values()
{
    return {pending, downloading, paused, completed, failed, canceled};
}

DownloadStatus DownloadStatus::fromStorageName(QStringView name)
{
    for (const DownloadStatus status : values()) {
        if (status.storageName() == name)
            return status;
    }
    return pending;
}

// Changing a name makes records stored under the old one read as pending.
QString DownloadStatus::storageName() const
{
    switch (m_value) {
    case pending:
        return QStringLiteral("pending");
    case downloading:
        return QStringLiteral("downloading");
    case paused:
        return QStringLiteral("paused");
    case completed:
        return QStringLiteral("completed");
    case failed:
        return QStringLiteral("failed");
    case canceled:
        return QStringLiteral("canceled");
    }
    // Reached only by a value outside the enumeration.
    return QStringLiteral("pending");
}

QString DownloadStatus::label() const
{
    switch (m_value) {
    case pending:
        return QStringLiteral("等待中");
    case downloading:
        return QStringLiteral("下载中");
    case paused:
        return QStringLiteral("已暂停");
    case completed:
        return QStringLiteral("已下载");
    case failed:
        return QStringLiteral("下载失败");
    case canceled:
        return QStringLiteral("已取消");
    }
    return QString();
}

QString DownloadStatus::toString() const
{
    return QStringLiteral("DownloadStatus.") + storageName();
}
