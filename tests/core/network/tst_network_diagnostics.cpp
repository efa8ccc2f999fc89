/*
 * Exercises the network checks one at a time and compares the success flag, the user-visible
 * Chinese text and the optional elapsed time of each result. Every probe test builds a Rig,
 * replaces the seams it wants to control (interface listing, name lookup, socket connect, clock),
 * makes the diagnostics object from it and waits for the returned task. HTTP checks talk to local
 * fake services, which init() resets before each test. The service configuration is global, so
 * tests that change it do so through a guard that puts the old one back.
 */
#include "core/network/network_diagnostics.h"
#include "core/network/service_config.h"
#include "fake_service/fake_service.h"
#include "fake_service/raw_fault_server.h"
#include "support/await_task.h"
#include "support/refused_port.h"
#include "support/test_main.h"
#include "support/timer_bounds.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>
#include <stdexcept>

using namespace std::chrono_literals;
using std::chrono::microseconds;

namespace {

// Lets JSON be written with single quotes instead of escapes; the text itself can therefore hold
// no apostrophe.
QByteArray q(const char *text)
{
    return QByteArray(text).replace('\'', '"');
}

QString apiPortText()
{
    return QString::number(KelvuTest::api().port());
}

// The host and port as the checks print them at the start of a connection message.
QString apiEndpoint()
{
    return QStringLiteral("127.0.0.1:") + apiPortText();
}

// Changes the service configuration for the length of a test.
class ConfigOverride
{
public:
    // The configuration is saved on construction, so the object has to exist before a test changes
    // anything. The destructor also runs when a failed QCOMPARE returns early, which keeps the
    // change from reaching later tests.
    ConfigOverride() : m_saved(ServiceConfig::current()) {}
    ~ConfigOverride() { ServiceConfig::setCurrent(m_saved); }
    template<typename Change>
    void apply(Change change)
    {
        // Starts from the configuration now in force, not the saved one, so several calls to
        // apply() add up.
        ServiceConfig config = ServiceConfig::current();
        change(config);
        ServiceConfig::setCurrent(config);
    }

private:
    ServiceConfig m_saved;
};

QHostInfo hostInfo(const QStringList &addresses, QHostInfo::HostInfoError error = QHostInfo::NoError,
                   const QString &errorString = {})
{
    QHostInfo info;
    QList<QHostAddress> parsed;
    for (const QString &address : addresses)
        parsed.append(QHostAddress(address));
    info.setAddresses(parsed);
    info.setError(error);
    info.setErrorString(errorString);
    return info;
}

// A scripted resolver: every lookup gets the same answer from the event loop, or none at all.
struct FakeLookup
{
    // Left empty, the lookup stays pending and the check can end only by its time limit.
    std::optional<QHostInfo> answer;
    QStringList hosts;
    QList<int> aborted;

    void install(NetworkDiagnostics::Seams &seams)
    {
        // The lambdas keep a pointer to this object, so it must outlive any probe that uses the
        // seams.
        seams.lookupHost = [this](const QString &host, QObject *context, std::function<void(const QHostInfo &)> done) {
            hosts.append(host);
            // Ids count up from 1 in call order, which lets a test name the lookup it expects in
            // the aborted list.
            const int id = int(hosts.size());
            if (answer) {
                // The answer arrives from the event loop, after the id has been returned, as with
                // a real resolver. It is copied into the lambda, and the context object cancels
                // the delivery if it is destroyed first.
                QTimer::singleShot(0, context, [done, info = *answer] { done(info); });
            }
            return id;
        };
        seams.abortLookup = [this](int id) { aborted.append(id); };
    }
};

// A clock that moves only when a connect is started, by the next of the given steps.
struct SteppedClock
{
    QList<microseconds> steps;
    microseconds now{0};
    int connects = 0;

    // refusedOnConnect is the 1-based number of the connect to turn away. The counter is raised
    // before the comparison, so the default 0 matches none.
    void install(NetworkDiagnostics::Seams &seams, quint16 refusedOnConnect = 0)
    {
        seams.now = [this] { return now; };
        seams.connectSocket = [this, refusedOnConnect](QTcpSocket &socket, const QString &host, quint16 port) {
            ++connects;
            // Once the steps are used up the clock stands still, so further connects appear to
            // take no time.
            if (connects <= steps.size())
                now += steps[connects - 1];
            // A real socket is still opened, so success and refusal come from the system; only the
            // measured time is scripted.
            socket.connectToHost(host, connects == refusedOnConnect ? KelvuTest::refusedPort() : port);
        };
    }
};

// Tests that provoke a timeout wait out their limit in full, so those limits are 100 to 200 ms,
// while httpOpen and serviceConnect keep a full second.
NetworkDiagnostics::Limits shortLimits()
{
    NetworkDiagnostics::Limits limits;
    limits.lookup = 100ms;
    limits.connect = 150ms;
    limits.httpOpen = 1000ms;
    limits.httpHead = 200ms;
    limits.httpBody = 200ms;
    limits.serviceCall = 200ms;
    limits.serviceConnect = 1000ms;
    return limits;
}

// A diagnostics object with short limits and the machine's seams, to be changed by a test.
struct Rig
{
    NetworkDiagnostics::Limits limits = shortLimits();
    NetworkDiagnostics::Seams seams = NetworkDiagnostics::Seams::system();
    std::shared_ptr<HttpClient> http = std::make_shared<HttpClient>(1000ms);

    // Takes limits and seams as they stand at the call, so tests change them first.
    NetworkDiagnostics make() const { return NetworkDiagnostics(http, limits, seams); }
};

// Test slots are not coroutines, so this waits for the task and hands back a plain result to
// compare.
DiagCheckResult run(QCoro::Task<DiagCheckResult> task)
{
    return KelvuTest::await(std::move(task));
}

} // namespace

// Needed for QFETCH and addColumn with these types, and has to stand at global scope before the
// first use.
Q_DECLARE_METATYPE(NetType)
Q_DECLARE_METATYPE(QList<NetworkInterfaceEntry>)

class TestNetworkDiagnostics : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before every data row too, so request counts and prepared replies do not carry over
    // from one row to the next.
    void init()
    {
        KelvuTest::api().reset();
        KelvuTest::latest().reset();
    }

    void classifyNetType_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<NetType>("type");

        QTest::newRow("no interface") << QStringList() << NetType::none;
        // The weaker kind is listed first here and in the next row, so a classifier that took the
        // first match would fail: the ranking is Wi-Fi, then ethernet, then tunnel.
        QTest::newRow("wifi wins over ethernet") << QStringList{"Ethernet", "WLAN"} << NetType::wifi;
        QTest::newRow("ethernet wins over a tunnel") << QStringList{"tun0", "eth0"} << NetType::ethernet;
        QTest::newRow("only a tunnel") << QStringList{"tun0"} << NetType::vpn;
        QTest::newRow("cellular") << QStringList{"rmnet_data0"} << NetType::cellular;
        QTest::newRow("Wi-Fi spelled out") << QStringList{"Wi-Fi 2"} << NetType::wifi;
        QTest::newRow("virtual ethernet") << QStringList{"vEthernet (WSL)"} << NetType::ethernet;
        QTest::newRow("dial-up") << QStringList{"PPP adapter"} << NetType::vpn;
        // A translated adapter name gives no hint of its kind and falls to other, which still
        // differs from having no interface.
        QTest::newRow("localised name") << QStringList{QStringLiteral("以太网")} << NetType::other;
        QTest::newRow("unknown") << QStringList{"en0", "bridge100"} << NetType::other;
    }

    void classifyNetType()
    {
        QFETCH(QStringList, names);
        QFETCH(NetType, type);
        // The leading :: is required, because inside the class the plain name means this test
        // slot.
        QCOMPARE(::classifyNetType(names), type);
    }

    void formatDuration_data()
    {
        QTest::addColumn<qint64>("micros");
        QTest::addColumn<QString>("text");

        QTest::newRow("zero") << qint64(0) << "0 ms";
        // Below a second the fraction is cut off, not rounded: 38,900 µs would otherwise read 39
        // ms. The next row shows why that matters at the edge, where rounding would give 1000 ms.
        QTest::newRow("fraction dropped") << qint64(38'900) << "38 ms";
        QTest::newRow("just under a second") << qint64(999'999) << "999 ms";
        QTest::newRow("one second") << qint64(1'000'000) << "1.0 s";
        QTest::newRow("rounded to a tenth") << qint64(1'234'000) << "1.2 s";
        // From one second on the value is rounded to a tenth: 1.27 s gives 1.3, where cutting off
        // would give 1.2.
        QTest::newRow("rounded up") << qint64(1'270'000) << "1.3 s";
        QTest::newRow("a minute") << qint64(61'500'000) << "61.5 s";
    }

    void formatDuration()
    {
        QFETCH(qint64, micros);
        QFETCH(QString, text);
        QCOMPARE(::formatDuration(microseconds(micros)), text);
    }

    void connectionStatus_data()
    {
        QTest::addColumn<QList<NetworkInterfaceEntry>>("interfaces");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("detail");

        QTest::newRow("none") << QList<NetworkInterfaceEntry>() << false << QStringLiteral("未检测到可用网卡（无网络）");
        // A tunnel alone counts as being connected; only an empty list makes the check fail.
        QTest::newRow("a tunnel only") << QList<NetworkInterfaceEntry>{{"tun0", {"10.8.0.2"}}} << true
                                       << QStringLiteral("VPN 隧道 · tun0（10.8.0.2）");
        // One type is named for the whole list, here Wi-Fi although the cable comes first. The
        // interfaces follow in their listed order, with the addresses of each joined by a slash.
        QTest::newRow("cable and radio")
            << QList<NetworkInterfaceEntry>{{"Ethernet", {"192.168.1.5", "fd00::5"}}, {"WLAN", {"192.168.1.9"}}}
            << true << QStringLiteral("Wi-Fi · Ethernet（192.168.1.5/fd00::5）、WLAN（192.168.1.9）");
        QTest::newRow("localised") << QList<NetworkInterfaceEntry>{{QStringLiteral("以太网"), {"10.0.0.3"}}} << true
                                   << QStringLiteral("其他网络 · 以太网（10.0.0.3）");
    }

    void connectionStatus()
    {
        QFETCH(QList<NetworkInterfaceEntry>, interfaces);
        QFETCH(bool, ok);
        QFETCH(QString, detail);
        Rig rig;
        rig.seams.listInterfaces = [interfaces] { return interfaces; };

        const DiagCheckResult status = run(rig.make().connectionStatus());

        QCOMPARE(status.ok, ok);
        QCOMPARE(status.detail, detail);
        // Nothing is timed when interfaces are listed, so the result must carry no duration.
        QVERIFY(!status.elapsed);
    }

    void connectionStatusReportsAFailedListing()
    {
        Rig rig;
        // The return type has to be spelled out, since a body that only throws would be deduced as
        // void and not fit the seam.
        rig.seams.listInterfaces = []() -> QList<NetworkInterfaceEntry> {
            throw std::runtime_error("permission denied");
        };
        const DiagCheckResult status = run(rig.make().connectionStatus());
        QVERIFY(!status.ok);
        QCOMPARE(status.detail, QStringLiteral("无法读取网络状态：permission denied"));
    }

    void machineInterfacesLeaveOutLoopbackAndLinkLocal()
    {
        // Looks at the real machine, so it checks rules and not values; a machine without any
        // usable interface passes with an empty list.
        const QList<NetworkInterfaceEntry> interfaces = NetworkDiagnostics::Seams::system().listInterfaces();
        for (const NetworkInterfaceEntry &entry : interfaces) {
            QVERIFY(!entry.addresses.isEmpty());
            for (const QString &text : entry.addresses) {
                const QHostAddress address(text);
                QVERIFY2(!address.isLoopback() && !address.isLinkLocal(), qPrintable(text));
            }
        }
    }

    void dnsResolve_data()
    {
        QTest::addColumn<bool>("answers");
        QTest::addColumn<QStringList>("addresses");
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<bool>("timed"); // whether the result carries an elapsed time

        // Held as an int because QtTest insists that a value streamed into a row has exactly the
        // column's type.
        const int none = QHostInfo::NoError;
        // Both families are counted in full, 2 and 3, but just the first three addresses are
        // printed, followed by the total. The next row has exactly three and so gets no total.
        QTest::newRow("five addresses")
            << true << QStringList{"10.0.0.1", "2001:db8::1", "10.0.0.2", "2001:db8::2", "2001:db8::3"} << none
            << true << QStringLiteral("127.0.0.1 解析正常：IPv4×2、IPv6×3（10.0.0.1、2001:db8::1、10.0.0.2 等 5 个）")
            << true;
        QTest::newRow("exactly three") << true << QStringList{"10.0.0.1", "10.0.0.2", "2001:db8::1"} << none << true
                                       << QStringLiteral("127.0.0.1 解析正常：IPv4×2、IPv6×1（10.0.0.1、10.0.0.2、2001:db8::1）")
                                       << true;
        // The lookup itself finished without an error, so this failure does carry a time, unlike
        // the two rows below.
        QTest::newRow("no address") << true << QStringList() << none << false
                                    << QStringLiteral("127.0.0.1 未解析到任何地址") << true;
        QTest::newRow("lookup error") << true << QStringList() << int(QHostInfo::HostNotFound) << false
                                      << QStringLiteral("127.0.0.1 DNS 解析失败：Host not found") << false;
        QTest::newRow("never answers") << false << QStringList() << none << false
                                       << QStringLiteral("127.0.0.1 DNS 解析超时") << false;
    }

    void dnsResolve()
    {
        QFETCH(bool, answers);
        QFETCH(QStringList, addresses);
        QFETCH(int, error);
        QFETCH(bool, ok);
        QFETCH(QString, detail);
        QFETCH(bool, timed);
        Rig rig;
        FakeLookup lookup;
        if (answers) {
            // The error text is passed through to the message, so the fake supplies it to keep the
            // expected string independent of the system resolver.
            lookup.answer = hostInfo(addresses, QHostInfo::HostInfoError(error),
                                     error == QHostInfo::NoError ? QString() : QStringLiteral("Host not found"));
        }
        lookup.install(rig.seams);

        QElapsedTimer clock;
        clock.start();
        const DiagCheckResult resolved = run(rig.make().dnsResolve());

        QCOMPARE(resolved.ok, ok);
        QCOMPARE(resolved.detail, detail);
        QCOMPARE(resolved.elapsed.has_value(), timed);
        // One lookup is made, for the host of the configured service address.
        QCOMPARE(lookup.hosts, QStringList{"127.0.0.1"});
        // A lookup that never answers is abandoned at the injected limit, not the default one.
        QCOMPARE(lookup.aborted, answers ? QList<int>() : QList<int>{1});
        QVERIFY(clock.elapsed() < 2000);
    }

    void dnsResolveThroughTheMachineResolver()
    {
        Rig rig;
        // With the seams unchanged this goes through the system resolver. The host is a literal
        // address, so it resolves without a name server and to exactly one IPv4 entry.
        const DiagCheckResult resolved = run(rig.make().dnsResolve());
        QVERIFY(resolved.ok);
        QCOMPARE(resolved.detail, QStringLiteral("127.0.0.1 解析正常：IPv4×1、IPv6×0（127.0.0.1）"));
        QVERIFY(resolved.elapsed);
    }

    void probeOutlivesItsDiagnostics()
    {
        Rig rig;
        FakeLookup lookup;
        lookup.install(rig.seams);
        // The diagnostics object dies when this lambda returns, while its task is already running
        // and suspended on a lookup that gets no answer. The timeout therefore fires after the
        // object is gone, and the probe must not depend on it. The rig and the fake lookup stay
        // alive outside.
        QCoro::Task<DiagCheckResult> task = [&] {
            NetworkDiagnostics diagnostics = rig.make();
            return diagnostics.dnsResolve();
        }();
        const DiagCheckResult resolved = run(std::move(task));
        QCOMPARE(resolved.detail, QStringLiteral("127.0.0.1 DNS 解析超时"));
    }

    void tcpConnect_data()
    {
        QTest::addColumn<QString>("target"); // "listening", "closed" or "silent"
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("detail"); // %1 stands for host:port

        QTest::newRow("listening port") << "listening" << true << QStringLiteral("已连通 %1");
        QTest::newRow("closed port") << "closed" << false << QStringLiteral("%1 连接失败：Connection refused");
        QTest::newRow("no answer within the limit") << "silent" << false << QStringLiteral("%1 连接超时");
    }

    void tcpConnect()
    {
        QFETCH(QString, target);
        QFETCH(bool, ok);
        QFETCH(QString, detail);
        ConfigOverride config;
        // The port is fetched once and reused, because the configuration and the expected text
        // must name the same number.
        const quint16 port = target == u"closed" ? KelvuTest::refusedPort() : KelvuTest::api().port();
        config.apply([port](ServiceConfig &c) { c.apiBase.setPort(port); });
        Rig rig;
        // Starting no connection leaves the socket without any signal, so only the 150 ms limit
        // can end the check.
        if (target == u"silent")
            rig.seams.connectSocket = [](QTcpSocket &, const QString &, quint16) {};

        const DiagCheckResult connected = run(rig.make().tcpConnect());

        QCOMPARE(connected.ok, ok);
        QCOMPARE(connected.detail, detail.arg(QStringLiteral("127.0.0.1:") + QString::number(port)));
        QVERIFY(connected.elapsed);
        // Qt's coarse timers may fire slightly early, so the lower bound comes from
        // earliestFiring() and not from the limit itself; the upper one just has to rule out a
        // much longer wait.
        if (target == u"silent")
            // The connection's limit is a coarse signal wait.
            QVERIFY(*connected.elapsed >= KelvuTest::earliestFiring(shortLimits().connect) && *connected.elapsed < 2s);
    }

    void measureLatencyTruncatesEachConnect()
    {
        Rig rig;
        SteppedClock clock;
        // Each connect is cut to whole milliseconds before averaging: 31 + 40 + 45 = 116, and 116
        // / 3 gives 38. Averaging the exact values, 117.8 / 3, would give 39, so the numbers tell
        // the two methods apart.
        clock.steps = {31'900us, 40'200us, 45'700us};
        clock.install(rig.seams);

        const DiagCheckResult latency = run(rig.make().measureLatency());

        QVERIFY(latency.ok);
        QCOMPARE(latency.detail, QStringLiteral("3 次连接平均 38 ms（31ms / 40ms / 45ms）"));
        // The reported time is the truncated average itself, 38,000 µs, so it agrees with the
        // text.
        QCOMPARE(latency.elapsed, std::optional<microseconds>(38ms));
        QCOMPARE(clock.connects, 3);
    }

    void measureLatencyStopsAtTheFirstFailure()
    {
        Rig rig;
        SteppedClock clock;
        // The first connect succeeds and the second is refused; a count of 2 below proves that the
        // third is not tried and that no average is shown.
        clock.install(rig.seams, /*refusedOnConnect=*/2);

        const DiagCheckResult latency = run(rig.make().measureLatency());

        QVERIFY(!latency.ok);
        QCOMPARE(latency.detail, apiEndpoint() + QStringLiteral(" 连接失败：Connection refused"));
        QCOMPARE(clock.connects, 2);
    }

    void httpsProbe_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");

        // Any HTTP status proves that the host was reached, so error statuses pass as well.
        QTest::newRow("not found still answers") << 404 << QByteArray("<html>not here</html>");
        QTest::newRow("ok") << 200 << QByteArray(64 * 1024, 'x');
        QTest::newRow("server error") << 503 << QByteArray();
    }

    void httpsProbe()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        // The 404 row sets no reply and relies on what the fake answers for a path it does not
        // know.
        if (status != 404)
            KelvuTest::api().setReply(QStringLiteral("/"), FakeReply::raw(body, status, "text/html"));
        const QString root = KelvuTest::api().baseUrl().toString() + u'/';
        Rig rig;

        const DiagCheckResult probed = run(rig.make().httpsProbe(root));

        QVERIFY(probed.ok);
        QCOMPARE(probed.detail, root + QStringLiteral(" → HTTP ") + QString::number(status));
        QVERIFY(probed.elapsed);
        const FakeRequest request = KelvuTest::api().lastRequest(QStringLiteral("/"));
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.header("user-agent"), ServiceConfig::userAgent());
    }

    void httpsProbeDoesNotFollowRedirects()
    {
        // The redirect points to the second fake service, so following it would leave a request
        // there to be counted.
        const QByteArray elsewhere = KelvuTest::latest().baseUrl().toString().toUtf8() + "/moved";
        KelvuTest::api().setReply(QStringLiteral("/"),
                                  FakeReply::raw({}, 302, "text/plain").withHeader("location", elsewhere));
        const QString root = KelvuTest::api().baseUrl().toString() + u'/';
        Rig rig;

        const DiagCheckResult probed = run(rig.make().httpsProbe(root));

        QVERIFY(probed.ok);
        QCOMPARE(probed.detail, root + QStringLiteral(" → HTTP 302"));
        QCOMPARE(KelvuTest::latest().requests().size(), 0);
    }

    void httpsProbeFailures_data()
    {
        QTest::addColumn<int>("fault"); // -1: a closed port
        QTest::addColumn<QString>("reason"); // empty: the network layer's own text

        QTest::newRow("closed port") << -1 << QStringLiteral("Connection refused");
        QTest::newRow("no head") << int(RawFaultServer::Fault::StallBeforeHead) << QStringLiteral("等待响应超时");
        QTest::newRow("closed without reply") << int(RawFaultServer::Fault::CloseWithoutReply) << QString();
        QTest::newRow("body cut short") << int(RawFaultServer::Fault::TruncatedBody) << QString();
    }

    void httpsProbeFailures()
    {
        QFETCH(int, fault);
        QFETCH(QString, reason);
        RawFaultServer server;
        QVERIFY(server.start());
        // The closed-port row uses -1, which is no fault value; it is raised to 0 for the cast and
        // has no effect, because that row's address does not lead to this server.
        server.setFault(RawFaultServer::Fault(std::max(fault, 0)));
        server.setResponse(RawFaultServer::httpResponse(200, QByteArray(100, 'x')));
        // For the cut-short row the head announces 100 bytes and the connection closes after 10,
        // so a status line alone is not enough for success.
        server.setBodyBytesBeforeClose(10);
        const QString root = fault < 0 ? QStringLiteral("http://127.0.0.1:%1/").arg(KelvuTest::refusedPort())
                                       : server.baseUrl().toString() + u'/';
        Rig rig;

        const DiagCheckResult probed = run(rig.make().httpsProbe(root));

        QVERIFY(!probed.ok);
        const QString prefix = root + QStringLiteral(" 请求失败：");
        QVERIFY2(probed.detail.startsWith(prefix), qPrintable(probed.detail));
        // Without a fixed reason the wording belongs to the network layer, so the test asks only
        // that some text follows the prefix.
        if (!reason.isEmpty())
            QCOMPARE(probed.detail, prefix + reason);
        else
            QVERIFY(probed.detail.size() > prefix.size());
        // Failures are timed as well, unlike a DNS lookup that fails or times out.
        QVERIFY(probed.elapsed);
    }

    void businessApiCheck_data()
    {
        QTest::addColumn<bool>("hold");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("detail");

        QTest::newRow("envelope with code 1") << false << 200 << q("{'code':1,'msg':'ok','data':[]}") << true
                                              << QStringLiteral("业务接口 /v1/category/all 正常（code=1）");
        // The HTTP status is 200 here, so the verdict has to come from the code in the envelope,
        // and the service's own message is shown.
        QTest::newRow("refused by the service") << false << 200 << q("{'code':0,'msg':'维护中'}") << false
                                                << QStringLiteral("业务接口不可用：维护中");
        // A body that is not JSON is reported as a format error, without mentioning the status
        // 502.
        QTest::newRow("gateway page") << false << 502 << QByteArray("<html>bad gateway</html>") << false
                                      << QStringLiteral("业务接口不可用：服务器返回格式异常");
        QTest::newRow("no reply within the limit") << true << 200 << QByteArray() << false
                                                   << QStringLiteral("业务接口请求超时");
    }

    void businessApiCheck()
    {
        QFETCH(bool, hold);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, ok);
        QFETCH(QString, detail);
        const QString path = QStringLiteral("/v1/category/all");
        // Held replies leave the request unanswered, so the row's status and body play no part and
        // the 200 ms call limit decides.
        if (hold)
            KelvuTest::api().holdReplies(path);
        else
            KelvuTest::api().setReply(path, FakeReply::raw(body, status, "application/json"));
        Rig rig;

        const DiagCheckResult checked = run(rig.make().businessApiCheck());

        QCOMPARE(checked.ok, ok);
        QCOMPARE(checked.detail, detail);
        QVERIFY(checked.elapsed);
        // One request in every row, the timeout included, shows that the check does not retry.
        QCOMPARE(KelvuTest::api().requestCount(path), 1);
        // The check has to work for a signed-out user, so it sends no credentials.
        QVERIFY(!KelvuTest::api().lastRequest(path).hasHeader("authorization"));
        if (hold)
            // The call's limit is a coarse signal wait.
            QVERIFY(*checked.elapsed >= KelvuTest::earliestFiring(shortLimits().serviceCall) && *checked.elapsed < 2s);
    }

    void ipStackCheck_data()
    {
        QTest::addColumn<QStringList>("addresses");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("detail");

        QTest::newRow("both") << QStringList{"127.0.0.1", "::1"} << false << true
                              << QStringLiteral("IPv4 ✓ 127.0.0.1，IPv6 ✓ ::1");
        // One working family is enough to pass; the missing one is only pointed out in the text.
        QTest::newRow("IPv4 only") << QStringList{"127.0.0.1"} << false << true
                                   << QStringLiteral("IPv4 ✓ 127.0.0.1，IPv6 ✗，存在单栈异常");
        QTest::newRow("IPv6 only") << QStringList{"::1"} << false << true
                                   << QStringLiteral("IPv4 ✗，IPv6 ✓ ::1，存在单栈异常");
        QTest::newRow("nothing resolves") << QStringList() << false << false
                                          << QStringLiteral("IPv4 ✗，IPv6 ✗，双栈均不可达");
        // Gives the same text as when nothing resolves, so the result does not tell a failed
        // lookup from a refused connect.
        QTest::newRow("resolves, nothing connects") << QStringList{"127.0.0.1", "::1"} << true << false
                                                    << QStringLiteral("IPv4 ✗，IPv6 ✗，双栈均不可达");
    }

    void ipStackCheck()
    {
        QFETCH(QStringList, addresses);
        QFETCH(bool, refused);
        QFETCH(bool, ok);
        QFETCH(QString, detail);
        Rig rig;
        FakeLookup lookup;
        lookup.answer = hostInfo(addresses);
        lookup.install(rig.seams);
        // Every family's address reaches the fake over IPv4 loopback, so the test needs no IPv6 on the machine.
        QStringList connected;
        const quint16 port = refused ? KelvuTest::refusedPort() : KelvuTest::api().port();
        // Records the host the check asked for, not the loopback address really used, so the list
        // shows which families were tried.
        rig.seams.connectSocket = [&connected, port](QTcpSocket &socket, const QString &host, quint16) {
            connected.append(host);
            socket.connectToHost(QHostAddress::LocalHost, port);
        };

        const DiagCheckResult checked = run(rig.make().ipStackCheck());

        QCOMPARE(checked.ok, ok);
        QCOMPARE(checked.detail, detail);
        QVERIFY(!checked.elapsed);
        // Exactly one connect per resolved address, IPv4 before IPv6, and none when nothing
        // resolved.
        QCOMPARE(connected, addresses);
    }

    void multiDomainProbe()
    {
        ConfigOverride config;
        const quint16 video = KelvuTest::refusedPort();
        // Only the video host is broken, which makes one line fail while the other three still
        // have to succeed.
        config.apply([video](ServiceConfig &c) { c.videoBase = QUrl(QStringLiteral("https://127.0.0.1:%1").arg(video)); });
        // Read after the override, since the roots are derived from the current configuration.
        const QStringList roots = NetworkDiagnostics::probeRoots();
        Rig rig;

        const DiagCheckResult probed = run(rig.make().multiDomainProbe());

        // A single unreachable host fails the whole check, yet the others are still listed with
        // their own times.
        QVERIFY(!probed.ok);
        QVERIFY(!probed.elapsed);
        const QStringList lines = probed.detail.split(u'\n');
        QCOMPARE(lines.size(), 4);
        const QRegularExpression timed(QStringLiteral("^ · \\d+ ms$"));
        for (int i = 0; i < 3; ++i) {
            QVERIFY2(lines[i].startsWith(QStringLiteral("✓ ") + roots[i]), qPrintable(lines[i]));
            // Skips the tick and the space, two characters, and then the root, so that what
            // remains must be exactly the duration.
            QVERIFY2(timed.match(lines[i].mid(2 + roots[i].size())).hasMatch(), qPrintable(lines[i]));
        }
        // A failed host gets its cross and address alone, with neither a duration nor a reason.
        QCOMPARE(lines[3], QStringLiteral("✗ https://127.0.0.1:%1/").arg(video));
        QCOMPARE(KelvuTest::api().requestCount(QStringLiteral("/")), 2); // the web interface and the CDN
        QCOMPARE(KelvuTest::latest().requestCount(QStringLiteral("/")), 1);
    }

    void releaseProbeRootsAreTheServiceHosts()
    {
        ConfigOverride config;
        // Goes around apply() because the whole configuration is replaced; the guard above still
        // restores the old one.
        ServiceConfig::setCurrent(ServiceConfig::releaseDefaults());
        const ServiceConfig &release = ServiceConfig::current();
        // The order matters: it is the order of the lines in the multi-domain result, with the
        // video host last.
        const QStringList expected{
            QStringLiteral("https://") + release.apiHost() + u'/',
            QStringLiteral("https://") + release.latestHost() + u'/',
            QStringLiteral("https://") + release.cdnHost() + u'/',
            QStringLiteral("https://") + release.videoBase.host() + u'/',
        };
        QCOMPARE(NetworkDiagnostics::probeRoots(), expected);
    }

    void deviceInfoNamesThePlatform()
    {
        const QString summary = NetworkDiagnostics::deviceInfoSummary();
        // The details depend on the machine, so only the label and the separator are fixed here;
        // the system name is checked on Linux alone.
        QVERIFY2(summary.startsWith(QStringLiteral("系统：")) && summary.contains(QStringLiteral(" · ")),
                 qPrintable(summary));
#ifdef Q_OS_LINUX
        QVERIFY(summary.startsWith(QStringLiteral("系统：Linux · ")));
#endif
    }
};

// As the test class is defined in this .cpp, its generated .moc must be included once the class is
// complete.
KELVU_TEST_MAIN(TestNetworkDiagnostics)
#include "tst_network_diagnostics.moc"
