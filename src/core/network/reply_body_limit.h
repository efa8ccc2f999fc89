#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <optional>

class QNetworkReply;

// How much of a reply's body a client takes, and how long it waits for it once the head has arrived.
struct ReplyLimits
{
    qint64 maxBodyBytes = 8 * 1024 * 1024;
    std::chrono::milliseconds bodyStall{30000}; // no byte of the body for this long
    // From the head to the body's end; none by default: a slow body that keeps arriving is a working reply.
    std::optional<std::chrono::milliseconds> bodyTotal;
    // A longer body is read up to the limit and its start kept, instead of being refused from its announced
    // length at once.
    bool keepStart = false;
};

// Collects a reply's body as it arrives and aborts the reply once the body breaks the limits: larger than
// allowed (by its announced length or by what arrived) or too slow. Nothing of a refused body is kept beyond
// the allowed size. The collector is a child of the reply and ends with it.
class ReplyBodyLimit final : public QObject
{
    Q_OBJECT

public:
    enum class Breach { none, tooLarge, tooSlow };

    // Must be called before the event loop runs again after the reply was made.
    static ReplyBodyLimit *watch(QNetworkReply *reply, ReplyLimits limits);

    Breach breach() const { return m_breach; }
    // The body once the reply has finished; at most the allowed size.
    QByteArray takeBody();

private:
    ReplyBodyLimit(QNetworkReply *reply, ReplyLimits limits);
    void headArrived();
    void take();
    void refuse(Breach breach);
    void finished();

    QNetworkReply *m_reply;
    ReplyLimits m_limits;
    QByteArray m_body;
    QTimer m_stall;
    QTimer m_total;
    Breach m_breach = Breach::none;
};
