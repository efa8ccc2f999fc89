/*
 * Turns a byte count into short display text, dividing by powers of 1024 and treating a negative
 * count as zero.
 */
#include "core/download/format_bytes.h"

QString formatBytes(qint64 bytes)
{
    constexpr qint64 kilo = 1024;
    if (bytes < 0)
        return QStringLiteral("0 B");
    if (bytes < kilo)
        return QStringLiteral("%1 B").arg(bytes);
    // 1536 bytes give 1536 / 1024, shown as "1.5 KB".
    if (bytes < kilo * kilo)
        return QStringLiteral("%1 KB").arg(double(bytes) / kilo, 0, 'f', 1);
    if (bytes < kilo * kilo * kilo)
        return QStringLiteral("%1 MB").arg(double(bytes) / (kilo * kilo), 0, 'f', 1);
    return QStringLiteral("%1 GB").arg(double(bytes) / (kilo * kilo * kilo), 0, 'f', 1);
}
