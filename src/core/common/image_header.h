#pragma once

#include <QByteArrayView>
#include <QSize>

// What a picture's first bytes declare of its size, read without decoding it, and the bound a picture from
// outside must keep to before anything decodes it: a small file can declare a picture that takes seconds of
// CPU to decode, whatever the decoder's memory limit.
class ImageHeader
{
public:
    enum class Status {
        Declared, // size holds what the header says
        Incomplete, // a kind read here, but its size lies beyond the bytes given
        Unread, // a kind not read here, or a header that makes no sense
    };

    static constexpr int maxSide = 16384;
    // 64 megapixels: a square of 8192 a side.
    static constexpr qint64 maxPixels = qint64(8192) * 8192;
    // Where the size must have shown up by; a header further in belongs to no picture worth decoding.
    static constexpr qsizetype maxHeaderBytes = 1024 * 1024;

    // PNG, JPEG, GIF, WebP and BMP.
    static ImageHeader read(QByteArrayView head);
    static bool withinBounds(QSize size);

    Status status() const { return m_status; }
    QSize size() const { return m_size; }

private:
    ImageHeader(Status status, QSize size = {}) : m_status(status), m_size(size) {}

    static ImageHeader readJpeg(QByteArrayView head);

    Status m_status;
    QSize m_size;
};
