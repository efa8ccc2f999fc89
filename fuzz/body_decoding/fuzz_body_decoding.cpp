// Arbitrary bytes as a compressed body from a server. The first byte picks the encoding, the limit and where the
// body is cut in two pieces; the rest is the body. The inflated bytes never pass the limit, and the body read in
// two pieces comes to what it comes to in one; a crash, a read past the bytes or a hang is a finding.

#include "core/network/body_decoding.h"

#include <cstddef>
#include <cstdint>

namespace {

struct Reading
{
    BodyDecoding::Result result = BodyDecoding::Result::ok;
    QByteArray out;
    bool complete = false;
};

Reading read(const QByteArray &encoding, QByteArrayView body, qsizetype cut, qint64 limit)
{
    BodyDecoding decoding(encoding);
    Reading reading;
    reading.result = decoding.feed(body.first(cut), reading.out, limit);
    if (reading.result == BodyDecoding::Result::ok)
        reading.result = decoding.feed(body.sliced(cut), reading.out, limit);
    reading.complete = decoding.complete();
    return reading;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    static const QByteArray encodings[] = {QByteArrayLiteral("gzip"), QByteArrayLiteral("deflate"),
                                           QByteArrayLiteral("x-gzip"), QByteArrayLiteral("identity")};
    const std::uint8_t pick = data[0];
    const QByteArray &encoding = encodings[pick & 3];
    const qint64 limit = qint64(1) << (4 + ((pick >> 2) & 15)); // 16 bytes to 512 KiB
    const QByteArrayView body(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const qsizetype cut = body.size() * (pick >> 6) / 3;

    const Reading whole = read(encoding, body, 0, limit);
    const Reading pieces = read(encoding, body, cut, limit);
    if (whole.out.size() > limit || pieces.out.size() > limit)
        __builtin_trap();
    if (whole.result != pieces.result || whole.out != pieces.out || whole.complete != pieces.complete)
        __builtin_trap();
    return 0;
}
