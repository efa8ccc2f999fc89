/*
 * Checks how comment texts are drawn into shared page images and how their room is given back.
 * draw() returns a Sprite that names a page and an area in it, or page -1 and an image of its own,
 * and release() hands a sprite back so that its page's live count falls. Each test makes its own
 * sheets, so no page is carried from one to another.
 */
#include "features/video/danmaku_sprite_sheet.h"
#include "support/test_main.h"

using Sprite = DanmakuSpriteSheet::Sprite;

class TestDanmakuSpriteSheet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void picturesShareAPageWithoutOverlapping()
    {
        DanmakuSpriteSheet sheet;
        QList<Sprite> sprites;
        for (int i = 0; i < 40; ++i)
            sprites.append(sheet.draw(QStringLiteral("第%1条弹幕").arg(i), 25, Qt::white, 1));
        // Compares each picture with those before it, so every pair is checked once: 40 pictures
        // make 780 pairs. Equal areas are fine on different pages.
        for (int i = 0; i < sprites.size(); ++i) {
            QVERIFY(sprites[i].page >= 0);
            QVERIFY(QRect(0, 0, DanmakuSpriteSheet::pageWidth, DanmakuSpriteSheet::pageHeight).contains(sprites[i].area));
            for (int j = 0; j < i; ++j)
                QVERIFY(sprites[i].page != sprites[j].page || !sprites[i].area.intersects(sprites[j].area));
        }
        QCOMPARE(sheet.pages().size(), 1);
    }

    // Comments keep landing and new ones keep starting: the pages of landed ones are used again.
    void landedPagesAreUsedAgain()
    {
        DanmakuSpriteSheet sheet;
        QList<Sprite> flying;
        for (int i = 0; i < 1000; ++i) {
            flying.append(sheet.draw(QStringLiteral("不断刷新的弹幕 %1").arg(i), 25, Qt::white, 1));
            // From the 61st text on, each new one releases the oldest, so 60 remain: 1000 drawn,
            // 940 released. The live counts of all pages must add up to the same 60.
            if (flying.size() > 60)
                sheet.release(flying.takeFirst());
        }
        QVERIFY2(sheet.pages().size() <= 4, qPrintable(QString::number(sheet.pages().size())));
        int live = 0;
        for (const auto &page : sheet.pages())
            live += page.live;
        QCOMPARE(live, 60);
    }

    void aPictureTooWideForAPageHasItsOwn()
    {
        DanmakuSpriteSheet sheet;
        const Sprite wide = sheet.draw(QString(100, QChar(0x5F39)), 36, Qt::white, 1);
        QCOMPARE(wide.page, -1);
        QVERIFY(wide.image.width() > DanmakuSpriteSheet::pageWidth);
        // At a density of 1 a pixel is one logical unit, so image and size must agree exactly.
        QCOMPARE(QSizeF(wide.image.size()), wide.size);
        QVERIFY(sheet.pages().isEmpty());
    }

    // Blank rows and columns are cut away; the offset keeps the text where its box says.
    void thePictureIsCutToItsInk()
    {
        DanmakuSpriteSheet sheet;
        const Sprite sprite = sheet.draw(QStringLiteral("弹幕"), 25, Qt::white, 1);
        QVERIFY(sprite.size.height() < sprite.textSize.height() + 10);
        QVERIFY(sprite.size.width() > 0 && sprite.size.height() > 0);
        // The shadow reaches a little beyond the text box on the left.
        QVERIFY(sprite.offset.x() < 0 && sprite.offset.x() > -6);
        QCOMPARE(sprite.area.size(), sprite.size.toSize());
    }

    // The opacity thins the text's colour, never its black shadow.
    void theOpacityLeavesTheShadow()
    {
        DanmakuSpriteSheet opaqueSheet;
        DanmakuSpriteSheet clearSheet;
        // Still red, but with no opacity, so the text adds nothing and what is left in the picture
        // is the shadow.
        QColor clear(Qt::red);
        clear.setAlphaF(0);
        const Sprite opaque = opaqueSheet.draw(QStringLiteral("影"), 30, Qt::red, 1);
        const Sprite shadowOnly = clearSheet.draw(QStringLiteral("影"), 30, clear, 1);
        QCOMPARE(shadowOnly.area.size(), opaque.area.size());
        const QImage page = clearSheet.pages().at(0).image.copy(shadowOnly.area);
        int strongest = 0;
        for (int y = 0; y < page.height(); ++y) {
            for (int x = 0; x < page.width(); ++x) {
                const QRgb pixel = page.pixel(x, y);
                // The sum is 0 only for pure black, so any trace of the text's red fails here. The
                // strongest alpha then shows that the shadow was drawn at all.
                QCOMPARE(qRed(pixel) + qGreen(pixel) + qBlue(pixel), 0);
                strongest = std::max(strongest, qAlpha(pixel));
            }
        }
        QVERIFY(strongest > 100);
    }

    void aScreenOfTwiceTheDensityGetsTwiceThePixels()
    {
        DanmakuSpriteSheet sheet;
        const Sprite single = sheet.draw(QStringLiteral("清晰"), 25, Qt::white, 1);
        const Sprite twice = sheet.draw(QStringLiteral("清晰"), 25, Qt::white, 2);
        // The area is in pixels and doubles, while the size is in logical units and stays. The few
        // units allowed cover rounding and the cut to the ink: an area 60 wide may become 116 to
        // 124.
        QVERIFY(qAbs(twice.area.width() - 2 * single.area.width()) <= 4);
        QVERIFY(qAbs(twice.size.width() - single.size.width()) <= 2);
    }
};

KELVU_GUI_TEST_MAIN(TestDanmakuSpriteSheet)
#include "tst_danmaku_sprite_sheet.moc"
