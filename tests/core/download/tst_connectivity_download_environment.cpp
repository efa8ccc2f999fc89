/*
 * Checks how a list of connection kinds becomes the one network type the download engine works
 * with, both when it is asked for through currentNetwork() and when it is announced through
 * networkChanged. A data table feeds one test, which sets up a fake service, puts the environment
 * on top of it and holds both routes to the same expected type. A second test covers a service
 * whose check fails and a missing service, which must both read as unknown.
 */
#include "core/download/connectivity_download_environment.h"
#include "support/await_task.h"
#include "support/fakes/fake_connectivity_service.h"
#include "support/test_main.h"

#include <QSignalSpy>

using Kind = ConnectivityService::ConnectionKind;

// The data table carries the list inside a QVariant, so the meta-type system has to know its type.
Q_DECLARE_METATYPE(QList<Kind>)

class TestConnectivityDownloadEnvironment : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The download engine's view of the kinds: the first decides, a VPN counts as mobile.
    void downloadNetworkOfTheKinds_data()
    {
        QTest::addColumn<QList<Kind>>("kinds");
        QTest::addColumn<int>("type");
        QTest::newRow("wifi") << QList<Kind>{Kind::wifi} << int(DownloadNetworkType::wifi);
        QTest::newRow("mobile") << QList<Kind>{Kind::mobile, Kind::wifi} << int(DownloadNetworkType::mobile);
        QTest::newRow("vpn") << QList<Kind>{Kind::vpn, Kind::ethernet} << int(DownloadNetworkType::mobile);
        QTest::newRow("ethernet") << QList<Kind>{Kind::ethernet} << int(DownloadNetworkType::ethernet);
        QTest::newRow("bluetooth") << QList<Kind>{Kind::bluetooth} << int(DownloadNetworkType::other);
        QTest::newRow("satellite") << QList<Kind>{Kind::satellite} << int(DownloadNetworkType::other);
        QTest::newRow("other") << QList<Kind>{Kind::other} << int(DownloadNetworkType::other);
        QTest::newRow("none") << QList<Kind>{Kind::none} << int(DownloadNetworkType::unknown);
        QTest::newRow("empty") << QList<Kind>{} << int(DownloadNetworkType::unknown);
    }
    void downloadNetworkOfTheKinds()
    {
        QFETCH(QList<Kind>, kinds);
        QFETCH(int, type);
        FakeConnectivityService service;
        service.setKinds(kinds);
        ConnectivityDownloadEnvironment environment(&service);
        QCOMPARE(int(KELVU_AWAIT(environment.currentNetwork())), type);

        QSignalSpy changes(&environment, &DownloadEnvironment::networkChanged);
        // The report repeats the kinds the service already has, and one signal is still expected:
        // a report is passed on even when nothing changed.
        service.report(kinds);
        QCOMPARE(changes.size(), 1);
        QCOMPARE(int(changes.first().first().value<DownloadNetworkType>()), type);
    }

    void unreadableConnectivityIsUnknown()
    {
        FakeConnectivityService service;
        service.failChecks = true;
        ConnectivityDownloadEnvironment environment(&service);
        QCOMPARE(int(KELVU_AWAIT(environment.currentNetwork())), int(DownloadNetworkType::unknown));
        // A null service is a valid argument: currentNetwork() must still answer.
        ConnectivityDownloadEnvironment without(nullptr);
        QCOMPARE(int(KELVU_AWAIT(without.currentNetwork())), int(DownloadNetworkType::unknown));
    }
};

KELVU_TEST_MAIN(TestConnectivityDownloadEnvironment)
#include "tst_connectivity_download_environment.moc"
