/*
 * Translates the platform's connectivity reports into the download engine's network types. Pushed
 * changes and direct queries both go through toType, so the two agree on the same report.
 */
#include "core/download/connectivity_download_environment.h"

ConnectivityDownloadEnvironment::ConnectivityDownloadEnvironment(ConnectivityService *service, QObject *parent)
    : DownloadEnvironment(parent), m_service(service)
{
    if (service) {
        connect(service, &ConnectivityService::connectivityChanged, this,
                [this](const QList<ConnectivityService::ConnectionKind> &kinds) {
                    Q_EMIT networkChanged(toType(kinds));
                });
    }
}

QCoro::Task<DownloadNetworkType> ConnectivityDownloadEnvironment::currentNetwork()
{
    // The QPointer is also null once the service has been destroyed.
    if (!m_service)
        co_return DownloadNetworkType::unknown;
    // A failed query becomes unknown, since the base class promises no failure. After the wait
    // only the static toType is used, no member.
    try {
        const QList<ConnectivityService::ConnectionKind> kinds = co_await m_service->checkConnectivity();
        co_return toType(kinds);
    } catch (...) {
    }
    co_return DownloadNetworkType::unknown;
}

DownloadNetworkType ConnectivityDownloadEnvironment::toType(const QList<ConnectivityService::ConnectionKind> &kinds)
{
    using Kind = ConnectivityService::ConnectionKind;
    if (kinds.isEmpty())
        return DownloadNetworkType::unknown;
    // Order matters: vpn before wifi gives mobile, wifi before vpn gives wifi.
    switch (kinds.constFirst()) {
    case Kind::wifi:
        return DownloadNetworkType::wifi;
    case Kind::mobile:
    case Kind::vpn:
        return DownloadNetworkType::mobile;
    case Kind::ethernet:
        return DownloadNetworkType::ethernet;
    case Kind::bluetooth:
    case Kind::other:
    case Kind::satellite:
        return DownloadNetworkType::other;
    case Kind::none:
        break;
    }
    return DownloadNetworkType::unknown;
}
