/*
 * Tests loading a picture from a file and fitting it into an area. A loading row puts its bytes
 * into a temporary folder and reads them through the static reader and through an item's source,
 * which have to agree on success, size and warning. The fitting rows need no file and check the
 * rectangle computed from two sizes.
 */
#include "core/widgets/asset_image.h"
#include "support/test_main.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

class TestAssetImage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsOnlyWhatItsNameSays_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("size");

        QImage picture(12, 5, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        QByteArray png;
        {
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            picture.save(&buffer, "PNG");
        }
        QTest::newRow("a PNG") << "logo.png" << png << QSize(12, 5);
        QTest::newRow("not a picture") << "logo.png" << QByteArray("not a picture") << QSize();
        // The bytes are a good PNG, but the suffix says JPEG: the reader goes by the name and has
        // to fail.
        QTest::newRow("a PNG named otherwise") << "logo.jpg" << png << QSize();
        // An empty name means that no file is written, and an empty size that loading has to fail.
        QTest::newRow("missing") << "" << QByteArray() << QSize();
    }
    void readsOnlyWhatItsNameSays()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, size);
        QTemporaryDir dir;
        QString path = dir.filePath(QStringLiteral("absent.png"));
        if (!name.isEmpty()) {
            path = dir.filePath(name);
            // Closed at the end of this block, which writes the bytes out before the path is read.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        // One announcement covers one warning and fails the test if none comes, so the item below
        // needs its own.
        if (size.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Cannot (open|read) the image")));
        const QImage image = AssetImage::read(path);
        QCOMPARE(image.isNull(), size.isEmpty());
        if (!image.isNull())
            QCOMPARE(image.size(), size);

        AssetImage item;
        if (size.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Cannot (open|read) the image")));
        item.setSource(QUrl::fromLocalFile(path));
        QCOMPARE(item.isReady(), !size.isEmpty());
        // QSize() is -1 by -1, while an item without a picture has to report 0 by 0.
        QCOMPARE(QSizeF(item.implicitWidth(), item.implicitHeight()), QSizeF(size.isEmpty() ? QSize(0, 0) : size));
    }

    void fitsKeepingItsAspect_data()
    {
        QTest::addColumn<QSizeF>("image");
        QTest::addColumn<QSizeF>("area");
        QTest::addColumn<QRectF>("drawn");
        // The height is the limit: 30 / 90 is a third, so the width is 325 / 3 = 108.3333, and
        // (200 - 108.3333) / 2 = 45.8333 remains on either side.
        QTest::newRow("wider area") << QSizeF(325, 90) << QSizeF(200, 30) << QRectF(45.8333, 0, 108.3333, 30);
        QTest::newRow("taller area") << QSizeF(100, 50) << QSizeF(50, 100) << QRectF(0, 37.5, 50, 25);
        QTest::newRow("exact") << QSizeF(40, 20) << QSizeF(40, 20) << QRectF(0, 0, 40, 20);
        QTest::newRow("no image") << QSizeF() << QSizeF(40, 20) << QRectF();
        QTest::newRow("no area") << QSizeF(40, 20) << QSizeF(0, 20) << QRectF();
    }
    void fitsKeepingItsAspect()
    {
        QFETCH(QSizeF, image);
        QFETCH(QSizeF, area);
        QFETCH(QRectF, drawn);
        const QRectF fitted = AssetImage::fitted(image, area);
        QCOMPARE(fitted.isEmpty(), drawn.isEmpty());
        QVERIFY(qAbs(fitted.x() - drawn.x()) < 1e-3 && qAbs(fitted.y() - drawn.y()) < 1e-3);
        QVERIFY(qAbs(fitted.width() - drawn.width()) < 1e-3 && qAbs(fitted.height() - drawn.height()) < 1e-3);
    }
};

KELVU_GUI_TEST_MAIN(TestAssetImage)
#include "tst_asset_image.moc"
