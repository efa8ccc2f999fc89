#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>

class QNetworkReply;

// Limits only the establishment of a reply's connection (name lookup, TCP, TLS) and aborts the reply when it
// takes longer. Once the request is on its way this watcher stops; ReplyDeadlines times the wait for the answer
// and its body. A request that waits for one of the network layer's busy connections to the host counts as
// still connecting.
class ConnectTimeout final : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds defaultDuration{15000};

    // Starts timing at once. The watcher is a child of the reply and ends with it.
    static ConnectTimeout *watch(QNetworkReply *reply, std::chrono::milliseconds duration = defaultDuration);

    // Whether the reply was aborted because its connection was not up in time.
    bool expired() const { return m_expired; }

private:
    ConnectTimeout(QNetworkReply *reply, std::chrono::milliseconds duration);
    void connected();
    void expire();

    QNetworkReply *m_reply;
    QTimer m_timer;
    bool m_expired = false;
};
