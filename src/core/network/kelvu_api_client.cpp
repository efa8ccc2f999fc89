/*
 * Turns each public request method into one HTTP exchange and the reply into an ApiResponse or a
 * KelvuApiException. The request methods only encode their arguments and pass them to send, which
 * builds the URL and headers, attaches the connect and body limits, waits for the reply and gives
 * the finished body to readEnvelope. After the wait the limits are asked first, then the transport
 * error, and the envelope is read last, so a body is parsed only when nothing before it failed.
 * The settings and the stored token are the state the requests share.
 */
#include "core/network/kelvu_api_client.h"

#include "core/network/body_decoding.h"
#include "core/network/reply_transport.h"
#include "core/network/service_config.h"
#include "core/common/value_converters.h"

#include <QCoroNetworkReply>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>

namespace {

// Stands in for a missing or null "msg", on a success as well, where ApiResponse::carriesMessage
// tells this placeholder from a text the service sent.
const QString requestFailedText = QStringLiteral("请求失败");
const QString connectFailedText = QStringLiteral("无法连接到 Kelvu，请检查网络后重试");
const QString protocolFailedText = QStringLiteral("网络请求失败，请稍后重试");
const QString timedOutText = QStringLiteral("请求超时，请稍后重试");
const QString badFormatText = QStringLiteral("服务器返回格式异常");
const QString notAnObjectText = QStringLiteral("服务器返回了无法识别的数据");

// UTF-8 percent-encoding that keeps only the unreserved characters and writes a space as "+".
QByteArray formComponent(const QString &text)
{
    // The space is exempt from the encoding so that it can become "+" afterwards. A real "+" is
    // already "%2B" by then, so the two stay distinct: "a b+c" becomes "a b%2Bc" and then
    // "a+b%2Bc".
    return text.toUtf8().toPercentEncoding(" ").replace(' ', '+');
}

QByteArray formEncoded(const ApiFormFields &pairs)
{
    QByteArray encoded;
    for (const auto &[key, value] : pairs) {
        // Each pair adds at least its "=", so the text is empty only before the first pair, even
        // when a key and its value are both empty.
        if (!encoded.isEmpty())
            encoded += '&';
        encoded += formComponent(key) + '=' + formComponent(value);
    }
    return encoded;
}

QString queryText(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Double:
    case QMetaType::Float:
        return asText(Json(value.toDouble()));
    default:
        return value.toString();
    }
}

ApiFormFields queryPairs(const ApiQuery &query)
{
    ApiFormFields pairs;
    for (const auto &[key, value] : query) {
        if (!value.isNull())
            pairs.append({key, queryText(value)});
    }
    return pairs;
}

// A name inside a quoted header parameter must not end the quotes or the header line.
QByteArray quotedParameter(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    // A file name such as a"b.png is sent as a%22b.png. The line breaks are replaced too, since a
    // raw one would start a new header line inside the part.
    bytes.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return bytes;
}

// Drops the fraction and caps the value at the range of int, so an oversized number never wraps
// into a code that means something else: 3000000000 gives 2147483647.
int integerPart(const Json &number)
{
    constexpr int lowest = std::numeric_limits<int>::min();
    constexpr int highest = std::numeric_limits<int>::max();
    if (number.is_number_unsigned()) {
        // Unsigned values are read as quint64 before the signed case is tried, so one beyond the
        // range of qint64 is capped and not turned negative.
        const quint64 value = number.get<quint64>();
        return value > quint64(highest) ? highest : int(value);
    }
    if (number.is_number_integer()) {
        const qint64 value = number.get<qint64>();
        return value > highest ? highest : value < lowest ? lowest : int(value);
    }
    // The range is tested on the double, before the cast, because converting a double outside the
    // range of int is undefined behaviour.
    const double value = std::trunc(number.get<double>());
    return value >= double(highest) ? highest : value <= double(lowest) ? lowest : int(value);
}

using Transport = ReplyTransport;

// The coroutine may be resumed from the reply's own finished signal, where deleting the reply
// directly is not allowed. deleteLater waits for the event loop, and the unique_ptr holding it
// covers every throw in send as well.
struct LaterDeleter
{
    void operator()(QObject *object) const { object->deleteLater(); }
};

} // namespace

KelvuApiClient::KelvuApiClient(QObject *parent) : KelvuApiClient(Settings{}, parent) {}

KelvuApiClient::KelvuApiClient(Settings settings, QObject *parent)
    : QObject(parent), m_settings(settings)
{
    // The default policy follows redirects to any host and takes the authorization header along.
    m_network.setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

QCoro::Task<ApiResponse> KelvuApiClient::get(QString path, ApiQuery query)
{
    return send(QByteArrayLiteral("GET"), std::move(path), std::move(query));
}

QCoro::Task<ApiResponse> KelvuApiClient::getWithToken(QString token, QString path, ApiQuery query)
{
    // The optional is set even for an empty token, and that is what makes send pass over
    // m_accessToken instead of falling back to it.
    return send(QByteArrayLiteral("GET"), std::move(path), std::move(query), std::nullopt, {}, std::move(token));
}

QCoro::Task<ApiResponse> KelvuApiClient::postJson(QString path, Json body)
{
    return send(QByteArrayLiteral("POST"), std::move(path), {}, JsonText::dumpUtf8(body),
                QByteArrayLiteral("application/json; charset=utf-8"));
}

QCoro::Task<ApiResponse> KelvuApiClient::postForm(QString path, ApiFormFields fields)
{
    return send(QByteArrayLiteral("POST"), std::move(path), {}, formEncoded(fields),
                QByteArrayLiteral("application/x-www-form-urlencoded; charset=utf-8"));
}

QCoro::Task<ApiResponse> KelvuApiClient::postMultipart(QByteArray fileBytes, QString contentType, QString fileName)
{
    using namespace std::chrono;
    const auto micros = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    // The same text must stand in the delimiter lines of the body and in the content type passed
    // to send, or the receiver cannot split the parts.
    const QByteArray boundary = "kelvu-boundary-" + QByteArray::number(qint64(micros));

    QByteArray body;
    body.reserve(fileBytes.size() + 256);
    body += "--" + boundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"file\"; filename=\"" + quotedParameter(fileName) + "\"\r\n";
    body += "Content-Type: " + contentType.toUtf8() + "\r\n";
    body += "\r\n";
    body += fileBytes;
    // The line break before the closing delimiter belongs to the delimiter, so the file's bytes
    // arrive unchanged. The trailing "--" marks the end of the last part.
    body += "\r\n--" + boundary + "--\r\n";

    return send(QByteArrayLiteral("POST"), QStringLiteral("/v1/media/upload_image"), {}, std::move(body),
                "multipart/form-data; boundary=" + boundary);
}

void KelvuApiClient::abortPending()
{
    // The access manager is the parent of the replies it creates, so its direct children are this
    // client's requests. send releases a reply with deleteLater, so a coroutine that resumes
    // during abort does not delete a reply this list still names.
    const QList<QNetworkReply *> replies = m_network.findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly);
    for (QNetworkReply *reply : replies) {
        // A finished reply can still be a child while its deferred deletion is pending.
        if (!reply->isFinished())
            reply->abort();
    }
}

QString KelvuApiClient::imageContentType(const QString &fileName)
{
    static const QList<QPair<QString, QString>> byEnding = {
        {QStringLiteral(".png"), QStringLiteral("image/png")},
        {QStringLiteral(".gif"), QStringLiteral("image/gif")},
        {QStringLiteral(".webp"), QStringLiteral("image/webp")},
        {QStringLiteral(".bmp"), QStringLiteral("image/bmp")},
        {QStringLiteral(".svg"), QStringLiteral("image/svg+xml")},
    };
    for (const auto &[ending, type] : byEnding) {
        if (fileName.endsWith(ending, Qt::CaseInsensitive))
            return type;
    }
    // Reached by names such as "photo.jpg" and also by a name with an unlisted ending or none at
    // all.
    return QStringLiteral("image/jpeg");
}

ApiResponse KelvuApiClient::readEnvelope(int httpStatus, const QByteArray &body)
{
    std::optional<Json> parsed = JsonText::parse(body);
    if (!parsed)
        throw KelvuApiException(badFormatText, std::nullopt, httpStatus);
    Json &envelope = *parsed;
    if (!envelope.is_object())
        throw KelvuApiException(notAnObjectText, std::nullopt, httpStatus);

    // The HTTP status stands in for a missing or null code. As only 1 means success, a 200 reply
    // without a code still fails, with 200 as the exception's code.
    int code = httpStatus;
    if (const auto it = envelope.find("code"); it != envelope.end() && !it->is_null()) {
        if (!it->is_number())
            throw KelvuApiException(badFormatText, std::nullopt, httpStatus);
        code = integerPart(*it);
    }

    QString message = requestFailedText;
    const auto messageField = envelope.find("msg");
    const bool carriesMessage = messageField != envelope.end() && !messageField->is_null();
    if (carriesMessage)
        message = asText(*messageField);

    // Both tests are needed: an error status fails even when the envelope says 1, and a 200 reply
    // fails when its code is something else.
    if (httpStatus >= 400 || code != 1)
        throw KelvuApiException(message, code, httpStatus);

    // The code field keeps its default of 1, the only value that gets this far.
    ApiResponse response;
    response.message = std::move(message);
    response.carriesMessage = carriesMessage;
    if (const auto it = envelope.find("data"); it != envelope.end())
        response.data = std::move(*it);
    return response;
}

// The parameters are taken by value because the coroutine's frame has to own them beyond the
// caller's statement.
QCoro::Task<ApiResponse> KelvuApiClient::send(QByteArray method, QString path, ApiQuery query,
                                              std::optional<QByteArray> body, QByteArray contentType,
                                              std::optional<QString> token)
{
    // Only the scheme, host and port come from the configured base; a path in it is not used, so
    // the caller's path has to be complete.
    const QUrl &base = ServiceConfig::current().apiBase;
    QUrl url;
    url.setScheme(base.scheme());
    url.setHost(base.host());
    url.setPort(base.port());
    // setPath takes decoded text, so a "?" in the path is encoded as part of it. Query entries
    // have to come through the query parameter.
    url.setPath(path);
    // The text is already percent-encoded and pure ASCII, so the Latin-1 conversion loses nothing.
    if (const QByteArray encodedQuery = formEncoded(queryPairs(query)); !encodedQuery.isEmpty())
        url.setQuery(QString::fromLatin1(encodedQuery), QUrl::StrictMode);

    QNetworkRequest request(url);
    request.setRawHeader("user-agent", ServiceConfig::userAgent());
    request.setRawHeader("accept", "application/json");
    // Inflated by the body limit, which counts the inflated bytes against the cap.
    request.setRawHeader("accept-encoding", BodyDecoding::acceptedEncodings());
    if (const QString &sent = token ? *token : m_accessToken; !sent.isEmpty())
        request.setRawHeader("authorization", sent.toUtf8());
    if (!contentType.isEmpty())
        request.setRawHeader("content-type", contentType);
    // No cookies: a jar would carry one member's cookies into the requests made for the next.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // HTTP/1.1 only: the connection limit tells that a connection is up from the signals of an HTTP/1.1
    // exchange, and a multiplexed stream may send none of them.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);

    QNetworkReply *reply = nullptr;
    if (method == "GET" && !body)
        reply = m_network.get(request);
    else if (method == "POST")
        reply = m_network.post(request, body.value_or(QByteArray()));
    else
        reply = m_network.sendCustomRequest(request, method, body.value_or(QByteArray()));
    const std::unique_ptr<QNetworkReply, LaterDeleter> owned(reply);
    // Both limits are attached before the wait, so that they see the reply from its start, and are
    // read after it to learn why it ended.
    const ConnectTimeout *timeout = ConnectTimeout::watch(reply, m_settings.connectTimeout);
    ReplyBodyLimit *limit = ReplyBodyLimit::watch(reply, m_settings.replyLimits);

    co_await reply;

    // The limits are asked before classifyReply, which is given only the error and the status and
    // so could not tell which limit was broken.
    if (timeout->expired())
        throw KelvuApiException(connectFailedText);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    switch (limit->breach()) {
    case ReplyBodyLimit::Breach::tooLarge:
    case ReplyBodyLimit::Breach::malformed:
        throw KelvuApiException(badFormatText, std::nullopt, status);
    case ReplyBodyLimit::Breach::tooSlow:
        // The connection was up and the head arrived: the reply stalled, it did not fail to connect.
        throw KelvuApiException(timedOutText);
    case ReplyBodyLimit::Breach::none:
        break;
    }
    switch (classifyReply(reply->error(), status)) {
    case Transport::ConnectFailure:
        throw KelvuApiException(connectFailedText);
    case Transport::ProtocolFailure:
        throw KelvuApiException(protocolFailedText);
    case Transport::Reply:
        break;
    }
    const QByteArray replyBody = limit->takeBody();
    // Asked a second time because a breach may show only while the body is taken; such a body must
    // not reach readEnvelope.
    if (limit->breach() != ReplyBodyLimit::Breach::none)
        throw KelvuApiException(badFormatText, std::nullopt, status);
    co_return readEnvelope(status, replyBody);
}
