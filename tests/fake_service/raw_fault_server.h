#pragma once

#include "fake_service/fake_service.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

// The faults an HTTP server cannot make, over a bare TCP server on 127.0.0.1. Each connection reads one
// request head and then misbehaves as set.
class RawFaultServer : public QObject
{
    Q_OBJECT

public:
    enum class Fault {
        Respond,           // send the response whole
        CloseWithoutReply, // close as soon as the request head has arrived
        TruncatedBody,     // send the head and only part of the body, then close
        StallBeforeHead,   // accept, read, and never answer
        SlowDrip,          // send the response a few bytes at a time
        DripBody,          // send the head at once, then the body a few bytes at a time
        StreamBody,        // send the head, then a body of any size made on the fly (setStreamedBody)
    };

    explicit RawFaultServer(QObject *parent = nullptr);
    ~RawFaultServer() override;

    bool start();
    quint16 port() const;
    QUrl baseUrl() const;

    void setFault(Fault fault) { m_fault = fault; }
    // The whole response (head and body) that Respond, TruncatedBody and SlowDrip send from.
    void setResponse(const QByteArray &response) { m_response = response; }
    // TruncatedBody sends this many bytes of the body before closing.
    void setBodyBytesBeforeClose(qsizetype bytes) { m_bodyBytesBeforeClose = bytes; }
    void setDrip(int chunkBytes, int intervalMs)
    {
        m_dripChunk = chunkBytes;
        m_dripIntervalMs = intervalMs;
    }

    // StreamBody sends the response set above as the head, then this many body bytes of the filler repeated,
    // written as the socket drains, and closes. The peer closing first ends it.
    void setStreamedBody(const QByteArray &filler, qint64 bytes)
    {
        m_filler = filler;
        m_streamBytes = bytes;
    }
    // Body bytes StreamBody handed to the socket, over all connections.
    qint64 streamedBytes() const { return m_streamed; }

    int connectionCount() const { return m_connections; }
    QList<QByteArray> requestHeads() const { return m_requestHeads; }

    // A complete HTTP/1.1 response with Content-Length.
    static QByteArray httpResponse(int status, const QByteArray &body, const HeaderList &headers = {});
    // Only the head, with the headers given and nothing else: a body without Content-Length ends with the
    // connection.
    static QByteArray httpHead(int status, const HeaderList &headers = {});

private:
    void onConnection();
    void act(QTcpSocket *socket);
    void drip(QPointer<QTcpSocket> socket, qsizetype offset);

    QTcpServer m_server;
    Fault m_fault = Fault::Respond;
    QByteArray m_response;
    qsizetype m_bodyBytesBeforeClose = 0;
    int m_dripChunk = 1;
    int m_dripIntervalMs = 20;
    QByteArray m_filler;
    qint64 m_streamBytes = 0;
    qint64 m_streamed = 0;
    int m_connections = 0;
    QList<QByteArray> m_requestHeads;
    QList<QPointer<QTcpSocket>> m_sockets;
};
