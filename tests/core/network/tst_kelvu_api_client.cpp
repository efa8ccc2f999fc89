/*
 * Drives KelvuApiClient against local servers and checks both what a caller gets back, an
 * ApiResponse or a KelvuApiException, and what went over the wire. Ordinary requests go to the
 * shared fake service, whose recorded requests are then compared; broken connections, drips and
 * endless bodies come from socket servers that ApiBaseOverride points the client at. Each request
 * is a coroutine task that outcomeOf waits for and sorts into response, known failure or
 * unexpected exception. The fake service is reset before each row, and an override puts the
 * service configuration back when its scope ends.
 */
#include "core/network/kelvu_api_client.h"
#include "core/network/service_config.h"
#include "fake_service/fake_service.h"
#include "fake_service/raw_fault_server.h"
#include "support/await_task.h"
#include "support/json_shapes.h"
#include "support/refused_port.h"
#include "support/resident_memory.h"
#include "support/test_main.h"
#include "support/timer_bounds.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <limits>
#include <memory>
#include <vector>

using namespace std::chrono_literals;

namespace {

// JSON fixtures are written with single quotes.
QByteArray q(const char *text)
{
    // Every single quote is replaced, so a fixture cannot contain an apostrophe. A backslash in
    // front survives, which is how jsonBody spells an escaped double quote inside a string.
    return QByteArray(text).replace('\'', '"');
}

// Compared in full with the header in headersAndToken, so a change to the string the client sends
// has to be made here too.
const QByteArray userAgent = "Mozilla/5.0 (Linux; Android 10; K) AppleWebKit/537.36 (KHTML, like Gecko) "
                             "Chrome/131.0.0.0 Mobile Safari/537.36";

// What became of one request: either response or failure holds a value, or neither does and
// unexpected holds the exception's text. Tests check unexpected first, because with it set there
// is no failure to dereference.
struct Outcome
{
    std::optional<ApiResponse> response;
    std::optional<KelvuApiException> failure;
    QString unexpected; // any other exception, the hang included
};

// Takes the task by value and moves it into the wait, so each task can be awaited once. The
// timeout is the test's own guard against a hang and should lie well above the client limit under
// test.
Outcome outcomeOf(QCoro::Task<ApiResponse> task, int timeoutMs = 5000)
{
    Outcome outcome;
    try {
        outcome.response = KelvuTest::await(std::move(task), timeoutMs);
    } catch (const KelvuApiException &error) {
        // This handler has to stay ahead of the general one, which would take any exception
        // derived from std::exception and keep only its text, losing the code and the status.
        outcome.failure = error;
    } catch (const std::exception &error) {
        outcome.unexpected = QString::fromUtf8(error.what());
    }
    return outcome;
}

// A loopback listener whose accept queue is full, so the kernel drops further connection attempts and
// connecting stalls the way it does towards a host that does not answer.
class StalledListener
{
public:
    // Returns true once an attempt fails to complete within 200 ms, the sign that the queue is
    // full. If all eight attempts connect it returns false, so the test fails instead of timing a
    // connection that would have succeeded.
    bool start()
    {
        // Has to come before listen, which hands the backlog size to the system.
        m_server.setListenBacklogSize(0);
        if (!m_server.listen(QHostAddress::LocalHost))
            return false;
        // Without the pause Qt would accept the fillers as the event loop runs and empty the queue
        // again.
        m_server.pauseAccepting();
        // Fill the queue until a connection attempt no longer completes.
        for (int i = 0; i < 8; ++i) {
            auto filler = std::make_unique<QTcpSocket>();
            filler->connectToHost(QHostAddress::LocalHost, m_server.serverPort());
            const bool connected = filler->waitForConnected(200);
            // Kept even when it stalled: the open sockets and the pending attempt must last as
            // long as the listener, through the client's own attempt.
            m_fillers.push_back(std::move(filler));
            if (!connected)
                return true;
        }
        return false;
    }
    QUrl baseUrl() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort())); }

private:
    QTcpServer m_server;
    std::vector<std::unique_ptr<QTcpSocket>> m_fillers;
};

// Answers every connection with a fatal TLS handshake_failure alert.
class TlsAlertServer
{
public:
    bool start()
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            // One newConnection signal can stand for several waiting sockets, so the queue is
            // drained each time.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    socket->readAll();
                    // The length is given because the literal contains a zero byte. Writing waits
                    // for the client's first bytes, so the alert answers its opening message, and
                    // disconnectFromHost sends what is still buffered before it closes.
                    socket->write(QByteArray("\x15\x03\x03\x00\x02\x02\x28", 7));
                    socket->disconnectFromHost();
                });
            }
        });
        return m_server.listen(QHostAddress::LocalHost);
    }
    // The https scheme is what makes the client start a handshake with this plain TCP server.
    QUrl baseUrl() const { return QUrl(QStringLiteral("https://127.0.0.1:%1").arg(m_server.serverPort())); }

private:
    QTcpServer m_server;
};

// Points the client at another server for the length of a test.
class ApiBaseOverride
{
public:
    // Copies the current configuration, changes only its base address and installs the copy for
    // the whole process. The destructor restores the saved one, also when a failed check returns
    // early. Two overrides must end in the reverse order of their creation, or the older one's
    // address would come back.
    explicit ApiBaseOverride(const QUrl &base) : m_saved(ServiceConfig::current())
    {
        ServiceConfig config = m_saved;
        config.apiBase = base;
        ServiceConfig::setCurrent(config);
    }
    ~ApiBaseOverride() { ServiceConfig::setCurrent(m_saved); }

private:
    ServiceConfig m_saved;
};

// How the exchange breaks in transportFailures. The first three fail before any HTTP is spoken and
// share the cannot-connect message; the last two fail on an established connection and get the
// general request-failed one.
enum class Fault { RefusedPort, ConnectStall, TlsRefused, ClosedWithoutReply, BodyCutShort };

} // namespace

// Lets Fault be a QTest column type. The macro specialises a Qt template, so it has to stand
// outside the anonymous namespace.
Q_DECLARE_METATYPE(Fault)

class TestKelvuApiClient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before every data row, not just once per test function, so a row must set up all the
    // replies it needs.
    void init() { KelvuTest::api().reset(); }

    void envelope_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QVariant>("code"); // of a failure; null when it carries none
        QTest::addColumn<QByteArray>("data"); // of a success, compact

        // A success: HTTP 200, its message and its data. A failure: its status, message and code.
        const auto success = [](const char *row, const QByteArray &body, const QString &message,
                                const QByteArray &data = "null") {
            // The default data is the text null because a reply without data must read as a JSON
            // null.
            QTest::newRow(row) << 200 << body << true << message << QVariant() << data;
        };
        const auto failure = [](const char *row, int status, const QByteArray &body, const QString &message,
                                const QVariant &code) {
            QTest::newRow(row) << status << body << false << message << code << QByteArray();
        };
        const QString failed = QStringLiteral("请求失败");
        const QString badFormat = QStringLiteral("服务器返回格式异常");
        const QString notAnObject = QStringLiteral("服务器返回了无法识别的数据");
        const QString ok = QStringLiteral("ok");

        // A missing msg falls back to the request-failed text even though the reply is a success;
        // the fallback depends on msg alone, not on the outcome.
        success("code 1 without msg and data", q("{'code':1}"), failed);
        // The key z comes before a on purpose: a reader that sorts keys would dump them the other
        // way round and fail the comparison.
        success("data in the service's order", q("{'code':1,'msg':'ok','data':{'z':1,'a':[true,null]}}"), ok,
                q("{'z':1,'a':[true,null]}"));
        success("code 1.0", q("{'code':1.0,'msg':'ok'}"), ok);
        // A fractional code is cut to its whole part before it is compared, so 1.9 still counts as
        // 1 and the response carries code 1.
        success("code 1.9", q("{'code':1.9,'msg':'ok'}"), ok);
        success("msg 42", q("{'code':1,'msg':42}"), QStringLiteral("42"));
        // An empty msg is kept as it is; only a missing one brings the fallback text.
        success("empty msg", q("{'code':1,'msg':''}"), QString());

        // Without a code the HTTP status takes its place. Here that is 200, which is not 1, so the
        // reply is a failure despite its good status.
        failure("200 without code", 200, q("{'msg':'出错了'}"), QStringLiteral("出错了"), 200);
        failure("200 without code or msg", 200, q("{}"), failed, 200);
        failure("null code counts as missing", 200, q("{'code':null,'msg':'m'}"), QStringLiteral("m"), 200);
        failure("code 0", 200, q("{'code':0,'msg':'参数错误'}"), QStringLiteral("参数错误"), 0);
        // Success needs both an HTTP 200 and a code of 1. The failure still reports the envelope's
        // code, 1, next to the status 500.
        failure("500 with code 1", 500, q("{'code':1,'msg':'服务器错误'}"), QStringLiteral("服务器错误"), 1);
        failure("401 with code 401", 401, q("{'code':401,'msg':'请先登录'}"), QStringLiteral("请先登录"), 401);
        // Qt reports these statuses as protocol errors; the reply is still complete and its envelope decides.
        failure("400 with its envelope", 400, q("{'code':400,'msg':'参数不完整'}"), QStringLiteral("参数不完整"), 400);
        failure("418 with its envelope", 418, q("{'code':418,'msg':'茶壶'}"), QStringLiteral("茶壶"), 418);
        failure("404 without code", 404, q("{'msg':'不存在'}"), QStringLiteral("不存在"), 404);
        // 4294967297 is 2^32 + 1, so cutting it to 32 bits would leave 1 and turn this failure
        // into a success. It has to be clamped to the largest int instead.
        failure("code past 32 bits is not 1", 200, q("{'code':4294967297,'msg':'溢出'}"), QStringLiteral("溢出"),
                std::numeric_limits<int>::max());
        // A body that cannot be read as an envelope yields no code at all, not the HTTP status as
        // its substitute; the status is still reported separately.
        failure("502 with an HTML page", 502, "<html><body>Bad Gateway</body></html>", badFormat, {});
        failure("empty body", 200, {}, badFormat, {});
        failure("malformed UTF-8", 200, "{\"code\":1,\"msg\":\"\xC3\x28\"}", badFormat, {});
        // Text is not converted to a number for code, although a number is converted to text for
        // msg in the row with 42.
        failure("code as the text 1", 200, q("{'code':'1','msg':'ok'}"), badFormat, {});
        // Valid JSON that is not an object gets a message of its own, different from the one for a
        // body that does not parse.
        failure("top-level array", 200, q("[{'code':1}]"), notAnObject, {});
    }
    void envelope()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, succeeds);
        QFETCH(QString, message);
        QFETCH(QVariant, code);
        QFETCH(QByteArray, data);

        KelvuTest::api().setReply(QStringLiteral("/v1/envelope"),
                                  FakeReply::raw(body, status, QByteArrayLiteral("application/json")));
        KelvuApiClient client;
        const Outcome outcome = outcomeOf(client.get(QStringLiteral("/v1/envelope")));
        // Comes before the branches below: after an unexpected exception both optionals are empty,
        // and the failure branch would dereference one of them.
        QVERIFY2(outcome.unexpected.isEmpty(), qPrintable(outcome.unexpected));
        QCOMPARE(bool(outcome.response), succeeds);
        if (succeeds) {
            QCOMPARE(outcome.response->code, 1);
            QCOMPARE(outcome.response->message, message);
            QCOMPARE(JsonText::dumpUtf8(outcome.response->data), data);
        } else {
            QCOMPARE(outcome.failure->message(), message);
            QCOMPARE(QString::fromUtf8(outcome.failure->what()), message);
            QCOMPARE(outcome.failure->code().has_value(), !code.isNull());
            if (!code.isNull())
                QCOMPARE(*outcome.failure->code(), code.toInt());
            // Every failure here must carry its status, also when the body was unreadable. A
            // missing status reads as -1, which matches no row.
            QCOMPARE(outcome.failure->httpStatus().value_or(-1), status);
        }
    }

    void transportFailures_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<QString>("message");
        const QString connect = QStringLiteral("无法连接到 Kelvu，请检查网络后重试");
        const QString protocol = QStringLiteral("网络请求失败，请稍后重试");
        QTest::newRow("refused port") << Fault::RefusedPort << connect;
        QTest::newRow("connection stalls past the limit") << Fault::ConnectStall << connect;
        QTest::newRow("TLS handshake fails") << Fault::TlsRefused << connect;
        QTest::newRow("closed without a reply") << Fault::ClosedWithoutReply << protocol;
        QTest::newRow("body cut short") << Fault::BodyCutShort << protocol;
    }
    void transportFailures()
    {
        QFETCH(Fault, fault);
        QFETCH(QString, message);

        // All three are declared here so that whichever one a row starts outlives the request. The
        // override is declared after them, so the old address is back before any server goes away.
        RawFaultServer raw;
        StalledListener stalled;
        TlsAlertServer tls;
        QUrl base;
        switch (fault) {
        case Fault::RefusedPort:
            base = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(KelvuTest::refusedPort()));
            break;
        case Fault::ConnectStall:
            QVERIFY(stalled.start());
            base = stalled.baseUrl();
            break;
        case Fault::TlsRefused:
            QVERIFY(tls.start());
            base = tls.baseUrl();
            break;
        case Fault::ClosedWithoutReply:
        case Fault::BodyCutShort:
            QVERIFY(raw.start());
            raw.setFault(fault == Fault::BodyCutShort ? RawFaultServer::Fault::TruncatedBody
                                                      : RawFaultServer::Fault::CloseWithoutReply);
            raw.setResponse(RawFaultServer::httpResponse(200, q("{'code':1,'msg':'ok','data':[1,2,3]}")));
            // The cut falls inside the 36-byte body, right after {"code":1,"m, so what has arrived
            // is not complete JSON.
            raw.setBodyBytesBeforeClose(12);
            base = raw.baseUrl();
            break;
        }
        const ApiBaseOverride pointed(base);

        KelvuApiClient client(KelvuApiClient::Settings{300ms});
        QElapsedTimer elapsed;
        elapsed.start();
        // The wait of 3000 ms is ten times the connection limit, so a client that ignores its
        // limit shows up as unexpected rather than as a failure.
        const Outcome outcome = outcomeOf(client.get(QStringLiteral("/v1/fault")), 3000);
        QVERIFY2(outcome.unexpected.isEmpty(), qPrintable(outcome.unexpected));
        QVERIFY(outcome.failure);
        QCOMPARE(outcome.failure->message(), message);
        // No envelope was read, so there is no service code to report.
        QVERIFY(!outcome.failure->code());
        // The connection's limit is a precise timer.
        if (fault == Fault::ConnectStall)
            QVERIFY2(elapsed.elapsed() >= KelvuTest::earliestFiringMs(300, Qt::PreciseTimer)
                         && elapsed.elapsed() < 2000,
                     qPrintable(QString::number(elapsed.elapsed())));
    }

    // A reply slow to start (within the wait for its head) or slow to arrive is not cut by the connection limit.
    void slowRepliesAreNotCut_data()
    {
        QTest::addColumn<bool>("drip");
        QTest::addColumn<bool>("reuseConnection");
        QTest::newRow("head after the limit") << false << false;
        QTest::newRow("head after the limit on a reused connection") << false << true;
        QTest::newRow("body dripping past the limit") << true << false;
    }
    void slowRepliesAreNotCut()
    {
        QFETCH(bool, drip);
        QFETCH(bool, reuseConnection);

        KelvuApiClient client(KelvuApiClient::Settings{300ms});
        const QByteArray body = q("{'code':1,'msg':'ok','data':{'slow':true,'padding':'0123456789abcdef'}}");
        RawFaultServer raw;
        // Set only for the dripping row; the others stay with the fake service. Being declared
        // after raw, it restores the address before that server is destroyed.
        std::optional<ApiBaseOverride> pointed;
        if (drip) {
            QVERIFY(raw.start());
            raw.setFault(RawFaultServer::Fault::SlowDrip);
            raw.setResponse(RawFaultServer::httpResponse(200, body));
            // Ten bytes every 40 ms. The padding in the body is there to help stretch the transfer
            // beyond the 300 ms limit.
            raw.setDrip(10, 40);
            pointed.emplace(raw.baseUrl());
        } else {
            if (reuseConnection) {
                // A quick exchange first, so that the client has an open connection to reuse. The
                // slow request then has no connecting phase, and a limit still running while it
                // waits for the head would cut it. The quick reply is used up before the delayed
                // one is queued.
                KelvuTest::api().enqueueReply(QStringLiteral("/v1/slow"), FakeReply::envelope(Json()));
                QVERIFY(outcomeOf(client.get(QStringLiteral("/v1/slow"))).response);
            }
            // The delay is twice the client's connection limit, so a limit that also covered the
            // wait for the head would end the request.
            KelvuTest::api().enqueueReply(QStringLiteral("/v1/slow"),
                                          FakeReply::raw(body, 200, "application/json").withDelay(600));
        }

        QElapsedTimer elapsed;
        elapsed.start();
        const Outcome outcome = outcomeOf(client.get(QStringLiteral("/v1/slow")));
        QVERIFY2(outcome.unexpected.isEmpty(), qPrintable(outcome.unexpected));
        QVERIFY2(outcome.response, outcome.failure ? qPrintable(outcome.failure->message()) : "no response");
        QCOMPARE(outcome.response->data.value("slow", false), true);
        // Past the limit: the fake services delay and drip with precise single shots, 600 ms or 40 ms a chunk.
        QVERIFY2(elapsed.elapsed() >= 300, qPrintable(QString::number(elapsed.elapsed())));
    }

    // A body past the cap is refused as malformed, whether its length says so at once or only the bytes do,
    // and the client stops reading it: memory stays near the cap.
    void oversizedReplies_data()
    {
        QTest::addColumn<bool>("announced");
        QTest::newRow("1 GiB with its length announced") << true;
        QTest::newRow("1 GiB without a length") << false;
    }
    void oversizedReplies()
    {
        QFETCH(bool, announced);
        constexpr qint64 gib = qint64(1) << 30;
        // Connection: close is what lets a reply without Content-Length be valid HTTP: its body
        // ends when the connection does.
        HeaderList headers{{"Content-Type", "application/json"}, {"Connection", "close"}};
        if (announced)
            headers.append({"Content-Length", QByteArray::number(gib)});
        RawFaultServer raw;
        QVERIFY(raw.start());
        raw.setFault(RawFaultServer::Fault::StreamBody);
        // The body opens like an ordinary envelope with a long string as its data, so its
        // beginning gives the client no reason to stop; the size has to.
        raw.setResponse(RawFaultServer::httpHead(200, headers) + q("{'code':1,'data':'"));
        raw.setStreamedBody("0123456789abcdef", gib);
        const ApiBaseOverride pointed(raw.baseUrl());

        KelvuApiClient client;
        KelvuTest::ResidentPeak memory;
        const Outcome outcome = outcomeOf(client.get(QStringLiteral("/v1/huge")), 30000);
        QVERIFY2(outcome.unexpected.isEmpty(), qPrintable(outcome.unexpected));
        QVERIFY(outcome.failure);
        QCOMPARE(outcome.failure->message(), QStringLiteral("服务器返回格式异常"));
        // The head arrived before the body was refused, so the failure still knows its status.
        QCOMPARE(outcome.failure->httpStatus().value_or(-1), 200);
        const qint64 growth = memory.growthKiB();
        QVERIFY2(growth < 48 * 1024, qPrintable(QStringLiteral("%1 KiB").arg(growth)));
        // The bound on what the server sent is looser than the one on memory, because socket
        // buffers accept bytes the client never reads. Both lie far below the 1 GiB on offer.
        QVERIFY2(raw.streamedBytes() < 64 * 1024 * 1024, qPrintable(QString::number(raw.streamedBytes())));
    }

    void capBoundary_data()
    {
        QTest::addColumn<qint64>("slack");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("exactly the cap") << qint64(0) << true;
        QTest::newRow("one byte over") << qint64(-1) << false;
    }
    void capBoundary()
    {
        QFETCH(qint64, slack);
        QFETCH(bool, accepted);
        const QByteArray body = q("{'code':1,'msg':'ok','data':") + KelvuTest::longString(1000) + '}';
        KelvuTest::api().setReply(QStringLiteral("/v1/capped"),
                                  FakeReply::raw(body, 200, QByteArrayLiteral("application/json")));
        KelvuApiClient::Settings settings;
        // The cap is built from the body's own size: a slack of 0 makes the body fit exactly, and
        // -1 puts the cap one byte below it. The limit is therefore inclusive, and no fixed length
        // has to be kept in step with the fixture.
        settings.replyLimits.maxBodyBytes = body.size() + slack;
        KelvuApiClient client(settings);
        const Outcome outcome = outcomeOf(client.get(QStringLiteral("/v1/capped")));
        QVERIFY2(outcome.unexpected.isEmpty(), qPrintable(outcome.unexpected));
        QCOMPARE(bool(outcome.response), accepted);
        if (!accepted)
            QCOMPARE(outcome.failure->message(), QStringLiteral("服务器返回格式异常"));
    }

    // A body that keeps arriving is read however long it takes; one that stops for the stall limit fails as
    // timed out. The client's own limits, scaled down 10 times: a 30-second stall limit becomes three seconds,
    // a body trickling for 70 seconds (a byte every 2) seven, and one stopping after its first byte stalls.
    // Scaled down further, a machine loaded far beyond its cores held a drip past the limit.
    void slowBodies_data()
    {
        QTest::addColumn<int>("dripIntervalMs");
        QTest::addColumn<bool>("succeeds");
        // The 34 gaps of 200 ms add up to 6.8 s, more than twice the 3 s stall limit, yet each gap
        // is only a fifteenth of it. The row passes only if every arriving byte starts the stall
        // limit afresh.
        QTest::newRow("trickling for over two stall limits") << 200 << true;
        // A gap of 60 s is longer than the stall limit and than the 30 s the test waits, so the
        // second byte cannot arrive in time to matter.
        QTest::newRow("stopping after its first byte") << 60000 << false;
    }
    void slowBodies()
    {
        QFETCH(int, dripIntervalMs);
        QFETCH(bool, succeeds);
        const KelvuApiClient::Settings defaults;
        KelvuApiClient::Settings settings;
        // Derived from the client's default so that the test follows the real setting. The check
        // on 3000 then fails when that default changes, since the drip intervals of the rows are
        // chosen for this value.
        settings.replyLimits.bodyStall = defaults.replyLimits.bodyStall / 10;
        const qint64 stallMs = settings.replyLimits.bodyStall.count();
        QCOMPARE(stallMs, 3000);
        // A limit on the whole body must be off by default; with one set, the trickling row could
        // end by it and say nothing about stalls.
        QVERIFY(!settings.replyLimits.bodyTotal);

        // 35 bytes of body, one at a time.
        RawFaultServer raw;
        QVERIFY(raw.start());
        raw.setFault(RawFaultServer::Fault::DripBody);
        raw.setResponse(RawFaultServer::httpResponse(200, q("{'code':1,'msg':'ok','data':'slow'}")));
        raw.setDrip(1, dripIntervalMs);
        const ApiBaseOverride pointed(raw.baseUrl());

        KelvuApiClient client(settings);
        QElapsedTimer elapsed;
        elapsed.start();
        const Outcome outcome = outcomeOf(client.get(QStringLiteral("/v1/trickle")), 30000);
        QVERIFY2(outcome.unexpected.isEmpty(), qPrintable(outcome.unexpected));
        if (succeeds) {
            QVERIFY2(outcome.response, qPrintable(outcome.failure ? outcome.failure->message() : QString()));
            QCOMPARE(outcome.response->data, Json("slow"));
            // Past twice the stall limit, where the old limit on the whole body ended it: the server's drips are
            // precise single shots, 34 gaps of 200 ms.
            QVERIFY2(elapsed.elapsed() > 2 * stallMs, qPrintable(QString::number(elapsed.elapsed())));
            // The checks below belong to the row that stalls.
            return;
        }
        QVERIFY(outcome.failure);
        QCOMPARE(outcome.failure->message(), QStringLiteral("请求超时，请稍后重试"));
        QVERIFY(!outcome.failure->code());
        // The stall limit is a coarse timer.
        QVERIFY2(elapsed.elapsed() >= KelvuTest::earliestFiringMs(stallMs) && elapsed.elapsed() < stallMs + 3000,
                 qPrintable(QString::number(elapsed.elapsed())));
    }

    // Whatever the shape of a large reply, it is read in time linear in its size and keeps its key order.
    void replyShapes_data()
    {
        QTest::addColumn<QByteArray>("data");
        // What size() must give for the data: the number of members or elements, and 1 for a
        // string however long it is.
        QTest::addColumn<int>("size");
        QTest::newRow("100,000 keys in one object") << KelvuTest::manyKeys(100000) << 100000;
        QTest::newRow("100,000 one-key objects") << KelvuTest::manyObjects(100000) << 100000;
        QTest::newRow("1 MB string") << KelvuTest::longString(1 << 20) << 1;
        // The envelope is the first level.
        QTest::newRow("arrays at the nesting limit") << KelvuTest::nestedArrays(511) << 1;
    }
    void replyShapes()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, size);
        // Calls the reader directly, without a server or a request, so the row depends on parsing
        // alone.
        const ApiResponse response = KelvuApiClient::readEnvelope(200, q("{'code':1,'msg':'ok','data':") + data + '}');
        QCOMPARE(int(response.data.size()), size);
        // The dump must equal the input byte for byte, so a lost, reordered or reformatted member
        // fails even when the count is right.
        QCOMPARE(JsonText::dumpUtf8(response.data), data);
    }

    void beyondTheNestingLimitIsMalformed()
    {
        // The envelope's own object adds a level: 512 arrays make 513 in all, one more than the
        // 512 that replyShapes reads successfully with its 511 arrays.
        const QByteArray body = q("{'code':1,'data':") + KelvuTest::nestedArrays(512) + '}';
        try {
            KelvuApiClient::readEnvelope(200, body);
            QFAIL("a reply nested too deep was read");
        } catch (const KelvuApiException &error) {
            QCOMPARE(error.message(), QStringLiteral("服务器返回格式异常"));
        }
    }

    void redirects_data()
    {
        QTest::addColumn<bool>("sameOrigin");
        QTest::newRow("to the same origin") << true;
        QTest::newRow("to another host") << false;
    }
    void redirects()
    {
        QFETCH(bool, sameOrigin);

        FakeService &api = KelvuTest::api();
        FakeService &other = KelvuTest::latest();
        // init resets only the first service. The check further down that this one received no
        // request depends on clearing it here.
        other.reset();
        // A bare path stays with the service that sent the redirect, while an absolute address
        // leads to the second service.
        const QString target = sameOrigin ? QStringLiteral("/v1/moved")
                                          : other.baseUrl().toString() + QStringLiteral("/v1/moved");
        api.setReply(QStringLiteral("/v1/old"),
                     FakeReply::raw({}, 302, {}).withHeader("Location", target.toUtf8()));
        // Both services have an answer ready with different data, so a redirect followed to the
        // wrong place would show as a success with the wrong text, not as a missing reply.
        api.setReply(QStringLiteral("/v1/moved"), FakeReply::envelope(Json("here")));
        other.setReply(QStringLiteral("/v1/moved"), FakeReply::envelope(Json("elsewhere")));

        KelvuApiClient client;
        client.setAccessToken(QStringLiteral("secret-token"));
        const Outcome outcome = outcomeOf(client.get(QStringLiteral("/v1/old")));
        QVERIFY2(outcome.unexpected.isEmpty(), qPrintable(outcome.unexpected));
        if (sameOrigin) {
            QVERIFY(outcome.response);
            QCOMPARE(outcome.response->data, Json("here"));
            // Within the origin the token has to go along to the new address; the redirected
            // request is not to arrive signed out.
            QCOMPARE(api.lastRequest(QStringLiteral("/v1/moved")).header("authorization"), QByteArray("secret-token"));
        } else {
            QVERIFY(outcome.failure);
            QCOMPARE(outcome.failure->message(), QStringLiteral("网络请求失败，请稍后重试"));
            // The client must refuse before it contacts the other service at all, which also keeps
            // the token from it.
            QVERIFY(other.requests().isEmpty());
        }
    }

    void headersAndToken_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("sent");
        QTest::newRow("no token") << QString() << false;
        // Null and empty tokens both mean signed out: the header has to be absent, not present
        // with an empty value.
        QTest::newRow("empty token") << QStringLiteral("") << false;
        // The token is the entire header value. The client adds no scheme of its own; Bearer is
        // part of the stored text in this row.
        QTest::newRow("token exactly as stored") << QStringLiteral("Bearer abc.DEF-123") << true;
    }
    void headersAndToken()
    {
        QFETCH(QString, token);
        QFETCH(bool, sent);

        KelvuTest::api().setReply(QStringLiteral("/v1/me"), FakeReply::envelope(Json()));
        KelvuApiClient client;
        client.setAccessToken(token);
        QVERIFY(outcomeOf(client.get(QStringLiteral("/v1/me"))).response);

        const FakeRequest request = KelvuTest::api().lastRequest(QStringLiteral("/v1/me"));
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.header("user-agent"), userAgent);
        QCOMPARE(request.header("accept"), QByteArray("application/json"));
        QCOMPARE(request.hasHeader("authorization"), sent);
        if (sent)
            QCOMPARE(request.header("authorization"), token.toUtf8());
        // A GET has no body, so it must not declare a type for one either.
        QVERIFY(!request.hasHeader("content-type"));
        QVERIFY(request.body.isEmpty());
    }

    // A token checked on one request travels on that request alone.
    void perRequestToken_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("candidate");
        QTest::newRow("replaces the stored token") << QStringLiteral("stored") << QStringLiteral("candidate");
        // An empty candidate does not fall back to the stored token: the request goes out without
        // the header although the client is signed in.
        QTest::newRow("empty sends none") << QStringLiteral("stored") << QString();
        QTest::newRow("signed out") << QString() << QStringLiteral("candidate");
    }
    void perRequestToken()
    {
        QFETCH(QString, stored);
        QFETCH(QString, candidate);

        auto &api = KelvuTest::api();
        api.setReply(QStringLiteral("/v1/me"), FakeReply::envelope(Json()));
        KelvuApiClient client;
        client.setAccessToken(stored);
        QVERIFY(outcomeOf(client.getWithToken(candidate, QStringLiteral("/v1/me"))).response);
        const FakeRequest checked = api.lastRequest(QStringLiteral("/v1/me"));
        // Presence is checked apart from the value, because an absent header and an empty
        // candidate would compare equal below.
        QCOMPARE(checked.hasHeader("authorization"), !candidate.isEmpty());
        QCOMPARE(checked.header("authorization"), candidate.toUtf8());
        QCOMPARE(client.accessToken(), stored);

        // A plain request afterwards shows that the candidate was not kept, neither in accessToken
        // nor in what is sent.
        QVERIFY(outcomeOf(client.get(QStringLiteral("/v1/me"))).response);
        QCOMPARE(api.lastRequest(QStringLiteral("/v1/me")).header("authorization"), stored.toUtf8());
    }

    void query_data()
    {
        QTest::addColumn<ApiQuery>("query");
        QTest::addColumn<QByteArray>("rawQuery");
        // An entry with an invalid QVariant is dropped together with its key, and the remaining
        // ones keep their order.
        QTest::newRow("none left out, space as plus")
            << ApiQuery{{QStringLiteral("page"), 2},
                        {QStringLiteral("skip"), QVariant()},
                        {QStringLiteral("kw"), QStringLiteral("a b")}}
            << QByteArray("page=2&kw=a+b");
        QTest::newRow("booleans and reals")
            << ApiQuery{{QStringLiteral("on"), true}, {QStringLiteral("off"), false},
                        {QStringLiteral("ratio"), 1.5}}
            << QByteArray("on=true&off=false&ratio=1.5");
        // Names are encoded like values, so the space in k y becomes a plus, while a real plus
        // becomes %2B. A null QString is still sent, as empty=, unlike the invalid QVariant of the
        // first row.
        QTest::newRow("reserved and non-ASCII percent-encoded")
            << ApiQuery{{QStringLiteral("q"), QStringLiteral("é&=+/?#%")},
                        {QStringLiteral("k y"), QStringLiteral("~-._")},
                        {QStringLiteral("empty"), QString()}}
            << QByteArray("q=%C3%A9%26%3D%2B%2F%3F%23%25&k+y=~-._&empty=");
    }
    void query()
    {
        QFETCH(ApiQuery, query);
        QFETCH(QByteArray, rawQuery);

        KelvuTest::api().setReply(QStringLiteral("/v1/search"), FakeReply::envelope(Json()));
        KelvuApiClient client;
        QVERIFY(outcomeOf(client.get(QStringLiteral("/v1/search"), query)).response);
        QCOMPARE(KelvuTest::api().lastRequest(QStringLiteral("/v1/search")).rawQuery, rawQuery);
    }

    void formBody()
    {
        KelvuTest::api().setReply(QStringLiteral("/v1/form"), FakeReply::envelope(Json()));
        KelvuApiClient client;
        // The first value mixes non-ASCII text with a space, and the second pair puts the form's
        // own separators into both name and value. Left unescaped, a&b would split into two
        // fields.
        const ApiFormFields fields{{QStringLiteral("name"), QStringLiteral("张 三")},
                                   {QStringLiteral("a&b"), QStringLiteral("x=y+1")},
                                   {QStringLiteral("empty"), QString()}};
        QVERIFY(outcomeOf(client.postForm(QStringLiteral("/v1/form"), fields)).response);

        const FakeRequest request = KelvuTest::api().lastRequest(QStringLiteral("/v1/form"));
        QCOMPARE(request.method, QByteArray("POST"));
        // The fields must travel in the body alone, not in the address as well.
        QVERIFY(request.rawQuery.isEmpty());
        QCOMPARE(request.header("content-type"), QByteArray("application/x-www-form-urlencoded; charset=utf-8"));
        QCOMPARE(request.body, QByteArray("name=%E5%BC%A0+%E4%B8%89&a%26b=x%3Dy%2B1&empty="));
    }

    void jsonBody()
    {
        KelvuTest::api().setReply(QStringLiteral("/v1/json"), FakeReply::envelope(Json()));
        KelvuApiClient client;
        Json body = Json::object();
        // The keys are deliberately not in alphabetical order: they must be sent in the order they
        // were added. The null member must be sent too, whereas a query leaves out an entry
        // without a value.
        body["zeta"] = 1;
        body["alpha"] = nullptr;
        body["text"] = "中文 \"引号\"";
        body["list"] = Json::array({1.5, true});
        QVERIFY(outcomeOf(client.postJson(QStringLiteral("/v1/json"), body)).response);

        const FakeRequest request = KelvuTest::api().lastRequest(QStringLiteral("/v1/json"));
        QCOMPARE(request.method, QByteArray("POST"));
        QVERIFY(request.rawQuery.isEmpty());
        QCOMPARE(request.header("content-type"), QByteArray("application/json; charset=utf-8"));
        // Non-ASCII text is expected as plain UTF-8 rather than as escapes, and without spaces
        // between the tokens.
        QCOMPARE(request.body, q("{'zeta':1,'alpha':null,'text':'中文 \\'引号\\'','list':[1.5,true]}"));
    }

    void multipartBody_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("quotedName");
        QTest::newRow("plain name") << QStringLiteral("cover.png") << QByteArray("cover.png");
        QTest::newRow("non-ASCII name") << QStringLiteral("封面 1.webp") << QStringLiteral("封面 1.webp").toUtf8();
        // The quote, carriage return and line feed become %22, %0D and %0A, so the name can
        // neither close its quotes nor begin a header line. The rest, the colon and the space
        // included, stays as it was.
        QTest::newRow("quotes and line breaks cannot add headers")
            << QStringLiteral("a\"b\r\nX-Injected: 1.png") << QByteArray("a%22b%0D%0AX-Injected: 1.png");
    }
    void multipartBody()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, quotedName);

        // postMultipart takes no path from its caller; the upload is expected to arrive at this
        // one.
        const QString path = QStringLiteral("/v1/media/upload_image");
        KelvuTest::api().setReply(path, FakeReply::envelope(Json("https://cdn/x.png")));
        KelvuApiClient client;
        // The content holds a zero byte, line breaks and the beginning of something like a
        // boundary line, all of which must pass through unchanged. The explicit length of 16 keeps
        // the literal from ending at the zero byte.
        const QByteArray file("\x89PNG\r\n\x00\r\n--kelvu", 16);
        const Outcome outcome = outcomeOf(client.postMultipart(file, QStringLiteral("image/png"), fileName));
        QVERIFY(outcome.response);
        QCOMPARE(outcome.response->data, Json("https://cdn/x.png"));

        const FakeRequest request = KelvuTest::api().lastRequest(path);
        QCOMPARE(request.method, QByteArray("POST"));
        // The number in the boundary is not fixed, so it is captured from the header and the
        // expected body is built around it. This also proves that header and body use the same
        // boundary.
        const QRegularExpression typePattern(QStringLiteral("^multipart/form-data; boundary=(kelvu-boundary-\\d+)$"));
        const QRegularExpressionMatch type = typePattern.match(QString::fromLatin1(request.header("content-type")));
        QVERIFY2(type.hasMatch(), request.header("content-type").constData());
        const QByteArray boundary = type.captured(1).toLatin1();
        const QByteArray expected = "--" + boundary + "\r\n"
                                    "Content-Disposition: form-data; name=\"file\"; filename=\"" + quotedName + "\"\r\n"
                                    "Content-Type: image/png\r\n"
                                    "\r\n" + file + "\r\n"
                                    "--" + boundary + "--\r\n";
        QCOMPARE(request.body, expected);
    }

    void imageContentType_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("type");
        QTest::newRow("png") << QStringLiteral("a.png") << QStringLiteral("image/png");
        // The ending is matched without regard to case, as the webp row checks with mixed case.
        QTest::newRow("PNG in capitals") << QStringLiteral("SHOT.PNG") << QStringLiteral("image/png");
        QTest::newRow("gif") << QStringLiteral("a.gif") << QStringLiteral("image/gif");
        QTest::newRow("webp") << QStringLiteral("a.Webp") << QStringLiteral("image/webp");
        QTest::newRow("bmp") << QStringLiteral("a.bmp") << QStringLiteral("image/bmp");
        QTest::newRow("svg") << QStringLiteral("a.svg") << QStringLiteral("image/svg+xml");
        QTest::newRow("jpg") << QStringLiteral("a.jpg") << QStringLiteral("image/jpeg");
        // A name without a known ending counts as JPEG. The two rows below guard the match itself:
        // .png in the middle of a name does not count, nor do the letters png without a dot before
        // them.
        QTest::newRow("no extension") << QStringLiteral("picture") << QStringLiteral("image/jpeg");
        QTest::newRow("only the last ending counts") << QStringLiteral("a.png.jpg") << QStringLiteral("image/jpeg");
        QTest::newRow("ending without a dot") << QStringLiteral("apng") << QStringLiteral("image/jpeg");
    }
    void imageContentType()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, type);
        QCOMPARE(KelvuApiClient::imageContentType(fileName), type);
    }

    void cookiesAreNotKept()
    {
        // The cookie's path covers the next request too, so a client that kept cookies would send
        // it there, and its absence means it was dropped.
        KelvuTest::api().setReply(QStringLiteral("/v1/login"),
                                  FakeReply::envelope(Json()).withHeader("Set-Cookie", "session=abc; Path=/"));
        KelvuTest::api().setReply(QStringLiteral("/v1/next"), FakeReply::envelope(Json()));
        KelvuApiClient client;
        QVERIFY(outcomeOf(client.get(QStringLiteral("/v1/login"))).response);
        QVERIFY(outcomeOf(client.get(QStringLiteral("/v1/next"))).response);
        QVERIFY(!KelvuTest::api().lastRequest(QStringLiteral("/v1/next")).hasHeader("cookie"));
    }

    void requestsInFlightGetTheirOwnReplies()
    {
        FakeService &api = KelvuTest::api();
        // Each reply repeats the number from its own request, which makes a mix-up between callers
        // visible.
        api.route(QStringLiteral("/v1/echo"), [](const FakeRequest &request) {
            return FakeReply::envelope(Json(JsonText::toStd(request.queryValue(QStringLiteral("n")))));
        });
        api.holdReplies(QStringLiteral("/v1/echo"));
        KelvuApiClient client;
        std::vector<QCoro::Task<ApiResponse>> tasks;
        for (int n = 0; n < 3; ++n)
            tasks.push_back(client.get(QStringLiteral("/v1/echo"), {{QStringLiteral("n"), n}}));
        // Nothing has been awaited yet: calling get already starts the request. Waiting for all
        // three to be held makes sure that they are in flight together.
        QVERIFY(KelvuTest::waitUntil([&] { return api.heldCount(QStringLiteral("/v1/echo")) == 3; }));
        // Released last to first, so the replies come in the opposite order to the requests and
        // matching them by arrival would fail. Going down also leaves the indexes of those still
        // held unchanged.
        for (int index = 2; index >= 0; --index)
            api.releaseHeld(QStringLiteral("/v1/echo"), index);
        for (int n = 0; n < 3; ++n) {
            const Outcome outcome = outcomeOf(std::move(tasks[n]));
            QVERIFY(outcome.response);
            QCOMPARE(outcome.response->data, Json(std::to_string(n)));
        }
    }

    // A caller that stops waiting ends the requests it left behind; later requests are not affected.
    void abortPendingEndsRequestsInFlight()
    {
        FakeService &api = KelvuTest::api();
        api.holdReplies(QStringLiteral("/v1/slow"));
        api.setReply(QStringLiteral("/v1/next"), FakeReply::envelope(Json()));
        KelvuApiClient client;
        std::vector<QCoro::Task<ApiResponse>> tasks;
        for (int n = 0; n < 2; ++n)
            tasks.push_back(client.get(QStringLiteral("/v1/slow")));
        // Both requests must have reached the service before the abort, or the test would cover
        // only requests that were never sent.
        QVERIFY(KelvuTest::waitUntil([&] { return api.heldCount(QStringLiteral("/v1/slow")) == 2; }));

        client.abortPending();

        for (QCoro::Task<ApiResponse> &task : tasks) {
            // The held replies are not released, so only the abort can end these tasks; one it
            // missed would run into the 1000 ms wait and show as unexpected.
            const Outcome outcome = outcomeOf(std::move(task), 1000);
            QVERIFY2(outcome.unexpected.isEmpty(), qPrintable(outcome.unexpected));
            QVERIFY(outcome.failure);
            // An aborted request reports the same message as a failed connection, so a caller
            // cannot tell the two apart by the text.
            QCOMPARE(outcome.failure->message(), QStringLiteral("无法连接到 Kelvu，请检查网络后重试"));
        }
        // The abort covers only what was pending; the same client must go on working without being
        // set up again.
        QVERIFY(outcomeOf(client.get(QStringLiteral("/v1/next"))).response);
    }
};

KELVU_TEST_MAIN(TestKelvuApiClient)
#include "tst_kelvu_api_client.moc"
