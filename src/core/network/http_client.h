#pragma once

#include "core/common/kelvu_error.h"
#include "core/network/connect_timeout.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPair>
#include <QPointer>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>

class BodyDecoding;
class QIODevice;
class QNetworkAccessManager;

// A GET that did not get an answer: the connection, the head or the body took too long, or the network
// failed. HTTP statuses are answers, never this.
class HttpClientException : public KelvuError
{
public:
    // malformed: a compressed body that does not inflate.
    enum class Kind { timeout, network, tooLarge, malformed };

    HttpClientException(Kind kind, QString message) : KelvuError(std::move(message)), m_kind(kind) {}
    Kind kind() const noexcept { return m_kind; }

private:
    Kind m_kind;
};

// The limits of one request, each from the end of the step before.
struct HttpLimits
{
    std::chrono::milliseconds open{10000}; // establishing the connection
    std::chrono::milliseconds head{10000}; // from the request sent until the answer's head
    std::chrono::milliseconds body{10000}; // from the head until the body's end
};

// The answer of one GET once its head has arrived; the body is read afterwards. Dropping it aborts what is
// left of the exchange.
class HttpResponse
{
public:
    HttpResponse(QNetworkReply *reply, int status, std::chrono::milliseconds bodyLimit);
    HttpResponse(HttpResponse &&other) noexcept;
    HttpResponse &operator=(HttpResponse &&other) noexcept;
    ~HttpResponse();

    int status() const { return m_status; }
    // A header of the answer's head; empty when it is missing.
    QByteArray rawHeader(const QByteArray &name) const;

    // The whole body, inflated when it came compressed; throws HttpClientException when it breaks off or does
    // not end within the limit.
    QCoro::Task<QByteArray> readBody();
    // Reads the body to its end without keeping it; fails as readBody does.
    QCoro::Task<> discardBody();
    // Writes the body to the sink as it arrives and gives its length. Fails as readBody does, with kind
    // tooLarge once more than maxBytes arrived (inflated bytes count; what was written stays), and with
    // KelvuError when the sink refuses a write.
    QCoro::Task<qint64> readBodyInto(QIODevice *sink, qint64 maxBytes);

private:
    // Hands what arrives to take until the body ends; an exception of take aborts the exchange.
    QCoro::Task<> drain(std::function<void(QNetworkReply *)> take);
    void release();

    // The client's network access manager owns the reply; closing the client may delete it first.
    QPointer<QNetworkReply> m_reply;
    int m_status = 0;
    std::chrono::milliseconds m_bodyLimit;
    std::unique_ptr<BodyDecoding> m_decoding;
};

// An HTTP client of its own for a caller outside the web interface: one network access manager with the
// client's safe defaults (same-origin redirects unless a request asks otherwise, no cookies, the client's user
// agent) and a limit on establishing each connection.
class HttpClient final
{
public:
    explicit HttpClient(std::chrono::milliseconds connectTimeout = ConnectTimeout::defaultDuration);
    ~HttpClient();
    HttpClient(const HttpClient &) = delete;
    HttpClient &operator=(const HttpClient &) = delete;

    std::chrono::milliseconds connectTimeout() const { return m_connectTimeout; }

    // Sends a GET of an http or https address and resumes once the answer's head has arrived, whatever its
    // status. The open limit and the client's connection limit both apply; the shorter wins. Unless the request
    // names the encodings it accepts, it asks for compressed bodies, which the response inflates.
    QCoro::Task<HttpResponse> get(QNetworkRequest request, HttpLimits limits);

    // Aborts every request still open and shuts the idle connections.
    void close();

private:
    std::chrono::milliseconds m_connectTimeout;
    std::unique_ptr<QNetworkAccessManager> m_network;
};
