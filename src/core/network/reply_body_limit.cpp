/*
 * Gathers a reply's body as its signals arrive and stops the reply at the first breach. The head
 * picks the decoder and may refuse an announced length; each readyRead then moves bytes into
 * m_body, and takeBody() drains what is left. The breach is shared state: once set, nothing more
 * is read and later causes are ignored.
 */
#include "core/network/reply_body_limit.h"

#include "core/network/body_decoding.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <utility>

namespace {

// What the network layer holds for the reader at most; beyond it, it stops reading from the socket. Without
// it a fast sender fills memory faster than the limit can be checked.
constexpr qint64 readBufferBytes = 256 * 1024;

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

} // namespace

ReplyBodyLimit *ReplyBodyLimit::watch(QNetworkReply *reply, ReplyLimits limits)
{
    return new ReplyBodyLimit(reply, limits);
}

ReplyBodyLimit::ReplyBodyLimit(QNetworkReply *reply, ReplyLimits limits)
    : QObject(reply), m_reply(reply), m_limits(limits)
{
    reply->setReadBufferSize(readBufferBytes);
    connect(ReplyDeadlines::watch(reply, limits.pace()), &ReplyDeadlines::expired, this,
            [this] { refuse(Breach::tooSlow); });
    connect(reply, &QNetworkReply::metaDataChanged, this, &ReplyBodyLimit::headArrived);
    connect(reply, &QNetworkReply::readyRead, this, &ReplyBodyLimit::take);
}

ReplyBodyLimit::~ReplyBodyLimit() = default;

void ReplyBodyLimit::headArrived()
{
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || m_breach != Breach::none || isRedirect(status.toInt()))
        return;
    // Qt leaves the body compressed when the request sets this header itself. Set before the
    // keepStart return, so bodies cut to their start are inflated too.
    if (m_reply->request().hasRawHeader("accept-encoding"))
        m_decoding = std::make_unique<BodyDecoding>(m_reply->rawHeader("content-encoding"));
    // With keepStart the transfer goes on until take() fills the limit; the breach still becomes
    // tooLarge then.
    if (m_limits.keepStart)
        return;
    bool known = false;
    const qint64 announced = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    if (known && announced > m_limits.maxBodyBytes)
        refuse(Breach::tooLarge);
}

void ReplyBodyLimit::take()
{
    if (m_breach != Breach::none)
        return;
    if (!m_decoding) {
        // With a limit of 100 and 90 held, room is 10: 10 waiting bytes fit exactly, while an 11th
        // stays unread and causes the refusal.
        const qint64 room = m_limits.maxBodyBytes - m_body.size();
        m_body += m_reply->read(room);
        if (m_reply->bytesAvailable() > 0)
            refuse(Breach::tooLarge);
        return;
    }
    while (m_reply->bytesAvailable() > 0) {
        const QByteArray arrived = m_reply->read(readBufferBytes);
        switch (m_decoding->feed(arrived, m_body, m_limits.maxBodyBytes)) {
        case BodyDecoding::Result::ok:
            break;
        case BodyDecoding::Result::tooLarge:
            return refuse(Breach::tooLarge);
        case BodyDecoding::Result::malformed:
            return refuse(Breach::malformed);
        }
    }
}

void ReplyBodyLimit::refuse(Breach breach)
{
    if (m_breach != Breach::none)
        return;
    // Recorded before abort(), which emits finished(), so handlers of that signal already see the
    // cause.
    m_breach = breach;
    if (!m_reply->isFinished())
        m_reply->abort();
}

QByteArray ReplyBodyLimit::takeBody()
{
    take();
    if (m_breach == Breach::none && m_decoding && !m_decoding->complete())
        m_breach = Breach::malformed;
    return std::exchange(m_body, QByteArray());
}
