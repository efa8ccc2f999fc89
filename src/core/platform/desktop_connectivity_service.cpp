/*
 * Translates the state reported by QNetworkInformation, together with a scan of the network
 * interfaces for a tunnel, into a list of connection kinds. Queries and change signals both go
 * through currentKinds, which takes a fresh reading each time. The last reported list is kept so
 * that a platform signal is passed on only when the resulting list differs.
 */
#include "core/platform/desktop_connectivity_service.h"

#include <QRegularExpression>

namespace {

bool anyVpnTunnel()
{
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &candidate : interfaces) {
        if (DesktopConnectivityService::isVpnTunnel(candidate.name(), candidate.type(), candidate.flags(),
                                                     !candidate.addressEntries().isEmpty()))
            return true;
    }
    return false;
}

} // namespace

DesktopConnectivityService::DesktopConnectivityService(QObject *parent) : ConnectivityService(parent)
{
    // A backend may already be loaded in this process; the default one is loaded only when there
    // is none.
    if (QNetworkInformation::instance() || QNetworkInformation::loadDefaultBackend())
        m_information = QNetworkInformation::instance();
    if (m_information) {
        connect(m_information, &QNetworkInformation::reachabilityChanged, this,
                &DesktopConnectivityService::onPlatformChange);
        connect(m_information, &QNetworkInformation::transportMediumChanged, this,
                &DesktopConnectivityService::onPlatformChange);
    }
    // Records the starting state, so the first signal is emitted for a real difference from it.
    m_lastReported = currentKinds();
}

QCoro::Task<QList<ConnectivityService::ConnectionKind>> DesktopConnectivityService::checkConnectivity()
{
    co_return currentKinds();
}

QList<ConnectivityService::ConnectionKind> DesktopConnectivityService::currentKinds() const
{
    if (!m_information)
        return {};
    return kindsFor(m_information->reachability(), m_information->transportMedium(), anyVpnTunnel());
}

void DesktopConnectivityService::onPlatformChange()
{
    // With Wi-Fi and no tunnel, going from Site to Online reachability yields {wifi} both times,
    // so nothing is emitted.
    const QList<ConnectionKind> kinds = currentKinds();
    // Reachability and medium often change together; one change is reported once.
    if (kinds == m_lastReported)
        return;
    m_lastReported = kinds;
    Q_EMIT connectivityChanged(kinds);
}

QList<ConnectivityService::ConnectionKind>
DesktopConnectivityService::kindsFor(QNetworkInformation::Reachability reachability,
                                     QNetworkInformation::TransportMedium medium, bool vpnUp)
{
    using Reachability = QNetworkInformation::Reachability;
    using Medium = QNetworkInformation::TransportMedium;
    // Comes before the tunnel test, so a tunnel still up on a disconnected machine gives {none}
    // and not {vpn}.
    if (reachability == Reachability::Disconnected)
        return {ConnectionKind::none};
    // Order matters to callers: online over Wi-Fi with a tunnel up gives {vpn, wifi}.
    QList<ConnectionKind> kinds;
    if (vpnUp)
        kinds.append(ConnectionKind::vpn);
    switch (medium) {
    case Medium::WiFi:
        kinds.append(ConnectionKind::wifi);
        break;
    case Medium::Cellular:
        kinds.append(ConnectionKind::mobile);
        break;
    case Medium::Ethernet:
        kinds.append(ConnectionKind::ethernet);
        break;
    case Medium::Bluetooth:
        kinds.append(ConnectionKind::bluetooth);
        break;
    case Medium::Unknown:
        // Some backends know that the machine is online but not over what.
        if (reachability != Reachability::Unknown)
            kinds.append(ConnectionKind::other);
        break;
    }
    // Reached when reachability and medium are both unknown and no tunnel is up.
    if (kinds.isEmpty())
        kinds.append(ConnectionKind::none);
    return kinds;
}

bool DesktopConnectivityService::isVpnTunnel(const QString &name, QNetworkInterface::InterfaceType type,
                                              QNetworkInterface::InterfaceFlags flags, bool hasAddress)
{
    // Both bits must be set: an interface that is up but not running fails the masked comparison.
    const QNetworkInterface::InterfaceFlags active = QNetworkInterface::IsUp | QNetworkInterface::IsRunning;
    if ((flags & active) != active || flags.testFlag(QNetworkInterface::IsLoopBack) || !hasAddress)
        return false;
    // The type settles it where the system reports one of these; otherwise the name decides below.
    if (type == QNetworkInterface::Virtual || type == QNetworkInterface::Ppp)
        return true;
    // Anchored at both ends with only digits after the prefix: "wg0" and "utun3" match, "tun-home"
    // does not. Being static, the pattern is built once.
    static const QRegularExpression tunnelName(QStringLiteral("^(tun|tap|wg|ppp|utun|ipsec|vpn)[0-9]*$"),
                                               QRegularExpression::CaseInsensitiveOption);
    return tunnelName.match(name).hasMatch();
}
