/*
 * Answers HTTP requests from files held in memory, bent by scripted replies. A new connection
 * gathers bytes until its request head is complete; onHead() then records the request, picks a
 * reply, settles status, range and body, writes the head and sets the limit at which sending ends.
 * pump() sends the body up to that limit, driven by bytesWritten or by a drip timer, and then
 * closes the connection or leaves it stalled. The handlers share one Connection object, whose
 * requested flag tells whether an answer is under way.
 */
#include "support/media_server.h"

#include "support/await_task.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>

namespace {

// pump() adds slices while less than four of them (1 MiB) wait in the socket, so a large body is
// not buffered whole.
constexpr qsizetype sliceBytes = 256 * 1024;

QByteArray reasonFor(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 206:
        return "Partial Content";
    case 302:
        return "Found";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 416:
        return "Range Not Satisfiable";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

// "bytes=<first>-" or "bytes=<first>-<last>"; none for anything else.
std::optional<std::pair<qint64, qint64>> requestedRange(const QByteArray &value)
{
    // A suffix range such as "bytes=-500" or a list of ranges does not match, and the request is
    // then treated as having no range.
    static const QRegularExpression pattern(QStringLiteral("^bytes=(\\d+)-(\\d*)$"));
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(value.trimmed()));
    if (!match.hasMatch())
        return std::nullopt;
    const qint64 first = match.capturedView(1).toLongLong();
    // -1 marks an open end: "bytes=100-" gives (100, -1).
    const qint64 last = match.capturedLength(2) ? match.capturedView(2).toLongLong() : -1;
    return std::make_pair(first, last);
}

} // namespace

QByteArray MediaRequest::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

// Tells a header sent with an empty value from one that was not sent; header() returns empty bytes
// for both.
bool MediaRequest::hasHeader(const QByteArray &name) const
{
    for (const auto &entry : headers) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

MediaReply MediaReply::withStatus(int status, const QByteArray &body)
{
    MediaReply reply;
    reply.status = status;
    // For 200 and 206 the given body is dropped and the optional stays unset, so onHead() serves
    // the path's file and the drops still apply.
    if (status != 200 && status != 206)
        reply.body = body;
    return reply;
}

MediaReply &MediaReply::ignoringRange()
{
    honourRange = false;
    return *this;
}

MediaReply &MediaReply::withContentRange(ContentRangeForm form)
{
    contentRange = form;
    return *this;
}

MediaReply &MediaReply::withoutContentLength()
{
    contentLength = false;
    return *this;
}

MediaReply &MediaReply::closingAfter(qsizetype bytes)
{
    closeAfterBytes = bytes;
    return *this;
}

MediaReply &MediaReply::stallingAfter(qsizetype bytes)
{
    stallAfterBytes = bytes;
    return *this;
}

MediaReply &MediaReply::stallingBeforeHead()
{
    stallBeforeHead = true;
    return *this;
}

MediaReply &MediaReply::dripping(int bytes, int intervalMs)
{
    dripBytes = bytes;
    dripIntervalMs = intervalMs;
    return *this;
}

MediaReply &MediaReply::withHeader(const QByteArray &name, const QByteArray &value)
{
    headers.append({name, value});
    return *this;
}

MediaReply &MediaReply::withBody(const QByteArray &bytes)
{
    body = bytes;
    return *this;
}

MediaReply &MediaReply::forRange(qint64 first)
{
    rangeStart = first;
    return *this;
}

// Held by the server's list and by the socket's handlers. The socket pointer does not own and
// turns null when the socket is deleted.
struct MediaServer::Connection
{
    QPointer<QTcpSocket> socket;
    QString path;
    QByteArray inbox;
    bool requested = false;
    QByteArray body;
    // Body bytes handed to the socket, which may still be waiting in its buffer.
    qsizetype sent = 0;
    // The smallest of the body size and whichever close, drop or stall positions apply.
    qsizetype limit = 0;
    bool stallAtLimit = false;
    int dripBytes = 0;
    QTimer *drip = nullptr;
    qint64 headBytes = 0; // of the answer's head, not yet taken by the system
};

MediaServer::MediaServer(QObject *parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &MediaServer::onConnection);
}

MediaServer::~MediaServer()
{
    // Aborting can emit disconnected at once, and that handler changes m_open and m_connections,
    // so it has to happen while the members still exist.
    closeAll();
}

bool MediaServer::start()
{
    // Port 0 lets the system pick a free port, so port() and url() are of use only after this
    // succeeds.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

quint16 MediaServer::port() const
{
    return m_server.serverPort();
}

QUrl MediaServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path));
}

void MediaServer::setFile(const QString &path, const QByteArray &content)
{
    m_files.insert(path, content);
}

void MediaServer::setReply(const QString &path, const MediaReply &reply)
{
    m_standing.insert(path, reply);
}

void MediaServer::enqueueReply(const QString &path, const MediaReply &reply)
{
    m_queued[path].append(reply);
}

void MediaServer::setDrops(const QString &path, QList<qint64> positions)
{
    // onHead() stops at the first position inside the body, which is the nearest one only if the
    // list ascends.
    std::sort(positions.begin(), positions.end());
    m_drops.insert(path, positions);
}

QList<MediaRequest> MediaServer::requestsTo(const QString &path) const
{
    QList<MediaRequest> matching;
    for (const MediaRequest &request : m_requests) {
        if (request.path == path)
            matching.append(request);
    }
    return matching;
}

bool MediaServer::waitForRequests(const QString &path, int count, int timeoutMs, KelvuTest::WaitSite where) const
{
    // The count is a total since the last reset, including requests that came before this call.
    return KelvuTest::waitUntil([&] { return requestsTo(path).size() >= count; }, timeoutMs, where);
}

void MediaServer::closeAll()
{
    // Works on a copy, because abort() can run the disconnected handler, which removes entries
    // from m_connections.
    const QList<std::shared_ptr<Connection>> connections = m_connections;
    for (const std::shared_ptr<Connection> &connection : connections) {
        if (connection->socket)
            connection->socket->abort();
    }
}

void MediaServer::reset()
{
    m_standing.clear();
    m_queued.clear();
    m_drops.clear();
    m_requests.clear();
    m_served.clear();
    // A reset closes nothing: with two connections still open the peak restarts at 2, and their
    // further bytes go on being counted.
    m_peak = m_open;
}

// Takes the first queued reply that has no range start or the matching one, and leaves the others
// in place. With a reply for 500 queued before a plain one, a request from 0 takes the plain one
// and the other waits. With no match the standing reply is used, or a default one.
MediaReply MediaServer::takeReply(const QString &path, qint64 requestedStart)
{
    QList<MediaReply> &queued = m_queued[path];
    for (qsizetype i = 0; i < queued.size(); ++i) {
        if (!queued.at(i).rangeStart || *queued.at(i).rangeStart == requestedStart)
            return queued.takeAt(i);
    }
    return m_standing.value(path);
}

void MediaServer::onConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        auto connection = std::make_shared<Connection>();
        connection->socket = socket;
        socket->setParent(this);
        m_connections.append(connection);
        connect(socket, &QTcpSocket::readyRead, this, [this, connection] {
            if (!connection->socket || connection->requested)
                return;
            // A head may arrive in several pieces, so bytes pile up until the blank line that ends
            // it.
            connection->inbox.append(connection->socket->readAll());
            const qsizetype end = connection->inbox.indexOf("\r\n\r\n");
            if (end >= 0) {
                connection->requested = true;
                onHead(connection, connection->inbox.left(end));
            }
        });
        connect(socket, &QTcpSocket::bytesWritten, this, [this, connection](qint64 bytes) {
            // The head leaves the socket before the body, so written bytes are charged to it
            // first: with a head of 150 bytes, a report of 1000 adds 850 to the bytes served.
            const qint64 head = std::min(bytes, connection->headBytes);
            connection->headBytes -= head;
            m_served[connection->path] += bytes - head;
            // A drip is paced by its timer alone.
            if (!connection->drip)
                pump(connection);
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, connection] {
            // A connection that closed before completing its head was never added to m_open, so it
            // must not be subtracted.
            if (connection->requested)
                --m_open;
            connection->requested = false;
            m_connections.removeOne(connection);
            // Deletion is deferred because this runs inside a signal of the same socket.
            if (connection->socket)
                connection->socket->deleteLater();
        });
    }
}

void MediaServer::onHead(const std::shared_ptr<Connection> &connection, const QByteArray &head)
{
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    MediaRequest request;
    request.method = requestLine.value(0);
    const QByteArray target = requestLine.value(1);
    // The query is cut off, so "/a.mp4?x=1" finds the file and scripts of "/a.mp4".
    request.path = QString::fromUtf8(target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?')));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    // Recorded and counted before a reply is chosen, so a request that stalls without a head still
    // shows up in requests and open connections.
    m_requests.append(request);
    connection->path = request.path;
    m_peak = std::max(m_peak, ++m_open);

    // Read even if the reply ignores ranges, since one-shot replies and drops go by what was
    // asked.
    const std::optional<std::pair<qint64, qint64>> asked = requestedRange(request.header("range"));
    const qint64 requestedStart = asked ? asked->first : 0;
    const MediaReply reply = takeReply(request.path, requestedStart);
    if (reply.stallBeforeHead)
        return;
    QList<qint64> &drops = m_drops[request.path];
    // With drops at 1000 and 5000, requests from 0 are cut at 1000 however often they repeat; one
    // from 1000 removes that position and runs on to 5000.
    drops.removeIf([requestedStart](qint64 position) { return position <= requestedStart; });

    const bool known = m_files.contains(request.path);
    const QByteArray content = reply.body.value_or(m_files.value(request.path));
    const qint64 size = content.size();
    int status = reply.status;
    QByteArray body = content;
    QByteArray contentRange;
    qint64 bodyStart = 0; // where the body lies in the file
    const std::optional<std::pair<qint64, qint64>> range =
        reply.honourRange ? requestedRange(request.header("range")) : std::nullopt;

    // A scripted status other than 0, 206 or 416 passes all these branches and sends the whole
    // content, so a scripted 200 disregards the range.
    if (!known && !reply.body && status == 0) {
        status = 404;
        body = "not found";
    } else if (status == 0 || status == 206) {
        // Also holds for an empty file, where even "bytes=0-" starts at the end. A scripted 206
        // skips this check.
        if (range && range->first >= size && status == 0) {
            status = 416;
            body.clear();
            contentRange = "bytes */" + QByteArray::number(size);
        } else if (range || status == 206) {
            const qint64 first = range ? range->first : 0;
            // The last position is inclusive and clamped to the file: for 1000 bytes,
            // "bytes=900-2000" gives 999, a body of 100 bytes and "bytes 900-999/1000".
            const qint64 last = range && range->second >= 0 ? std::min(range->second, size - 1) : size - 1;
            status = 206;
            switch (reply.contentRange) {
            case MediaReply::ContentRangeForm::Right:
                bodyStart = first;
                body = content.mid(first, last - first + 1);
                contentRange = "bytes " + QByteArray::number(first) + '-' + QByteArray::number(last) + '/'
                    + QByteArray::number(size);
                break;
            case MediaReply::ContentRangeForm::WrongStart:
                // The body remains the whole content and bodyStart stays 0, so header, bytes and
                // drop positions agree with each other.
                contentRange = "bytes 0-" + QByteArray::number(size - 1) + '/' + QByteArray::number(size);
                break;
            case MediaReply::ContentRangeForm::Omitted:
                bodyStart = first;
                body = content.mid(first, last - first + 1);
                break;
            case MediaReply::ContentRangeForm::UnknownTotal:
                bodyStart = first;
                body = content.mid(first, last - first + 1);
                contentRange = "bytes " + QByteArray::number(first) + '-' + QByteArray::number(last) + "/*";
                break;
            }
        } else {
            status = 200;
        }
    } else if (status == 416 && reply.contentRange != MediaReply::ContentRangeForm::Omitted) {
        // Gives the size of the path's file, because content may hold the error body here.
        contentRange = "bytes */" + QByteArray::number(m_files.value(request.path).size());
    }

    QByteArray response = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonFor(status) + "\r\n";
    response += "Content-Type: application/octet-stream\r\nConnection: close\r\n";
    // Announces the full body even if the limit cuts it short, which lets a client notice the
    // missing bytes.
    if (reply.contentLength)
        response += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    if (!contentRange.isEmpty())
        response += "Content-Range: " + contentRange + "\r\n";
    // Scripted headers are added to the fixed ones and do not replace them.
    for (const auto &[name, value] : reply.headers)
        response += name + ": " + value + "\r\n";
    response += "\r\n";
    connection->headBytes = response.size();
    connection->socket->write(response);

    connection->body = body;
    connection->limit = body.size();
    if (reply.closeAfterBytes >= 0)
        connection->limit = std::min<qsizetype>(connection->limit, reply.closeAfterBytes);
    // Drops are positions in the file, so answers with a scripted body or another status are
    // exempt. For a body of bytes 200 to 999, a drop at 500 becomes a limit of 300, while one at
    // 1000 lies past its end.
    if (!reply.body && (status == 200 || status == 206)) {
        for (const qint64 position : std::as_const(drops)) {
            if (position > bodyStart && position < bodyStart + body.size()) {
                connection->limit = std::min<qsizetype>(connection->limit, position - bodyStart);
                break;
            }
        }
    }
    if (reply.stallAfterBytes >= 0) {
        connection->limit = std::min<qsizetype>(connection->limit, reply.stallAfterBytes);
        // Stalling wins over closing: with a close after 100 bytes and a stall after 200, 100
        // bytes go out and the connection stays open.
        connection->stallAtLimit = true;
    }
    if (reply.dripBytes > 0) {
        connection->dripBytes = reply.dripBytes;
        // The timer is a child of the socket and goes with it. The first piece leaves after one
        // interval, since this branch returns without pumping.
        connection->drip = new QTimer(connection->socket);
        connect(connection->drip, &QTimer::timeout, this, [this, connection] { pump(connection); });
        connection->drip->start(reply.dripIntervalMs);
        return;
    }
    pump(connection);
}

void MediaServer::pump(const std::shared_ptr<Connection> &connection)
{
    QTcpSocket *socket = connection->socket;
    // Late calls end here: once disconnectFromHost() has been called, the socket is no longer in
    // the connected state, though bytesWritten may still fire.
    if (!socket || !connection->requested || socket->state() != QAbstractSocket::ConnectedState)
        return;
    if (connection->sent < connection->limit) {
        // A drip sends one piece per tick; otherwise keep a few slices in flight.
        if (connection->drip) {
            const qsizetype piece = std::min<qsizetype>(connection->dripBytes, connection->limit - connection->sent);
            socket->write(connection->body.constData() + connection->sent, piece);
            connection->sent += piece;
        } else {
            while (connection->sent < connection->limit && socket->bytesToWrite() < 4 * sliceBytes) {
                const qsizetype piece = std::min(sliceBytes, connection->limit - connection->sent);
                socket->write(connection->body.constData() + connection->sent, piece);
                connection->sent += piece;
            }
        }
    }
    // More is left to send; the next bytesWritten signal or timer tick calls again.
    if (connection->sent < connection->limit)
        return;
    if (connection->drip)
        connection->drip->stop();
    // disconnectFromHost() lets buffered bytes go out before closing, so a cut answer still
    // delivers everything up to its limit; abort() would discard them.
    if (!connection->stallAtLimit)
        socket->disconnectFromHost();
}
