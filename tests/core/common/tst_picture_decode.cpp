/*
 * Checks the size and the part of a picture that PictureDecode produces for a box and a fill.
 * plan() works from the declared size alone, and read() has to deliver an image of the planned
 * size from real encoded bytes. For ordinary pictures the scale is also held against Qt's own
 * calculation; extreme shapes, the position of a crop and unreadable input have tests of their
 * own.
 */
#include "core/common/picture_decode.h"
#include "support/encoded_picture.h"
#include "support/test_main.h"

#include <QBuffer>
#include <QImage>
#include <QtQuick/private/qquickpixmapcache_p.h>

namespace {

using Fill = PictureDecode::Fill;

using KelvuTest::encoded;

// What Qt's own Image decodes a picture at for a box and a fill.
QSize qtsOwn(QSize declared, QSize box, Fill fill)
{
    // loadSize is the private Qt function that works out the decode size, so the comparison
    // follows whichever Qt the test is built with.
    QQuickImageProviderOptions options;
    options.setPreserveAspectRatioCrop(fill == Fill::Crop);
    options.setPreserveAspectRatioFit(fill == Fill::Fit);
    return QQuickImageProviderWithOptions::loadSize(declared, box, "png", options);
}

} // namespace

// Lets the fill travel through the test table, whose cells are QVariants.
Q_DECLARE_METATYPE(PictureDecode::Fill)

class TestPictureDecode : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Ordinary pictures keep the resolution Qt's own decoding gave them: a crop the same scale (only what
    // lies outside the box is left out), a fit as large as the box allows.
    void anOrdinaryPictureKeepsItsResolution_data()
    {
        QTest::addColumn<QSize>("declared");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<Fill>("fill");
        QTest::addColumn<QSize>("decoded");
        QTest::newRow("16:9 cover in a 16:9 box") << QSize(1600, 900) << QSize(320, 180) << Fill::Crop << QSize(320, 180);
        // The crop takes the larger of 300/1600 and 200/900, which scales the picture to about 356
        // x 200. plan.scaled is that whole picture, while decoded() is the 300 x 200 left after
        // cutting.
        QTest::newRow("16:9 cover in a 3:2 box") << QSize(1600, 900) << QSize(300, 200) << Fill::Crop << QSize(300, 200);
        QTest::newRow("tall picture in a 3:2 box") << QSize(900, 1600) << QSize(300, 200) << Fill::Crop << QSize(300, 200);
        QTest::newRow("square avatar") << QSize(400, 400) << QSize(88, 88) << Fill::Crop << QSize(88, 88);
        // A height of 0 leaves that side open: 736/1600 is 0.46, and 900 times that is 414.
        QTest::newRow("article picture, width only") << QSize(1600, 900) << QSize(736, 0) << Fill::Fit << QSize(736, 414);
        // The smaller scale wins: 1000/1600 is 0.625, giving 562.5, which rounds to 563.
        QTest::newRow("tall picture fitted to a page") << QSize(900, 1600) << QSize(2000, 1000) << Fill::Fit << QSize(563, 1000);
    }
    void anOrdinaryPictureKeepsItsResolution()
    {
        QFETCH(QSize, declared);
        QFETCH(QSize, box);
        QFETCH(Fill, fill);
        QFETCH(QSize, decoded);
        const PictureDecode::Plan plan = PictureDecode::plan(declared, box, fill);
        QCOMPARE(plan.decoded(), decoded);
        // Qt's fit with both sides took the crop's ratio; its crop and its fit to one side hold.
        if (fill == Fill::Crop || box.height() <= 0)
            QCOMPARE(plan.scaled, qtsOwn(declared, box, fill));
        // The plan is only arithmetic; this decodes a real picture to show that the result has the
        // planned size.
        const QImage image = PictureDecode::read(encoded(declared, "PNG"), box, fill);
        QCOMPARE(image.size(), decoded);
    }

    // A picture of any shape decodes at no more than its own pixels and no more than the box shows, while Qt's
    // own decoding asked for millions of pixels.
    void anExtremeShapeStaysWithinItsPixelsAndItsBox_data()
    {
        QTest::addColumn<QSize>("declared");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<Fill>("fill");
        QTest::addColumn<QSize>("decoded");
        // The scale 2000/16384 makes 12 rows about 1.46, which rounds to 1. In the next case 12 x
        // 2120/16384 is about 1.55 and gives 2.
        QTest::newRow("16384 x 12 in the preview") << QSize(16384, 12) << QSize(2000, 2120) << Fill::Fit << QSize(2000, 1);
        QTest::newRow("12 x 16384 in the preview") << QSize(12, 16384) << QSize(2000, 2120) << Fill::Fit << QSize(2, 2120);
        QTest::newRow("1200 x 8 in the preview") << QSize(1200, 8) << QSize(2000, 2120) << Fill::Fit << QSize(1200, 8);
        QTest::newRow("12000 x 12 in the preview") << QSize(12000, 12) << QSize(2000, 2120) << Fill::Fit << QSize(2000, 2);
        // Filling 269 rows from 12 would need a scale above 22. The scale stops at 1, so all 12
        // rows stay and only the width is cut to 371.
        QTest::newRow("16384 x 12 in a cover") << QSize(16384, 12) << QSize(371, 269) << Fill::Crop << QSize(371, 12);
        QTest::newRow("12 x 16384 in a cover") << QSize(12, 16384) << QSize(371, 269) << Fill::Crop << QSize(12, 269);
        QTest::newRow("8 x 1200 in an avatar") << QSize(8, 1200) << QSize(44, 44) << Fill::Crop << QSize(8, 44);
        QTest::newRow("16384 x 12 in an article") << QSize(16384, 12) << QSize(736, 0) << Fill::Fit << QSize(736, 1);
        // The picture is narrower than the box and the height is open, so it keeps its full size.
        QTest::newRow("8 x 1200 in an article") << QSize(8, 1200) << QSize(736, 0) << Fill::Fit << QSize(8, 1200);
        QTest::newRow("a small picture is not scaled up") << QSize(64, 48) << QSize(320, 180) << Fill::Crop << QSize(64, 48);
        QTest::newRow("no box keeps its own size") << QSize(1200, 8) << QSize() << Fill::Crop << QSize(1200, 8);
    }
    void anExtremeShapeStaysWithinItsPixelsAndItsBox()
    {
        QFETCH(QSize, declared);
        QFETCH(QSize, box);
        QFETCH(Fill, fill);
        QFETCH(QSize, decoded);
        QCOMPARE(PictureDecode::plan(declared, box, fill).decoded(), decoded);
        for (const char *format : {"PNG", "JPEG"}) {
            const QImage image = PictureDecode::read(encoded(declared, format), box, fill);
            QCOMPARE(image.size(), decoded);
        }
    }

    // What the crop keeps is the middle, as Qt's crop shows it.
    void aCropKeepsTheMiddle()
    {
        // The green band covers columns 580 to 619, exactly the middle 40 of 1200, since (1200 -
        // 40) / 2 is 580.
        QImage picture(QSize(1200, 8), QImage::Format_RGB32);
        for (int x = 0; x < picture.width(); ++x) {
            for (int y = 0; y < picture.height(); ++y)
                picture.setPixel(x, y, x < 580 ? qRgb(200, 0, 0) : x < 620 ? qRgb(0, 200, 0) : qRgb(0, 0, 200));
        }
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        const QImage image = PictureDecode::read(bytes, QSize(40, 40), Fill::Crop);
        QCOMPARE(image.size(), QSize(40, 8));
        // The outermost columns are checked because a crop shifted by even one pixel would show
        // red or blue there. PNG is lossless, so the colours can be compared exactly.
        QCOMPARE(image.pixel(0, 4), qRgb(0, 200, 0));
        QCOMPARE(image.pixel(39, 4), qRgb(0, 200, 0));
    }

    void anUnreadablePictureGivesItsReason_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // One pixel beyond the longest side allowed, in an otherwise valid file.
        QTest::newRow("beyond the bound") << encoded(QSize(16385, 4), "PNG");
        QTest::newRow("not a picture") << QByteArray("<html>not found</html>");
        // The 80 bytes keep the signature and the size chunk whole, 33 bytes together, so the size
        // can be read and the failure comes from the missing image data.
        QTest::newRow("cut short") << encoded(QSize(300, 300), "PNG").first(80);
    }
    void anUnreadablePictureGivesItsReason()
    {
        QFETCH(QByteArray, bytes);
        QString error;
        // A failure is a null image together with some error text; the wording is left open.
        QVERIFY(PictureDecode::read(bytes, QSize(300, 200), Fill::Crop, &error).isNull());
        QVERIFY(!error.isEmpty());
    }
};

KELVU_TEST_MAIN(TestPictureDecode)
#include "tst_picture_decode.moc"
