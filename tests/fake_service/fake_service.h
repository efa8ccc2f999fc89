#pragma once

#include "core/common/json.h"
#include "support/wait_site.h"

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

class QTcpSocket;

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// One request as the fake service received it.
struct FakeRequest
{
    QByteArray method;
    QString path;
    QByteArray rawQuery;                   // as sent, still percent-encoded
    QList<QPair<QString, QString>> query;  // decoded pairs in the order sent
    HeaderList headers;                    // in the order sent
    QByteArray body;

    // Header lookup ignores case; the first of repeated headers wins.
    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
    QString queryValue(const QString &key) const;
    bool hasQuery(const QString &key) const;
    // Decoded form fields ("application/x-www-form-urlencoded") in the order sent.
    QList<QPair<QString, QString>> formFields() const;
    std::optional<Json> jsonBody() const;
};

// A scripted reply. The factories fill the content type.
struct FakeReply
{
    int status = 200;
    HeaderList headers;
    QByteArray body;
    int delayMs = 0;
    // A route that answers with passOn() leaves the request to the next older route of the path.
    bool passed = false;

    static FakeReply json(const Json &body, int status = 200);
    // {"code": code, "msg": msg, "data": data}
    static FakeReply envelope(const Json &data, int code = 1, const QString &msg = QStringLiteral("success"),
                              int status = 200);
    // {"code": code, "msg": msg} without data
    static FakeReply failure(int code, const QString &msg, int status = 200);
    static FakeReply raw(const QByteArray &body, int status = 200,
                         const QByteArray &contentType = QByteArrayLiteral("text/plain"));
    FakeReply &withHeader(const QByteArray &name, const QByteArray &value);
    FakeReply &withDelay(int ms);
    // Not this route's request: one feature's routes keep some kinds of a shared path (the reactions of
    // videos and articles), an older route of the path the others (those of posts and comments).
    static FakeReply passOn();
};

using FakeHandler = std::function<FakeReply(const FakeRequest &)>;

// The in-process fake of the web services: an HTTP server on 127.0.0.1 that records every request and
// answers from routes (seeded behaviour) or from scripted replies (a test's own). Unknown paths answer 404
// and are recorded too.
class FakeService : public QAbstractHttpServer
{
    Q_OBJECT

public:
    explicit FakeService(QObject *parent = nullptr);
    ~FakeService() override;

    // Listens on 127.0.0.1; port 0 picks a free one.
    bool start(quint16 port = 0);
    quint16 port() const { return m_port; }
    QUrl baseUrl() const;

    // Seeded behaviour. Method "*" matches any method. A path ending in "*" matches every path with that
    // prefix. The newest matching route wins, unless it passes the request on.
    void route(const QByteArray &method, const QString &path, FakeHandler handler);
    void route(const QString &path, FakeHandler handler) { route(QByteArrayLiteral("*"), path, std::move(handler)); }
    // What the routes answer to the request, scripted replies aside, without recording it: for one
    // feature's routes to read what another's keep (a video's comment count from the comment routes).
    FakeReply routeReply(const FakeRequest &request) const;
    // The member whose token the request sends, as the login routes know it; fallback when it sends none or
    // one they never issued (a test's made-up session).
    qint64 memberOf(const FakeRequest &request, qint64 fallback) const;

    // Scripted replies take precedence over routes: one-shot replies first (in order), then a standing one.
    void enqueueReply(const QString &path, const FakeReply &reply);
    void setReply(const QString &path, const FakeReply &reply);
    void clearReply(const QString &path);

    // Requests to a held path wait until released, so a test can reorder replies.
    void holdReplies(const QString &path);
    int heldCount(const QString &path) const;
    // Sends the reply of the index-th request still held for the path (0 = the oldest).
    void releaseHeld(const QString &path, int index = 0);
    void releaseAllHeld(const QString &path);
    void stopHolding(const QString &path);

    QList<FakeRequest> requests() const { return m_requests; }
    QList<FakeRequest> requestsTo(const QString &path) const;
    int requestCount(const QString &path) const { return int(requestsTo(path).size()); }
    FakeRequest lastRequest(const QString &path) const;
    // Spins the event loop until the path has received that many requests; logs what it did receive when
    // they never came.
    bool waitForRequests(const QString &path, int count, int timeoutMs = KelvuTest::defaultTimeoutMs,
                         KelvuTest::WaitSite where = KelvuTest::WaitSite::here()) const;

    // The card of a seeded video or article as the content lists deliver it, for a route of another family
    // that names one (a forward); null when no family gave a lookup or it knows no such item.
    using ContentLookup = std::function<Json(int type, qint64 id)>;
    void setContentLookup(ContentLookup lookup) { m_contentLookup = std::move(lookup); }
    Json contentCard(int type, qint64 id) const { return m_contentLookup ? m_contentLookup(type, id) : Json(); }

    void clearRequests() { m_requests.clear(); }
    // Drops scripted replies, holds (unsent replies are discarded) and recorded requests; routes stay.
    void reset();

Q_SIGNALS:
    void requestReceived(const FakeRequest &request);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    struct Route
    {
        QByteArray method;
        QString path;
        FakeHandler handler;
    };
    struct Held
    {
        QPointer<QTcpSocket> socket;
        FakeReply reply;
        bool head = false;
    };

    FakeReply replyFor(const FakeRequest &request);
    void send(QPointer<QTcpSocket> socket, const FakeReply &reply, bool head);

    quint16 m_port = 0;
    QList<Route> m_routes;
    QHash<QString, QList<FakeReply>> m_queued;
    QHash<QString, FakeReply> m_standing;
    QHash<QString, QList<Held>> m_held;
    QList<QString> m_holding;
    QList<FakeRequest> m_requests;
    ContentLookup m_contentLookup;
};

// Answers for a path the way the seeded demo does; every feature adds its routes here. benchItems more videos and
// articles, each its own, are served by the details and by the contents of category 9900, which no tab lists.
void installDemoRoutes(FakeService &api, FakeService &latest, int benchItems = 0);

// Seed data embedded in the fake service (tests/fake_service/data/<name>).
Json loadSeed(const QString &name);
