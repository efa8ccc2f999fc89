#pragma once

#include "core/download/download_environment.h"
#include "core/platform/connectivity_service.h"

#include <QList>
#include <QPointer>

// The download environment over the platform's connectivity service. A VPN counts as mobile: what it
// tunnels through is unknown, and a metered link must not be used unasked.
class ConnectivityDownloadEnvironment final : public DownloadEnvironment
{
    Q_OBJECT

public:
    // Without a service the network is unknown and never changes.
    explicit ConnectivityDownloadEnvironment(ConnectivityService *service, QObject *parent = nullptr);

    QCoro::Task<DownloadNetworkType> currentNetwork() override;

    // The first of the reported kinds decides; none at all is unknown.
    static DownloadNetworkType toType(const QList<ConnectivityService::ConnectionKind> &kinds);

private:
    QPointer<ConnectivityService> m_service;
};
