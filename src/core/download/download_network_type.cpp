/*
 * Builds the diagnostic text by joining a fixed prefix to the enumerator's name, so wifi gives
 * DownloadNetworkType.wifi.
 */
#include "core/download/download_network_type.h"

QString toString(DownloadNetworkType type)
{
    const auto name = [type] {
        switch (type) {
        case DownloadNetworkType::wifi:
            return QStringLiteral("wifi");
        case DownloadNetworkType::mobile:
            return QStringLiteral("mobile");
        case DownloadNetworkType::ethernet:
            return QStringLiteral("ethernet");
        case DownloadNetworkType::other:
            return QStringLiteral("other");
        // Leaves the switch to share the final return with values outside the enumerators.
        case DownloadNetworkType::unknown:
            break;
        }
        return QStringLiteral("unknown");
    };
    return QStringLiteral("DownloadNetworkType.") + name();
}
