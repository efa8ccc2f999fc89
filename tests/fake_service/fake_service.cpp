/*
 * An HTTP server on the local host that answers from scripted replies and keeps a log of what it
 * was asked. Each request is recorded, then matched to a reply: a queued one first, then a
 * standing one, then the newest route that does not pass, else a 404. The reply goes out at once,
 * after its delay, or when a test releases it. Tests steer all this by path and read the log back;
 * reset clears the log and the scripted state but keeps the routes and the port.
 */
#include "fake_service/fake_service.h"
#include "core/common/value_converters.h"

#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QMetaEnum>
#include <QStringList>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>

namespace {

// Keeps the order and repeated keys, which a map would lose. "a=1&b&c=x%2By+z" gives a = "1", b =
// "" and c = "x+y z".
QList<QPair<QString, QString>> decodePairs(const QByteArray &encoded)
{
    QList<QPair<QString, QString>> pairs;
    if (encoded.isEmpty())
        return pairs;
    for (const QByteArray &piece : encoded.split('&')) {
        if (piece.isEmpty())
            continue;
        // Only the first "=" divides, so "k=a=b" has the value "a=b".
        const qsizetype equals = piece.indexOf('=');
        QByteArray key = equals < 0 ? piece : piece.left(equals);
        QByteArray value = equals < 0 ? QByteArray() : piece.mid(equals + 1);
        // Plus signs become spaces before the percent decoding. The other way round, an encoded
        // "%2B" would turn into a plus and then into a space.
        key.replace('+', ' ');
        value.replace('+', ' ');
        pairs.append({QString::fromUtf8(QByteArray::fromPercentEncoding(key)),
                      QString::fromUtf8(QByteArray::fromPercentEncoding(value))});
    }
    return pairs;
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 416: return "Range Not Satisfiable";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// Header names are compared without regard to case, as HTTP has it.
bool hasHeaderIn(const HeaderList &headers, const QByteArray &name)
{
    for (const auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool pathMatches(const QString &pattern, const QString &path)
{
    if (pattern.endsWith(u'*'))
        return path.startsWith(QStringView(pattern).chopped(1));
    return pattern == path;
}

} // namespace

// The first header of that name. A missing header and an empty one both give an empty result;
// hasHeader tells them apart.
QByteArray FakeRequest::header(const QByteArray &name) const
{
    for (const auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    }
    return {};
}

bool FakeRequest::hasHeader(const QByteArray &name) const
{
    return hasHeaderIn(headers, name);
}

QString FakeRequest::queryValue(const QString &key) const
{
    for (const auto &pair : query) {
        if (pair.first == key)
            return pair.second;
    }
    return {};
}

bool FakeRequest::hasQuery(const QString &key) const
{
    for (const auto &pair : query) {
        if (pair.first == key)
            return true;
    }
    return false;
}

// Decodes the body as a form whatever its Content-Type says, anew at each call.
QList<QPair<QString, QString>> FakeRequest::formFields() const
{
    return decodePairs(body);
}

std::optional<Json> FakeRequest::jsonBody() const
{
    return JsonText::parse(body);
}

FakeReply FakeReply::json(const Json &body, int status)
{
    FakeReply reply;
    reply.status = status;
    reply.body = JsonText::dumpUtf8(body);
    reply.headers.append(qMakePair(QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json; charset=utf-8")));
    return reply;
}

// The code inside the body and the HTTP status are set apart from each other, so an error code can
// travel with a 200.
FakeReply FakeReply::envelope(const Json &data, int code, const QString &msg, int status)
{
    Json body = Json::object();
    body["code"] = code;
    body["msg"] = JsonText::toStd(msg);
    body["data"] = data;
    return json(body, status);
}

// Unlike an envelope, this has no "data" key at all.
FakeReply FakeReply::failure(int code, const QString &msg, int status)
{
    Json body = Json::object();
    body["code"] = code;
    body["msg"] = JsonText::toStd(msg);
    return json(body, status);
}

FakeReply FakeReply::raw(const QByteArray &body, int status, const QByteArray &contentType)
{
    FakeReply reply;
    reply.status = status;
    reply.body = body;
    if (!contentType.isEmpty())
        reply.headers.append(qMakePair(QByteArrayLiteral("Content-Type"), contentType));
    return reply;
}

// Adds a header without replacing one of the same name, and returns the reply itself so that calls
// can be chained.
FakeReply &FakeReply::withHeader(const QByteArray &name, const QByteArray &value)
{
    headers.append(qMakePair(name, value));
    return *this;
}

FakeReply &FakeReply::withDelay(int ms)
{
    delayMs = ms;
    return *this;
}

// For route handlers: the mark makes routeReply go on to the next older route that matches.
FakeReply FakeReply::passOn()
{
    FakeReply reply;
    reply.passed = true;
    return reply;
}

FakeService::FakeService(QObject *parent) : QAbstractHttpServer(parent) {}

FakeService::~FakeService() = default;

bool FakeService::start(quint16 port)
{
    // Port 0 lets the system choose a free one. A result of 0 means that listening failed.
    m_port = listen(QHostAddress::LocalHost, port);
    return m_port != 0;
}

QUrl FakeService::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
}

// Later routes win over earlier ones for the same path. The method is upper-cased to match the
// recorded requests, and "*" stands for every method.
void FakeService::route(const QByteArray &method, const QString &path, FakeHandler handler)
{
    m_routes.append({method.toUpper(), path, std::move(handler)});
}

// Queued replies are used once each, in order, before any standing reply or route.
void FakeService::enqueueReply(const QString &path, const FakeReply &reply)
{
    m_queued[path].append(reply);
}

void FakeService::setReply(const QString &path, const FakeReply &reply)
{
    m_standing.insert(path, reply);
}

void FakeService::clearReply(const QString &path)
{
    m_standing.remove(path);
    m_queued.remove(path);
}

// Holds replies for this exact path from the next request on. A held reply ignores its delay.
void FakeService::holdReplies(const QString &path)
{
    if (!m_holding.contains(path))
        m_holding.append(path);
}

int FakeService::heldCount(const QString &path) const
{
    return int(m_held.value(path).size());
}

// An index out of range does nothing. Later entries move down by one after each release.
void FakeService::releaseHeld(const QString &path, int index)
{
    QList<Held> &held = m_held[path];
    if (index < 0 || index >= held.size())
        return;
    const Held entry = held.takeAt(index);
    send(entry.socket, entry.reply, entry.head);
}

void FakeService::releaseAllHeld(const QString &path)
{
    while (heldCount(path) > 0)
        releaseHeld(path, 0);
}

void FakeService::stopHolding(const QString &path)
{
    // Ends the holding before the backlog goes out, so later requests to the path are answered
    // without waiting for a release.
    m_holding.removeAll(path);
    releaseAllHeld(path);
}

QList<FakeRequest> FakeService::requestsTo(const QString &path) const
{
    QList<FakeRequest> matching;
    for (const FakeRequest &request : m_requests) {
        if (request.path == path)
            matching.append(request);
    }
    return matching;
}

FakeRequest FakeService::lastRequest(const QString &path) const
{
    for (qsizetype i = m_requests.size() - 1; i >= 0; --i) {
        if (m_requests.at(i).path == path)
            return m_requests.at(i);
    }
    return {};
}

// The count is the total in the log since the last reset, not from the moment of the call, so
// requests that came earlier satisfy it.
bool FakeService::waitForRequests(const QString &path, int count, int timeoutMs, KelvuTest::WaitSite where) const
{
    if (requestCount(path) >= count)
        return true;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    // The loop is the context object, so the connection ends with it and the references captured
    // here are not used after the function returns.
    connect(this, &FakeService::requestReceived, &loop, [&] {
        if (requestCount(path) >= count)
            loop.quit();
    });
    deadline.start(timeoutMs);
    loop.exec();
    // Counted again, because either the deadline or a request may have ended the loop.
    const int received = requestCount(path);
    if (received >= count)
        return true;
    QStringList latest;
    // The last eight paths of the log, whatever they were, to show in the failure message what
    // came instead.
    for (qsizetype i = std::max<qsizetype>(0, m_requests.size() - 8); i < m_requests.size(); ++i)
        latest.append(m_requests.at(i).path);
    const QString lately = latest.isEmpty() ? QStringLiteral("none") : latest.join(QStringLiteral(", "));
    const QString what = QStringLiteral("%1 request(s) to %2; it had %3, and the latest requests were: %4")
                             .arg(count)
                             .arg(path)
                             .arg(received)
                             .arg(lately);
    KelvuTest::reportTimeout(qPrintable(what), timeoutMs, where);
    return false;
}

// Held replies are dropped without being sent. A delayed reply whose timer already runs still goes
// out.
void FakeService::reset()
{
    m_queued.clear();
    m_standing.clear();
    m_held.clear();
    m_holding.clear();
    m_requests.clear();
}

FakeReply FakeService::replyFor(const FakeRequest &request)
{
    // A queue that has been used up stays in the map as an empty list, so it has to be passed over
    // here.
    if (auto queued = m_queued.find(request.path); queued != m_queued.end() && !queued->isEmpty())
        return queued->takeFirst();
    if (auto standing = m_standing.find(request.path); standing != m_standing.end())
        return *standing;
    return routeReply(request);
}

FakeReply FakeService::routeReply(const FakeRequest &request) const
{
    for (qsizetype i = m_routes.size() - 1; i >= 0; --i) {
        const Route &route = m_routes.at(i);
        // Methods must be equal, so a HEAD request is not answered by a route for GET, only by one
        // for HEAD or "*".
        if ((route.method == "*" || route.method == request.method) && pathMatches(route.path, request.path)) {
            FakeReply reply = route.handler(request);
            if (!reply.passed)
                return reply;
        }
    }
    return FakeReply::failure(404, QStringLiteral("not found"), 404);
}

// Finds out who a token belongs to by asking the service's own user info route, so the routes that
// know the sessions stay the only source. It skips queued and standing replies and leaves no trace
// in the log. Without a token, or without an id in the answer, the fallback is returned. The
// handler of that route must not call this with a token, as it would call itself again.
qint64 FakeService::memberOf(const FakeRequest &request, qint64 fallback) const
{
    const QByteArray token = request.header("authorization");
    if (token.trimmed().isEmpty())
        return fallback;
    FakeRequest info;
    info.method = "GET";
    info.path = QStringLiteral("/v1/user/info");
    info.headers = {{QByteArrayLiteral("authorization"), token}};
    const std::optional<Json> reply = JsonText::parse(routeReply(info).body);
    if (!reply)
        return fallback;
    return asInt(pick(pick(pick(*reply, {"data"}), {"user"}), {"id"})).value_or(fallback);
}

bool FakeService::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    FakeRequest recorded;
    const QMetaEnum methods = QMetaEnum::fromType<QHttpServerRequest::Method>();
    // The enum's keys read "Get" or "Post"; routes compare against upper case.
    recorded.method = QByteArray(methods.valueToKey(int(request.method()))).toUpper();
    const QUrl url = request.url();
    recorded.path = url.path(QUrl::FullyDecoded);
    // The query stays encoded until it is split. Decoded first, a "%26" within a value would
    // become a separator.
    recorded.rawQuery = url.query(QUrl::FullyEncoded).toUtf8();
    recorded.query = decodePairs(recorded.rawQuery);
    recorded.headers = request.headers();
    recorded.body = request.body();
    m_requests.append(recorded);

    // The handler runs when the request arrives, so a held or delayed reply shows the state of
    // that moment, not of the sending.
    const FakeReply reply = replyFor(recorded);
    const bool head = recorded.method == "HEAD";
    // The client may hang up while its reply is held or delayed; the pointer then turns null and
    // send drops the reply.
    QPointer<QTcpSocket> target(socket);
    if (m_holding.contains(recorded.path)) {
        m_held[recorded.path].append({target, reply, head});
    } else if (reply.delayMs > 0) {
        QTimer::singleShot(reply.delayMs, this, [this, target, reply, head] { send(target, reply, head); });
    } else {
        send(target, reply, head);
    }
    // Emitted once the reply has been sent, scheduled or held, so a test woken by it already finds
    // a held reply in heldCount.
    Q_EMIT requestReceived(recorded);
    return true;
}

void FakeService::missingHandler(const QHttpServerRequest &, QTcpSocket *socket)
{
    send(QPointer<QTcpSocket>(socket), FakeReply::failure(404, QStringLiteral("not found"), 404), false);
}

void FakeService::send(QPointer<QTcpSocket> socket, const FakeReply &reply, bool head)
{
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return;
    QByteArray response = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    for (const auto &header : reply.headers)
        response += header.first + ": " + header.second + "\r\n";
    // The length is worked out only if the reply does not settle it itself, so a route can declare
    // its own length or transfer encoding.
    if (!hasHeaderIn(reply.headers, "Content-Length") && !hasHeaderIn(reply.headers, "Transfer-Encoding"))
        response += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    response += "\r\n";
    // A HEAD answer still states the length of the body it leaves out.
    if (!head)
        response += reply.body;
    socket->write(response);
}

// Reads a seed from the resources built into the program. A missing or malformed one ends the
// whole run at once, so callers need no check.
Json loadSeed(const QString &name)
{
    QFile file(QStringLiteral(":/fake_service/data/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing seed file %s", qPrintable(name));
    std::optional<Json> parsed = JsonText::parse(file.readAll());
    if (!parsed)
        qFatal("seed file %s is not valid JSON", qPrintable(name));
    return *parsed;
}
