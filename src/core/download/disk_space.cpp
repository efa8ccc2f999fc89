#include "core/download/disk_space.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

std::optional<qint64> DiskSpace::available(const QString &path)
{
    QFileInfo info(path);
    QString existing = info.absoluteFilePath();
    while (!QFileInfo::exists(existing)) {
        const QString parent = QFileInfo(existing).absolutePath();
        if (parent == existing)
            return std::nullopt;
        existing = parent;
    }
    const QStorageInfo storage(existing);
    if (!storage.isValid() || !storage.isReady() || storage.bytesAvailable() < 0)
        return std::nullopt;
    return storage.bytesAvailable();
}

DiskSpace::WriteFailure DiskSpace::explainWriteFailure(QFileDevice::FileError error, const QString &errorString,
                                                      const QString &path, qint64 wantedBytes, const Probe &probe,
                                                      const QString &fallback)
{
    const WriteFailure full{true, QStringLiteral("磁盘空间不足")};
    // Qt reports a full disk (ENOSPC) as a resource error, and no other failure of a write that way.
    if (error == QFileDevice::ResourceError)
        return full;
    if (probe) {
        const std::optional<qint64> free = probe(path);
        if (free && *free < std::max<qint64>(wantedBytes, 1))
            return full;
    }
    if (error != QFileDevice::NoError && !errorString.isEmpty() && errorString != u"Unknown error")
        return {false, errorString};
    return {false, fallback};
}
