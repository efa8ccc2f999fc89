/*
 * Plays a misbehaving HTTP peer over plain TCP sockets. onConnection collects bytes from each new
 * socket until the request head is complete, records the head and calls act once, which writes or
 * withholds the prepared response according to the fault set. Slow sending goes on from there by
 * itself: drip through timers, the streamed body through the socket's bytesWritten signal. The
 * fault and its settings are shared by all connections and are read when a head completes, so set
 * them before the client sends.
 */
#include "fake_service/raw_fault_server.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <memory>

RawFaultServer::RawFaultServer(QObject *parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &RawFaultServer::onConnection);
}

RawFaultServer::~RawFaultServer()
{
    // Open connections are cut while the members still exist; the sockets are children, which the
    // QObject base deletes only after the members are gone.
    for (const QPointer<QTcpSocket> &socket : std::as_const(m_sockets)) {
        if (socket)
            socket->abort();
    }
}

bool RawFaultServer::start()
{
    return m_server.listen(QHostAddress::LocalHost, 0);
}

quint16 RawFaultServer::port() const
{
    return m_server.serverPort();
}

QUrl RawFaultServer::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port()));
}

// Content-Length is added after the given headers, so a caller that passes its own sends it twice.
QByteArray RawFaultServer::httpResponse(int status, const QByteArray &body, const HeaderList &headers)
{
    QByteArray response = "HTTP/1.1 " + QByteArray::number(status) + " Status\r\n";
    for (const auto &header : headers)
        response += header.first + ": " + header.second + "\r\n";
    response += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    return response;
}

QByteArray RawFaultServer::httpHead(int status, const HeaderList &headers)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + " Status\r\n";
    for (const auto &header : headers)
        head += header.first + ": " + header.second + "\r\n";
    return head + "\r\n";
}

void RawFaultServer::onConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        ++m_connections;
        m_sockets.append(socket);
        socket->setParent(this);
        // The head may arrive in several pieces, so each connection gathers its own buffer, kept
        // alive by the handler.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            // A complete head was already acted on; a second request on the same connection gets
            // no answer.
            if (buffer->contains("\r\n\r\n"))
                return;
            buffer->append(socket->readAll());
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            m_requestHeads.append(buffer->left(end + 4));
            act(socket);
        });
    }
}

void RawFaultServer::act(QTcpSocket *socket)
{
    switch (m_fault) {
    case Fault::Respond:
        socket->write(m_response);
        break;
    case Fault::CloseWithoutReply:
        socket->disconnectFromHost();
        break;
    case Fault::TruncatedBody: {
        // With the blank line found at 40 the body starts at 44, and 10 body bytes before closing
        // make 54 bytes sent. A response without a blank line counts as all head.
        const qsizetype headEnd = m_response.indexOf("\r\n\r\n");
        const qsizetype bodyStart = headEnd < 0 ? m_response.size() : headEnd + 4;
        socket->write(m_response.left(bodyStart + m_bodyBytesBeforeClose));
        // disconnectFromHost closes after the pending bytes are written, whereas abort would drop
        // them.
        socket->disconnectFromHost();
        break;
    }
    case Fault::StallBeforeHead:
        break;
    case Fault::SlowDrip:
        drip(QPointer<QTcpSocket>(socket), 0);
        break;
    case Fault::DripBody: {
        const qsizetype headEnd = m_response.indexOf("\r\n\r\n");
        const qsizetype bodyStart = headEnd < 0 ? m_response.size() : headEnd + 4;
        socket->write(m_response.left(bodyStart));
        drip(QPointer<QTcpSocket>(socket), bodyStart);
        break;
    }
    case Fault::StreamBody: {
        socket->write(m_response);
        auto sent = std::make_shared<qint64>(0);
        QByteArray chunk;
        // Whole fillers are added until 64 KiB is reached, so chunks join without breaking the
        // pattern: a 1000-byte filler gives 66000 bytes.
        while (chunk.size() < 64 * 1024)
            chunk += m_filler.isEmpty() ? QByteArray(" ") : m_filler;
        const auto pump = [this, socket, sent, chunk] {
            constexpr qint64 queued = 256 * 1024;
            // At most about 256 KiB plus one chunk waits in the socket, so a huge body never sits
            // in memory; bytesWritten calls pump again as it drains.
            while (socket->state() == QAbstractSocket::ConnectedState && *sent < m_streamBytes
                   && socket->bytesToWrite() < queued) {
                const QByteArray piece = chunk.left(qsizetype(std::min<qint64>(chunk.size(), m_streamBytes - *sent)));
                socket->write(piece);
                *sent += piece.size();
                m_streamed += piece.size();
            }
            if (*sent >= m_streamBytes && socket->state() == QAbstractSocket::ConnectedState)
                socket->disconnectFromHost();
        };
        connect(socket, &QTcpSocket::bytesWritten, socket, pump);
        pump();
        break;
    }
    }
}

void RawFaultServer::drip(QPointer<QTcpSocket> socket, qsizetype offset)
{
    // With 10 bytes and chunks of 4 the offsets are 0, 4 and 8, and 12 ends it with the connection
    // left open. The chunk must be above 0 or the offset never advances. QPointer covers a socket
    // deleted between two timers.
    if (!socket || offset >= m_response.size())
        return;
    socket->write(m_response.mid(offset, m_dripChunk));
    QTimer::singleShot(m_dripIntervalMs, this, [this, socket, next = offset + m_dripChunk] { drip(socket, next); });
}
