/*
 * Tests how ImageHeader reads a picture's size from its first bytes, and which sizes it accepts.
 * Small builders assemble PNG, JPEG, WebP and BMP heads by hand, so huge sizes can be declared
 * without any pixels; encoded() adds real files. Each head ends as Declared with a size,
 * Incomplete when more bytes could still settle it, or Unread when they could not.
 */
#include "core/common/image_header.h"
#include "support/encoded_picture.h"
#include "support/test_main.h"

#include <QBuffer>
#include <QImage>

namespace {

using KelvuTest::encoded;

// Emits the lowest count bytes of the value, highest first: bigEndian(13, 4) gives 00 00 00 0D.
// The count must not exceed 4, since a 32-bit value can't be shifted by 32 or more.
QByteArray bigEndian(quint32 value, int count)
{
    QByteArray bytes;
    for (int i = count - 1; i >= 0; --i)
        bytes.append(char((value >> (8 * i)) & 0xff));
    return bytes;
}

// The same with the lowest byte first: littleEndian(29999, 3) gives 2F 75 00, as 29999 is 0x752F.
QByteArray littleEndian(quint32 value, int count)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes.append(char((value >> (8 * i)) & 0xff));
    return bytes;
}

// The signature and the IHDR chunk of a picture of any size; nothing after it.
QByteArray pngHead(quint32 width, quint32 height)
{
    // The chunk length 13 is 4 bytes of width, 4 of height and the 5 closing bytes. Those contain
    // zeros, so their count is passed explicitly; otherwise the array would end at the first zero.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + bigEndian(13, 4) + "IHDR" + bigEndian(width, 4) + bigEndian(height, 4)
           + QByteArray("\x08\x00\x00\x00\x00", 5);
}

// A JPEG whose frame header comes after an application segment, as a camera's metadata puts it.
QByteArray jpegHead(quint32 width, quint32 height, int metadataBytes = 1000)
{
    // A segment's length counts its own two bytes, hence metadataBytes + 2. The metadata is all
    // 0xFF, the byte that starts a marker, so a reader must skip the segment by its length instead
    // of searching it. The frame's 17 is 2 for the length, 1 for precision, 2 each for height and
    // width, and 10 for the components.
    QByteArray bytes("\xff\xd8", 2);
    bytes += QByteArray("\xff\xe1", 2) + bigEndian(metadataBytes + 2, 2) + QByteArray(metadataBytes, '\xff');
    // Fill bytes may stand before a marker.
    bytes += QByteArray("\xff\xff\xc2", 3) + bigEndian(17, 2) + QByteArray("\x08", 1) + bigEndian(height, 2)
             + bigEndian(width, 2) + QByteArray(10, '\x01');
    return bytes;
}

QByteArray riff(const QByteArray &chunk, const QByteArray &payload)
{
    // The outer size covers the "WEBP" tag (4), the chunk's name and length (8) and the payload.
    return "RIFF" + littleEndian(4 + 8 + payload.size(), 4) + "WEBP" + chunk + littleEndian(payload.size(), 4) + payload;
}

QByteArray bmpHead(qint32 width, qint32 height)
{
    // The pixel offset 54 is the 14-byte file header plus the 40-byte info header. Height is
    // signed, so its bits are passed on unchanged through quint32.
    return "BM" + littleEndian(0, 4) + littleEndian(0, 4) + littleEndian(54, 4) + littleEndian(40, 4)
           + littleEndian(quint32(width), 4) + littleEndian(quint32(height), 4) + littleEndian(1, 2);
}

} // namespace

class TestImageHeader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void read_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<ImageHeader::Status>("status");
        QTest::addColumn<QSize>("size");
        using S = ImageHeader::Status;

        QTest::newRow("png written by Qt") << encoded(QSize(320, 180), "PNG") << S::Declared << QSize(320, 180);
        // A side above 16384 is reported as 16385, so a clamped size still fails withinBounds.
        QTest::newRow("png bomb, header only") << pngHead(30000, 30000) << S::Declared << QSize(16385, 16385);
        // Stored in an int unclamped, this width would become -1.
        QTest::newRow("png sides past int") << pngHead(0xffffffffu, 1) << S::Declared << QSize(16385, 1);
        // The width ends at byte 20, so the cut leaves just one byte of the height.
        QTest::newRow("png cut before the height") << pngHead(30000, 30000).first(21) << S::Incomplete << QSize();
        QTest::newRow("png signature only") << QByteArray("\x89PN", 3) << S::Incomplete << QSize();
        QByteArray notHeader = pngHead(10, 10);
        // The chunk's type starts at byte 12, after the 8-byte signature and the 4-byte length.
        notHeader.replace(12, 4, "IDAT");
        QTest::newRow("png without IHDR first") << notHeader << S::Unread << QSize();

        QTest::newRow("jpeg written by Qt") << encoded(QSize(64, 48), "JPEG") << S::Declared << QSize(64, 48);
        QTest::newRow("jpeg bomb after metadata") << jpegHead(30000, 20000) << S::Declared << QSize(16385, 16385);
        QTest::newRow("jpeg wide and flat") << jpegHead(16385, 4) << S::Declared << QSize(16385, 4);
        QTest::newRow("jpeg cut inside the metadata") << jpegHead(30000, 20000).first(600) << S::Incomplete << QSize();
        // Dropping 12 bytes removes the 10 component bytes and the width, which follows the height
        // in a JPEG frame.
        QTest::newRow("jpeg cut inside the frame header") << jpegHead(30000, 20000).chopped(12) << S::Incomplete
                                                          << QSize();
        QTest::newRow("jpeg image data before any frame")
            << QByteArray("\xff\xd8\xff\xda\x00\x08", 6) + QByteArray(8, '\0') << S::Unread << QSize();
        // The length 4 covers itself and two zeros, so the next marker is due at 0x12, which is
        // not 0xFF.
        QTest::newRow("jpeg segment not followed by a marker")
            << QByteArray("\xff\xd8\xff\xe0\x00\x04\x00\x00\x12\x34", 10) << S::Unread << QSize();

        QTest::newRow("gif") << QByteArray("GIF87a") + littleEndian(33, 2) + littleEndian(17, 2) + QByteArray(3, '\0')
                             << S::Declared << QSize(33, 17);
        QTest::newRow("gif screen of the largest sides")
            << QByteArray("GIF89a") + littleEndian(65535, 2) + littleEndian(65535, 2) << S::Declared
            << QSize(16385, 16385);
        QTest::newRow("gif cut before the screen") << QByteArray("GIF89a\x10") << S::Incomplete << QSize();
        QTest::newRow("gif of no known version") << QByteArray("GIF80a\x10\x00\x10\x00", 10) << S::Unread << QSize();

        // Each side is 14 bits wide, with a scaling code in the top two. Bit 0x4000 belongs to
        // that code and must be masked off to get 300.
        QTest::newRow("webp lossy") << riff("VP8 ", QByteArray("\x30\x01\x00\x9d\x01\x2a", 6) + littleEndian(500, 2)
                                                        + littleEndian(0x4000 | 300, 2))
                                    << S::Declared << QSize(500, 300);
        // Both sides are stored minus one in 14 bits each, so 1999 and 999 declare 2000 x 1000.
        QTest::newRow("webp lossless") << riff("VP8L", QByteArray("\x2f", 1)
                                                           + littleEndian((1999) | (999u << 14), 4))
                                       << S::Declared << QSize(2000, 1000);
        QTest::newRow("webp extended, huge canvas")
            << riff("VP8X", littleEndian(0, 4) + littleEndian(29999, 3) + littleEndian(29999, 3)) << S::Declared
            << QSize(16385, 16385);
        // The 24 bytes hold the RIFF header, the chunk header and four payload bytes, and end
        // right where the canvas width would start.
        QTest::newRow("webp cut in the frame") << riff("VP8X", littleEndian(0, 4)).first(24) << S::Incomplete
                                               << QSize();
        QTest::newRow("riff of another kind") << QByteArray("RIFF\0\0\0\0WAVEfmt ", 16) << S::Unread << QSize();

        QTest::newRow("bmp written by Qt") << encoded(QSize(21, 13), "BMP") << S::Declared << QSize(21, 13);
        // A negative height means the rows are stored from the top; the size reports it as 30.
        QTest::newRow("bmp stored top row first") << bmpHead(40, -30) << S::Declared << QSize(40, 30);
        QTest::newRow("bmp cut in the info") << bmpHead(40, 30).first(20) << S::Incomplete << QSize();

        QTest::newRow("nothing yet") << QByteArray() << S::Incomplete << QSize();
        QTest::newRow("an error page") << QByteArray("<html><body>404</body></html>") << S::Unread << QSize();
        // No known signature starts with this byte, so waiting for more is pointless, unlike with
        // empty input.
        QTest::newRow("one byte of nothing known") << QByteArray("{") << S::Unread << QSize();
    }

    void read()
    {
        QFETCH(QByteArray, head);
        QFETCH(ImageHeader::Status, status);
        QFETCH(QSize, size);
        const ImageHeader header = ImageHeader::read(head);
        QCOMPARE(header.status(), status);
        if (status == ImageHeader::Status::Declared)
            QCOMPARE(header.size(), size);
    }

    void withinBounds_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("within");
        QTest::newRow("a cover") << QSize(1280, 720) << true;
        QTest::newRow("the longest side") << QSize(16384, 1) << true;
        QTest::newRow("one beyond the longest side") << QSize(1, 16385) << false;
        // 8192 x 8192 is 67108864 pixels, the most allowed; the next case adds one row of 8192 and
        // fails, though both its sides are short enough.
        QTest::newRow("the most pixels") << QSize(8192, 8192) << true;
        QTest::newRow("a row beyond the most pixels") << QSize(8192, 8193) << false;
        QTest::newRow("long but narrow") << QSize(2000, 16000) << true;
        QTest::newRow("empty") << QSize(0, 0) << true;
    }

    void withinBounds()
    {
        QFETCH(QSize, size);
        QFETCH(bool, within);
        QCOMPARE(ImageHeader::withinBounds(size), within);
    }
};

KELVU_TEST_MAIN(TestImageHeader)
#include "tst_image_header.moc"
