#pragma once

#include "fake_service/fake_service.h"
#include "support/wait_site.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QUrl>
#include <memory>
#include <optional>

class QTcpSocket;

// One GET as the media server received it.
struct MediaRequest
{
    QByteArray method;
    QString path;
    HeaderList headers; // in the order sent

    // Case-insensitive; the first of repeated headers wins.
    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
};

// How the media server answers one request. By default it serves the path's file and honours an open or
// closed "bytes=" range: 206 with a right Content-Range, 416 past the end, 200 without a range.
struct MediaReply
{
    enum class ContentRangeForm {
        Right,        // bytes <offset>-<last>/<size>
        WrongStart,   // 206 whose body and range start at 0 whatever was asked
        Omitted,      // 206 without the header
        UnknownTotal, // bytes <offset>-<last>/*
    };

    int status = 0; // 0: 200, 206 or 416 as the range asks; any other value is sent with the body below
    bool honourRange = true;
    ContentRangeForm contentRange = ContentRangeForm::Right;
    bool contentLength = true;     // without it the body ends when the connection closes
    qsizetype closeAfterBytes = -1; // close after this many body bytes
    qsizetype stallAfterBytes = -1; // send this many body bytes, then nothing while the connection stays open
    bool stallBeforeHead = false;
    int dripBytes = 0; // above 0: the body goes out this many bytes at a time
    int dripIntervalMs = 0;
    HeaderList headers;
    std::optional<QByteArray> body; // instead of the file (error pages)
    std::optional<qint64> rangeStart; // a one-shot for the request whose range starts here (0: no range)

    static MediaReply withStatus(int status, const QByteArray &body = QByteArrayLiteral("error"));
    MediaReply &ignoringRange();
    MediaReply &withContentRange(ContentRangeForm form);
    MediaReply &withoutContentLength();
    MediaReply &closingAfter(qsizetype bytes);
    MediaReply &stallingAfter(qsizetype bytes);
    MediaReply &stallingBeforeHead();
    MediaReply &dripping(int bytes, int intervalMs);
    MediaReply &withHeader(const QByteArray &name, const QByteArray &value);
    MediaReply &withBody(const QByteArray &bytes);
    MediaReply &forRange(qint64 first);
};

// A bare HTTP/1.1 media server over QTcpServer on 127.0.0.1, scripted per path and request. Every answer
// closes its connection, so the peak of open connections is the peak of requests in flight.
class MediaServer : public QObject
{
    Q_OBJECT

public:
    explicit MediaServer(QObject *parent = nullptr);
    ~MediaServer() override;

    bool start();
    quint16 port() const;
    QUrl url(const QString &path) const;

    void setFile(const QString &path, const QByteArray &content);
    // Standing behaviour of a path.
    void setReply(const QString &path, const MediaReply &reply);
    // One-shot behaviours, used in order before the standing one; one with a range start waits for its request.
    void enqueueReply(const QString &path, const MediaReply &reply);
    // Cuts every answer of the file at these positions, each until a request starts at or beyond it. Unlike
    // one-shot cuts, this holds when Qt sends a request again unseen after a connection closed under it.
    void setDrops(const QString &path, QList<qint64> positions);

    QList<MediaRequest> requests() const { return m_requests; }
    QList<MediaRequest> requestsTo(const QString &path) const;
    bool waitForRequests(const QString &path, int count, int timeoutMs = KelvuTest::defaultTimeoutMs,
                         KelvuTest::WaitSite where = KelvuTest::WaitSite::here()) const;

    // Body bytes the system took for the connections of a path so far: a connection that dropped counts what
    // was sent, not what still waited in the server's own buffer.
    qint64 bytesServed(const QString &path) const { return m_served.value(path); }

    // Connections that sent a request and are not closed yet, and the most there ever were at once.
    int openConnections() const { return m_open; }
    int peakConcurrentConnections() const { return m_peak; }

    // Closes every open connection (stalled ones included).
    void closeAll();
    // Forgets scripts, recorded requests, bytes served and the peak; files stay.
    void reset();

private:
    struct Connection;
    void onConnection();
    void onHead(const std::shared_ptr<Connection> &connection, const QByteArray &head);
    MediaReply takeReply(const QString &path, qint64 requestedStart);
    void pump(const std::shared_ptr<Connection> &connection);

    QTcpServer m_server;
    QHash<QString, QByteArray> m_files;
    QHash<QString, MediaReply> m_standing;
    QHash<QString, QList<MediaReply>> m_queued;
    QHash<QString, QList<qint64>> m_drops;
    QList<MediaRequest> m_requests;
    QHash<QString, qint64> m_served;
    QList<std::shared_ptr<Connection>> m_connections;
    int m_open = 0;
    int m_peak = 0;
};
