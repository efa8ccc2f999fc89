/*
 * Runs the HTTP download transport against local servers and checks what it sends, what it reports
 * and how it fails. A typical test queues a reply for a path, opens a connection, looks at the
 * status and lengths, and then drains the body chunk by chunk. HTTP error statuses are expected
 * back as ordinary connections, while network faults and timeouts surface as exceptions. The tests
 * share one media server, which is reset before each run, so replies must be queued again every
 * time.
 */
#include "core/download/download_exception.h"
#include "core/download/http_client_download_transport.h"
#include "core/network/service_config.h"
#include "fake_service/raw_fault_server.h"
#include "support/await_task.h"
#include "support/media_server.h"
#include "support/test_main.h"

#include <QCoroTimer>
#include <QTcpServer>

// Needed because the test tables keep their cells as QVariant, and MediaReply is used as a column
// type.
Q_DECLARE_METATYPE(MediaReply)

namespace {

using namespace std::chrono_literals;

// Byte i is (i * 7 + i / 251) modulo 256. The second term stops the pattern from repeating every
// 256 bytes: byte 0 is 0 but byte 256 is 1, so a body cut at the wrong offset does not compare
// equal.
QByteArray patterned(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 251) & 0xff);
    return bytes;
}

DownloadTransportSettings quickSettings()
{
    DownloadTransportSettings settings;
    // Short enough for quick tests, long enough that a loaded CI machine never trips them by accident.
    settings.headTimeout = 1000ms;
    // The slow drip row of bodyFailures() depends on this value: its pauses of 150 ms must stay
    // below it while their sum goes above it.
    settings.silenceLimit = 1000ms;
    return settings;
}

// Copies each chunk before asking for the next, since the view points into a buffer that the
// transport reuses. An empty optional marks the end of the body; a failure in next() passes
// through to the awaiting test. The connection is held by reference and must outlive the task.
QCoro::Task<QByteArray> readBody(DownloadConnection &connection)
{
    QByteArray body;
    while (const std::optional<QByteArrayView> chunk = co_await connection.next())
        body.append(*chunk);
    co_return body;
}

// The URL is taken by value so that it lives in the coroutine frame; the transport is only
// referenced and must outlive the task. Offset 0 asks for the whole file without a Range header.
QCoro::Task<std::unique_ptr<DownloadConnection>> open(DownloadTransport &transport, QUrl url, qint64 offset = 0)
{
    co_return co_await transport.connect(std::move(url), DownloadTransport::mediaHeaders(), offset);
}

// A port nothing listens on.
quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    // Port 0 made the system choose a free port. The number has to be read before close(), because
    // a server that is not listening reports port 0.
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace

// Qt Test calls initTestCase() once, init() before each test function and each data row, and a
// slot ending in _data to fill the table of the test it is named after.
class TestHttpClientDownloadTransport : public QObject
{
    Q_OBJECT

private:
    MediaServer m_media;
    // The lengths in the tables below follow from these 1000 bytes: a request from offset 400
    // leaves 600.
    const QByteArray m_file = patterned(1000);

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_media.start());
        m_media.setFile(QStringLiteral("/v/p1.mp4"), m_file);
    }

    // Keeps queued replies, recorded requests and connection counts of one test out of the next.
    // The file registered in initTestCase() has to survive this, as it is not set again.
    void init() { m_media.reset(); }

    void parsesContentRange_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("found");
        QTest::addColumn<qint64>("first");
        QTest::addColumn<qint64>("last");
        QTest::addColumn<qint64>("total");
        QTest::newRow("known total") << QByteArray("bytes 100-199/1000") << true << 100LL << 199LL << 1000LL;
        // A total given as * is reported as -1, and the range itself still counts as found.
        QTest::newRow("unknown total") << QByteArray("bytes 100-199/*") << true << 100LL << 199LL << -1LL;
        QTest::newRow("with equals sign") << QByteArray("bytes=0-9/10") << true << 0LL << 9LL << 10LL;
        QTest::newRow("unsatisfied form") << QByteArray("bytes */1000") << false << 0LL << 0LL << 0LL;
        QTest::newRow("missing") << QByteArray() << false << 0LL << 0LL << 0LL;
        QTest::newRow("other unit") << QByteArray("items 0-9/10") << false << 0LL << 0LL << 0LL;
        // The unit is matched with regard to case.
        QTest::newRow("upper case unit") << QByteArray("Bytes 0-9/10") << false << 0LL << 0LL << 0LL;
        // A total of 20 digits does not fit in qint64, whose maximum has 19. Only the total is
        // lost and becomes -1; first and last stay usable.
        QTest::newRow("too large to count")
            << QByteArray("bytes 0-9/99999999999999999999") << true << 0LL << 9LL << -1LL;
        // A backtracking pattern would take minutes on these.
        QTest::newRow("300,000 blanks") << ("bytes" + QByteArray(300000, ' ')) << false << 0LL << 0LL << 0LL;
        QTest::newRow("300,000 digits without a total")
            << ("bytes 0-" + QByteArray(300000, '7')) << false << 0LL << 0LL << 0LL;
        // There is no dash and no last position in this value, so the parser has to give up after
        // the long run of digits.
        QTest::newRow("300,000 digits before the dash")
            << ("bytes " + QByteArray(300000, '7') + "/1") << false << 0LL << 0LL << 0LL;
    }
    void parsesContentRange()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, found);
        const std::optional<ContentRange> range = parseContentRange(value);
        QCOMPARE(range.has_value(), found);
        // Rows without a range hold zeros only as filler, and the empty optional must not be
        // dereferenced below.
        if (!found)
            return;
        QFETCH(qint64, first);
        QFETCH(qint64, last);
        QFETCH(qint64, total);
        // The extra parentheses keep the commas inside the braces from splitting the macro
        // arguments.
        QCOMPARE(*range, (ContentRange{first, last, total}));
    }

    void sendsTheMediaHeaders_data()
    {
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<QByteArray>("range");
        QTest::newRow("from the start") << 0LL << QByteArray();
        // This offset lies beyond the 1000-byte file, yet connect() must still return normally, as
        // the test is only about the request.
        QTest::newRow("from 1 MiB") << 1048576LL << QByteArray("bytes=1048576-");
    }
    void sendsTheMediaHeaders()
    {
        QFETCH(qint64, offset);
        QFETCH(QByteArray, range);
        HttpClientDownloadTransport transport(quickSettings());
        DownloadHeaders headers = DownloadTransport::mediaHeaders();
        headers.append({QByteArrayLiteral("Accept"), QByteArrayLiteral("text/html")});
        KELVU_AWAIT(transport.connect(m_media.url(QStringLiteral("/v/p1.mp4")), headers, offset));

        // One call to connect() must cost exactly one request, with no probe beforehand.
        QCOMPARE(m_media.requests().size(), 1);
        const MediaRequest request = m_media.requests().first();
        QCOMPARE(request.method, QByteArray("GET"));
        // An empty expected range stands for a header that is absent, not for one with an empty
        // value.
        QCOMPARE(request.hasHeader("range"), !range.isEmpty());
        QCOMPARE(request.header("range"), range);
        QCOMPARE(request.header("user-agent"), ServiceConfig::userAgent());
        QCOMPARE(request.header("referer"), ServiceConfig::current().apiBase.toString().toUtf8() + '/');
        QCOMPARE(request.header("accept"), QByteArray("*/*"));
        // With identity the body is not compressed, so lengths and range offsets count bytes of
        // the file itself.
        QCOMPARE(request.header("accept-encoding"), QByteArray("identity"));
    }

    // Each row pairs a server reply with what the connection must report about it. In
    // contentLength and rangeTotal, -1 means unknown; rangeTotal is not looked at when rangeFirst
    // is -2.
    void answersKeepStatusAndLengths_data()
    {
        QTest::addColumn<MediaReply>("reply");
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("contentLength");
        QTest::addColumn<qint64>("rangeFirst"); // -2: no Content-Range
        QTest::addColumn<qint64>("rangeTotal");
        QTest::addColumn<QByteArray>("body");
        const QByteArray file = m_file;
        QTest::newRow("whole file") << MediaReply() << 0LL << 200 << 1000LL << -2LL << 0LL << file;
        QTest::newRow("resumed") << MediaReply() << 400LL << 206 << 600LL << 400LL << 1000LL << file.mid(400);
        // The server answers an offset of 400 with status 200 and all 1000 bytes. The transport
        // does not skip the first 400; the status tells the caller that the body starts at byte 0.
        QTest::newRow("range ignored") << MediaReply().ignoringRange() << 400LL << 200 << 1000LL << -2LL << 0LL
                                       << file;
        // Asked for byte 400, the server sends a 206 that starts at 0. The transport passes this
        // on unchanged, so a caller has to compare the range start with its own offset.
        QTest::newRow("wrong start")
            << MediaReply().withContentRange(MediaReply::ContentRangeForm::WrongStart) << 400LL << 206 << 1000LL
            << 0LL << 1000LL << file;
        QTest::newRow("unknown total")
            << MediaReply().withContentRange(MediaReply::ContentRangeForm::UnknownTotal) << 400LL << 206 << 600LL
            << 400LL << -1LL << file.mid(400);
        QTest::newRow("no content range")
            << MediaReply().withContentRange(MediaReply::ContentRangeForm::Omitted) << 400LL << 206 << 600LL
            << -2LL << 0LL << file.mid(400);
        QTest::newRow("no content length") << MediaReply().withoutContentLength() << 0LL << 200 << -1LL << -2LL
                                           << 0LL << file;
        QTest::newRow("past the end") << MediaReply() << 1000LL << 416 << 0LL << -2LL << 0LL << QByteArray();
        // An error status does not throw: the connection is returned and its body can be read like
        // any other.
        QTest::newRow("forbidden") << MediaReply::withStatus(403, "no") << 0LL << 403 << 2LL << -2LL << 0LL
                                   << QByteArray("no");
        QTest::newRow("gone") << MediaReply::withStatus(404, "gone") << 0LL << 404 << 4LL << -2LL << 0LL
                              << QByteArray("gone");
        QTest::newRow("server error") << MediaReply::withStatus(500, "oops") << 0LL << 500 << 4LL << -2LL << 0LL
                                      << QByteArray("oops");
    }
    void answersKeepStatusAndLengths()
    {
        QFETCH(MediaReply, reply);
        QFETCH(qint64, offset);
        QFETCH(int, status);
        QFETCH(qint64, contentLength);
        QFETCH(qint64, rangeFirst);
        QFETCH(qint64, rangeTotal);
        QFETCH(QByteArray, body);
        m_media.enqueueReply(QStringLiteral("/v/p1.mp4"), reply);
        HttpClientDownloadTransport transport(quickSettings());
        const std::unique_ptr<DownloadConnection> connection =
            KELVU_AWAIT(open(transport, m_media.url(QStringLiteral("/v/p1.mp4")), offset));

        QCOMPARE(connection->statusCode(), status);
        QCOMPARE(connection->contentLength(), contentLength);
        QCOMPARE(connection->contentRange().has_value(), rangeFirst != -2);
        if (rangeFirst != -2) {
            QCOMPARE(connection->contentRange()->first, rangeFirst);
            // An unknown total arrives as an optional holding -1, not as an empty optional.
            QCOMPARE(connection->contentRangeTotal(), std::optional<qint64>(rangeTotal));
        }
        QCOMPARE(KELVU_AWAIT(readBody(*connection)), body);
    }

    void followsRedirects()
    {
        // The Location is relative and has to be resolved against the address of the first
        // request.
        m_media.enqueueReply(QStringLiteral("/moved.mp4"), MediaReply::withStatus(302).withHeader(
                                                               "Location", "/v/p1.mp4"));
        HttpClientDownloadTransport transport(quickSettings());
        const std::unique_ptr<DownloadConnection> connection =
            KELVU_AWAIT(open(transport, m_media.url(QStringLiteral("/moved.mp4")), 400));
        QCOMPARE(connection->statusCode(), 206);
        // The offset must be repeated on the redirected request. If none was recorded, value(0)
        // yields a default request and the comparison fails instead of reading out of bounds.
        QCOMPARE(m_media.requestsTo(QStringLiteral("/v/p1.mp4")).value(0).header("range"),
                 QByteArray("bytes=400-"));
        QCOMPARE(KELVU_AWAIT(readBody(*connection)), m_file.mid(400));
    }

    void failuresAreClassified_data()
    {
        QTest::addColumn<QString>("address"); // "refused", "hang up", "stall" and "redirect" name a local server
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        const QString socket = QStringLiteral("网络连接失败，请检查网络后重试");
        const QString scheme = QStringLiteral("网络请求失败：只能下载 http 或 https 地址");
        QTest::newRow("refused port") << QStringLiteral("refused") << int(DownloadErrorKind::network) << socket;
        QTest::newRow("closed before the head")
            << QStringLiteral("hang up") << int(DownloadErrorKind::network) << socket;
        QTest::newRow("head never comes") << QStringLiteral("stall") << int(DownloadErrorKind::timeout)
                                          << QStringLiteral("连接超时，请稍后重试");
        // A file address reached through a redirect gives the general message, unlike one passed
        // in directly, which is refused with the scheme message.
        QTest::newRow("redirected to a file") << QStringLiteral("redirect") << int(DownloadErrorKind::network)
                                              << QStringLiteral("网络请求失败，请稍后重试");
        QTest::newRow("file address") << QStringLiteral("file:///etc/passwd") << int(DownloadErrorKind::network)
                                      << scheme;
        QTest::newRow("resource address") << QStringLiteral("qrc:/video.mp4") << int(DownloadErrorKind::network)
                                          << scheme;
        QTest::newRow("data address") << QStringLiteral("data:video/mp4;base64,AAAA")
                                      << int(DownloadErrorKind::network) << scheme;
        // Empty and relative addresses have no scheme to judge, so they get the invalid address
        // message instead.
        QTest::newRow("no address") << QString() << int(DownloadErrorKind::network)
                                    << QStringLiteral("网络请求失败：媒体地址无效");
        QTest::newRow("relative path") << QStringLiteral("v/p1.mp4") << int(DownloadErrorKind::network)
                                       << QStringLiteral("网络请求失败：媒体地址无效");
    }
    void failuresAreClassified()
    {
        QFETCH(QString, address);
        QFETCH(int, kind);
        QFETCH(QString, message);
        RawFaultServer raw;
        QVERIFY(raw.start());
        // For the four named cases this is just a placeholder that a branch below replaces; other
        // rows use the address as it stands.
        QUrl url(address);
        if (address == u"refused") {
            url = QUrl(QStringLiteral("http://127.0.0.1:%1/p1.mp4").arg(closedPort()));
        } else if (address == u"hang up") {
            raw.setFault(RawFaultServer::Fault::CloseWithoutReply);
            url = raw.baseUrl().resolved(QUrl(QStringLiteral("/p1.mp4")));
        } else if (address == u"stall") {
            // The head never arrives, so the headTimeout of 1000 ms ends the attempt.
            m_media.enqueueReply(QStringLiteral("/v/p1.mp4"), MediaReply().stallingBeforeHead());
            url = m_media.url(QStringLiteral("/v/p1.mp4"));
        } else if (address == u"redirect") {
            m_media.enqueueReply(QStringLiteral("/moved.mp4"),
                                 MediaReply::withStatus(302).withHeader("Location", "file:///etc/passwd"));
            url = m_media.url(QStringLiteral("/moved.mp4"));
        }
        HttpClientDownloadTransport transport(quickSettings());
        const DownloadException error = KELVU_AWAIT_FAILURE(DownloadException, open(transport, url));
        QCOMPARE(error.message(), message);
        QCOMPARE(int(error.kind()), kind);
    }

    void bodyArrivesInOneReusedBuffer()
    {
        // 3 MiB plus 17 bytes is 48 full chunks of 64 KiB and a remainder, so at least 49 reads
        // are needed and the last cannot fill the buffer.
        const QByteArray large = patterned(3 * 1024 * 1024 + 17);
        m_media.setFile(QStringLiteral("/v/large.mp4"), large);
        DownloadTransportSettings settings = quickSettings();
        settings.chunkBytes = 64 * 1024;
        HttpClientDownloadTransport transport(settings);
        const std::unique_ptr<DownloadConnection> connection =
            KELVU_AWAIT(open(transport, m_media.url(QStringLiteral("/v/large.mp4"))));

        QByteArray body;
        QSet<const char *> buffers;
        qsizetype largest = 0;
        // The captures live in the lambda object, not in the coroutine frame, so the lambda has to
        // be a named variable that outlives the task.
        auto read = [&]() -> QCoro::Task<> {
            while (const std::optional<QByteArrayView> chunk = co_await connection->next()) {
                buffers.insert(chunk->data());
                largest = std::max(largest, chunk->size());
                body.append(*chunk);
            }
        };
        KELVU_AWAIT(read());
        QCOMPARE(body, large);
        QVERIFY(largest <= settings.chunkBytes);
        // A single address across all reads shows that each chunk overwrites the one before.
        QCOMPARE(buffers.size(), 1);
    }

    // The bytesBefore column says how much of the file must reach the reader before the outcome,
    // whether that is a failure or a normal end.
    void bodyFailures_data()
    {
        QTest::addColumn<MediaReply>("reply");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<qsizetype>("bytesBefore");
        QTest::newRow("silent after 100 bytes") << MediaReply().stallingAfter(100) << QStringLiteral("timeout")
                                                << qsizetype(100);
        QTest::newRow("dropped after 100 bytes") << MediaReply().closingAfter(100) << QStringLiteral("dropped")
                                                 << qsizetype(100);
        // Slower in total than the silence limit, but never silent that long.
        QTest::newRow("slow drip") << MediaReply().dripping(100, 150) << QStringLiteral("complete")
                                   << qsizetype(1000);
    }
    void bodyFailures()
    {
        QFETCH(MediaReply, reply);
        QFETCH(QString, outcome);
        QFETCH(qsizetype, bytesBefore);
        m_media.enqueueReply(QStringLiteral("/v/p1.mp4"), reply);
        HttpClientDownloadTransport transport(quickSettings());
        const std::unique_ptr<DownloadConnection> connection =
            KELVU_AWAIT(open(transport, m_media.url(QStringLiteral("/v/p1.mp4"))));

        QByteArray body;
        QString seen = QStringLiteral("complete");
        auto read = [&]() -> QCoro::Task<> {
            try {
                while (const std::optional<QByteArrayView> chunk = co_await connection->next())
                    body.append(*chunk);
            } catch (const DownloadException &error) {
                // Any other DownloadException stores its own message as the outcome, so a failed
                // comparison shows what really happened.
                seen = error.kind() == DownloadErrorKind::timeout
                        && error.message() == u"下载超时（30 秒无数据），请检查网络后重试"
                    ? QStringLiteral("timeout")
                    : error.message();
            } catch (const DownloadStreamError &) {
                // A dropped connection has its own exception type, separate from
                // DownloadException; otherwise the handler above would take it first.
                seen = QStringLiteral("dropped");
            }
        };
        KELVU_AWAIT(read());
        QCOMPARE(seen, outcome);
        // Bytes delivered before the failure must be intact: the first 100 for the two broken
        // replies, all 1000 for the slow drip.
        QCOMPARE(body, m_file.left(bytesBefore));
    }

    void connectionsRunSideBySide()
    {
        // One reply is queued per download. Dripping keeps the connections open long enough to
        // overlap.
        for (int i = 0; i < 3; ++i)
            m_media.enqueueReply(QStringLiteral("/v/p1.mp4"), MediaReply().dripping(50, 30));
        HttpClientDownloadTransport transport(quickSettings());
        auto download = [&](qint64 offset) -> QCoro::Task<QByteArray> {
            const std::unique_ptr<DownloadConnection> connection =
                co_await open(transport, m_media.url(QStringLiteral("/v/p1.mp4")), offset);
            co_return co_await readBody(*connection);
        };
        // A QCoro task starts running when it is called, so all three downloads are under way
        // before the first is awaited. Awaiting each call in turn would bring the peak down to 1.
        auto first = download(0);
        auto second = download(100);
        auto third = download(900);
        QCOMPARE(KELVU_AWAIT(std::move(first)), m_file);
        QCOMPARE(KELVU_AWAIT(std::move(second)), m_file.mid(100));
        QCOMPARE(KELVU_AWAIT(std::move(third)), m_file.mid(900));
        QCOMPARE(m_media.peakConcurrentConnections(), 3);
    }

    void abortEndsAPendingRead()
    {
        m_media.enqueueReply(QStringLiteral("/v/p1.mp4"), MediaReply().stallingAfter(10));
        DownloadTransportSettings settings = quickSettings();
        // Raised well above the quick setting so that abort(), not the silence limit, ends the
        // read. A timeout would throw DownloadException, which the reader below does not catch.
        settings.silenceLimit = 10s;
        HttpClientDownloadTransport transport(settings);
        const std::unique_ptr<DownloadConnection> connection =
            KELVU_AWAIT(open(transport, m_media.url(QStringLiteral("/v/p1.mp4"))));

        qsizetype received = 0;
        bool ended = false;
        auto read = [&]() -> QCoro::Task<> {
            try {
                while (const std::optional<QByteArrayView> chunk = co_await connection->next())
                    received += chunk->size();
            } catch (const DownloadStreamError &) {
                ended = true;
            }
        };
        auto reading = read();
        // Once the 10 bytes are in, the reader is waiting inside next(), which is the state
        // abort() has to break.
        QVERIFY(KelvuTest::waitUntil([&] { return received == 10; }));
        // Runs from the event loop while the test awaits the reader. The second call checks that
        // aborting twice does no harm.
        QTimer::singleShot(0, [&] {
            connection->abort();
            connection->abort();
        });
        KELVU_AWAIT(std::move(reading));
        QVERIFY(ended);
        // The connection object still exists here, so it is abort() and not the destructor that
        // must have closed the socket.
        QVERIFY(KelvuTest::waitUntil([&] { return m_media.openConnections() == 0; }));
    }
};

KELVU_TEST_MAIN(TestHttpClientDownloadTransport)
#include "tst_http_client_download_transport.moc"
