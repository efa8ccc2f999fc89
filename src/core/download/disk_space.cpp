/*
 * Answers questions about free and total space from the volume that holds a path, and uses a
 * caller's probe to find the cause of a failed write.
 */
#include "core/download/disk_space.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

namespace {

std::optional<QStorageInfo> volumeOf(const QString &path)
{
    QString existing = QFileInfo(path).absoluteFilePath();
    // Climbs to the nearest existing ancestor: for /data/a/b with only /data present, it stops at
    // /data. A root is its own parent, which ends the loop when even the root is missing.
    while (!QFileInfo::exists(existing)) {
        const QString parent = QFileInfo(existing).absolutePath();
        if (parent == existing)
            return std::nullopt;
        existing = parent;
    }
    const QStorageInfo storage(existing);
    if (!storage.isValid() || !storage.isReady())
        return std::nullopt;
    return storage;
}

} // namespace

std::optional<qint64> DiskSpace::available(const QString &path)
{
    const std::optional<QStorageInfo> volume = volumeOf(path);
    // Zero is a real answer, a full volume; only a negative count means unknown.
    if (!volume || volume->bytesAvailable() < 0)
        return std::nullopt;
    return volume->bytesAvailable();
}

std::optional<qint64> DiskSpace::capacity(const QString &path)
{
    const std::optional<QStorageInfo> volume = volumeOf(path);
    if (!volume || volume->bytesTotal() <= 0)
        return std::nullopt;
    return volume->bytesTotal();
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
        // At least one byte is asked for, so a volume with 0 free counts as full even when
        // wantedBytes is 0.
        if (free && *free < std::max<qint64>(wantedBytes, 1))
            return full;
    }
    // "Unknown error" is Qt's placeholder text and names no cause, so the fallback is used
    // instead.
    if (error != QFileDevice::NoError && !errorString.isEmpty() && errorString != u"Unknown error")
        return {false, errorString};
    return {false, fallback};
}
