/*
 * Serves hand-made and encoded picture bodies from the fake service and checks which of them a
 * GuardedImageAccessManager cancels. Each data row pairs a body with whether it must be refused;
 * the test sets it as the reply for one path, fetches it and waits for the end. A refusal shows as
 * OperationCanceledError, while an accepted body must come back byte for byte. The oversized
 * pictures are small bodies that merely declare huge sides, so the verdict has to come from the
 * header.
 */
#include "core/network/image_network.h"
#include "fake_service/fake_service.h"
#include "support/await_task.h"
#include "support/encoded_picture.h"
#include "support/test_main.h"

#include <QBuffer>
#include <QImage>
#include <QNetworkReply>
#include <memory>

namespace {

// Writes the low count bytes of value, most significant first, as PNG and JPEG store numbers:
// bigEndian(30000, 2) gives 0x75 0x30. The count must not exceed 4, or the shift leaves the 32
// bits.
QByteArray bigEndian(quint32 value, int count)
{
    QByteArray bytes;
    for (int i = count - 1; i >= 0; --i)
        bytes.append(char((value >> (8 * i)) & 0xff));
    return bytes;
}

using KelvuTest::encoded;

// What a decoder would spend seconds on: the header of a 30000 x 30000 picture, then its data.
QByteArray pngBomb()
{
    // The explicit lengths matter: the second literal contains zero bytes, where a length taken
    // from the string would stop.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + bigEndian(13, 4) + "IHDR" + bigEndian(30000, 4)
           + bigEndian(30000, 4) + QByteArray("\x08\x00\x00\x00\x00", 5) + QByteArray(2 * 1024 * 1024, '\0');
}

QByteArray jpegFrame(quint32 width, quint32 height)
{
    // The length 11 counts itself (2), the precision (1), both sides (4) and the last four bytes,
    // but not the marker. Height comes before width, the reverse of PNG.
    return QByteArray("\xff\xc0", 2) + bigEndian(11, 2) + QByteArray("\x08", 1) + bigEndian(height, 2)
           + bigEndian(width, 2) + QByteArray("\x01\x01\x11\x00", 4);
}

// Application segments, 60000 bytes each, before the frame header.
QByteArray jpegAfterMetadata(int segments, quint32 width, quint32 height)
{
    QByteArray bytes("\xff\xd8", 2);
    // A segment's length includes its own two bytes, hence 60002. With its marker each takes
    // 60004, so 12 put the frame header about 720 KB in and 20 about 1.2 MB in.
    for (int i = 0; i < segments; ++i)
        bytes += QByteArray("\xff\xe2", 2) + bigEndian(60002, 2) + QByteArray(60000, 'm');
    return bytes + jpegFrame(width, height) + QByteArray(4096, '\0');
}

// A kind ImageHeader does not read: a small TIFF whose width and height tags are made to say 30000.
QByteArray tiffClaiming(quint16 side)
{
    QByteArray bytes = encoded(QSize(4, 4), "TIFF");
    // Only the little-endian layout is patched below; anything else gives an empty body, which the
    // test rejects before using it.
    if (!bytes.startsWith("II*"))
        return {};
    const quint32 directory = quint8(bytes[4]) | quint8(bytes[5]) << 8 | quint8(bytes[6]) << 16 | quint8(bytes[7]) << 24;
    const int entries = quint8(bytes[directory]) | quint8(bytes[directory + 1]) << 8;
    for (int i = 0; i < entries; ++i) {
        // The directory opens with a two-byte count, then 12 bytes per entry: entry 1 of a
        // directory at offset 100 starts at 114.
        const qsizetype entry = directory + 2 + 12 * i;
        const int tag = quint8(bytes[entry]) | quint8(bytes[entry + 1]) << 8;
        const int type = quint8(bytes[entry + 2]) | quint8(bytes[entry + 3]) << 8;
        // ImageWidth and ImageLength, as SHORT or LONG.
        if ((tag == 256 || tag == 257) && (type == 3 || type == 4)) {
            // Two bytes are enough for a LONG as well, since the upper half of a side of 4 is
            // already zero.
            bytes[entry + 8] = char(side & 0xff);
            bytes[entry + 9] = char(side >> 8);
        }
    }
    return bytes;
}

} // namespace

class TestImageNetwork : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { KelvuTest::api().reset(); }

    void picturesBeyondTheBoundAreAborted_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("refused");
        QTest::newRow("a cover") << encoded(QSize(320, 180), "PNG") << false;
        QTest::newRow("a jpeg photo") << encoded(QSize(1200, 675), "JPEG") << false;
        QTest::newRow("png bomb") << pngBomb() << true;
        QTest::newRow("jpeg bomb") << QByteArray("\xff\xd8", 2) + jpegFrame(30000, 30000) + QByteArray(4096, '\0')
                                   << true;
        QTest::newRow("jpeg sized after a lot of metadata") << jpegAfterMetadata(12, 640, 480) << false;
        QTest::newRow("jpeg still unsized after a megabyte") << jpegAfterMetadata(20, 640, 480) << true;
        QTest::newRow("tiff within the bound") << tiffClaiming(4) << false;
        QTest::newRow("tiff bomb") << tiffClaiming(30000) << true;
        QTest::newRow("an error page") << QByteArray("<html>not found</html>") << false;
        // The picture is tiny; the zeros after it alone carry the body past the limit.
        QTest::newRow("a body beyond the limit")
            << encoded(QSize(16, 16), "PNG") + QByteArray(ImageNetwork::maxBodyBytes, '\0') << true;
    }

    void picturesBeyondTheBoundAreAborted()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, refused);
        QVERIFY(!body.isEmpty());
        KelvuTest::api().setReply(QStringLiteral("/static/picture/p.img"),
                                  FakeReply::raw(body, 200, QByteArrayLiteral("application/octet-stream")));
        GuardedImageAccessManager network;
        const QUrl address(KelvuTest::api().baseUrl().toString() + QStringLiteral("/static/picture/p.img"));
        // Declared after the manager so that it is destroyed first; the manager owns its replies
        // and would otherwise delete this one before the pointer does.
        std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(address)));
        QVERIFY(KelvuTest::waitUntil([&] { return reply->isFinished(); }, 20000));
        if (refused) {
            QCOMPARE(reply->error(), QNetworkReply::OperationCanceledError);
        } else {
            QCOMPARE(reply->error(), QNetworkReply::NoError);
            // Untouched for whoever decodes it.
            QCOMPARE(reply->readAll(), body);
        }
    }
};

KELVU_TEST_MAIN(TestImageNetwork)
#include "tst_image_network.moc"
