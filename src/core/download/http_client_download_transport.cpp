/*
 * Fetches media over HTTP as coroutines on top of Qt's signal-driven replies. connect() checks the
 * address, sends the GET and hands the reply to a connection object, then waits there until the
 * head arrives or the request fails. After that the caller pulls the body piece by piece with
 * next(), which suspends while no bytes are waiting. Reply signals and timers don't carry results:
 * they set state and schedule a wake, and the resumed coroutine looks at the reply again to decide
 * what happened. Two timers bound the waiting, one for the head and one for silence in the body.
 */
#include "core/download/http_client_download_transport.h"

#include "core/download/download_exception.h"

#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <coroutine>
#include <utility>

namespace {

using SteadyClock = std::chrono::steady_clock;

// One suspended coroutine, resumed from the event loop: never from inside a signal of the reply or from
// abort(), so that the resumed code may abort or destroy the connection freely.
class Wake
{
public:
    explicit Wake(QObject *context) : m_context(context) {}

    // Holds a single waiter, so one coroutine at a time may wait here; a second would overwrite
    // the first handle. It suspends without checking anything, so callers test their condition in
    // a loop around the wait.
    auto operator co_await()
    {
        struct Awaiter
        {
            Wake &wake;
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<> handle) noexcept { wake.m_waiter = handle; }
            void await_resume() const noexcept {}
        };
        return Awaiter{*this};
    }

    // Without a waiter the call is dropped, which loses nothing because the waiting loops check
    // the reply's state before they suspend. Several signals in one turn of the event loop, such
    // as readyRead and finished, collapse into one queued resume.
    void schedule()
    {
        if (!m_waiter || m_scheduled)
            return;
        m_scheduled = true;
        QMetaObject::invokeMethod(
            m_context,
            [this] {
                // Both fields are cleared before resuming: the coroutine may wait again at once
                // and store a new handle, or destroy this object, so nothing here is touched
                // afterwards.
                m_scheduled = false;
                if (std::coroutine_handle<> waiter = std::exchange(m_waiter, {}))
                    waiter.resume();
            },
            Qt::QueuedConnection);
    }

private:
    QObject *m_context;
    std::coroutine_handle<> m_waiter;
    bool m_scheduled = false;
};

// Tells an answer with an error status from a transport failure: a 404 arrives as
// ContentNotFoundError (203) and counts as answered, while a refused connection does not.
bool isStatusError(QNetworkReply::NetworkError error)
{
    // HTTP statuses of 400 and above arrive as content (2xx) and server (4xx) errors; the answer is whole.
    return (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError)
        || (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
}

// Maps a failed request to the message and kind shown to the user; errors not listed fall back to
// Qt's own text.
DownloadException friendlyError(const QNetworkReply *reply, bool headTimedOut)
{
    static const QString timeout = QStringLiteral("连接超时，请稍后重试");
    // Checked before the reply's error, because the head timer ends the request with abort(),
    // which Qt reports as a cancelled operation rather than a timeout.
    if (headTimedOut)
        return DownloadException(timeout, DownloadErrorKind::timeout);
    if (!reply)
        return DownloadException(QStringLiteral("网络请求失败，请稍后重试"), DownloadErrorKind::network);
    const QNetworkReply::NetworkError error = reply->error();
    switch (error) {
    case QNetworkReply::TimeoutError:
        return DownloadException(timeout, DownloadErrorKind::timeout);
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::UnknownProxyError:
        return DownloadException(QStringLiteral("网络连接失败，请检查网络后重试"), DownloadErrorKind::network);
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::ProtocolFailure:
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
        return DownloadException(QStringLiteral("网络请求失败，请稍后重试"), DownloadErrorKind::network);
    default:
        return DownloadException(QStringLiteral("网络请求失败：") + reply->errorString(),
                                 DownloadErrorKind::network);
    }
}

// Takes over one reply until its deletion, and turns its signals into the waits of waitForHead()
// and next(). The flags record why a request was ended here, since the reply's error alone would
// look the same for a timeout and a caller's abort.
class HttpClientConnection final : public DownloadConnection
{
public:
    HttpClientConnection(QNetworkReply *reply, const DownloadTransportSettings &settings)
        : m_reply(reply), m_settings(settings), m_wake(&m_context), m_buffer(settings.chunkBytes, Qt::Uninitialized)
    {
        QObject::connect(reply, &QNetworkReply::metaDataChanged, &m_context, [this] { m_wake.schedule(); });
        // The arrival time is all that is stored per chunk; the silence timer reads it when it
        // fires.
        QObject::connect(reply, &QNetworkReply::readyRead, &m_context, [this] {
            m_lastData = SteadyClock::now();
            m_wake.schedule();
        });
        QObject::connect(reply, &QNetworkReply::finished, &m_context, [this] { m_wake.schedule(); });
        // A reply can go before this object, for instance with its network manager. The QPointer
        // is already null when this signal comes, so the woken coroutine sees the loss.
        QObject::connect(reply, &QObject::destroyed, &m_context, [this] { m_wake.schedule(); });

        m_headTimer.setSingleShot(true);
        QObject::connect(&m_headTimer, &QTimer::timeout, &m_context, [this] {
            if (headArrived())
                return;
            m_headTimedOut = true;
            abortReply();
        });
        m_headTimer.start(settings.headTimeout);

        m_silenceTimer.setSingleShot(true);
        QObject::connect(&m_silenceTimer, &QTimer::timeout, &m_context, [this] { checkSilence(); });
    }

    ~HttpClientConnection() override
    {
        // Disconnecting comes first because abort() emits its signals synchronously, and they
        // would otherwise call into an object being destroyed. The reply is deleted from the event
        // loop, as this may run below one of its own signals.
        if (m_reply) {
            QObject::disconnect(m_reply, nullptr, &m_context, nullptr);
            if (!m_reply->isFinished() && m_reply->error() == QNetworkReply::NoError)
                m_reply->abort();
            m_reply->deleteLater();
        }
    }

    // Resumes once the head arrived or the request failed; true for an answered request.
    QCoro::Task<bool> waitForHead()
    {
        // The finished check ends the loop for requests that fail before any status arrives.
        while (m_reply && !headArrived() && !m_reply->isFinished())
            co_await m_wake;
        m_headTimer.stop();
        if (!headArrived())
            co_return false;
        // A redirect that was not followed (to another scheme, say) is a failed request, not an answer.
        if (isRedirect() && m_reply->error() != QNetworkReply::NoError && !isStatusError(m_reply->error()))
            co_return false;
        // Status, length, range and headers are copied out here, so the accessors keep working
        // once the reply is gone.
        m_status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        // -1 stands for an answer that states no length.
        m_contentLength = length.isValid() ? length.toLongLong() : -1;
        m_contentRange = parseContentRange(m_reply->rawHeader(QByteArrayLiteral("content-range")));
        m_headers = m_reply->rawHeaderPairs();
        // The silence limit starts anew with the body, so the time spent waiting for the head does
        // not count against it.
        m_lastData = SteadyClock::now();
        co_return true;
    }

    DownloadException failure() const { return friendlyError(m_reply, m_headTimedOut); }

    int statusCode() const override { return m_status; }
    qint64 contentLength() const override { return m_contentLength; }
    std::optional<ContentRange> contentRange() const override { return m_contentRange; }
    QByteArray header(const QByteArray &name) const override
    {
        for (const auto &[key, value] : m_headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        }
        return {};
    }

    // Yields the next piece of the body, or nullopt at its end. The view points into the shared
    // buffer and holds until the following call overwrites it, so callers must use or copy the
    // bytes first.
    QCoro::Task<std::optional<QByteArrayView>> next() override
    {
        for (;;) {
            // Tested ahead of the reply's own state, since the silence timeout also aborts the
            // reply and would otherwise surface as a plain stream error.
            if (m_silent)
                throw DownloadException(QStringLiteral("下载超时（30 秒无数据），请检查网络后重试"),
                                        DownloadErrorKind::timeout);
            if (!m_reply)
                throw DownloadStreamError(QStringLiteral("连接已关闭"));
            if (m_aborted)
                throw DownloadStreamError(m_reply->errorString());
            // Waiting bytes are handed out before the finished check, so the tail of a body that
            // has already ended is not lost. With the default sizes, a full 1 MiB read buffer
            // takes four calls of 256 KiB.
            if (m_reply->bytesAvailable() > 0) {
                const qint64 read = m_reply->read(m_buffer.data(), m_buffer.size());
                if (read > 0)
                    co_return QByteArrayView(m_buffer.constData(), read);
            }
            if (m_reply->isFinished()) {
                m_silenceTimer.stop();
                const QNetworkReply::NetworkError error = m_reply->error();
                // A body sent with an error status ends like any other; the caller judges it by
                // statusCode().
                if (error != QNetworkReply::NoError && !isStatusError(error))
                    throw DownloadStreamError(m_reply->errorString());
                co_return std::nullopt;
            }
            // A timer still running from an earlier wait is kept, as checkSilence() works out the
            // remaining time itself.
            if (!m_silenceTimer.isActive())
                m_silenceTimer.start(remainingSilence());
            co_await m_wake;
        }
    }

    void abort() override
    {
        if (m_aborted)
            return;
        m_aborted = true;
        abortReply();
    }

private:
    // The head of the answer itself: a redirect's head counts only when the reply ends on it.
    bool headArrived() const
    {
        if (!m_reply)
            return false;
        const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid())
            return false;
        // Qt may show a redirect's status before the headers that go with it.
        return !isRedirectStatus() || m_reply->isFinished();
    }

    bool isRedirectStatus() const
    {
        const int code = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        return code == 301 || code == 302 || code == 303 || code == 307 || code == 308;
    }

    bool isRedirect() const { return isRedirectStatus() && m_reply->hasRawHeader(QByteArrayLiteral("location")); }

    // With a limit of 30000 ms and the last byte 12000 ms ago, 18000 ms remain; past the limit the
    // result is clamped to 0.
    std::chrono::milliseconds remainingSilence() const
    {
        const auto silent = std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - m_lastData);
        return std::max(std::chrono::milliseconds(0), m_settings.silenceLimit - silent);
    }

    // The limit runs from the last byte that arrived, so the timer is not re-armed for every chunk.
    void checkSilence()
    {
        // Bytes still waiting mean the reader is behind, not the sender. The timer stays stopped
        // then, and next() starts it when it has to wait again.
        if (!m_reply || m_reply->isFinished() || m_reply->bytesAvailable() > 0)
            return;
        const std::chrono::milliseconds remaining = remainingSilence();
        if (remaining.count() > 0) {
            m_silenceTimer.start(remaining);
            return;
        }
        m_silent = true;
        abortReply();
    }

    // Shared end for the head timeout, the silence timeout and abort(). The wake is scheduled even
    // when the reply had already ended, so a suspended coroutine still gets to see the flag its
    // caller set.
    void abortReply()
    {
        m_headTimer.stop();
        m_silenceTimer.stop();
        // A reply that finished or already failed (an error status) has nothing left to abort, and Qt warns
        // about a second error.
        if (m_reply && !m_reply->isFinished() && m_reply->error() == QNetworkReply::NoError)
            m_reply->abort();
        m_wake.schedule();
    }

    QPointer<QNetworkReply> m_reply;
    DownloadTransportSettings m_settings;
    QObject m_context; // owns every signal connection, so none outlives the connection
    Wake m_wake;
    QTimer m_headTimer;
    QTimer m_silenceTimer;
    QByteArray m_buffer;
    SteadyClock::time_point m_lastData = SteadyClock::now();
    int m_status = 0;
    qint64 m_contentLength = -1;
    std::optional<ContentRange> m_contentRange;
    QList<QNetworkReply::RawHeaderPair> m_headers;
    bool m_headTimedOut = false;
    bool m_aborted = false;
    bool m_silent = false;
};

} // namespace

HttpClientDownloadTransport::HttpClientDownloadTransport(DownloadTransportSettings settings)
    : m_settings(settings), m_network(std::make_unique<QNetworkAccessManager>())
{
    // Redirects are followed unless they lead from https to http.
    m_network->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    // Deletion is left to the connection, which still reads from a reply after it has finished.
    m_network->setAutoDeleteReplies(false);
}

HttpClientDownloadTransport::~HttpClientDownloadTransport() = default;

QCoro::Task<std::unique_ptr<DownloadConnection>> HttpClientDownloadTransport::connect(QUrl uri,
                                                                                      DownloadHeaders headers,
                                                                                      qint64 offset)
{
    const QString scheme = uri.scheme().toLower();
    if (!scheme.isEmpty() && scheme != u"http" && scheme != u"https")
        throw DownloadException(QStringLiteral("网络请求失败：只能下载 http 或 https 地址"),
                                DownloadErrorKind::network);
    if (!uri.isValid() || scheme.isEmpty() || uri.host().isEmpty())
        throw DownloadException(QStringLiteral("网络请求失败：媒体地址无效"), DownloadErrorKind::network);

    QNetworkRequest request(uri);
    for (const auto &[name, value] : std::as_const(headers))
        request.setRawHeader(name, value);
    // Set after the caller's headers, so these values replace any the caller gave under the same
    // names.
    request.setRawHeader(QByteArrayLiteral("accept"), QByteArrayLiteral("*/*"));
    request.setRawHeader(QByteArrayLiteral("accept-encoding"), QByteArrayLiteral("identity"));
    if (offset > 0)
        request.setRawHeader(QByteArrayLiteral("range"), "bytes=" + QByteArray::number(offset) + '-');
    // One HTTP/1.1 connection per download, as media servers and their range support expect.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);

    QNetworkReply *reply = m_network->get(request);
    // Bounded, so that a network faster than the disk holds the sender back instead of filling memory.
    reply->setReadBufferSize(m_settings.readBufferBytes);
    auto connection = std::make_unique<HttpClientConnection>(reply, m_settings);
    // On failure the exception is built while the connection still exists; unwinding then destroys
    // it and with it releases the reply.
    if (!co_await connection->waitForHead())
        throw connection->failure();
    co_return connection;
}
