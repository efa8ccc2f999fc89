#include "core/network/vod_uploader.h"

#include "core/network/kelvu_api_client.h"
#include "core/common/value_converters.h"

#include <QCoroNetworkReply>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QMessageAuthenticationCode>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QTimer>
#include <algorithm>
#include <memory>

namespace {

const QByteArray contentType = QByteArrayLiteral("application/octet-stream");
const QString credentialUnusableText = QStringLiteral("上传凭证格式异常");

// Larger reads would not speed up the socket; smaller ones would call the progress more often.
constexpr qint64 chunkSize = 64 * 1024;

QString withoutTrailingSpace(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && isTrimmedSpace(text.at(end - 1).unicode()))
        --end;
    return text.left(end);
}

// Values that would end a header line or the request head.
bool fitsHeader(const QString &value)
{
    return std::none_of(value.cbegin(), value.cend(), [](QChar c) { return c == u'\r' || c == u'\n' || c == u'\0'; });
}

// The file as a request body: read from disk one chunk at a time as the request asks, never held whole.
// Random access, so the network layer streams it instead of buffering it, and can start over on a resend.
class UploadFileDevice final : public QIODevice
{
public:
    UploadFileDevice(const QString &path, qint64 size, UploadProgress progress)
        : m_file(path), m_size(size), m_progress(std::move(progress))
    {
    }

    bool open(OpenMode mode) override
    {
        if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            m_failure = m_file.errorString();
            return false;
        }
        return QIODevice::open(mode | QIODevice::Unbuffered);
    }

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_size; }
    bool atEnd() const override { return m_offset >= m_size; }
    qint64 bytesAvailable() const override { return m_size - m_offset; }

    bool seek(qint64 position) override
    {
        if (position < 0 || position > m_size || !QIODevice::seek(position) || !m_file.seek(position))
            return false;
        m_offset = position;
        return true;
    }

    // Why reading stopped early; empty while it has not.
    const QString &failure() const { return m_failure; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 wanted = std::min({maxSize, chunkSize, m_size - m_offset});
        if (wanted <= 0)
            return 0;
        const qint64 got = m_file.read(data, wanted);
        if (got != wanted) {
            // The request declared the size; a file that shrank meanwhile cannot fill it.
            m_failure = got < 0 ? m_file.errorString() : QStringLiteral("the file ended before its announced size");
            return -1;
        }
        m_offset += got;
        if (m_progress)
            m_progress(m_offset, m_size);
        return got;
    }

    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QFile m_file;
    qint64 m_size;
    qint64 m_offset = 0;
    UploadProgress m_progress;
    QString m_failure;
};

// Whether the reply is the storage's complete answer rather than a broken exchange. Qt reports an HTTP
// error status as a content, protocol or server error beside the status itself.
bool isStorageAnswer(QNetworkReply::NetworkError error, int status)
{
    if (status <= 0)
        return false;
    if (error == QNetworkReply::NoError || error == QNetworkReply::ProxyAuthenticationRequiredError)
        return true;
    return error >= QNetworkReply::ContentAccessDenied && error != QNetworkReply::ProtocolFailure;
}

// An error code is one word of the storage's vocabulary ("SignatureDoesNotMatch"); anything else in its place
// is not trusted to be one.
bool isErrorCode(QStringView code)
{
    constexpr qsizetype longestCode = 64;
    return !code.isEmpty() && code.size() <= longestCode && std::all_of(code.begin(), code.end(), [](QChar c) {
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'.'
            || c == u'_' || c == u'-';
    });
}

// The only part of a refusal that is shown. The rest may echo the request: a refused signature carries the
// signed text, the token in it, and as escaped JSON, percent-encoded, in hex or as XML entities as well, so
// no blotting out of the token's literal form makes an excerpt safe.
QString errorCode(const QString &body)
{
    const QString open = QStringLiteral("<Code>");
    const qsizetype start = body.indexOf(open);
    if (start < 0)
        return {};
    const qsizetype end = body.indexOf(QStringLiteral("</Code>"), start + open.size());
    if (end < 0)
        return {};
    const QString code = body.mid(start + open.size(), end - start - open.size()).trimmed();
    return isErrorCode(code) ? code : QString();
}

struct LaterDeleter
{
    void operator()(QObject *object) const { object->deleteLater(); }
};

} // namespace

QByteArray ossHttpDate(const QDateTime &moment)
{
    static const char *const weekdays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDateTime utc = moment.toUTC();
    const QDate date = utc.date();
    const QTime time = utc.time();
    return QStringLiteral("%1, %2 %3 %4 %5:%6:%7 GMT")
        .arg(QLatin1String(weekdays[date.dayOfWeek() - 1]))
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(QLatin1String(months[date.month() - 1]))
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(time.hour(), 2, 10, QLatin1Char('0'))
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(time.second(), 2, 10, QLatin1Char('0'))
        .toLatin1();
}

OssPutRequest buildOssPutRequest(const VideoUploadAuth &auth, qint64 fileSize, const QDateTime &moment)
{
    const QByteArray date = ossHttpDate(moment);
    const bool withToken = !auth.securityToken().isEmpty();

    OssPutRequest request;
    request.stringToSign = "PUT\n\n" + contentType + '\n' + date + '\n';
    if (withToken)
        request.stringToSign += "x-oss-security-token:" + withoutTrailingSpace(auth.securityToken()).toUtf8() + '\n';
    // The resource names the bucket even though the address carries it in the host.
    request.stringToSign += '/' + auth.bucket().toUtf8() + '/' + auth.fileName().toUtf8();

    const QByteArray signature = QMessageAuthenticationCode::hash(request.stringToSign,
                                                                  auth.accessKeySecret().toUtf8(),
                                                                  QCryptographicHash::Sha1)
                                     .toBase64();

    request.url.setScheme(QStringLiteral("https"));
    request.url.setHost(auth.bucket() + u'.' + auth.endpoint());
    // Decoded mode: every character of the key is part of the path, a "?", "#" or "%" included.
    request.url.setPath(u'/' + auth.fileName(), QUrl::DecodedMode);

    request.headers = {
        {QByteArrayLiteral("date"), date},
        {QByteArrayLiteral("content-type"), contentType},
        {QByteArrayLiteral("content-length"), QByteArray::number(fileSize)},
    };
    if (withToken)
        request.headers.append({QByteArrayLiteral("x-oss-security-token"), auth.securityToken().toUtf8()});
    request.headers.append({QByteArrayLiteral("authorization"), "OSS " + auth.accessKeyId().toUtf8() + ':' + signature});
    return request;
}

QCoro::Task<> uploadVideoToOss(VideoUploadAuth auth, QString path, UploadProgress progress,
                               VodUploadSettings settings)
{
    const QFileInfo file(path);
    if (!file.isFile())
        throw VodUploadException(VodUploadException::Kind::File, QStringLiteral("视频文件不存在"));
    const qint64 fileSize = file.size();
    if (fileSize <= 0)
        throw VodUploadException(VodUploadException::Kind::File, QStringLiteral("视频文件为空"));
    if (auth.endpoint().isEmpty() || auth.bucket().isEmpty() || auth.fileName().isEmpty())
        throw KelvuApiException(QStringLiteral("上传凭证不完整"));

    OssPutRequest put = buildOssPutRequest(auth, fileSize, settings.clock->now());
    // The service's values become the host and header lines; none may reshape the request.
    if (put.url.host().isEmpty() || !fitsHeader(auth.accessKeyId()) || !fitsHeader(auth.securityToken()))
        throw KelvuApiException(credentialUnusableText);

    QUrl target = put.url;
    if (!settings.origin.isEmpty()) {
        target.setScheme(settings.origin.scheme());
        target.setHost(settings.origin.host());
        target.setPort(settings.origin.port());
    }

    auto device = std::make_unique<UploadFileDevice>(path, fileSize, std::move(progress));
    if (!device->open(QIODevice::ReadOnly))
        throw VodUploadException(VodUploadException::Kind::File, device->failure());

    const std::unique_ptr<QNetworkAccessManager, LaterDeleter> network(new QNetworkAccessManager);
    // The default policy follows redirects to any host with the authorization header.
    network->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);

    QNetworkRequest request(target);
    for (const auto &[name, value] : put.headers)
        request.setRawHeader(name, value);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // HTTP/1.1: the body streams through its flow control, the exchange the flat-memory test covers.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);

    QNetworkReply *reply = network->put(request, device.get());
    // The reply reads the device until it ends; the network manager's deferred deletion takes both.
    UploadFileDevice *body = device.release();
    body->setParent(reply);

    ReplyBodyLimit *answer = ReplyBodyLimit::watch(reply, settings.replyLimits);

    // Restarted by every byte sent; once the head arrived the body limits take over.
    auto *inactivity = new QTimer(reply);
    inactivity->setSingleShot(true);
    inactivity->setInterval(settings.inactivityLimit);
    bool stalled = false;
    QObject::connect(inactivity, &QTimer::timeout, reply, [reply, &stalled] {
        stalled = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::uploadProgress, inactivity, [inactivity] { inactivity->start(); });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, inactivity, &QTimer::stop);
    inactivity->start();

    co_await reply;
    inactivity->stop();

    if (stalled)
        throw VodUploadException(VodUploadException::Kind::Connection, QStringLiteral("上传超时"));

    if (!body->failure().isEmpty())
        throw VodUploadException(VodUploadException::Kind::File, body->failure());
    if (answer->breach() == ReplyBodyLimit::Breach::tooSlow)
        throw VodUploadException(VodUploadException::Kind::Connection, QStringLiteral("等待存储服务的答复超时"));
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A long answer was cut at the limit; its start is still the storage's answer.
    const bool cut = answer->breach() == ReplyBodyLimit::Breach::tooLarge && status > 0;
    if (!cut && !isStorageAnswer(reply->error(), status))
        throw VodUploadException(VodUploadException::Kind::Connection, reply->errorString());
    if (status >= 200 && status <= 299)
        co_return;

    // The body is read for the message only: an accepted upload stands whatever its reply says. Decoding
    // keeps a character that the cut split, so only bytes that are no UTF-8 count as an error.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    const QString text = decoder.decode(answer->takeBody());
    if (decoder.hasError())
        throw VodUploadException(VodUploadException::Kind::Reply,
                                 QStringLiteral("OSS 上传失败（%1）").arg(status));
    throw KelvuApiException(QStringLiteral("OSS 上传失败（") + QString::number(status) + QStringLiteral("）：")
                            + errorCode(text));
}
