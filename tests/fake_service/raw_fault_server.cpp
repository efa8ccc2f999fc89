#include "fake_service/raw_fault_server.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

RawFaultServer::RawFaultServer(QObject *parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &RawFaultServer::onConnection);
}

RawFaultServer::~RawFaultServer()
{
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

QByteArray RawFaultServer::httpResponse(int status, const QByteArray &body, const HeaderList &headers)
{
    QByteArray response = "HTTP/1.1 " + QByteArray::number(status) + " Status\r\n";
    for (const auto &header : headers)
        response += header.first + ": " + header.second + "\r\n";
    response += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    return response;
}

void RawFaultServer::onConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        ++m_connections;
        m_sockets.append(socket);
        socket->setParent(this);
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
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
        const qsizetype headEnd = m_response.indexOf("\r\n\r\n");
        const qsizetype bodyStart = headEnd < 0 ? m_response.size() : headEnd + 4;
        socket->write(m_response.left(bodyStart + m_bodyBytesBeforeClose));
        socket->disconnectFromHost();
        break;
    }
    case Fault::StallBeforeHead:
        break;
    case Fault::SlowDrip:
        drip(QPointer<QTcpSocket>(socket), 0);
        break;
    }
}

void RawFaultServer::drip(QPointer<QTcpSocket> socket, qsizetype offset)
{
    if (!socket || offset >= m_response.size())
        return;
    socket->write(m_response.mid(offset, m_dripChunk));
    QTimer::singleShot(m_dripIntervalMs, this, [this, socket, next = offset + m_dripChunk] { drip(socket, next); });
}
