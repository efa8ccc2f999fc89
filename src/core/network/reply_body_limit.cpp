#include "core/network/reply_body_limit.h"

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
    for (QTimer *timer : {&m_stall, &m_total}) {
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, [this] { refuse(Breach::tooSlow); });
    }
    connect(reply, &QNetworkReply::metaDataChanged, this, &ReplyBodyLimit::headArrived);
    connect(reply, &QNetworkReply::readyRead, this, &ReplyBodyLimit::take);
    connect(reply, &QNetworkReply::finished, this, &ReplyBodyLimit::finished);
}

void ReplyBodyLimit::headArrived()
{
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || m_breach != Breach::none)
        return;
    // A redirect being followed has a head of its own; the answer's head restarts the clocks.
    m_stall.start(m_limits.bodyStall);
    if (m_limits.bodyTotal)
        m_total.start(*m_limits.bodyTotal);
    if (isRedirect(status.toInt()) || m_limits.keepStart)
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
    m_stall.start(m_limits.bodyStall);
    const qint64 room = m_limits.maxBodyBytes - m_body.size();
    m_body += m_reply->read(room);
    if (m_reply->bytesAvailable() > 0)
        refuse(Breach::tooLarge);
}

void ReplyBodyLimit::refuse(Breach breach)
{
    if (m_breach != Breach::none)
        return;
    m_breach = breach;
    m_stall.stop();
    m_total.stop();
    if (!m_reply->isFinished())
        m_reply->abort();
}

void ReplyBodyLimit::finished()
{
    m_stall.stop();
    m_total.stop();
}

QByteArray ReplyBodyLimit::takeBody()
{
    take();
    return std::exchange(m_body, QByteArray());
}
