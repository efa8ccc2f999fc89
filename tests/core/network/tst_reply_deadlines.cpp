#include "core/emoji/emoji_pack_store.h"
#include "core/network/image_network.h"
#include "core/network/kelvu_api_client.h"
#include "core/network/service_config.h"
#include "core/network/update_checker.h"
#include "core/widgets/service_picture.h"
#include "fake_service/raw_fault_server.h"
#include "features/latest/latest_kelvu_repository.h"
#include "support/await_task.h"
#include "support/resident_memory.h"
#include "support/test_main.h"

#include <QElapsedTimer>
#include <QQuickImageResponse>
#include <QSignalSpy>
#include <zlib.h>

#include <memory>

using namespace std::chrono_literals;

namespace {

// Every client that talks to the service or to a picture host, as its caller meets it.
enum class Client { WebInterface, Latest, EmojiPacks, ServicePicture, UpdateCheck };

// The limits shortened, each client through its own settings.
constexpr std::chrono::milliseconds shortHeadWait = 600ms;

// Points every service address at one server for the length of a test.
class ServiceOverride
{
public:
    explicit ServiceOverride(const QUrl &base) : m_saved(ServiceConfig::current())
    {
        ServiceConfig config = m_saved;
        config.apiBase = base;
        config.latestBase = base;
        ServiceConfig::setCurrent(config);
    }
    ~ServiceOverride() { ServiceConfig::setCurrent(m_saved); }

private:
    ServiceConfig m_saved;
};

// The picture limits for the length of a test.
class PictureLimitsOverride
{
public:
    explicit PictureLimitsOverride(std::chrono::milliseconds headWait) : m_saved(ImageNetwork::limits())
    {
        ImageNetwork::Limits limits = m_saved;
        limits.pace.headWait = headWait;
        ImageNetwork::setLimits(limits);
    }
    ~PictureLimitsOverride() { ImageNetwork::setLimits(m_saved); }

private:
    ImageNetwork::Limits m_saved;
};

// Fails the test on any warning Qt prints meanwhile (the network layer's "must only be called once" above all).
class WarningWatch
{
public:
    WarningWatch()
    {
        seen.clear();
        previous = qInstallMessageHandler(record);
    }
    ~WarningWatch() { qInstallMessageHandler(previous); }
    QStringList warnings() const { return seen; }

private:
    static void record(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (type == QtWarningMsg || type == QtCriticalMsg)
            seen.append(message);
        if (previous)
            previous(type, context, message);
    }
    static inline QtMessageHandler previous = nullptr;
    static inline QStringList seen;
};

// A gzip body of zeros that inflates to the size given, made once per size.
QByteArray gzipOfZeros(qint64 inflated)
{
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    const QByteArray zeros(1 << 20, '\0');
    QByteArray out;
    QByteArray chunk(1 << 16, Qt::Uninitialized);
    for (qint64 left = inflated; left > 0 || stream.avail_in > 0;) {
        const qint64 piece = std::min<qint64>(left, zeros.size());
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zeros.data()));
        stream.avail_in = uInt(piece);
        left -= piece;
        const int flush = left > 0 ? Z_NO_FLUSH : Z_FINISH;
        do {
            stream.next_out = reinterpret_cast<Bytef *>(chunk.data());
            stream.avail_out = uInt(chunk.size());
            deflate(&stream, flush);
            out.append(chunk.constData(), chunk.size() - stream.avail_out);
        } while (stream.avail_out == 0);
        if (flush == Z_FINISH)
            break;
    }
    deflateEnd(&stream);
    return out;
}

const QByteArray &gibibyteBomb()
{
    static const QByteArray bomb = gzipOfZeros(qint64(1) << 30);
    return bomb;
}

struct Failure
{
    QString message;
    QString unexpected; // a success, an error of another kind, or the test's own time running out
};

QString textOf(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const KelvuError &failure) {
        return failure.message();
    } catch (const std::exception &failure) {
        return QStringLiteral("unexpected: ") + QString::fromUtf8(failure.what());
    }
}

// Runs the client's request against the base and gives how it failed.
Failure failureOf(Client client, const QUrl &base, int timeoutMs)
{
    const ServiceOverride pointed(base);
    KelvuApiClient::Settings api;
    api.replyLimits.headWait = shortHeadWait;
    Failure failure;
    const auto expectFailure = [&](auto task) {
        try {
            KelvuTest::await(std::move(task), timeoutMs);
            failure.unexpected = QStringLiteral("it succeeded");
        } catch (const KelvuTest::AwaitTimeout &) {
            failure.unexpected = QStringLiteral("no answer in %1 ms").arg(timeoutMs);
        } catch (...) {
            failure.message = textOf(std::current_exception());
            if (failure.message.startsWith(u"unexpected: "))
                failure.unexpected = failure.message;
        }
    };
    switch (client) {
    case Client::WebInterface: {
        KelvuApiClient web(api);
        expectFailure(web.get(QStringLiteral("/v1/recommend/get")));
        break;
    }
    case Client::Latest: {
        LatestKelvuRepository::Settings settings;
        settings.replyLimits.headWait = shortHeadWait;
        LatestKelvuRepository latest(settings);
        expectFailure(latest.getLatest(QString()));
        break;
    }
    case Client::EmojiPacks: {
        EmojiPackStore store(api);
        expectFailure(store.load());
        break;
    }
    case Client::UpdateCheck: {
        HttpLimits limits;
        limits.head = shortHeadWait;
        expectFailure(UpdateChecker::fetch(base.toString() + u'/', std::make_unique<HttpClient>(), limits));
        break;
    }
    case Client::ServicePicture: {
        const PictureLimitsOverride shortened(shortHeadWait);
        ServicePictureProvider provider;
        const QUrl source = ServicePictureProvider::sourceFor(base.toString() + QStringLiteral("/cover.jpg"),
                                                              PictureDecode::Fill::Crop);
        std::unique_ptr<QQuickImageResponse> response(
            provider.requestImageResponse(source.path(QUrl::FullyEncoded).mid(1), QSize(160, 120)));
        QSignalSpy finished(response.get(), &QQuickImageResponse::finished);
        if (!finished.wait(timeoutMs)) {
            failure.unexpected = QStringLiteral("no answer in %1 ms").arg(timeoutMs);
            break;
        }
        std::unique_ptr<QQuickTextureFactory> texture(response->textureFactory());
        if (texture)
            failure.unexpected = QStringLiteral("it succeeded");
        failure.message = response->errorString();
        break;
    }
    }
    return failure;
}

void addClients()
{
    QTest::addColumn<Client>("client");
    QTest::addColumn<QString>("message");
}

} // namespace

Q_DECLARE_METATYPE(Client)

// A service that takes the request and never answers, and one whose small body inflates without end: each client
// fails, soon, with the text its caller shows, and nothing of it hangs, fills memory or makes Qt warn.
class TestReplyDeadlines : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aHeadThatNeverComesTimesOut_data()
    {
        addClients();
        QTest::newRow("web interface") << Client::WebInterface << QStringLiteral("请求超时，请稍后重试");
        QTest::newRow("latest content") << Client::Latest << QStringLiteral("最新内容服务请求超时，请稍后重试");
        QTest::newRow("emoji packs") << Client::EmojiPacks << QStringLiteral("请求超时，请稍后重试");
        QTest::newRow("service picture") << Client::ServicePicture << QStringLiteral("请求超时，请稍后重试");
        QTest::newRow("update check") << Client::UpdateCheck << QStringLiteral("等待响应超时");
    }
    void aHeadThatNeverComesTimesOut()
    {
        QFETCH(Client, client);
        QFETCH(QString, message);
        RawFaultServer silent;
        QVERIFY(silent.start());
        silent.setFault(RawFaultServer::Fault::StallBeforeHead);
        const WarningWatch warnings;

        QElapsedTimer elapsed;
        elapsed.start();
        const Failure failure = failureOf(client, silent.baseUrl(), 20000);
        QVERIFY2(failure.unexpected.isEmpty(), qPrintable(failure.unexpected));
        QCOMPARE(failure.message, message);
        // The request reached the server: the connection was up, only the answer's head was missing.
        QVERIFY(silent.connectionCount() >= 1);
        QVERIFY(!silent.requestHeads().isEmpty());
        // Coarse timers may fire 5% early; a loaded machine runs late.
        const qint64 waitMs = shortHeadWait.count();
        QVERIFY2(elapsed.elapsed() >= waitMs * 9 / 10 && elapsed.elapsed() < waitMs + 5000,
                 qPrintable(QString::number(elapsed.elapsed())));
        QVERIFY2(warnings.warnings().isEmpty(), qPrintable(warnings.warnings().join(u'\n')));
    }

    // 1 MB of gzip that inflates to 1 GiB, sent whole with its length.
    void aCompressedBombFailsAtOnce_data()
    {
        addClients();
        QTest::newRow("web interface") << Client::WebInterface << QStringLiteral("服务器返回格式异常");
        QTest::newRow("latest content") << Client::Latest << QStringLiteral("最新内容服务返回格式异常");
        QTest::newRow("emoji packs") << Client::EmojiPacks << QStringLiteral("服务器返回格式异常");
        // A picture is never asked for compressed: the body reaches the decoder as it came, which refuses it.
        QTest::newRow("service picture") << Client::ServicePicture << QStringLiteral("A compressed picture is not read");
        QTest::newRow("update check") << Client::UpdateCheck << QStringLiteral("更新清单格式不正确");
    }
    void aCompressedBombFailsAtOnce()
    {
        QFETCH(Client, client);
        QFETCH(QString, message);
        const QByteArray &bomb = gibibyteBomb();
        QVERIFY(bomb.size() < 2 * 1024 * 1024);
        RawFaultServer server;
        QVERIFY(server.start());
        server.setFault(RawFaultServer::Fault::Respond);
        server.setResponse(RawFaultServer::httpResponse(
            200, bomb, {{"Content-Type", "application/json"}, {"Content-Encoding", "gzip"}}));
        const WarningWatch warnings;
        KelvuTest::ResidentPeak memory;

        QElapsedTimer elapsed;
        elapsed.start();
        const Failure failure = failureOf(client, server.baseUrl(), 20000);
        QVERIFY2(failure.unexpected.isEmpty(), qPrintable(failure.unexpected));
        QCOMPARE(failure.message, message);
        QVERIFY2(elapsed.elapsed() < 1000, qPrintable(QString::number(elapsed.elapsed())));
        const qint64 growth = memory.growthKiB();
        QVERIFY2(growth < 64 * 1024, qPrintable(QStringLiteral("%1 KiB").arg(growth)));
        QVERIFY2(warnings.warnings().isEmpty(), qPrintable(warnings.warnings().join(u'\n')));
    }

    // Compressed answers within the cap still read as they did when Qt inflated them.
    void aCompressedAnswerReads()
    {
        const QByteArray json = R"({"code":1,"msg":"ok","data":{"packed":true}})";
        z_stream stream{};
        deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
        QByteArray gzip(256, Qt::Uninitialized);
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(json.data()));
        stream.avail_in = uInt(json.size());
        stream.next_out = reinterpret_cast<Bytef *>(gzip.data());
        stream.avail_out = uInt(gzip.size());
        QCOMPARE(deflate(&stream, Z_FINISH), Z_STREAM_END);
        gzip.resize(gzip.size() - stream.avail_out);
        deflateEnd(&stream);

        RawFaultServer server;
        QVERIFY(server.start());
        server.setFault(RawFaultServer::Fault::Respond);
        server.setResponse(RawFaultServer::httpResponse(
            200, gzip, {{"Content-Type", "application/json"}, {"Content-Encoding", "gzip"}}));
        const ServiceOverride pointed(server.baseUrl());
        KelvuApiClient client;
        const ApiResponse response = KELVU_AWAIT(client.get(QStringLiteral("/v1/packed")), 10000);
        QCOMPARE(response.data.value("packed", false), true);
        QVERIFY(server.requestHeads().first().toLower().contains("accept-encoding: gzip, deflate"));
    }
};

KELVU_GUI_TEST_MAIN(TestReplyDeadlines)
#include "tst_reply_deadlines.moc"
