#include "fake_service/fake_service.h"
#include "fake_service/raw_fault_server.h"
#include "support/await_task.h"
#include "support/test_main.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace {
struct Outcome
{
    int status = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
};

QCoro::Task<Outcome> fetch(QNetworkAccessManager &network, QNetworkRequest request, QByteArray method = "GET",
                           QByteArray body = {})
{
    std::unique_ptr<QNetworkReply> reply(network.sendCustomRequest(request, method, body));
    co_await reply.get();
    Outcome outcome;
    outcome.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    outcome.error = reply->error();
    if (reply->isOpen())
        outcome.body = reply->readAll();
    co_return outcome;
}

QNetworkRequest requestTo(const QUrl &base, const QString &pathAndQuery)
{
    return QNetworkRequest(QUrl(base.toString() + pathAndQuery));
}
} // namespace

class TestFakeService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { KelvuTest::api().reset(); }

    void recordsQueryOrderHeadersAndBody()
    {
        FakeService &api = KelvuTest::api();
        QNetworkRequest request = requestTo(api.baseUrl(), QStringLiteral("/v1/echo?b=2&a=%E4%BD%A0+x&b=1"));
        request.setRawHeader("X-First", "1");
        request.setRawHeader("Content-Type", "application/json");
        const Outcome outcome =
            KelvuTest::await(fetch(m_network, request, "POST", QByteArrayLiteral("{\"k\":\"值\"}")));
        QCOMPARE(outcome.status, 404);

        QCOMPARE(api.requestCount(QStringLiteral("/v1/echo")), 1);
        const FakeRequest recorded = api.lastRequest(QStringLiteral("/v1/echo"));
        QCOMPARE(recorded.method, QByteArray("POST"));
        const QList<QPair<QString, QString>> expected = {{"b", "2"}, {"a", "你 x"}, {"b", "1"}};
        QCOMPARE(recorded.query, expected);
        QCOMPARE(recorded.rawQuery, QByteArray("b=2&a=%E4%BD%A0+x&b=1"));
        QCOMPARE(recorded.header("x-first"), QByteArray("1"));
        QCOMPARE(recorded.body, QByteArray("{\"k\":\"值\"}"));
        QCOMPARE(recorded.jsonBody()->at("k").get<std::string>(), std::string("值"));
    }

    void scriptedRepliesWinOverRoutes()
    {
        FakeService &api = KelvuTest::api();
        api.route(QStringLiteral("/v1/thing"), [](const FakeRequest &) {
            return FakeReply::envelope(Json("from route"));
        });
        api.enqueueReply(QStringLiteral("/v1/thing"), FakeReply::failure(7, QStringLiteral("once"), 500));

        const Outcome first = KelvuTest::await(fetch(m_network, requestTo(api.baseUrl(), "/v1/thing")));
        QCOMPARE(first.status, 500);
        QCOMPARE(JsonText::parse(first.body)->at("msg").get<std::string>(), std::string("once"));

        const Outcome second = KelvuTest::await(fetch(m_network, requestTo(api.baseUrl(), "/v1/thing")));
        QCOMPARE(second.status, 200);
        QCOMPARE(JsonText::parse(second.body)->at("data").get<std::string>(), std::string("from route"));
    }

    void heldRepliesAreReleasedInAnyOrder()
    {
        FakeService &api = KelvuTest::api();
        api.route(QStringLiteral("/v1/slow"), [](const FakeRequest &request) {
            return FakeReply::envelope(Json(JsonText::toStd(request.queryValue(QStringLiteral("n")))));
        });
        api.holdReplies(QStringLiteral("/v1/slow"));

        QList<QByteArray> order;
        auto one = [&](QString n) -> QCoro::Task<> {
            const Outcome outcome = co_await fetch(m_network, requestTo(api.baseUrl(), "/v1/slow?n=" + n));
            order.append(QByteArray::fromStdString(JsonText::parse(outcome.body)->at("data").get<std::string>()));
        };
        auto first = one(QStringLiteral("1"));
        auto second = one(QStringLiteral("2"));
        QVERIFY(api.waitForRequests(QStringLiteral("/v1/slow"), 2));
        QCOMPARE(api.heldCount(QStringLiteral("/v1/slow")), 2);
        api.releaseHeld(QStringLiteral("/v1/slow"), 1);
        KelvuTest::await(std::move(second));
        api.releaseHeld(QStringLiteral("/v1/slow"), 0);
        KelvuTest::await(std::move(first));
        QCOMPARE(order, (QList<QByteArray>{"2", "1"}));
    }

    void seedDataIsEmbedded()
    {
        const Json seed = loadSeed(QStringLiteral("selftest.json"));
        QCOMPARE(seed.at("greeting").get<std::string>(), std::string("你好"));
        // Key order of the file survives.
        QCOMPARE(seed.begin().key(), std::string("greeting"));
    }

    void rawFaults_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("expectedError");
        QTest::newRow("close without reply")
            << int(RawFaultServer::Fault::CloseWithoutReply) << int(QNetworkReply::RemoteHostClosedError);
        QTest::newRow("body cut short")
            << int(RawFaultServer::Fault::TruncatedBody) << int(QNetworkReply::RemoteHostClosedError);
        QTest::newRow("stall before the head")
            << int(RawFaultServer::Fault::StallBeforeHead) << int(QNetworkReply::OperationCanceledError);
        QTest::newRow("slow drip") << int(RawFaultServer::Fault::SlowDrip) << int(QNetworkReply::NoError);
    }
    void rawFaults()
    {
        QFETCH(int, fault);
        QFETCH(int, expectedError);
        RawFaultServer server;
        QVERIFY(server.start());
        server.setFault(RawFaultServer::Fault(fault));
        server.setResponse(RawFaultServer::httpResponse(200, QByteArrayLiteral("0123456789")));
        server.setBodyBytesBeforeClose(4);
        server.setDrip(3, 5);

        QNetworkRequest request = requestTo(server.baseUrl(), QStringLiteral("/media"));
        // Only the stall needs a limit to end; the others end by themselves.
        request.setTransferTimeout(RawFaultServer::Fault(fault) == RawFaultServer::Fault::StallBeforeHead ? 300 : 0);
        const Outcome outcome = KelvuTest::await(fetch(m_network, request));
        QCOMPARE(int(outcome.error), expectedError);
        // Qt retries a request once when a fresh connection closes before any reply.
        QVERIFY(server.connectionCount() >= 1);
        QVERIFY(server.requestHeads().value(0).startsWith("GET /media HTTP/1.1\r\n"));
        if (RawFaultServer::Fault(fault) == RawFaultServer::Fault::SlowDrip)
            QCOMPARE(outcome.body, QByteArray("0123456789"));
    }

private:
    QNetworkAccessManager m_network;
};

KELVU_TEST_MAIN(TestFakeService)
#include "tst_fake_service.moc"
