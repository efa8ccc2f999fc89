#include "core/network/connect_timeout.h"

#include <QNetworkReply>

ConnectTimeout *ConnectTimeout::watch(QNetworkReply *reply, std::chrono::milliseconds duration)
{
    return new ConnectTimeout(reply, duration);
}

ConnectTimeout::ConnectTimeout(QNetworkReply *reply, std::chrono::milliseconds duration)
    : QObject(reply), m_reply(reply)
{
    if (reply->isFinished())
        return;
    // A fresh connection announces itself with encrypted (TLS) or requestSent; a reused one only with
    // requestSent. The later signals are a safety net for a layer that sends neither.
    connect(reply, &QNetworkReply::requestSent, this, &ConnectTimeout::connected);
    connect(reply, &QNetworkReply::encrypted, this, &ConnectTimeout::connected);
    connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64) {
        if (sent > 0)
            connected();
    });
    connect(reply, &QNetworkReply::metaDataChanged, this, &ConnectTimeout::connected);
    connect(reply, &QNetworkReply::readyRead, this, &ConnectTimeout::connected);
    connect(reply, &QNetworkReply::finished, this, &ConnectTimeout::connected);

    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &ConnectTimeout::expire);
    m_timer.start(duration);
}

void ConnectTimeout::connected()
{
    m_timer.stop();
    disconnect(m_reply, nullptr, this, nullptr);
}

void ConnectTimeout::expire()
{
    disconnect(m_reply, nullptr, this, nullptr);
    m_expired = true;
    m_reply->abort();
}
