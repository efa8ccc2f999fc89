#pragma once

#include <QFileDevice>
#include <QString>
#include <functional>
#include <optional>

// Free space on the volume of the downloads or of the task list, and what a failed write says about its
// cause. A short write names no cause of its own (Qt sets no error for it), so the cause is asked for.
class DiskSpace
{
public:
    // Free bytes for the user on the volume that holds a path; none when that cannot be told.
    using Probe = std::function<std::optional<qint64>(const QString &path)>;

    // Asks the nearest folder that exists, so a path not created yet can be asked about.
    static std::optional<qint64> available(const QString &path);
    // The size of that volume.
    static std::optional<qint64> capacity(const QString &path);

    struct WriteFailure
    {
        bool full = false; // the volume has no room for the bytes
        QString cause;     // "磁盘空间不足" when full, otherwise the system's text, else the fallback
    };
    // A full volume is told by the error, or by fewer free bytes than were still to be written.
    static WriteFailure explainWriteFailure(QFileDevice::FileError error, const QString &errorString,
                                            const QString &path, qint64 wantedBytes, const Probe &probe,
                                            const QString &fallback = QStringLiteral("未知错误"));
};
