#pragma once

#include "core/network/connect_timeout.h"
#include "core/network/reply_body_limit.h"
#include "features/latest/latest_http_exception.h"
#include "features/latest/latest_kelvu_exception.h"
#include "features/latest/latest_kelvu_item.h"
#include "features/latest/latest_kelvu_page.h"
#include "features/latest/latest_mark_result.h"

#include <QByteArray>
#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <chrono>
#include <optional>

// The client of the latest-content service: its feed (with the older contract behind a 404) and the members'
// marks. It has an HTTP client of its own and never sends the member's token, only the member's identifier.
//
// Failures: LatestHttpException for a status outside 2xx, LatestKelvuException for a refusal in the reply,
// a broken exchange or a malformed reply.
class LatestKelvuRepository : public QObject
{
    Q_OBJECT

public:
    struct Settings
    {
        std::chrono::milliseconds connectTimeout = ConnectTimeout::defaultDuration;
        // A larger body is a malformed reply; a head that does not come within its wait, or a body that stops
        // arriving for the stall limit, one that timed out. However slowly, a body that keeps arriving is read
        // to its end.
        ReplyLimits replyLimits{4 * 1024 * 1024};
    };

    static constexpr int pageSize = 20;

    explicit LatestKelvuRepository(QObject *parent = nullptr);
    explicit LatestKelvuRepository(Settings settings, QObject *parent = nullptr);

    // user: the member's identifier in decimal, "" for a visitor. before: seconds; none asks for the newest page.
    QCoro::Task<LatestKelvuPage> getLatest(QString user, std::optional<double> before = std::nullopt);
    QCoro::Task<LatestMarkResult> markItem(qint64 id, QString type, QString user);
    QCoro::Task<LatestMarkResult> cancelMark(qint64 id, QString type, QString user);

    // The reply rules over a complete reply, free of the network so they can be checked and fuzzed alone. Each
    // throws LatestHttpException or LatestKelvuException and nothing else.
    static LatestKelvuPage readFeedReply(int httpStatus, const QByteArray &body);
    static LatestKelvuPage readLegacyFeedReply(int httpStatus, const QByteArray &body);
    static LatestMarkResult readMarkReply(int httpStatus, const QByteArray &body);

    // The "before" value as sent: the shortest text that reads back, always with a fraction ("1700.0").
    static QString beforeText(double seconds);

private:
    struct Reply
    {
        int status = 0;
        QByteArray body;
    };

    QCoro::Task<Reply> send(QByteArray method, QString path, QByteArray query, QByteArray body = {});
    QCoro::Task<LatestMarkResult> postMark(QString path, qint64 id, QString type, QString user);

    Settings m_settings;
    QNetworkAccessManager m_network;
};
