/*
 * Sends GET requests and reads their answers as coroutines, with separate time limits for
 * connecting, for the head and for the body. HttpClient::get waits until the request is out and
 * the head is in, then hands the reply to an HttpResponse, which from then on aborts and deletes
 * it. The body readers share drain, which passes on bytes as they arrive and turns a timeout or a
 * broken connection into an exception. The reply can be deleted during a wait, so it is held by
 * QPointer and checked again after resuming. Reading takes the bytes off the reply, so a body can
 * be read only once.
 */
#include "core/network/http_client.h"

#include "core/network/body_decoding.h"
#include "core/network/service_config.h"
#include "core/network/signal_gate.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <algorithm>
#include <limits>
#include <utility>

namespace {

using Kind = HttpClientException::Kind;

const QString connectTimeoutText = QStringLiteral("连接超时");
const QString headTimeoutText = QStringLiteral("等待响应超时");
const QString bodyTimeoutText = QStringLiteral("读取响应超时");
const QString tooLargeText = QStringLiteral("响应内容过大");
const QString malformedText = QStringLiteral("响应内容无法解压");

// What the network layer holds for the reader at most before it stops reading from the socket, so that a
// body streamed to a file never sits whole in memory.
constexpr qint64 readBufferBytes = 256 * 1024;

// The exchange ended on an answer: an HTTP error status, or a redirect the policy did not follow.
bool endsOnAnswer(QNetworkReply::NetworkError error)
{
    // The ranges rest on the numeric order of Qt's error codes: a 404 comes as
    // ContentNotFoundError, inside the first range, while a refused connection lies outside both.
    return error == QNetworkReply::NoError
        || (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError)
        || (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError)
        || error == QNetworkReply::InsecureRedirectError || error == QNetworkReply::TooManyRedirectsError;
}

bool hasStatus(const QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
}

bool isFollowedRedirect(const QNetworkReply *reply)
{
    // A redirect that is not followed finishes the reply, so its 3xx head then counts as the
    // answer. A 304 is not a redirect to follow and is left out.
    const int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return (code == 301 || code == 302 || code == 303 || code == 307 || code == 308)
        && reply->hasRawHeader(QByteArrayLiteral("location")) && !reply->isFinished();
}

// The head of the answer itself: the head of a redirect being followed does not count.
bool headArrived(const QNetworkReply *reply)
{
    return hasStatus(reply) && !isFollowedRedirect(reply);
}

// Waits until the condition holds, waking on the reply's signals; false when the deadline passes first.
template<typename Condition, typename... Signals>
QCoro::Task<bool> waitFor(QPointer<QNetworkReply> reply, QDeadlineTimer deadline, Condition condition,
                          Signals... wakers)
{
    // True also means that the reply finished or was deleted, so callers must check which it was.
    // Testing before the first wait catches what happened before the call.
    for (;;) {
        if (!reply || reply->isFinished() || condition(reply.data()))
            co_return true;
        // Each turn needs a fresh gate, connected before the coroutine suspends. A wake-up only
        // leads back to the test above, since a signal does not prove that the condition holds.
        SignalGate gate;
        (gate.openOn(reply.data(), wakers), ...);
        // Without these two, a reply that ends without one of the wakers would be noticed only at
        // the deadline.
        gate.openOn(reply.data(), &QNetworkReply::finished);
        gate.openOn(reply.data(), &QObject::destroyed);
        if (deadline.hasExpired())
            co_return false;
        // The deadline is a fixed point in time, so repeated wake-ups shorten the remaining wait
        // instead of renewing it.
        const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline.remainingTimeAsDuration());
        QCoro::Task<bool> opened = gate.wait(deadline.isForever() ? std::chrono::milliseconds{-1} : remaining);
        if (!co_await std::move(opened))
            co_return false;
    }
}

} // namespace

// Replies from get always name their encodings, so they get a decoder; a missing content-encoding
// reads as empty and makes it pass the bytes through.
HttpResponse::HttpResponse(QNetworkReply *reply, int status, std::chrono::milliseconds bodyLimit)
    : m_reply(reply), m_status(status), m_bodyLimit(bodyLimit)
{
    // Qt leaves the body as it came when the request named its encodings.
    if (reply && reply->request().hasRawHeader("accept-encoding"))
        m_decoding = std::make_unique<BodyDecoding>(reply->rawHeader("content-encoding"));
}

// The source must lose its pointer, or its destructor would abort the exchange that has just moved
// here.
HttpResponse::HttpResponse(HttpResponse &&other) noexcept
    : m_reply(std::exchange(other.m_reply, nullptr)), m_status(other.m_status), m_bodyLimit(other.m_bodyLimit),
      m_decoding(std::move(other.m_decoding))
{
}

HttpResponse &HttpResponse::operator=(HttpResponse &&other) noexcept
{
    if (this != &other) {
        // Ends the exchange held so far; overwriting the pointer alone would leave it running.
        release();
        m_reply = std::exchange(other.m_reply, nullptr);
        m_status = other.m_status;
        m_bodyLimit = other.m_bodyLimit;
        m_decoding = std::move(other.m_decoding);
    }
    return *this;
}

HttpResponse::~HttpResponse()
{
    release();
}

void HttpResponse::release()
{
    // The pointer is cleared before abort, which emits finished at once, so a nested call finds
    // nothing left to release.
    if (QNetworkReply *reply = std::exchange(m_reply, nullptr)) {
        if (!reply->isFinished())
            reply->abort();
        reply->deleteLater();
    }
}

QByteArray HttpResponse::rawHeader(const QByteArray &name) const
{
    return m_reply ? m_reply->rawHeader(name) : QByteArray();
}

QCoro::Task<QByteArray> HttpResponse::readBody()
{
    QByteArray body;
    QBuffer sink(&body);
    sink.open(QIODevice::WriteOnly);
    // The largest qint64 stands for no size limit; the time limit still applies.
    QCoro::Task<qint64> read = readBodyInto(&sink, std::numeric_limits<qint64>::max());
    co_await std::move(read);
    sink.close();
    co_return body;
}

QCoro::Task<> HttpResponse::discardBody()
{
    // Skipping keeps the read buffer from filling up, which would stop the reply from reading the
    // socket. The bytes bypass the decoder.
    co_await drain([](QNetworkReply *reply) { reply->skip(reply->bytesAvailable()); });
}

QCoro::Task<qint64> HttpResponse::readBodyInto(QIODevice *sink, qint64 maxBytes)
{
    // Counts decoded bytes. The response must stay alive until this task ends, because the lambda
    // uses its decoder through a plain pointer.
    qint64 received = 0;
    BodyDecoding *decoding = m_decoding.get();
    QCoro::Task<> drained = drain([&received, sink, maxBytes, decoding](QNetworkReply *reply) {
        while (reply->bytesAvailable() > 0) {
            QByteArray chunk = reply->read(readBufferBytes);
            BodyDecoding::Result result = BodyDecoding::Result::ok;
            if (decoding) {
                QByteArray inflated;
                // With maxBytes 1000 and 900 received, feed may add 100 bytes; if more would
                // follow, it fills those 100 and reports tooLarge.
                result = decoding->feed(chunk, inflated, maxBytes - received);
                if (result == BodyDecoding::Result::malformed)
                    throw HttpClientException(Kind::malformed, malformedText);
                chunk = std::move(inflated);
            } else if (chunk.size() > maxBytes - received) {
                result = BodyDecoding::Result::tooLarge;
            }
            received += chunk.size();
            // Checked before the write, so nothing of the chunk that crosses the limit reaches the
            // sink. A body of exactly maxBytes passes.
            if (received > maxBytes || result == BodyDecoding::Result::tooLarge)
                throw HttpClientException(Kind::tooLarge, tooLargeText);
            if (sink->write(chunk) != chunk.size())
                throw KelvuError(sink->errorString());
        }
    });
    co_await std::move(drained);
    // Can be told only after the last byte: a compressed stream cut short inflates without an
    // error up to the cut.
    if (decoding && !decoding->complete())
        throw HttpClientException(Kind::malformed, malformedText);
    co_return received;
}

QCoro::Task<> HttpResponse::drain(std::function<void(QNetworkReply *)> take)
{
    const QPointer<QNetworkReply> reply = m_reply;
    // One deadline covers the whole body and starts when reading begins; bytes trickling in do not
    // extend it.
    const QDeadlineTimer deadline(m_bodyLimit);
    const auto takeAvailable = [&] {
        if (!reply)
            return;
        try {
            take(reply.data());
        } catch (...) {
            reply->abort();
            throw;
        }
    };
    for (;;) {
        // Emptying the reply before each wait makes bytesAvailable() > 0 mean new data; otherwise
        // the wait would return at once.
        takeAvailable();
        if (!reply || reply->isFinished())
            break;
        QCoro::Task<bool> arrival = waitFor(
            reply, deadline, [](const QNetworkReply *r) { return r->bytesAvailable() > 0; },
            &QNetworkReply::readyRead);
        const bool moved = co_await std::move(arrival);
        if (!moved) {
            if (reply)
                reply->abort();
            throw HttpClientException(Kind::timeout, bodyTimeoutText);
        }
    }
    if (!reply)
        throw HttpClientException(Kind::network, QStringLiteral("连接已关闭"));
    takeAvailable();
    // An HTTP error status still has a complete body and passes. A broken connection throws,
    // though take has already had the earlier bytes.
    if (!endsOnAnswer(reply->error()))
        throw HttpClientException(Kind::network, reply->errorString());
}

HttpClient::HttpClient(std::chrono::milliseconds connectTimeout)
    : m_connectTimeout(connectTimeout), m_network(std::make_unique<QNetworkAccessManager>())
{
    // The default follows redirects to any host.
    m_network->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

HttpClient::~HttpClient()
{
    // Aborting first lets open replies signal finished before the manager deletes them as its
    // children.
    close();
}

QCoro::Task<HttpResponse> HttpClient::get(QNetworkRequest request, HttpLimits limits)
{
    const QUrl url = request.url();
    const QString scheme = url.scheme().toLower();
    // The network access manager would also serve other schemes, such as file, so they are refused
    // before a request is made.
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        throw HttpClientException(Kind::network, QStringLiteral("不支持的地址：") + url.toDisplayString());

    request.setRawHeader("user-agent", ServiceConfig::userAgent());
    if (!request.hasRawHeader("accept-encoding"))
        request.setRawHeader("accept-encoding", BodyDecoding::acceptedEncodings());
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // The connection limit reads the signals of an HTTP/1.1 exchange; a multiplexed stream may send none.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);

    const QPointer<QNetworkReply> reply = m_network->get(request);
    reply->setReadBufferSize(readBufferBytes);
    // With the defaults, min(15000, 10000) gives 10000 ms. The watcher is the reply's child, so
    // this pointer turns null with it.
    const QPointer<ConnectTimeout> timeout = ConnectTimeout::watch(reply, std::min(m_connectTimeout, limits.open));
    // For the failures below, where no HttpResponse has taken over the reply yet.
    const auto release = [&] {
        if (reply) {
            reply->abort();
            reply->deleteLater();
        }
    };

    // Besides requestSent, the later signals open the gate too, for a reply that never announces
    // the sending.
    SignalGate sent;
    sent.openOn(reply.data(), &QNetworkReply::requestSent);
    sent.openOn(reply.data(), &QNetworkReply::metaDataChanged);
    sent.openOn(reply.data(), &QNetworkReply::readyRead);
    sent.openOn(reply.data(), &QNetworkReply::finished);
    sent.openOn(reply.data(), &QObject::destroyed);
    // The connection limit ends this wait: it aborts the reply, which then finishes.
    if (!reply->isFinished())
        co_await sent.wait();
    // The head limit starts only now, so 9 s of connecting and 9 s of waiting both fit limits of
    // 10 s. Redirects being followed share this one limit.
    QCoro::Task<bool> head =
        waitFor(reply, QDeadlineTimer(limits.head), headArrived, &QNetworkReply::metaDataChanged);
    const bool answered = co_await std::move(head);

    if (!reply)
        throw HttpClientException(Kind::network, QStringLiteral("连接已关闭"));
    if (!answered) {
        release();
        throw HttpClientException(Kind::timeout, headTimeoutText);
    }
    // An expired connection limit also ends the wait as answered, because the abort finishes the
    // reply. It is tested before the status, or it would be reported as a network failure.
    if (timeout && timeout->expired()) {
        release();
        throw HttpClientException(Kind::timeout, connectTimeoutText);
    }
    if (!hasStatus(reply)) {
        const QString message = reply->errorString();
        release();
        throw HttpClientException(Kind::network, message);
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    co_return HttpResponse(reply, status, limits.body);
}

void HttpClient::close()
{
    // Includes replies already handed to an HttpResponse. They are only aborted here; deleting
    // them is left to their holders, and the manager itself stays in place.
    const QList<QNetworkReply *> replies = m_network->findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly);
    for (QNetworkReply *reply : replies) {
        if (!reply->isFinished())
            reply->abort();
    }
    m_network->clearConnectionCache();
}
