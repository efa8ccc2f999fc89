#include "core/common/image_header.h"

#include <cstdlib>

namespace {

quint32 bigEndian(QByteArrayView bytes, qsizetype at, int count)
{
    quint32 value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | quint8(bytes[at + i]);
    return value;
}

quint32 littleEndian(QByteArrayView bytes, qsizetype at, int count)
{
    quint32 value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | quint8(bytes[at + i]);
    return value;
}

bool startsWith(QByteArrayView bytes, QByteArrayView prefix)
{
    return bytes.size() >= prefix.size() && bytes.first(prefix.size()) == prefix;
}

// Either still short of the signature or not the kind at all.
bool mayBecome(QByteArrayView bytes, QByteArrayView signature)
{
    const qsizetype common = std::min(bytes.size(), signature.size());
    return bytes.first(common) == signature.first(common);
}

// The sides may be up to 2^32 - 1, so they are kept apart from QSize's int until they are known to fit.
QSize sizeOf(quint32 width, quint32 height)
{
    constexpr quint32 beyond = ImageHeader::maxSide + 1;
    return QSize(int(std::min(width, beyond)), int(std::min(height, beyond)));
}

} // namespace

ImageHeader ImageHeader::read(QByteArrayView head)
{
    constexpr QByteArrayView png("\x89PNG\r\n\x1a\n", 8);
    if (head.size() < 2) {
        const bool kindRead = mayBecome(head, png) || mayBecome(head, "\xff") || mayBecome(head, "GIF8")
                              || mayBecome(head, "RIFF") || mayBecome(head, "BM");
        return kindRead ? Status::Incomplete : Status::Unread;
    }
    if (mayBecome(head, png)) {
        // The signature, then the IHDR chunk: length, type, width and height.
        if (head.size() < 24)
            return Status::Incomplete;
        if (head.sliced(12, 4) != "IHDR")
            return Status::Unread;
        return {Status::Declared, sizeOf(bigEndian(head, 16, 4), bigEndian(head, 20, 4))};
    }
    if (startsWith(head, "\xff\xd8"))
        return readJpeg(head);
    if (mayBecome(head, "GIF8")) {
        if (head.size() < 10)
            return Status::Incomplete;
        if (!startsWith(head, "GIF87a") && !startsWith(head, "GIF89a"))
            return Status::Unread;
        // The logical screen, which every frame is drawn into.
        return {Status::Declared, sizeOf(littleEndian(head, 6, 2), littleEndian(head, 8, 2))};
    }
    if (mayBecome(head, "RIFF")) {
        if (head.size() < 16)
            return Status::Incomplete;
        if (head.sliced(8, 4) != "WEBP")
            return Status::Unread;
        const QByteArrayView chunk = head.sliced(12, 4);
        if (chunk == "VP8 ") {
            // A key frame's tag, its start code, then 14-bit width and height.
            if (head.size() < 30)
                return Status::Incomplete;
            if (head.sliced(23, 3) != "\x9d\x01\x2a")
                return Status::Unread;
            return {Status::Declared, sizeOf(littleEndian(head, 26, 2) & 0x3fff, littleEndian(head, 28, 2) & 0x3fff)};
        }
        if (chunk == "VP8L") {
            if (head.size() < 25)
                return Status::Incomplete;
            if (quint8(head[20]) != 0x2f)
                return Status::Unread;
            const quint32 bits = littleEndian(head, 21, 4);
            return {Status::Declared, sizeOf((bits & 0x3fff) + 1, ((bits >> 14) & 0x3fff) + 1)};
        }
        if (chunk == "VP8X") {
            // Flags, then the canvas's width and height less one, 24 bits each.
            if (head.size() < 30)
                return Status::Incomplete;
            return {Status::Declared, sizeOf(littleEndian(head, 24, 3) + 1, littleEndian(head, 27, 3) + 1)};
        }
        return Status::Unread;
    }
    if (startsWith(head, "BM")) {
        if (head.size() < 18)
            return Status::Incomplete;
        const quint32 infoSize = littleEndian(head, 14, 4);
        if (infoSize == 12) {
            if (head.size() < 22)
                return Status::Incomplete;
            return {Status::Declared, sizeOf(littleEndian(head, 18, 2), littleEndian(head, 20, 2))};
        }
        if (head.size() < 26)
            return Status::Incomplete;
        // A negative height is a picture stored top row first.
        const auto width = qint32(littleEndian(head, 18, 4));
        const auto height = qint32(littleEndian(head, 22, 4));
        return {Status::Declared, sizeOf(quint32(std::abs(qint64(width))), quint32(std::abs(qint64(height))))};
    }
    return Status::Unread;
}

ImageHeader ImageHeader::readJpeg(QByteArrayView head)
{
    qsizetype at = 2;
    for (;;) {
        // A marker is 0xff (any number of them), then its code.
        if (at >= head.size())
            return Status::Incomplete;
        if (quint8(head[at]) != 0xff)
            return Status::Unread;
        while (at < head.size() && quint8(head[at]) == 0xff)
            ++at;
        if (at >= head.size())
            return Status::Incomplete;
        const quint8 code = quint8(head[at]);
        ++at;
        // Markers that stand alone: restarts, TEM and a repeated start of image.
        if ((code >= 0xd0 && code <= 0xd8) || code == 0x01)
            continue;
        // Image data or the end before any frame header: nothing says how large the picture is.
        if (code == 0xda || code == 0xd9 || code == 0x00)
            return Status::Unread;
        if (at + 2 > head.size())
            return Status::Incomplete;
        const quint32 length = bigEndian(head, at, 2);
        if (length < 2)
            return Status::Unread;
        const bool frame = code >= 0xc0 && code <= 0xcf && code != 0xc4 && code != 0xc8 && code != 0xcc;
        if (frame) {
            // Length, precision, then height and width.
            if (at + 7 > head.size())
                return Status::Incomplete;
            return {Status::Declared, sizeOf(bigEndian(head, at + 5, 2), bigEndian(head, at + 3, 2))};
        }
        at += length;
    }
}

bool ImageHeader::withinBounds(QSize size)
{
    return size.width() <= maxSide && size.height() <= maxSide && qint64(size.width()) * size.height() <= maxPixels;
}
