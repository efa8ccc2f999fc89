/*
 * Gives download error kinds their text names, bare or with the type's prefix.
 */
#include "core/download/download_exception.h"

QString DownloadErrorKind::name() const
{
    switch (m_value) {
    case network:
        return QStringLiteral("network");
    case timeout:
        return QStringLiteral("timeout");
    case http:
        return QStringLiteral("http");
    case auth:
        return QStringLiteral("auth");
    case notFound:
        return QStringLiteral("notFound");
    case disk:
        return QStringLiteral("disk");
    }
    // Reached only by a value outside the enumerators; it matches the constructor's default kind.
    return QStringLiteral("network");
}

QString DownloadErrorKind::toString() const
{
    return QStringLiteral("DownloadErrorKind.") + name();
}
