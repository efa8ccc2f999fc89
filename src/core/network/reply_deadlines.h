#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <optional>

class QNetworkReply;

// How long a reply may keep its client waiting once the connection is up.
struct ReplyPace
{
    // From the request sent (its last byte, for a body) until the answer's head: a server that takes the request
    // and never answers fails instead of being waited for for ever.
    std::chrono::milliseconds headWait{30000};
    // No byte of the body for this long.
    std::chrono::milliseconds bodyStall{30000};
    // From the head to the body's end; none by default: a slow body that keeps arriving is a working reply.
    std::optional<std::chrono::milliseconds> bodyTotal;
};

// Holds a reply to its pace and aborts it on the first breach, after telling expired(). Connecting is not timed
// here (ConnectTimeout does). The watcher is a child of the reply and ends with it.
class ReplyDeadlines final : public QObject
{
    Q_OBJECT

public:
    // Must be called before the event loop runs again after the reply was made.
    static ReplyDeadlines *watch(QNetworkReply *reply, ReplyPace pace);

    bool hasExpired() const { return m_expired; }

Q_SIGNALS:
    // Before the reply is aborted, so that whoever waits on it knows why it ends.
    void expired();

private:
    ReplyDeadlines(QNetworkReply *reply, ReplyPace pace);
    void requestGone();
    void metaDataChanged();
    void arrived();
    void expire();
    void stop();

    QNetworkReply *m_reply;
    ReplyPace m_pace;
    QTimer m_head;
    QTimer m_stall;
    QTimer m_total;
    bool m_headSeen = false;
    bool m_expired = false;
};
