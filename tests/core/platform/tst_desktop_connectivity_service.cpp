/*
 * Exercises the connectivity service in two halves: static functions fed with hand-written states,
 * and one await against the real machine. Because kindsFor and isVpnTunnel take plain values,
 * their tables cover media and tunnels that the test host need not have. The live check at the end
 * therefore asks for little more than an answer.
 */
#include "core/platform/desktop_connectivity_service.h"
#include "support/await_task.h"
#include "support/test_main.h"

using Kind = ConnectivityService::ConnectionKind;
using Reachability = QNetworkInformation::Reachability;
using Medium = QNetworkInformation::TransportMedium;
using Flags = QNetworkInterface::InterfaceFlags;

Q_DECLARE_METATYPE(QList<Kind>)

class TestDesktopConnectivityService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void kindsForThePlatformState_data()
    {
        QTest::addColumn<Reachability>("reachability");
        QTest::addColumn<Medium>("medium");
        QTest::addColumn<bool>("vpn");
        QTest::addColumn<QList<Kind>>("kinds");
        QTest::newRow("Wi-Fi") << Reachability::Online << Medium::WiFi << false << QList<Kind>{Kind::wifi};
        QTest::newRow("cellular") << Reachability::Online << Medium::Cellular << false << QList<Kind>{Kind::mobile};
        // Site reachability, which falls short of the wider internet, still counts as connected.
        QTest::newRow("ethernet") << Reachability::Site << Medium::Ethernet << false << QList<Kind>{Kind::ethernet};
        QTest::newRow("bluetooth") << Reachability::Online << Medium::Bluetooth << false
                                   << QList<Kind>{Kind::bluetooth};
        // Being online over an unknown medium gives other; when the reachability is unknown too,
        // the next row expects none.
        QTest::newRow("online over something") << Reachability::Online << Medium::Unknown << false
                                               << QList<Kind>{Kind::other};
        QTest::newRow("nothing known") << Reachability::Unknown << Medium::Unknown << false
                                       << QList<Kind>{Kind::none};
        // Disconnected outweighs both other inputs: Wi-Fi and the tunnel flag are set here, yet
        // none is the whole answer.
        QTest::newRow("disconnected") << Reachability::Disconnected << Medium::WiFi << true
                                      << QList<Kind>{Kind::none};
        // The lists are compared in order, so vpn has to stand before the medium that carries it.
        QTest::newRow("a tunnel comes first") << Reachability::Online << Medium::WiFi << true
                                              << QList<Kind>{Kind::vpn, Kind::wifi};
    }
    void kindsForThePlatformState()
    {
        QFETCH(Reachability, reachability);
        QFETCH(Medium, medium);
        QFETCH(bool, vpn);
        QFETCH(QList<Kind>, kinds);
        QCOMPARE(DesktopConnectivityService::kindsFor(reachability, medium, vpn), kinds);
    }

    void tunnelsAmongTheInterfaces_data()
    {
        // A tunnel must have both flags to count; the "down" row has IsUp without IsRunning and
        // expects false.
        const Flags active = QNetworkInterface::IsUp | QNetworkInterface::IsRunning;
        QTest::addColumn<QString>("name");
        QTest::addColumn<QNetworkInterface::InterfaceType>("type");
        QTest::addColumn<Flags>("flags");
        QTest::addColumn<bool>("hasAddress");
        QTest::addColumn<bool>("tunnel");
        // The type Unknown tells nothing here, so the name has to mark the tunnel.
        QTest::newRow("wireguard") << "wg0" << QNetworkInterface::Unknown << active << true << true;
        QTest::newRow("tun") << "tun3" << QNetworkInterface::Unknown << active << true << true;
        QTest::newRow("point to point") << "ppp0" << QNetworkInterface::Ppp << active << true << true;
        // The reverse of the rows above: the name gives no hint and the type Virtual decides.
        QTest::newRow("virtual adapter") << "Local Area Connection 2" << QNetworkInterface::Virtual << active
                                         << true << true;
        QTest::newRow("down") << "tun0" << QNetworkInterface::Unknown << Flags(QNetworkInterface::IsUp) << true
                              << false;
        QTest::newRow("no address") << "wg0" << QNetworkInterface::Unknown << active << false << false;
        QTest::newRow("wired") << "eth0" << QNetworkInterface::Ethernet << active << true << false;
        // A container bridge reports itself as Ethernet and must not be taken for a VPN.
        QTest::newRow("bridge") << "docker0" << QNetworkInterface::Ethernet << active << true << false;
        QTest::newRow("loopback") << "lo" << QNetworkInterface::Loopback << (active | QNetworkInterface::IsLoopBack)
                                  << true << false;
    }
    void tunnelsAmongTheInterfaces()
    {
        QFETCH(QString, name);
        QFETCH(QNetworkInterface::InterfaceType, type);
        QFETCH(Flags, flags);
        QFETCH(bool, hasAddress);
        QFETCH(bool, tunnel);
        QCOMPARE(DesktopConnectivityService::isVpnTunnel(name, type, flags, hasAddress), tunnel);
    }

    void checkingNeverFails()
    {
        DesktopConnectivityService service;
        const QList<Kind> kinds = KELVU_AWAIT(service.checkConnectivity());
        // An empty list is accepted only when Qt has no network information backend loaded, as
        // instance() is null then. With a backend there must be at least one kind, even if that
        // kind is none.
        QVERIFY(!kinds.isEmpty() || !QNetworkInformation::instance());
    }
};

KELVU_TEST_MAIN(TestDesktopConnectivityService)
#include "tst_desktop_connectivity_service.moc"
