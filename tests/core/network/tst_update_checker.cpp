/*
 * Checks the update check in two layers: the pure rules (comparing versions, completing an
 * accelerator base, reading manifest fields) and the fetch itself over loopback. For the fetch,
 * initTestCase points the manifest address at the fake service, and the tests then use that same
 * fake as accelerator, so a request arrives under a path that holds the whole manifest address.
 * Answers the fake cannot give, such as stalls, cut bodies and streams of 1 GiB, come from a
 * RawFaultServer, a refused port or a StalledListener. The tests tell failures apart by exception
 * type, kind and text, because a bad answer and a broken connection raise different exceptions.
 */
#include "core/config/user_preferences.h"
#include "core/network/service_config.h"
#include "core/network/update_checker.h"
#include "fake_service/fake_service.h"
#include "fake_service/raw_fault_server.h"
#include "support/await_task.h"
#include "support/refused_port.h"
#include "support/resident_memory.h"
#include "support/test_main.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>
#include <vector>

using namespace std::chrono_literals;

namespace {

// JSON fixtures are written with single quotes.
QByteArray q(const char *text)
{
    // Every single quote is replaced, so a fixture cannot hold an apostrophe in its text:
    // q("{'a':1}") gives {"a":1}.
    return QByteArray(text).replace('\'', '"');
}

// The manifest's own address, kept on loopback like every address a test sends.
QString manifestUrl()
{
    // The fake's port is part of the address, so it is asked for again at each call and not kept
    // in a constant.
    return KelvuTest::api().baseUrl().toString() + QStringLiteral("/orvane/kelvu_client/main/version.json");
}

// Where the fake receives the manifest request when the accelerator is the fake itself.
QString acceleratedPath()
{
    // An accelerator address is the base with the full target address behind it. With the fake as
    // base, the request path is therefore a slash followed by the manifest address, scheme and
    // host included.
    return u'/' + manifestUrl();
}

// Ends with the slash that a normalized base carries; the accelerator test cuts it off again to
// see it restored.
QString fakeBase()
{
    return KelvuTest::api().baseUrl().toString() + u'/';
}

// Limits for the three stages of a request: connecting, waiting for the head, reading the body.
// They add up to 2800 ms, which stays below the 5000 ms that the failure test awaits, so a stage's
// own limit ends the fetch and not the test's patience.
HttpLimits shortLimits()
{
    HttpLimits limits;
    limits.open = 2000ms;
    limits.head = 600ms;
    limits.body = 200ms;
    return limits;
}

// A plain function that hands on the task of UpdateChecker::fetch, not a coroutine of its own. The
// client is made anew for each call and its ownership passes to the fetch.
QCoro::Task<UpdateManifest> fetchShort(const QString &base)
{
    return UpdateChecker::fetch(base, std::make_unique<HttpClient>(2000ms), shortLimits());
}

// A loopback listener whose accept queue is full, so that connecting stalls as towards a silent host.
class StalledListener
{
public:
    // Fills the accept queue with connections until one no longer comes up. True means that the
    // next client will stall as well; false means that listening failed or that all eight fillers
    // connected, and then a test must not go on.
    bool start()
    {
        // Must come before listen(), which passes the backlog on to the system.
        m_server.setListenBacklogSize(0);
        if (!m_server.listen(QHostAddress::LocalHost))
            return false;
        // Otherwise the server would take waiting connections out of the queue whenever the event
        // loop runs, and the stall would end.
        m_server.pauseAccepting();
        // How many connections a backlog of 0 still lets through depends on the system, so the
        // queue is filled by trying and not by a fixed count.
        for (int i = 0; i < 8; ++i) {
            auto filler = std::make_unique<QTcpSocket>();
            filler->connectToHost(QHostAddress::LocalHost, m_server.serverPort());
            const bool connected = filler->waitForConnected(200);
            // Kept even when it did not connect: destroying a filler would close it and could free
            // its place in the queue.
            m_fillers.push_back(std::move(filler));
            if (!connected)
                return true;
        }
        // Eight connections came up, so this system does not stall here, and the caller's QVERIFY
        // reports that.
        return false;
    }
    // Holds a usable port only after start(), since the system picks the port when listening
    // begins.
    QString base() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort()); }

private:
    QTcpServer m_server;
    // Owns the sockets that occupy the queue. They must live as long as the stall is needed, thus
    // as long as the listener itself.
    std::vector<std::unique_ptr<QTcpSocket>> m_fillers;
};

} // namespace

// Each test slot takes its rows from the slot of the same name ending in _data, where there is
// one. The service configuration is set once for the whole run, while the fake's replies and
// request counts start anew for each row.
class TestUpdateChecker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before all tests. Only the manifest address is replaced; the other settings are
    // copied from the current configuration.
    void initTestCase()
    {
        ServiceConfig config = ServiceConfig::current();
        config.updateManifestUrl = manifestUrl();
        ServiceConfig::setCurrent(config);
    }

    // QtTest calls this before each row too, so a reply set or a request counted for one row
    // cannot reach the next.
    void init() { KelvuTest::api().reset(); }

    // The rows hold for a running program of version 1.6.1, build 57: build 57 is not newer, 58
    // is. Three numbers are compared first, and the build decides only when they are equal.
    void isNewer_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QVariant>("build"); // null for none
        QTest::addColumn<bool>("newer");

        const QVariant none;
        QTest::newRow("next patch without build") << "1.6.2" << none << true;
        QTest::newRow("same release, same build") << "1.6.1" << QVariant(57) << false;
        QTest::newRow("same release, next build") << "1.6.1" << QVariant(58) << true;
        QTest::newRow("same release, no build") << "1.6.1" << none << false;
        // Read as 1.6.0, which is older than 1.6.1, so build 99 is never weighed.
        QTest::newRow("two numbers read as x.y.0") << "1.6" << QVariant(99) << false;
        QTest::newRow("suffix ends the numbers") << "1.6.1-beta" << none << false;
        // The letter ends the reading before the first number. The result 0.0.0 is older than any
        // release, and the large build cannot lift it.
        QTest::newRow("leading letter reads as 0.0.0") << "v1.7.0" << QVariant(999) << false;
        QTest::newRow("major only") << "2" << none << true;
        QTest::newRow("fourth number ignored") << "1.6.1.9" << none << false;
        QTest::newRow("older minor, huge build") << "1.5.99" << QVariant(1000) << false;
        // As text "1.10.0" would sort before "1.6.1"; as numbers 10 is more than 6.
        QTest::newRow("numbers compare as numbers") << "1.10.0" << none << true;
        QTest::newRow("blanks around pieces") << " 1 . 6 . 2 " << none << true;
        // Reads as 1.0.0. Were the empty piece skipped, it would become 1.7 and count as newer.
        QTest::newRow("empty piece ends the numbers") << "1..7" << none << false;
        // Build 58 alone would beat 57, but an empty version reads as older than 1.6.1, so the
        // build does not count.
        QTest::newRow("empty version") << "" << QVariant(58) << false;
    }

    void isNewer()
    {
        QFETCH(QString, version);
        QFETCH(QVariant, build);
        QFETCH(bool, newer);
        // A default QVariant is null and stands for a release without a build, which differs from
        // a build of 0.
        const std::optional<qint64> buildNumber =
            build.isNull() ? std::nullopt : std::optional<qint64>(build.toLongLong());
        QCOMPARE(UpdateChecker::isNewer(version, buildNumber), newer);
    }

    // The rules in order: trim, take the built-in base if nothing is left, put https in front if
    // there is no scheme, and end with a slash.
    void normalizeBase_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("normalized");

        const QString builtIn = UserPreferences::defaultAcceleratorBase();
        QTest::newRow("empty") << "" << builtIn;
        // U+3000, the ideographic space, counts as blank like a space or a tab.
        QTest::newRow("blank") << " \t\u3000" << builtIn;
        QTest::newRow("no scheme, no slash") << "mirror.example/gh" << "https://mirror.example/gh/";
        QTest::newRow("http kept as it is") << "http://mirror.example/" << "http://mirror.example/";
        QTest::newRow("https, slash added") << "https://mirror.example" << "https://mirror.example/";
        QTest::newRow("trimmed first") << "\u3000 mirror.example/ \n" << "https://mirror.example/";
    }

    void normalizeBase()
    {
        QFETCH(QString, base);
        QFETCH(QString, normalized);
        QCOMPARE(UpdateChecker::normalizeBase(base), normalized);
    }

    // The download address goes behind the base unchanged, with its scheme and without escaping.
    void accelerateAppendsTheWholeAddress()
    {
        const QString download = QStringLiteral("https://repo.example/releases/v1.7.0/setup.exe");
        QCOMPARE(UpdateChecker::accelerate(QStringLiteral("mirror.example"), download),
                 QStringLiteral("https://mirror.example/https://repo.example/releases/v1.7.0/setup.exe"));
        const QString builtIn = UserPreferences::defaultAcceleratorBase();
        // The built-in base must already be in normalized form, or the plain concatenation
        // expected below would not match.
        QVERIFY(builtIn.startsWith(u"https://") && builtIn.endsWith(u'/'));
        QCOMPARE(UpdateChecker::accelerate(QString(), download), builtIn + download);
    }

    // The reading is lenient: a field that is missing, null or of an unusable type becomes empty,
    // and the rest of the release is still read.
    void releaseFields_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QVariant>("build"); // null for none
        QTest::addColumn<QString>("windowsUrl");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("notes");

        const QVariant none;
        QTest::newRow("complete")
            << q("{'version':'1.7.0','build':60,'name':'v1.7.0','date':'2025-03-01','notes':'fixes',"
                 "'urls':{'android':'https://r.example/a.apk','windows':'https://r.example/w.exe'},"
                 "'page':'https://r.example/v1.7.0'}")
            << "1.7.0" << QVariant(60) << "https://r.example/w.exe" << "v1.7.0" << "fixes";
        QTest::newRow("empty object") << q("{}") << "" << none << "" << "" << "";
        QTest::newRow("nulls count as missing")
            << q("{'version':null,'build':null,'name':null,'notes':null,'urls':{'windows':null}}") << "" << none
            << "" << "" << "";
        // Scalars in a text field are turned into text: 1.7 becomes "1.7" and true becomes "true".
        QTest::newRow("numbers as text") << q("{'version':1.7,'name':2,'notes':true}") << "1.7" << none << ""
                                         << "2" << "true";
        QTest::newRow("build as decimal text") << q("{'version':'1.6.1','build':'58'}") << "1.6.1" << QVariant(58)
                                               << "" << "" << "";
        QTest::newRow("build as other text") << q("{'version':'1.6.1','build':'abc'}") << "1.6.1" << none << ""
                                             << "" << "";
        // The fraction is cut off, not rounded: 58.9 gives 58.
        QTest::newRow("build as real") << q("{'build':58.9}") << "" << QVariant(58) << "" << "" << "";
        // A boolean is not taken for the number 1, unlike the text fields above, which accept it.
        QTest::newRow("build as bool") << q("{'build':true}") << "" << none << "" << "" << "";
        QTest::newRow("urls not an object") << q("{'urls':'https://r.example/w.exe'}") << "" << none << "" << ""
                                            << "";
        QTest::newRow("urls without windows") << q("{'urls':{'android':'https://r.example/a.apk'}}") << "" << none
                                              << "" << "" << "";
    }

    void releaseFields()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, version);
        QFETCH(QVariant, build);
        QFETCH(QString, windowsUrl);
        QFETCH(QString, name);
        QFETCH(QString, notes);

        // Dereferenced without a check, so each fixture must be valid JSON.
        const Json latest = *JsonText::parse(json);
        Json object = Json::object();
        object["latest"] = latest;
        // The number 7 is no release. It sits in the history to show that a bad entry there does
        // not spoil the latest release.
        object["history"] = Json::array({latest, 7});
        const UpdateManifest manifest = UpdateManifest::fromJson(object);
        QVERIFY(manifest.latest);
        const UpdateRelease &release = *manifest.latest;
        QCOMPARE(release.version, version);
        // Compared before the value, so that a build missing on one side only fails here and is
        // not passed over by the condition below.
        QCOMPARE(release.build.has_value(), !build.isNull());
        if (release.build)
            QCOMPARE(*release.build, build.toLongLong());
        QCOMPARE(release.windowsUrl, windowsUrl);
        QCOMPARE(release.name, name);
        QCOMPARE(release.notes, notes);
    }

    // A release in the history never steps in for a missing latest one, nor is one picked out of a
    // list.
    void latestThatIsNoRelease_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("missing") << q("{'history':[{'version':'9.0.0'}]}");
        QTest::newRow("null") << q("{'latest':null}");
        QTest::newRow("list") << q("{'latest':[{'version':'9.0.0'}]}");
        QTest::newRow("text") << q("{'latest':'9.0.0'}");
    }

    void latestThatIsNoRelease()
    {
        QFETCH(QByteArray, json);
        QVERIFY(!UpdateManifest::fromJson(*JsonText::parse(json)).latest);
    }

    void fetchReadsTheManifestThroughTheAccelerator()
    {
        const QByteArray manifest = q("{'latest':{'version':'1.6.1','build':'58','name':'v1.6.1 hotfix',"
                                      "'date':'2025-04-02','notes':'','urls':{'windows':'https://r.example/w.exe'},"
                                      "'page':''},'history':[]}");
        KelvuTest::api().setReply(acceleratedPath(), FakeReply::raw(manifest, 200, "application/json"));

        // Blanks in front and no slash at the end: the fetch must normalize the base itself, or
        // its request would miss the path that has the reply.
        const UpdateManifest fetched = KELVU_AWAIT(fetchShort(QStringLiteral("  ") + fakeBase().chopped(1)));

        QVERIFY(fetched.latest);
        QCOMPARE(fetched.latest->name, QStringLiteral("v1.6.1 hotfix"));
        QCOMPARE(fetched.latest->date, QStringLiteral("2025-04-02"));
        // The version equals the running one, so this holds only because the build given as the
        // text '58' was read as a number.
        QVERIFY(UpdateChecker::isNewer(fetched.latest->version, fetched.latest->build));
        QCOMPARE(KelvuTest::api().requestCount(acceleratedPath()), 1);
        const FakeRequest request = KelvuTest::api().lastRequest(acceleratedPath());
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.header("accept"), QByteArray("application/json"));
        // The request goes through an accelerator, so it must not carry a cookie.
        QVERIFY(request.header("cookie").isEmpty());
    }

    // The kinds travel as int, which a test column takes without registering a metatype.
    void fetchFailsOnAnswersThatAreNoManifest_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");

        const int status = int(UpdateCheckException::Kind::status);
        const int format = int(UpdateCheckException::Kind::format);
        const QByteArray manifest = q("{'latest':{'version':'9.0.0'}}");
        QTest::newRow("not modified") << 304 << QByteArray() << status << QStringLiteral("更新服务器返回 304");
        // The body is a valid manifest, which shows that the status is judged before the body is
        // read as one.
        QTest::newRow("not found") << 404 << manifest << status << QStringLiteral("更新服务器返回 404");
        // A success code is not enough: 204 counts as a wrong status, not as a wrong format.
        QTest::newRow("no content") << 204 << QByteArray() << status << QStringLiteral("更新服务器返回 204");
        QTest::newRow("list") << 200 << q("[{'version':'9.0.0'}]") << format << QStringLiteral("更新清单格式不正确");
        QTest::newRow("text value") << 200 << q("'9.0.0'") << format << QStringLiteral("更新清单格式不正确");
        QTest::newRow("html page") << 200 << QByteArray("<html>mirror down</html>") << format
                                   << QStringLiteral("更新清单不是有效的 JSON");
        // 0xC3 opens a sequence of two bytes, but 0x28 cannot continue it. The JSON around it is
        // well formed, so only the encoding can be the reason for the failure.
        QTest::newRow("malformed utf-8") << 200 << QByteArray("{\"latest\":{\"name\":\"\xC3\x28\"}}") << format
                                         << QStringLiteral("更新清单不是有效的 JSON");
    }

    void fetchFailsOnAnswersThatAreNoManifest()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, kind);
        QFETCH(QString, message);
        KelvuTest::api().setReply(acceleratedPath(), FakeReply::raw(body, status, "application/json"));

        const UpdateCheckException error = KELVU_AWAIT_FAILURE(UpdateCheckException, fetchShort(fakeBase()));

        QCOMPARE(int(error.kind()), kind);
        QCOMPARE(error.message(), message);
        if (error.kind() == UpdateCheckException::Kind::status)
            QCOMPARE(error.status(), std::optional<int>(status));
    }

    // A manifest is a few KB: a body over the cap is refused as none, whether its length says so at once, only
    // the bytes do, or it comes in chunks, and the client stops reading it, so memory stays near the cap.
    void oversizedManifests_data()
    {
        QTest::addColumn<QByteArray>("framing"); // "length", "none" (ends with the connection) or "chunked"
        QTest::addColumn<qint64>("size");        // of the body as sent
        QTest::addColumn<bool>("accepted");

        // The cap itself is still accepted and one byte more is not, both with a length announced
        // and with the bytes only counted.
        constexpr qint64 cap = UpdateChecker::maxManifestBytes;
        constexpr qint64 gib = qint64(1) << 30;
        QTest::newRow("exactly the cap, announced") << QByteArray("length") << cap << true;
        QTest::newRow("one byte over, announced") << QByteArray("length") << cap + 1 << false;
        QTest::newRow("exactly the cap, counted") << QByteArray("none") << cap << true;
        QTest::newRow("one byte over, counted") << QByteArray("none") << cap + 1 << false;
        QTest::newRow("1 GiB with its length announced") << QByteArray("length") << gib << false;
        QTest::newRow("1 GiB without a length") << QByteArray("none") << gib << false;
        QTest::newRow("1 GiB in chunks") << QByteArray("chunked") << gib << false;
    }
    void oversizedManifests()
    {
        QFETCH(QByteArray, framing);
        QFETCH(qint64, size);
        QFETCH(bool, accepted);

        // A manifest followed by blanks, which JSON allows, up to the size.
        const QByteArray manifest = q("{'latest':{'version':'9.0.0'}}");
        // With the framing "none" the close is what ends the body, so the connection must not be
        // kept open.
        HeaderList headers{{"Content-Type", "application/json"}, {"Connection", "close"}};
        QByteArray start = manifest;
        QByteArray filler(16, ' ');
        if (framing == "length")
            headers.append({"Content-Length", QByteArray::number(size)});
        if (framing == "chunked") {
            headers.append({"Transfer-Encoding", QByteArray("chunked")});
            // A chunk starts with its size in hex: the manifest has 30 bytes, so its chunk begins
            // with 1e.
            start = QByteArray::number(manifest.size(), 16) + "\r\n" + manifest + "\r\n";
            // Hex 10 is the 16 blanks. Each piece is 22 bytes on the wire, so 1 GiB as sent still
            // carries about 745 MiB of body.
            filler = "10\r\n" + filler + "\r\n";
        }
        RawFaultServer raw;
        QVERIFY(raw.start());
        raw.setFault(RawFaultServer::Fault::StreamBody);
        raw.setResponse(RawFaultServer::httpHead(200, headers) + start);
        // The manifest is already in the response, so the stream supplies only the rest up to the
        // size.
        raw.setStreamedBody(filler, size - manifest.size());

        // Wide limits, so that the size of the body decides the outcome and not a timeout on a
        // slow machine.
        HttpLimits limits;
        limits.open = 5000ms;
        limits.head = 5000ms;
        limits.body = 20000ms;
        // Made before the fetch starts, so that the growth covers all of its reading.
        KelvuTest::ResidentPeak memory;
        auto fetch = UpdateChecker::fetch(raw.baseUrl().toString() + u'/', std::make_unique<HttpClient>(5000ms), limits);
        if (accepted) {
            const UpdateManifest fetched = KELVU_AWAIT(std::move(fetch), 30000);
            QVERIFY(fetched.latest);
            QCOMPARE(fetched.latest->version, QStringLiteral("9.0.0"));
        } else {
            const UpdateCheckException error = KELVU_AWAIT_FAILURE(UpdateCheckException, std::move(fetch), 30000);
            QCOMPARE(int(error.kind()), int(UpdateCheckException::Kind::format));
            QCOMPARE(error.message(), QStringLiteral("更新清单格式不正确"));
        }
        const qint64 growth = memory.growthKiB();
        QVERIFY2(growth < 24 * 1024, qPrintable(QStringLiteral("%1 KiB").arg(growth)));
        // Looser than the cap, because the server may have sent more than the client read before
        // it stopped, with the surplus held in socket buffers.
        QVERIFY2(raw.streamedBytes() < 64 * 1024 * 1024, qPrintable(QString::number(raw.streamedBytes())));
    }

    // The negative values are no faults of the server; they send the fetch to another address.
    void fetchFailsWhenTheServerDoesNotAnswer_data()
    {
        QTest::addColumn<int>("fault"); // -1: a closed port, -2: a listener that never accepts
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message"); // empty: the network layer's own text

        const int network = int(HttpClientException::Kind::network);
        const int timeout = int(HttpClientException::Kind::timeout);
        QTest::newRow("closed port") << -1 << network << QString();
        QTest::newRow("connection never comes up") << -2 << timeout << QStringLiteral("连接超时");
        QTest::newRow("no head") << int(RawFaultServer::Fault::StallBeforeHead) << timeout
                                 << QStringLiteral("等待响应超时");
        QTest::newRow("body cut short") << int(RawFaultServer::Fault::TruncatedBody) << network << QString();
        QTest::newRow("body too slow") << int(RawFaultServer::Fault::SlowDrip) << timeout
                                       << QStringLiteral("读取响应超时");
    }

    void fetchFailsWhenTheServerDoesNotAnswer()
    {
        QFETCH(int, fault);
        QFETCH(int, kind);
        QFETCH(QString, message);

        RawFaultServer server;
        QVERIFY(server.start());
        // A negative marker becomes 0 to give a valid fault. It has no effect then, since the base
        // below no longer points at this server.
        server.setFault(RawFaultServer::Fault(std::max(fault, 0)));
        // The head comes in the first chunk; the whole body would take seconds.
        const QByteArray notes(2000, 'x');
        server.setResponse(
            RawFaultServer::httpResponse(200, "{\"latest\":{\"version\":\"9.0.0\",\"notes\":\"" + notes + "\"}}"));
        server.setBodyBytesBeforeClose(5);
        server.setDrip(64, 40);
        StalledListener stalled;
        QString base = server.baseUrl().toString() + u'/';
        if (fault == -1)
            base = QStringLiteral("http://127.0.0.1:%1/").arg(KelvuTest::refusedPort());
        // Started only for its own row, since filling the queue takes time and may fail on a
        // system that does not stall.
        if (fault == -2) {
            QVERIFY(stalled.start());
            base = stalled.base();
        }

        auto fetch = UpdateChecker::fetch(base, std::make_unique<HttpClient>(300ms), shortLimits());
        const HttpClientException error = KELVU_AWAIT_FAILURE(HttpClientException, std::move(fetch), 5000);

        // Connection trouble surfaces as HttpClientException, unlike a wrong status or format,
        // which the tests above meet as UpdateCheckException.
        QCOMPARE(int(error.kind()), kind);
        // The network layer's wording may differ between systems, so those rows only ask for some
        // text.
        if (message.isEmpty())
            QVERIFY(!error.message().isEmpty());
        else
            QCOMPARE(error.message(), message);
    }
};

KELVU_TEST_MAIN(TestUpdateChecker)
#include "tst_update_checker.moc"
