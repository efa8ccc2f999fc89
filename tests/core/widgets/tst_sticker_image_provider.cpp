/*
 * Puts generated PNGs of chosen sizes in the place of one demo sticker and checks what the image
 * provider makes of them: the placeholder for one past the size bound, otherwise a picture that
 * fits the asked box. The demo routes are installed once; the reset after each data row drops the
 * replies set here but leaves routes standing.
 */
#include "core/emoji/emoji_pack_store.h"
#include "core/widgets/sticker_image_provider.h"
#include "fake_service/fake_service.h"
#include "support/await_task.h"
#include "support/test_main.h"

#include <QBuffer>
#include <QImage>

namespace {

// A real encoded PNG, so the size its header declares is the true one.
QByteArray png(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// Stickers of styled text come through their own provider, past the QML engine's guarded network: it keeps
// to the same bound on a picture's declared size.
class TestStickerImageProvider : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { installDemoRoutes(KelvuTest::api(), KelvuTest::latest()); }
    void cleanup() { KelvuTest::api().reset(); }

    void aPictureBeyondTheBoundGivesThePlaceholder_data()
    {
        QTest::addColumn<QSize>("served");
        QTest::addColumn<bool>("placeholder");
        QTest::newRow("a sticker") << QSize(96, 96) << false;
        // One pixel past 16384, a width the test below still expects to be drawn.
        QTest::newRow("wider than the bound") << QSize(16385, 400) << true;
    }
    void aPictureBeyondTheBoundGivesThePlaceholder()
    {
        QFETCH(QSize, served);
        QFETCH(bool, placeholder);
        // A standing reply goes before the demo's own route for the same path.
        KelvuTest::api().setReply(QStringLiteral("/static/emoji/tv/doge.png"),
                                  FakeReply::raw(png(served), 200, "image/png"));
        const QSize size(42, 42);
        const QImage image = KELVU_AWAIT(StickerImageProvider::image(QStringLiteral("tv-doge"), size));
        QCOMPARE(image == StickerImageProvider::placeholder(size), placeholder);
    }

    // A sticker of any shape is drawn within its box and never above its own pixels.
    void aStickerOfAnyShapeStaysWithinItsBox_data()
    {
        QTest::addColumn<QSize>("served");
        QTest::addColumn<QSize>("drawn");
        // Scaled by 42/16384, the height of 12 would come to about 0.03, so it is held at one
        // pixel. Likewise 8 x 1200 gives a width of 0.28, drawn as 1, while 20 x 30 already fits
        // and keeps its size.
        QTest::newRow("16384 x 12") << QSize(16384, 12) << QSize(42, 1);
        QTest::newRow("8 x 1200") << QSize(8, 1200) << QSize(1, 42);
        QTest::newRow("smaller than its box") << QSize(20, 30) << QSize(20, 30);
    }
    void aStickerOfAnyShapeStaysWithinItsBox()
    {
        QFETCH(QSize, served);
        QFETCH(QSize, drawn);
        KelvuTest::api().setReply(QStringLiteral("/static/emoji/tv/doge.png"),
                                  FakeReply::raw(png(served), 200, "image/png"));
        const QImage image = KELVU_AWAIT(StickerImageProvider::image(QStringLiteral("tv-doge"), QSize(42, 42)));
        QCOMPARE(image.size(), drawn);
    }
};

KELVU_GUI_TEST_MAIN(TestStickerImageProvider)
#include "tst_sticker_image_provider.moc"
