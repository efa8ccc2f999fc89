/*
 * Checks how a video file is sent to object storage with a signed PUT. The first tests look at the
 * request alone: date, text to sign, signature and escaped address, with a fixed moment so that
 * the results are reproducible. The others run uploadVideoToOss on files in a temporary folder,
 * with settings.origin leading it to a loopback server in place of the host named in the
 * credential. The fake service supplies chosen replies and records the request, while CountingSink
 * only counts bytes, which suits a file of 200 MB and cases where nothing may be sent at all.
 * Refusals are also searched for the token and the secret.
 */
#include "core/common/clock.h"
#include "core/network/kelvu_api_client.h"
#include "core/network/vod_uploader.h"
#include "fake_service/fake_service.h"
#include "support/await_task.h"
#include "support/refused_port.h"
#include "support/resident_memory.h"
#include "support/test_main.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

using namespace std::chrono_literals;

namespace {

// A complete credential in which only the parts under test vary. Its host is not a real one, so a
// test that sends must also set settings.origin.
VideoUploadAuth credential(const QString &token, const QString &fileName = QStringLiteral("sv/demo/a.mp4"),
                           const QString &secret = QStringLiteral("demo-secret-kelvu"))
{
    VideoUploadAuth::Values values;
    values.videoId = QStringLiteral("v-1");
    values.accessKeyId = QStringLiteral("STS.demo-key");
    values.accessKeySecret = secret;
    values.securityToken = token;
    values.endpoint = QStringLiteral("oss-cn-shanghai.example.test");
    values.bucket = QStringLiteral("kelvu-bucket");
    values.fileName = fileName;
    return VideoUploadAuth(values);
}

// 1994-11-06 08:49:37 UTC.
const QDateTime fixedMoment = QDateTime(QDate(1994, 11, 6), QTime(8, 49, 37), Qt::UTC);

// Keeps empty pieces, so an empty line within the signed text and a newline at its end both show
// in a comparison.
QList<QByteArray> lines(const QByteArray &text)
{
    return text.split('\n');
}

// A storage double on loopback that counts what it receives and keeps none of the body, then answers 200.
class CountingSink
{
public:
    // Must succeed before origin() is used, since the port is chosen here.
    bool start()
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            // Takes all waiting connections, as several may have come in by the time the signal is
            // handled.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                ++m_connections;
                // The socket is also the context of the connection, so the handler goes away with
                // the socket it captures.
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { read(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        return m_server.listen(QHostAddress::LocalHost);
    }
    QUrl origin() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort())); }
    int connections() const { return m_connections; }
    qint64 bodyBytes() const { return m_bodyBytes; }
    qint64 declaredLength() const { return m_declared; }
    bool answered() const { return m_answered; }

private:
    // Works in two phases told apart by m_declared: while it is negative the bytes belong to the
    // head, afterwards they are only counted. The counters are shared by all connections, so one
    // sink serves one upload, and the request must state its Content-Length.
    void read(QTcpSocket *socket)
    {
        const QByteArray chunk = socket->readAll();
        if (m_declared < 0) {
            // The head may arrive in several pieces, so it is gathered until the blank line that
            // ends it is found.
            m_head += chunk;
            const qsizetype end = m_head.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            for (const QByteArray &line : m_head.left(end).split('\n')) {
                // The name with its colon has 15 characters. The rest of the line still ends in a
                // carriage return, which trimmed() removes before the number is read.
                if (line.toLower().startsWith("content-length:"))
                    m_declared = line.mid(15).trimmed().toLongLong();
            }
            // The piece that completes the head may already hold some of the body. With 260 bytes
            // gathered and the blank line at 200, 260 - 200 - 4 leaves 56 body bytes.
            m_bodyBytes += m_head.size() - end - 4;
            m_head.clear();
        } else {
            m_bodyBytes += chunk.size();
        }
        // Answers once, when the whole declared body has come. An earlier answer could end the
        // upload before all of it was sent.
        if (m_declared >= 0 && m_bodyBytes >= m_declared && !m_answered) {
            m_answered = true;
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
        }
    }

    QTcpServer m_server;
    QByteArray m_head;
    // Negative until the head has been read; 0 would be a valid length.
    qint64 m_declared = -1;
    qint64 m_bodyBytes = 0;
    int m_connections = 0;
    bool m_answered = false;
};

// Records the progress reports in order, so that a test can compare their number as well as their
// values.
struct ProgressLog
{
    QList<QPair<qint64, qint64>> calls;
    // The callback holds a pointer to this log, so the log must stay alive and in place until the
    // upload has ended.
    UploadProgress callback()
    {
        return [this](qint64 sent, qint64 total) { calls.append({sent, total}); };
    }
};

// What the caller of an upload meets: no failure, a KelvuApiException for a refusal by the
// storage, or a VodUploadException for a reply that cannot be read.
enum class Refusal { None, Storage, Reply };

// A token with the characters that the encodings below write differently.
const QString echoedToken = QStringLiteral("STS.tok+/=en");

// The forms in which a refusal may echo a secret: as it is, escaped for JSON, percent-encoded, in hex and as
// XML character references.
QList<QPair<const char *, QByteArray>> encodedForms(const QString &secret)
{
    // Each form is derived from the UTF-8 bytes. The names are string literals, so the pointers
    // stay valid after the list is gone. An empty secret gives only empty forms, which a search
    // would find in any text, so the caller has to leave it out.
    const QByteArray utf8 = secret.toUtf8();
    QByteArray entities;
    // The cast keeps a byte above 127 from turning negative where char is signed. The letter S
    // becomes &#83;.
    for (const char c : utf8)
        entities += "&#" + QByteArray::number(uchar(c)) + ';';
    // The hex form has a blank between bytes, so "STS" reads 53 54 53.
    return {
        {"as it is", utf8},
        {"escaped for JSON", QByteArray(utf8).replace("/", "\\/")},
        {"percent-encoded", utf8.toPercentEncoding()},
        {"in hex", utf8.toHex(' ')},
        {"as XML entities", entities},
    };
}

} // namespace

// Needed for a test column of this type, and it must stand outside the unnamed namespace, since
// the macro specializes a template of Qt.
Q_DECLARE_METATYPE(Refusal)

class TestVodUploader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each row, so the request counts checked in upload() start at zero.
    void init() { KelvuTest::api().reset(); }

    // The date is part of the signed text, so its form must be exact: English names, two digits
    // for each number, and GMT.
    void httpDate_data()
    {
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QByteArray>("date");
        QTest::newRow("the RFC example") << fixedMoment << QByteArray("Sun, 06 Nov 1994 08:49:37 GMT");
        // Holds where the local zone is eight hours ahead of UTC: 07:05:09 less eight hours is
        // 23:05:09 of the day before, which changes the weekday, the month and the year as well.
        QTest::newRow("local time is turned to UTC")
            << QDateTime(QDate(2024, 1, 1), QTime(7, 5, 9), Qt::LocalTime) << QByteArray("Sun, 31 Dec 2023 23:05:09 GMT");
        QTest::newRow("leap day") << QDateTime(QDate(2024, 2, 29), QTime(12, 0, 5), Qt::UTC)
                                  << QByteArray("Thu, 29 Feb 2024 12:00:05 GMT");
        // The day and the time are both padded: 3 becomes 03, and midnight is written 00:00:00.
        QTest::newRow("single digits padded") << QDateTime(QDate(2025, 9, 3), QTime(0, 0, 0), Qt::UTC)
                                              << QByteArray("Wed, 03 Sep 2025 00:00:00 GMT");
    }
    void httpDate()
    {
        QFETCH(QDateTime, moment);
        QFETCH(QByteArray, date);
        QCOMPARE(ossHttpDate(moment), date);
    }

    // The signed text has a fixed layout: method, content checksum, content type, date, the
    // token's header if there is one, then the resource. The second line is empty because no
    // checksum is sent, yet it must be there, or all later lines would shift.
    void stringToSign_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QList<QByteArray>>("lines");
        QTest::addColumn<QList<QByteArray>>("headerNames");

        const QByteArray date = "Sun, 06 Nov 1994 08:49:37 GMT";
        const QByteArray resource = "/kelvu-bucket/sv/demo/a.mp4";
        // The order matters, since the test compares the names as a list, with the authorization
        // last.
        const QList<QByteArray> withoutToken = {"date", "content-type", "content-length", "authorization"};
        const QList<QByteArray> withToken = {"date", "content-type", "content-length", "x-oss-security-token",
                                             "authorization"};
        // Without a token its line is left out altogether and not kept as an empty one.
        QTest::newRow("no token: five lines")
            << QString() << QList<QByteArray>{"PUT", "", "application/octet-stream", date, resource} << withoutToken;
        QTest::newRow("a token: six lines")
            << QStringLiteral("STS.tok+/=")
            << QList<QByteArray>{"PUT", "", "application/octet-stream", date, "x-oss-security-token:STS.tok+/=",
                                 resource}
            << withToken;
        // The signed line ends at "tok", although the test below expects the header to carry the
        // token as it was given.
        QTest::newRow("white space after the token is not signed")
            << QStringLiteral("tok \t\u3000")
            << QList<QByteArray>{"PUT", "", "application/octet-stream", date, "x-oss-security-token:tok", resource}
            << withToken;
    }
    // Compares both products of one call, the text that is signed and the headers that are sent,
    // since the storage rebuilds the first from the second.
    void stringToSign()
    {
        QFETCH(QString, token);
        QFETCH(QList<QByteArray>, lines);
        QFETCH(QList<QByteArray>, headerNames);

        const OssPutRequest request = buildOssPutRequest(credential(token), 10, fixedMoment);
        // The column's variable hides the helper of the same name, hence the leading colons.
        QCOMPARE(::lines(request.stringToSign), lines);
        // The resource closes the text. A newline after it would be signed too and give another
        // signature.
        QVERIFY(!request.stringToSign.endsWith('\n'));
        // The bucket sits in the host, yet the resource names it again.
        QCOMPARE(request.url.toEncoded(), QByteArray("https://kelvu-bucket.oss-cn-shanghai.example.test/sv/demo/a.mp4"));

        QList<QByteArray> names;
        for (const auto &header : request.headers)
            names.append(header.first);
        QCOMPARE(names, headerNames);
        QCOMPARE(request.headers.at(0).second, QByteArray("Sun, 06 Nov 1994 08:49:37 GMT"));
        QCOMPARE(request.headers.at(1).second, QByteArray("application/octet-stream"));
        // The size passed in above appears as the content length, although the signed text does
        // not contain it.
        QCOMPARE(request.headers.at(2).second, QByteArray("10"));
        if (!token.isEmpty())
            QCOMPARE(request.headers.at(3).second, token.toUtf8());
        // Only the scheme and the key id are checked here; the signature behind the colon has its
        // own test.
        QVERIFY(request.headers.last().second.startsWith("OSS STS.demo-key:"));
    }

    // Expected values from: printf '%s' "<string to sign>" | openssl dgst -sha1 -hmac "<secret>" -binary | base64
    void signature_data()
    {
        // Everything that enters the signature and varies is a column, so that each row can be
        // computed again outside the program.
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("secret");
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QByteArray>("authorization");
        QTest::newRow("no token") << QString() << QStringLiteral("sv/demo/a.mp4") << QStringLiteral("demo-secret-kelvu")
                                  << fixedMoment << QByteArray("OSS STS.demo-key:4fciMU2pzHUYGaaFp9wxbMmGszQ=");
        // Here the key and the secret need several bytes for a character, so the result matches
        // only if both enter the calculation as UTF-8 and the key is signed without
        // percent-encoding.
        QTest::newRow("a token, a key and a secret beyond ASCII")
            << QStringLiteral("STS.tok+/=") << QStringLiteral("视频/第一集.mp4") << QStringLiteral("秘钥-Ω")
            << QDateTime(QDate(2024, 2, 29), QTime(12, 0, 5), Qt::UTC)
            << QByteArray("OSS STS.demo-key:EaBJmU40DrV0QybSShwYDYKv0sE=");
    }
    void signature()
    {
        QFETCH(QString, token);
        QFETCH(QString, fileName);
        QFETCH(QString, secret);
        QFETCH(QDateTime, moment);
        QFETCH(QByteArray, authorization);
        // The size of 10 does not influence the result, since the length is not part of the signed
        // text.
        const OssPutRequest request = buildOssPutRequest(credential(token, fileName, secret), 10, moment);
        // The pair stands in parentheses because the comma between its template arguments would
        // otherwise split the macro's arguments.
        QCOMPARE(request.headers.last(), (QPair<QByteArray, QByteArray>("authorization", authorization)));
    }

    // An object key is written in two ways: percent-encoded in the address and plain in the signed
    // resource. A slash stays a separator in both.
    void objectKeyInAddress_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("plain") << QStringLiteral("sv/1/a.mp4") << QByteArray("/sv/1/a.mp4");
        QTest::newRow("blank") << QStringLiteral("sv/a b.mp4") << QByteArray("/sv/a%20b.mp4");
        // Left as they are, the question mark would start a query and the hash a fragment, and the
        // object's name would end at "a".
        QTest::newRow("query and fragment marks") << QStringLiteral("a?b=1#c.mp4") << QByteArray("/a%3Fb=1%23c.mp4");
        // The percent sign must itself be escaped. Otherwise %41 would be decoded as the letter A
        // and name the object "100A.mp4".
        QTest::newRow("percent") << QStringLiteral("100%41.mp4") << QByteArray("/100%2541.mp4");
        QTest::newRow("Chinese") << QStringLiteral("视频.mp4") << QByteArray("/%E8%A7%86%E9%A2%91.mp4");
    }
    void objectKeyInAddress()
    {
        QFETCH(QString, key);
        QFETCH(QByteArray, path);
        const OssPutRequest request = buildOssPutRequest(credential(QString(), key), 10, fixedMoment);
        // What is left without scheme and authority is the path, together with any query or
        // fragment that slipped in.
        QCOMPARE(request.url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority), path);
        QVERIFY(!request.url.hasQuery());
        QVERIFY(!request.url.hasFragment());
        // The signed resource holds the key's plain bytes, whatever the address had to escape.
        QCOMPARE(::lines(request.stringToSign).last(), "/kelvu-bucket/" + key.toUtf8());
    }

    // Each row is one reply of the storage with the outcome the caller sees. The message of a
    // refusal consists of the status and, at most, the code found in the body.
    void upload_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<Refusal>("refusal");
        QTest::addColumn<QString>("message");

        QTest::newRow("200, empty body") << QStringLiteral("STS.tok+/=") << 200 << QByteArray() << Refusal::None
                                         << QString();
        // Any success status will do, not only 200, and a credential without a token is complete.
        QTest::newRow("204 without a token") << QString() << 204 << QByteArray() << Refusal::None << QString();
        // An accepted file stands whatever the reply's body holds.
        QTest::newRow("200 with a body that is no UTF-8") << QString() << 200 << QByteArray("\xFF\xFE ok")
                                                          << Refusal::None << QString();
        QTest::newRow("403 shows the storage's code")
            << QStringLiteral("STS.tok") << 403 << QByteArray("<Error><Code>AccessDenied</Code></Error>")
            << Refusal::Storage << QStringLiteral("OSS 上传失败（403）：AccessDenied");
        // A refused signature echoes the signed text, the token in it.
        QTest::newRow("403 refusing the signature never shows the token")
            << QStringLiteral("STS.secret-token-value") << 403
            << QByteArray("<?xml version=\"1.0\"?><Error><Code>SignatureDoesNotMatch</Code>"
                          "<Message>The request signature we calculated does not match.</Message>"
                          "<StringToSign>PUT\n\napplication/octet-stream\nSun, 06 Nov 1994 08:49:37 GMT\n"
                          "x-oss-security-token:STS.secret-token-value\n/kelvu-bucket/sv/demo/a.mp4</StringToSign>"
                          "<SignatureProvided>abc=</SignatureProvided></Error>")
            << Refusal::Storage << QStringLiteral("OSS 上传失败（403）：SignatureDoesNotMatch");
        // Nothing of a body beyond its code is shown: it may echo the token in any encoding.
        QTest::newRow("a body without a code shows nothing of it")
            << QStringLiteral("STS.secret-token-value") << 403
            << QByteArray("denied for x-oss-security-token:STS.secret-token-value\nby demo-secret-kelvu")
            << Refusal::Storage << QStringLiteral("OSS 上传失败（403）：");
        // Adds two rows for each of the five forms, ten in all: one reply with a code that may be
        // shown, and one without, of which only the status may appear.
        for (const auto &[form, encoded] : encodedForms(echoedToken)) {
            // Imitates the signed text that a storage sends back, with the token in the form under
            // test.
            const QByteArray signedText = "PUT\n\napplication/octet-stream\nx-oss-security-token:" + encoded;
            QTest::addRow("token %s, with a code", form)
                << echoedToken << 403
                << "<Error><Code>SignatureDoesNotMatch</Code><StringToSign>" + signedText + "</StringToSign></Error>"
                << Refusal::Storage << QStringLiteral("OSS 上传失败（403）：SignatureDoesNotMatch");
            QTest::addRow("token %s, without a code", form)
                << echoedToken << 403 << "{\"StringToSign\":\"" + signedText + "\"}" << Refusal::Storage
                << QStringLiteral("OSS 上传失败（403）：");
        }
        // The tags are there, but blanks within them mean that the content is not a code, so none
        // of it is shown.
        QTest::newRow("a code that is no word is not taken for one")
            << QString() << 403 << QByteArray("<Code>not a code</Code>") << Refusal::Storage
            << QStringLiteral("OSS 上传失败（403）：");
        // The body is left out entirely and not shown in a shortened form.
        QTest::newRow("a long body without a code")
            << QString() << 502 << QByteArray(300, 'y') << Refusal::Storage << QStringLiteral("OSS 上传失败（502）：");
        // The answer is read only up to a small limit; the code is found in its start.
        QTest::newRow("a body of 4 MB is read only in part")
            << QString() << 403 << QByteArray("<Error><Code>EntityTooLarge</Code>" + QByteArray(4 << 20, ' '))
            << Refusal::Storage << QStringLiteral("OSS 上传失败（403）：EntityTooLarge");
        QTest::newRow("500 with an empty body") << QString() << 500 << QByteArray() << Refusal::Storage
                                                << QStringLiteral("OSS 上传失败（500）：");
        // A redirection status without a file stored is a failure, even though it is no error
        // status.
        QTest::newRow("304 is no success") << QString() << 304 << QByteArray() << Refusal::Storage
                                           << QStringLiteral("OSS 上传失败（304）：");
        // The body is valid UTF-8 but has no code, so this is still a refusal by the storage with
        // an empty end.
        QTest::newRow("400 refused in Chinese") << QString() << 400 << QByteArray("签名不匹配") << Refusal::Storage
                                                << QStringLiteral("OSS 上传失败（400）：");
        // 0x28 cannot follow 0xC3, so the body cannot be decoded. That raises the other exception,
        // whose message ends after the status without a colon. With status 200 the same sort of
        // body does no harm.
        QTest::newRow("403 whose body is no UTF-8") << QString() << 403 << QByteArray("\xC3\x28") << Refusal::Reply
                                                    << QStringLiteral("OSS 上传失败（403）");
    }
    // Runs one upload against the fake and then checks the outcome, the request as received and
    // the progress. The checks on the request apply to refused uploads too, since the file has
    // been sent by then.
    void upload()
    {
        QFETCH(QString, token);
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(Refusal, refusal);
        QFETCH(QString, message);

        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("clip.mp4"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("0123456789");
        // Closing writes out the buffered bytes, without which the upload could find the file
        // still empty.
        file.close();

        // The bucket is missing from the path because it belongs to the host, which
        // settings.origin replaces here.
        const QString objectPath = QStringLiteral("/sv/demo/a.mp4");
        KelvuTest::api().setReply(objectPath, FakeReply::raw(reply, status, "application/xml"));
        // A standing clock gives the upload the same date that the expected request below is built
        // with, so the two signatures can be equal.
        ManualClock clock(fixedMoment.toMSecsSinceEpoch());
        VodUploadSettings settings;
        settings.clock = &clock;
        settings.origin = KelvuTest::api().baseUrl();
        ProgressLog progress;

        // The clock and the progress log are passed by address, so both must outlive the task,
        // which is awaited within this function.
        auto task = uploadVideoToOss(credential(token), path, progress.callback(), settings);
        switch (refusal) {
        case Refusal::None:
            KELVU_AWAIT(std::move(task));
            break;
        case Refusal::Storage: {
            const auto error = KELVU_AWAIT_FAILURE(KelvuApiException, std::move(task));
            QCOMPARE(error.message(), message);
            // The storage's code is only part of the text; the exception's own code stays empty.
            QVERIFY(!error.code());
            // Neither the token nor the secret may show in any form. An empty token is passed
            // over, because every text contains the empty string.
            for (const QString &secret : {token, QStringLiteral("demo-secret-kelvu")}) {
                for (const auto &[form, encoded] : encodedForms(secret)) {
                    QVERIFY2(secret.isEmpty() || !error.message().contains(QString::fromUtf8(encoded), Qt::CaseInsensitive),
                             form);
                }
            }
            break;
        }
        case Refusal::Reply:
            QCOMPARE(KELVU_AWAIT_FAILURE(VodUploadException, std::move(task)).message(), message);
            break;
        }

        // A refusal is final: the file is sent once and not tried again.
        QCOMPARE(KelvuTest::api().requestCount(objectPath), 1);
        const FakeRequest request = KelvuTest::api().lastRequest(objectPath);
        QCOMPARE(request.method, QByteArray("PUT"));
        QVERIFY(request.rawQuery.isEmpty());
        QCOMPARE(request.body, QByteArray("0123456789"));

        // The signed headers, in the order sent, among those the network layer adds.
        const OssPutRequest expected = buildOssPutRequest(credential(token), 10, fixedMoment);
        // Goes through the received headers and keeps those that were signed or set for the
        // upload. The order of arrival is kept, so the comparison covers order, values and
        // duplicates.
        QList<QPair<QByteArray, QByteArray>> sent;
        for (const auto &[name, value] : request.headers) {
            for (const auto &header : expected.headers) {
                if (name.compare(header.first, Qt::CaseInsensitive) == 0)
                    sent.append({name.toLower(), value});
            }
        }
        QCOMPARE(sent, expected.headers);
        // Without a token the header must be absent, not sent with an empty value.
        QCOMPARE(request.hasHeader("x-oss-security-token"), !token.isEmpty());
        QVERIFY(!request.hasHeader("cookie"));

        // Ten bytes fit into one piece, so there is one report, 10 of 10. It also comes when the
        // storage refuses the file afterwards.
        QCOMPARE(progress.calls, (QList<QPair<qint64, qint64>>{{10, 10}}));
    }

    // Covers what must be found out before a connection is opened. A fault of the file raises a
    // VodUploadException, one of the credential a KelvuApiException; the fileError column selects
    // between them.
    void refusedBeforeSending_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<QString>("bucket");
        QTest::addColumn<QString>("objectKey");
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("fileError");
        QTest::addColumn<QString>("message");

        const QByteArray some = "0123456789";
        const QString e = QStringLiteral("oss.example.test");
        const QString b = QStringLiteral("bucket");
        const QString k = QStringLiteral("key.mp4");
        const QString noFile = QStringLiteral("视频文件不存在");
        const QString incomplete = QStringLiteral("上传凭证不完整");
        QTest::newRow("missing file") << false << QByteArray() << e << b << k << QString() << true << noFile;
        // With both at fault the file is named, which fixes the order of the two checks.
        QTest::newRow("missing file before an incomplete credential")
            << false << QByteArray() << QString() << b << k << QString() << true << noFile;
        QTest::newRow("empty file") << true << QByteArray() << e << b << k << QString() << true
                                    << QStringLiteral("视频文件为空");
        QTest::newRow("no endpoint") << true << some << QString() << b << k << QString() << false << incomplete;
        QTest::newRow("no bucket") << true << some << e << QString() << k << QString() << false << incomplete;
        QTest::newRow("no object key") << true << some << e << b << QString() << QString() << false << incomplete;
        // A line break within the value would end the token's header and make the rest of the text
        // a header of its own.
        QTest::newRow("a token that would end the header")
            << true << some << e << b << k << QStringLiteral("tok\r\nx-evil: 1") << false << QStringLiteral("上传凭证格式异常");
        // With the slash, the text behind the host would become part of the path, so an endpoint
        // has to be a bare host name.
        QTest::newRow("an endpoint that is no host")
            << true << some << QStringLiteral("evil.test/path") << b << k << QString() << false
            << QStringLiteral("上传凭证格式异常");
    }
    void refusedBeforeSending()
    {
        QFETCH(bool, exists);
        QFETCH(QByteArray, content);
        QFETCH(QString, endpoint);
        QFETCH(QString, bucket);
        QFETCH(QString, objectKey);
        QFETCH(QString, token);
        QFETCH(bool, fileError);
        QFETCH(QString, message);

        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("clip.mp4"));
        // The file is closed at the end of this block, before the upload opens it. An empty
        // content still creates the file, which is how the empty file differs from the missing
        // one.
        if (exists) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        VideoUploadAuth::Values values;
        values.videoId = QStringLiteral("v");
        values.accessKeyId = QStringLiteral("k");
        values.accessKeySecret = QStringLiteral("s");
        values.securityToken = token;
        values.endpoint = endpoint;
        values.bucket = bucket;
        values.fileName = objectKey;

        // A server that really listens: against a closed port, a connection attempted by mistake
        // would fail and leave no trace.
        CountingSink sink;
        QVERIFY(sink.start());
        VodUploadSettings settings;
        settings.origin = sink.origin();
        ProgressLog progress;
        auto task = uploadVideoToOss(VideoUploadAuth(values), path, progress.callback(), settings);
        if (fileError) {
            const auto error = KELVU_AWAIT_FAILURE(VodUploadException, std::move(task));
            // The kind separates a fault of the file from one of the connection, which raises the
            // same exception type.
            QCOMPARE(error.kind(), VodUploadException::Kind::File);
            QCOMPARE(error.message(), message);
        } else {
            QCOMPARE(KELVU_AWAIT_FAILURE(KelvuApiException, std::move(task)).message(), message);
        }
        // For what must not happen, with nothing later to mark its moment; a late act would only pass here.
        QTest::qWait(20);
        QCOMPARE(sink.connections(), 0);
        // The caller must not see progress for an upload that never began.
        QVERIFY(progress.calls.isEmpty());
    }

    // The file and the credential are both in order, so the refused connection is the only
    // possible reason for the failure.
    void connectionFailure()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("clip.mp4"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("0123456789");
        file.close();

        const quint16 closedPort = KelvuTest::refusedPort();
        VodUploadSettings settings;
        settings.origin = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(closedPort));
        // The empty braces pass no progress function, which an upload has to accept.
        const auto error =
            KELVU_AWAIT_FAILURE(VodUploadException, uploadVideoToOss(credential(QString()), path, {}, settings));
        QCOMPARE(error.kind(), VodUploadException::Kind::Connection);
        // The text comes from the network layer and may differ between systems, so only its
        // presence is checked.
        QVERIFY(!error.message().isEmpty());
    }

    // A file far larger than any buffer goes out chunk by chunk, and the process does not grow with it.
    void largeFileWithFlatMemory()
    {
        constexpr qint64 size = 200LL * 1024 * 1024;
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("large.mp4"));
        {
            // The block closes the file before the upload reads it.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.resize(size)); // sparse: written in no time
        }

        CountingSink sink;
        QVERIFY(sink.start());
        VodUploadSettings settings;
        settings.origin = sink.origin();

        const qint64 before = KelvuTest::residentKiB();
        // A reading of 0 would make the limit on growth at the end meaningless, so the test stops
        // here in that case.
        QVERIFY(before > 0);
        qint64 peak = before;
        qint64 calls = 0;
        qint64 lastSent = 0;
        bool ordered = true;
        // Captures by reference, which is fine because the upload is awaited while these variables
        // exist. Each report must go beyond the one before and name the full size; a repeated
        // value counts as out of order.
        const UploadProgress progress = [&](qint64 sent, qint64 total) {
            ordered = ordered && sent > lastSent && total == size;
            lastSent = sent;
            // Measuring at every report would slow the upload, so memory is read at each 64th one
            // only.
            if (++calls % 64 == 0)
                peak = std::max(peak, KelvuTest::residentKiB());
        };

        QElapsedTimer timer;
        timer.start();
        KELVU_AWAIT(uploadVideoToOss(credential(QString()), path, progress, settings));
        // One more reading at the end, which also covers an upload with fewer than 64 reports.
        peak = std::max(peak, KelvuTest::residentKiB());
        qInfo("200 MB in %lld ms, %lld progress calls, resident %lld -> %lld KiB", timer.elapsed(), calls, before,
              peak);

        // The announced length and the bytes counted must both be the full size: the first shows
        // that the size was known before sending, the second that nothing was lost.
        QCOMPARE(sink.declaredLength(), size);
        QCOMPARE(sink.bodyBytes(), size);
        QVERIFY(sink.answered());
        QVERIFY(ordered);
        // The last report must reach the total, or a progress bar would stop short of its end.
        QCOMPARE(lastSent, size);
        // A single report would mean that the file was handed over in one piece.
        QVERIFY(calls > 1);
        // Holding the file would add 200 MB.
        QVERIFY2(peak - before < 48 * 1024, qPrintable(QStringLiteral("grew by %1 KiB").arg(peak - before)));
    }
};

KELVU_TEST_MAIN(TestVodUploader)
#include "tst_vod_uploader.moc"
