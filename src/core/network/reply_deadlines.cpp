#include "core/network/reply_deadlines.h"

#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

} // namespace

ReplyDeadlines *ReplyDeadlines::watch(QNetworkReply *reply, ReplyPace pace)
{
    return new ReplyDeadlines(reply, pace);
}

ReplyDeadlines::ReplyDeadlines(QNetworkReply *reply, ReplyPace pace) : QObject(reply), m_reply(reply), m_pace(pace)
{
    for (QTimer *timer : {&m_head, &m_stall, &m_total}) {
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, &ReplyDeadlines::expire);
    }
    if (reply->isFinished())
        return;
    // The wait for the head starts once the request is out: a fresh TLS connection is up with encrypted, every
    // request announces itself with requestSent, and a body keeps the wait from starting while it goes out.
    connect(reply, &QNetworkReply::encrypted, this, &ReplyDeadlines::requestGone);
    connect(reply, &QNetworkReply::requestSent, this, &ReplyDeadlines::requestGone);
    connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64) {
        if (sent > 0)
            requestGone();
    });
    connect(reply, &QNetworkReply::metaDataChanged, this, &ReplyDeadlines::metaDataChanged);
    connect(reply, &QNetworkReply::readyRead, this, &ReplyDeadlines::arrived);
    connect(reply, &QNetworkReply::finished, this, &ReplyDeadlines::stop);
}

void ReplyDeadlines::requestGone()
{
    if (!m_headSeen && !m_expired)
        m_head.start(m_pace.headWait);
}

void ReplyDeadlines::metaDataChanged()
{
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || m_expired)
        return;
    // A redirect being followed has a head of its own; the answer's head starts the body's clocks.
    if (isRedirect(status.toInt())) {
        m_head.start(m_pace.headWait);
        return;
    }
    m_headSeen = true;
    m_head.stop();
    m_stall.start(m_pace.bodyStall);
    if (m_pace.bodyTotal)
        m_total.start(*m_pace.bodyTotal);
}

void ReplyDeadlines::arrived()
{
    if (m_headSeen && !m_expired)
        m_stall.start(m_pace.bodyStall);
}

void ReplyDeadlines::expire()
{
    if (m_expired)
        return;
    m_expired = true;
    stop();
    Q_EMIT expired();
    if (!m_reply->isFinished())
        m_reply->abort();
}

void ReplyDeadlines::stop()
{
    m_head.stop();
    m_stall.stop();
    m_total.stop();
}
