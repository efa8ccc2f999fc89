#include "core/network/body_decoding.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <utility>

struct BodyDecoding::Inflater
{
    z_stream stream{};
    bool gzip = false;
    bool started = false; // the window is chosen from the first bytes of a deflate body
    bool ended = false;
    QByteArray head;

    ~Inflater()
    {
        if (started)
            inflateEnd(&stream);
    }

    bool start(QByteArrayView first)
    {
        // gzip's header is read by zlib itself; "deflate" is meant as zlib's format, yet some servers send the raw
        // stream, told apart by the zlib header's check bits.
        int window = 15 + 32;
        if (!gzip) {
            const bool zlibHeader = first.size() >= 2 && (uchar(first[0]) & 0x0f) == 8
                                    && ((uchar(first[0]) << 8) | uchar(first[1])) % 31 == 0;
            window = zlibHeader ? 15 : -15;
        }
        started = inflateInit2(&stream, window) == Z_OK;
        return started;
    }
};

BodyDecoding::BodyDecoding(const QByteArray &contentEncoding)
{
    const QByteArray encoding = contentEncoding.trimmed().toLower();
    if (encoding.isEmpty() || encoding == "identity")
        return;
    if (encoding == "gzip" || encoding == "x-gzip" || encoding == "deflate") {
        m_inflater = std::make_unique<Inflater>();
        m_inflater->gzip = encoding != "deflate";
        return;
    }
    m_unknown = true;
}

BodyDecoding::~BodyDecoding() = default;

BodyDecoding::Result BodyDecoding::feed(QByteArrayView bytes, QByteArray &out, qint64 limit)
{
    if (m_failed != Result::ok)
        return m_failed;
    const auto fail = [this](Result result) { return m_failed = result; };
    if (m_unknown)
        return fail(Result::malformed);
    if (!m_inflater) {
        const qint64 room = std::max<qint64>(0, limit - out.size());
        out.append(bytes.first(std::min<qint64>(room, bytes.size())));
        return bytes.size() > room ? fail(Result::tooLarge) : Result::ok;
    }
    if (bytes.isEmpty())
        return Result::ok;
    Inflater &inflater = *m_inflater;
    QByteArray held;
    QByteArrayView input = bytes;
    if (!inflater.started) {
        // A deflate body's form shows in its first two bytes, which may come apart.
        if (!inflater.gzip) {
            inflater.head += bytes;
            if (inflater.head.size() < 2)
                return Result::ok;
            held = std::exchange(inflater.head, QByteArray());
            input = held;
        }
        if (!inflater.start(input))
            return fail(Result::malformed);
    }

    z_stream &stream = inflater.stream;
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(input.data()));
    stream.avail_in = uInt(input.size());
    std::array<char, 64 * 1024> chunk;
    bool more = true;
    while (more) {
        if (inflater.ended) {
            if (stream.avail_in == 0)
                break;
            // Further gzip members follow one another; anything after a deflate stream is not the body.
            if (!inflater.gzip || inflateReset(&stream) != Z_OK)
                return fail(Result::malformed);
            inflater.ended = false;
        }
        stream.next_out = reinterpret_cast<Bytef *>(chunk.data());
        stream.avail_out = uInt(chunk.size());
        const int status = inflate(&stream, Z_NO_FLUSH);
        const qint64 produced = qint64(chunk.size()) - stream.avail_out;
        const qint64 room = std::max<qint64>(0, limit - out.size());
        out.append(chunk.data(), std::min(produced, room));
        if (produced > room)
            return fail(Result::tooLarge);
        if (status == Z_STREAM_END) {
            inflater.ended = true;
            continue;
        }
        // No progress without more input.
        if (status == Z_BUF_ERROR)
            break;
        if (status != Z_OK)
            return fail(Result::malformed);
        // A full chunk may leave output inside zlib, which comes out on the next turn even without input.
        more = stream.avail_in > 0 || stream.avail_out == 0;
    }
    return Result::ok;
}

bool BodyDecoding::complete() const
{
    if (m_failed != Result::ok || m_unknown)
        return false;
    // A deflate body that stopped within its first two bytes never started.
    return !m_inflater || (m_inflater->started ? m_inflater->ended : m_inflater->head.isEmpty());
}
