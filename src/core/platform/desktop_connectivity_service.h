#pragma once

#include "core/platform/connectivity_service.h"

#include <QNetworkInformation>
#include <QNetworkInterface>

// The desktop's connectivity over QNetworkInformation (reachability and transport medium). A VPN tunnel that
// is up is reported before the medium: traffic through a tunnel may end up anywhere, so it must not pass for
// Wi-Fi or Ethernet. Without a backend the state is unknown and reported as no connection.
class DesktopConnectivityService final : public ConnectivityService
{
    Q_OBJECT

public:
    explicit DesktopConnectivityService(QObject *parent = nullptr);

    QCoro::Task<QList<ConnectionKind>> checkConnectivity() override;

    // The kinds for one reading of the platform state.
    static QList<ConnectionKind> kindsFor(QNetworkInformation::Reachability reachability,
                                          QNetworkInformation::TransportMedium medium, bool vpnUp);
    // Whether an interface is a VPN tunnel that carries traffic now.
    static bool isVpnTunnel(const QString &name, QNetworkInterface::InterfaceType type,
                            QNetworkInterface::InterfaceFlags flags, bool hasAddress);

private:
    QList<ConnectionKind> currentKinds() const;
    void onPlatformChange();

    QNetworkInformation *m_information = nullptr;
    QList<ConnectionKind> m_lastReported;
};
