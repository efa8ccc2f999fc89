/*
 * Talks to the latest-content service over HTTP and turns its replies into pages, mark results or
 * exceptions. Requests go through send, which yields a status with a complete body or throws; the
 * static read functions then judge that pair without touching the network. They check in a fixed
 * order: UTF-8, status, JSON and, where the reply has an envelope, its code. getLatest tries the
 * current feed and turns to the older one on a 404, while markItem and cancelMark differ only in
 * the path they give postMark.
 */
#include "features/latest/latest_kelvu_repository.h"

#include "core/network/body_decoding.h"
#include "core/network/reply_transport.h"
#include "core/network/service_config.h"
#include "core/common/value_converters.h"

#include <QCoroNetworkReply>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QUrl>
#include <cmath>
#include <memory>

namespace {

const QString unavailableText = QStringLiteral("最新内容服务不可用");
const QString requestFailedText = QStringLiteral("最新内容服务请求失败");
const QString connectFailedText = QStringLiteral("无法连接到最新内容服务，请检查网络后重试");
const QString timedOutText = QStringLiteral("最新内容服务请求超时，请稍后重试");
const QString badFormatText = QStringLiteral("最新内容服务返回格式异常");
const QString markFailedText = QStringLiteral("操作失败");
const QString sessionExpiredText = QStringLiteral("登录状态已失效，请重新登录后再操作");

const QString feedPath = QStringLiteral("/api/v1/kvclient/latest");
const QString legacyFeedPath = QStringLiteral("/latest");
const QString markPath = QStringLiteral("/api/v1/kvclient/marks");
const QString cancelMarkPath = QStringLiteral("/api/v1/kvclient/marks/cancel");

bool isSuccess(int status)
{
    return status >= 200 && status <= 299;
}

// The whole body must be valid UTF-8 before anything else looks at it, the status included.
void requireUtf8(const QByteArray &body)
{
    // Stateless makes a multi-byte sequence cut off at the end of the body an error, instead of
    // keeping it for a next chunk.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() returns a lazy proxy; converting it to QString is what runs the decoder. Without
    // this variable hasError() would have nothing to report.
    const QString decoded = decoder.decode(body);
    Q_UNUSED(decoded);
    if (decoder.hasError())
        throw LatestKelvuException(badFormatText);
}

Json parseJson(const QByteArray &body)
{
    std::optional<Json> parsed = JsonText::parse(body);
    if (!parsed)
        throw LatestKelvuException(badFormatText);
    return std::move(*parsed);
}

// Reads what it can and skips the rest: a value that is not an array gives an empty list, and
// elements that are not objects or have identifier 0 are left out. [{"id": 5}, 3, {"title": "x"}]
// yields one item.
QList<LatestKelvuItem> toItems(const Json &value)
{
    QList<LatestKelvuItem> items;
    if (!value.is_array())
        return items;
    for (const Json &element : value) {
        if (!element.is_object())
            continue;
        LatestKelvuItem item = LatestKelvuItem::fromJson(element);
        if (item.id() != 0)
            items.append(std::move(item));
    }
    return items;
}

std::optional<double> timestamp(const std::optional<QDateTime> &time)
{
    if (!time)
        return std::nullopt;
    // The reverse of LatestKelvuItem::timeOf. Dividing by a double keeps the milliseconds:
    // 1700000000500 becomes 1700000000.5.
    return double(time->toMSecsSinceEpoch()) / 1000.0;
}

std::optional<double> lastItemTimestamp(const QList<LatestKelvuItem> &items)
{
    // Looks at the last kept item alone. If that one has no time the result is none, even when
    // earlier items have one.
    return items.isEmpty() ? std::nullopt : timestamp(items.constLast().publishedAt());
}

QString markErrorDetail(const QByteArray &body, int status)
{
    // Decided before the body is looked at, so a 401 shows the login text whatever detail the
    // service sent.
    if (status == 401)
        return sessionExpiredText;
    // Parsed directly and not through parseJson, which would throw LatestKelvuException and lose
    // the HTTP status the caller is about to report.
    const std::optional<Json> parsed = JsonText::parse(body);
    if (parsed && parsed->is_object()) {
        const auto detail = parsed->find("detail");
        if (detail != parsed->end() && detail->is_string() && !detail->get_ref<const std::string &>().empty())
            return asText(*detail);
    }
    return QStringLiteral("标记服务请求失败（%1）").arg(status);
}

QByteArray queryComponent(const QString &text)
{
    // Spaces are exempted from the encoding and then become "+". A real plus sign is already "%2B"
    // by then, so the two cannot be confused: "a b+c" gives "a+b%2Bc".
    return text.toUtf8().toPercentEncoding(" ").replace(' ', '+');
}

using Transport = ReplyTransport;

// Hands a reply to the event loop for deletion. The awaiting coroutine may resume from within the
// reply's own finished signal, where deleting it at once would destroy an object still in use.
struct LaterDeleter
{
    void operator()(QObject *object) const { object->deleteLater(); }
};

} // namespace

LatestKelvuRepository::LatestKelvuRepository(QObject *parent) : LatestKelvuRepository(Settings{}, parent) {}

LatestKelvuRepository::LatestKelvuRepository(Settings settings, QObject *parent)
    : QObject(parent), m_settings(settings)
{
    // The default policy follows redirects to any host.
    m_network.setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

QString LatestKelvuRepository::beforeText(double seconds)
{
    // NaN and the infinities are spelled out here because JSON has no number for them.
    if (std::isnan(seconds))
        return QStringLiteral("NaN");
    if (std::isinf(seconds))
        return seconds < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
    return asText(Json(seconds));
}

LatestKelvuPage LatestKelvuRepository::readFeedReply(int httpStatus, const QByteArray &body)
{
    requireUtf8(body);
    if (!isSuccess(httpStatus))
        throw LatestHttpException(httpStatus, unavailableText);
    // Must outlive envelope and data, which are references that may point into it.
    const Json parsed = parseJson(body);
    const Json &envelope = asMap(parsed);
    // asInt gives an optional, and an empty one is unequal to 1, so a reply without a code is
    // refused like one with another code.
    if (asInt(pick(envelope, {"code"})) != 1)
        throw LatestKelvuException(asText(pick(envelope, {"msg"}), requestFailedText));

    const Json &data = asMap(pick(envelope, {"data"}));
    LatestKelvuPage page;
    page.items = toItems(pick(data, {"list"}));
    page.nextBefore = asDouble(pick(data, {"next_before"}));
    // "NaN" and "Infinity" read as numbers but cannot page; the last item's time serves instead.
    if (page.nextBefore && !std::isfinite(*page.nextBefore))
        page.nextBefore.reset();
    // An empty list has no last time either, so nextBefore stays unset and paging ends there.
    if (!page.nextBefore)
        page.nextBefore = lastItemTimestamp(page.items);
    return page;
}

LatestKelvuPage LatestKelvuRepository::readLegacyFeedReply(int httpStatus, const QByteArray &body)
{
    requireUtf8(body);
    if (!isSuccess(httpStatus))
        throw LatestHttpException(httpStatus, unavailableText);
    LatestKelvuPage page;
    // The older contract sends the bare array, with no envelope or cursor. JSON of another shape
    // gives an empty page, not an error.
    page.items = toItems(parseJson(body));
    page.nextBefore = lastItemTimestamp(page.items);
    return page;
}

LatestMarkResult LatestKelvuRepository::readMarkReply(int httpStatus, const QByteArray &body)
{
    requireUtf8(body);
    // Unlike the feeds, which use a fixed text, a failed mark carries the message found by
    // markErrorDetail.
    if (!isSuccess(httpStatus))
        throw LatestHttpException(httpStatus, markErrorDetail(body, httpStatus));
    const Json parsed = parseJson(body);
    const Json &envelope = asMap(parsed);
    if (asInt(pick(envelope, {"code"})) != 1)
        throw LatestKelvuException(asText(pick(envelope, {"msg"}), markFailedText));

    const Json &data = asMap(pick(envelope, {"data"}));
    const Json &blocked = pick(data, {"blocked"});
    LatestMarkResult result;
    result.markCount = asInt(pick(data, {"mark_count"})).value_or(0);
    result.blocked = blocked.is_boolean() && blocked.get<bool>();
    return result;
}

QCoro::Task<LatestKelvuPage> LatestKelvuRepository::getLatest(QString user, std::optional<double> before)
{
    QByteArray query = "limit=" + QByteArray::number(pageSize);
    if (before)
        query += "&before=" + queryComponent(beforeText(*before));
    // Copied before the user is added, so the fallback asks for the same page without naming the
    // member. For before = 1700 both start as "limit=20&before=1700.0".
    QByteArray legacyQuery = query;
    if (!user.isEmpty())
        query += "&user=" + queryComponent(user);

    const Reply reply = co_await send(QByteArrayLiteral("GET"), feedPath, query);
    try {
        co_return readFeedReply(reply.status, reply.body);
    } catch (const LatestHttpException &error) {
        // A 404 just leaves the handler, because co_await is not allowed inside a catch block; the
        // second request has to follow after it. Other statuses are rethrown, and a
        // LatestKelvuException is not caught here at all.
        if (error.statusCode() != 404)
            throw;
    }

    // Only a missing current contract gets here. The older one knows no members: the user is left out.
    const Reply legacy = co_await send(QByteArrayLiteral("GET"), legacyFeedPath, std::move(legacyQuery));
    co_return readLegacyFeedReply(legacy.status, legacy.body);
}

QCoro::Task<LatestMarkResult> LatestKelvuRepository::markItem(qint64 id, QString type, QString user)
{
    return postMark(markPath, id, std::move(type), std::move(user));
}

QCoro::Task<LatestMarkResult> LatestKelvuRepository::cancelMark(qint64 id, QString type, QString user)
{
    return postMark(cancelMarkPath, id, std::move(type), std::move(user));
}

// The strings are taken by value so that they live in the coroutine's frame while the request is
// under way; references could dangle once the caller has returned.
QCoro::Task<LatestMarkResult> LatestKelvuRepository::postMark(QString path, qint64 id, QString type, QString user)
{
    Json body = Json::object();
    body["id"] = id;
    body["type"] = JsonText::toStd(type);
    body["user"] = JsonText::toStd(user);
    const Reply reply = co_await send(QByteArrayLiteral("POST"), std::move(path), {}, JsonText::dumpUtf8(body));
    co_return readMarkReply(reply.status, reply.body);
}

QCoro::Task<LatestKelvuRepository::Reply> LatestKelvuRepository::send(QByteArray method, QString path,
                                                                      QByteArray query, QByteArray body)
{
    // Scheme, host and port are the parts used; a path or query in the configured base has no
    // effect.
    const QUrl &base = ServiceConfig::current().latestBase;
    QUrl url;
    url.setScheme(base.scheme());
    url.setHost(base.host());
    url.setPort(base.port());
    url.setPath(path);
    if (!query.isEmpty())
        url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);

    QNetworkRequest request(url);
    request.setRawHeader("accept", "application/json");
    request.setRawHeader("user-agent", ServiceConfig::userAgent());
    // Inflated by the body limit, which counts the inflated bytes against the cap.
    request.setRawHeader("accept-encoding", BodyDecoding::acceptedEncodings());
    // The method decides between two calls below: anything but "POST" goes out as a GET, and its
    // body is ignored.
    const bool post = method == "POST";
    if (post)
        request.setRawHeader("content-type", "application/json; charset=utf-8");
    // No cookies, in either direction.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // HTTP/1.1 only: the connection limit tells that a connection is up from the signals of an HTTP/1.1
    // exchange.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);

    QNetworkReply *reply = post ? m_network.post(request, body) : m_network.get(request);
    // Covers the ways out of this coroutine, the throws below included. The reply is still needed
    // after the await for its error, status and body.
    const std::unique_ptr<QNetworkReply, LaterDeleter> owned(reply);
    // Both watchers are attached before the await, so they follow the exchange while this
    // coroutine is suspended.
    const ConnectTimeout *timeout = ConnectTimeout::watch(reply, m_settings.connectTimeout);
    ReplyBodyLimit *limit = ReplyBodyLimit::watch(reply, m_settings.replyLimits);

    co_await reply;

    // The watchers are asked before the reply's own error, so that a connect timeout or a breached
    // limit gets its own text and is not reported as a general network failure.
    if (timeout->expired())
        throw LatestKelvuException(connectFailedText);
    switch (limit->breach()) {
    case ReplyBodyLimit::Breach::tooLarge:
    case ReplyBodyLimit::Breach::malformed:
        throw LatestKelvuException(badFormatText);
    case ReplyBodyLimit::Breach::tooSlow:
        // The connection was up and the head arrived: the reply stalled, it did not fail to connect.
        throw LatestKelvuException(timedOutText);
    case ReplyBodyLimit::Breach::none:
        break;
    }
    // Without a status line the attribute is an invalid variant and reads as 0.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    switch (classifyReply(reply->error(), status)) {
    case Transport::ConnectFailure:
        throw LatestKelvuException(connectFailedText);
    case Transport::ProtocolFailure:
        throw LatestKelvuException(requestFailedText);
    case Transport::Reply:
        break;
    }
    Reply complete;
    complete.status = status;
    complete.body = limit->takeBody();
    // Asked a second time because taking the body may itself record a breach, which the switch
    // above came too early to see.
    if (limit->breach() != ReplyBodyLimit::Breach::none)
        throw LatestKelvuException(badFormatText);
    co_return complete;
}
