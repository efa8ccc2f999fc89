#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <memory>

// Reads a body sent with a Content-Encoding as it arrives. gzip and deflate are inflated piece by piece and
// never beyond the limit the reader gives, so a small body that inflates hugely costs no more than the cap it is
// read against and is refused as soon as it passes it. Clients ask for these encodings themselves: Qt's own
// inflating reports a refused bomb as an error but never finishes the reply.
class BodyDecoding
{
public:
    enum class Result { ok, tooLarge, malformed };

    // What a client sends as "accept-encoding" to read the body through this.
    static QByteArray acceptedEncodings() { return QByteArrayLiteral("gzip, deflate"); }

    // The value of the answer's "content-encoding": empty and "identity" pass the bytes through; an encoding
    // other than these and the two above makes every body malformed.
    explicit BodyDecoding(const QByteArray &contentEncoding);
    ~BodyDecoding();
    BodyDecoding(const BodyDecoding &) = delete;
    BodyDecoding &operator=(const BodyDecoding &) = delete;

    // Appends what the bytes come to onto out while out stays within limit bytes; once more would follow, out is
    // filled to the limit and the result is tooLarge. After a result other than ok, nothing more is read.
    Result feed(QByteArrayView bytes, QByteArray &out, qint64 limit);
    // At the body's end: whether it ended where its encoding says it does.
    bool complete() const;

private:
    struct Inflater;
    std::unique_ptr<Inflater> m_inflater;
    bool m_unknown = false;
    Result m_failed = Result::ok;
};
