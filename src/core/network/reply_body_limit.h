#pragma once

#include "core/network/reply_deadlines.h"

#include <QByteArray>
#include <QObject>
#include <chrono>
#include <memory>
#include <optional>

class BodyDecoding;
class QNetworkReply;

// How much of a reply's body a client takes, and how long it waits for the head and the body.
struct ReplyLimits
{
    // Counted as the body arrives, after any decompression.
    qint64 maxBodyBytes = 8 * 1024 * 1024;
    std::chrono::milliseconds bodyStall{30000}; // no byte of the body for this long
    // From the head to the body's end; none by default: a slow body that keeps arriving is a working reply.
    std::optional<std::chrono::milliseconds> bodyTotal;
    // A longer body is read up to the limit and its start kept, instead of being refused from its announced
    // length at once.
    bool keepStart = false;
    // From the request sent until the answer's head.
    std::chrono::milliseconds headWait = ReplyPace().headWait;

    ReplyPace pace() const { return {headWait, bodyStall, bodyTotal}; }
};

// Collects a reply's body as it arrives and aborts the reply once it breaks the limits: larger than allowed (by
// its announced length or by what arrived) or too slow (no head in time, or a body that stalled). Nothing of a
// refused body is kept beyond the allowed size. The collector is a child of the reply and ends with it.
class ReplyBodyLimit final : public QObject
{
    Q_OBJECT

public:
    // malformed: a compressed body that does not inflate, or in an encoding the client did not ask for.
    enum class Breach { none, tooLarge, tooSlow, malformed };

    // Must be called before the event loop runs again after the reply was made. A request that names the
    // encodings it accepts (BodyDecoding::acceptedEncodings) has its body inflated here, where the limit counts
    // the inflated bytes; otherwise Qt's own inflating applies.
    static ReplyBodyLimit *watch(QNetworkReply *reply, ReplyLimits limits);
    ~ReplyBodyLimit() override;

    Breach breach() const { return m_breach; }
    // The body once the reply has finished; at most the allowed size. A compressed body cut short of its end
    // turns the breach to malformed.
    QByteArray takeBody();

private:
    ReplyBodyLimit(QNetworkReply *reply, ReplyLimits limits);
    void headArrived();
    void take();
    void refuse(Breach breach);

    QNetworkReply *m_reply;
    ReplyLimits m_limits;
    QByteArray m_body;
    std::unique_ptr<BodyDecoding> m_decoding;
    Breach m_breach = Breach::none;
};
