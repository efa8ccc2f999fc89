#include "features/video/danmaku/danmaku_sprite_sheet.h"
#include "support/test_main.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>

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
            if (flying.size() > 60)
                sheet.release(flying.takeFirst());
        }
        QVERIFY2(sheet.pages().size() <= 4, qPrintable(QString::number(sheet.pages().size())));
        int live = 0;
        for (const auto &page : sheet.pages())
            live += page.live;
        QCOMPARE(live, 60);
    }

    // A page used again is not cleared whole: nothing of its earlier pictures may show around a new one, and no
    // picture placed later may reach into one still flying. Sizes a pixel apart share shelves.
    void aPageUsedAgainKeepsNothingOfItsEarlierPictures()
    {
        DanmakuSpriteSheet sheet;
        QList<Sprite> landed;
        for (int i = 0; i < 80; ++i)
            landed.append(sheet.draw(QStringLiteral("满屏的大号弹幕 %1").arg(i), 36, Qt::white, 1));
        for (const Sprite &sprite : std::as_const(landed))
            sheet.release(sprite);
        const qsizetype pagesBefore = sheet.pages().size();

        // Once the page being filled is full, the next starts over where the big ones stood.
        QList<Sprite> flying;
        QList<QImage> asDrawn;
        int overEarlier = 0;
        for (int i = 0; i < 2000 && overEarlier < 60; ++i) {
            flying.append(sheet.draw(QStringLiteral("小%1").arg(i), 16 + i % 3, QColor(0xFFD54F), 1));
            QVERIFY(flying.last().page >= 0);
            asDrawn.append(sheet.pages().at(flying.last().page).image.copy(flying.last().area));
            if (flying.last().page != landed.last().page)
                ++overEarlier;
        }
        QCOMPARE(overEarlier, 60);
        QCOMPARE(sheet.pages().size(), pagesBefore);
        for (qsizetype i = 0; i < flying.size(); ++i) {
            const Sprite &sprite = flying.at(i);
            const QImage &page = sheet.pages().at(sprite.page).image;
            QCOMPARE(page.copy(sprite.area), asDrawn.at(i));
            const QRect frame = sprite.area.adjusted(-1, -1, 1, 1) & page.rect();
            for (int y = frame.top(); y <= frame.bottom(); ++y) {
                for (int x = frame.left(); x <= frame.right(); ++x) {
                    if (!sprite.area.contains(x, y))
                        QVERIFY2(page.pixel(x, y) == 0, qPrintable(QStringLiteral("%1,%2 of picture %3").arg(x).arg(y).arg(i)));
                }
            }
        }
    }

    // Pictures in a strip stand where their origins say, each later one over the earlier ones as a painter puts
    // one picture over another.
    void picturesInAStripLieOneOverTheOther()
    {
        DanmakuSpriteSheet sheet;
        const QStringList texts{QStringLiteral("第一条弹幕"), QStringLiteral("第二条弹幕"), QStringLiteral("third")};
        const QList<QColor> colors{Qt::white, QColor(0xFFD54F), QColor(255, 82, 82, 128)};
        QList<Sprite> members{sheet.drawInStrip(0, 0, texts[0], 25, colors[0], 1)};
        QVERIFY(members[0].strip != 0);
        for (int i = 1; i < texts.size(); ++i) {
            members.append(sheet.drawInStrip(members[0].strip, members[0].origin + 37 * i, texts[i], 25, colors[i], 1));
            QCOMPARE(members[i].strip, members[0].strip);
            QCOMPARE(members[i].origin, members[0].origin + 37 * i);
        }
        const DanmakuSpriteSheet::Strip *strip = sheet.strip(members[0].strip);
        QVERIFY(strip);
        QCOMPARE(strip->members, 3);

        // The same pictures drawn alone, put one over another by a painter where their origins stand.
        DanmakuSpriteSheet apart;
        QImage expected(strip->area.size(), QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::transparent);
        {
            QPainter painter(&expected);
            for (int i = 0; i < texts.size(); ++i) {
                const Sprite alone = apart.draw(texts[i], 25, colors[i], 1);
                const QImage &page = apart.pages().at(alone.page).image;
                painter.drawImage(members[i].area.topLeft() - strip->area.topLeft(), page.copy(alone.area));
            }
        }
        const QImage held = sheet.pages().at(strip->page).image.copy(strip->area);
        int worst = 0;
        for (int y = 0; y < held.height(); ++y) {
            for (int x = 0; x < held.width(); ++x) {
                const QRgb a = held.pixel(x, y);
                const QRgb b = expected.pixel(x, y);
                worst = std::max({worst, qAbs(qAlpha(a) - qAlpha(b)), qAbs(qRed(a) - qRed(b)),
                                  qAbs(qGreen(a) - qGreen(b)), qAbs(qBlue(a) - qBlue(b))});
            }
        }
        QVERIFY2(worst <= 2, qPrintable(QStringLiteral("a channel differs by %1").arg(worst)));
        // The strip knows what its pictures cover, and nothing beyond is inked.
        QCOMPARE(strip->ink.translated(strip->area.topLeft()), members[0].area | members[1].area | members[2].area);
    }

    // A picture joins a strip only where it fits whole and as tall as the strip's: else it starts a strip of its
    // own, where it is the first.
    void aPictureThatDoesNotFitStartsAStrip_data()
    {
        QTest::addColumn<int>("shift");
        QTest::addColumn<double>("fontPx");
        QTest::addColumn<bool>("joins");
        QTest::newRow("beside the first") << 200 << 25.0 << true;
        QTest::newRow("reaching past the strip's end") << DanmakuSpriteSheet::pageWidth - 100 << 25.0 << false;
        QTest::newRow("left of the strip's start") << -20 << 25.0 << false;
        QTest::newRow("of another size") << 200 << 30.0 << false;
    }
    void aPictureThatDoesNotFitStartsAStrip()
    {
        QFETCH(int, shift);
        QFETCH(double, fontPx);
        QFETCH(bool, joins);
        DanmakuSpriteSheet sheet;
        const Sprite first = sheet.drawInStrip(0, 0, QStringLiteral("第一条弹幕"), 25, Qt::white, 1);
        const Sprite next = sheet.drawInStrip(first.strip, first.origin + shift, QStringLiteral("第二条弹幕"), fontPx,
                                              Qt::white, 1);
        QVERIFY(next.strip != 0);
        QCOMPARE(next.strip == first.strip, joins);
        const DanmakuSpriteSheet::Strip *strip = sheet.strip(next.strip);
        QVERIFY(strip);
        QVERIFY(strip->area.contains(next.area));
        if (!joins) {
            QCOMPARE(next.area.left(), strip->area.left());
            QCOMPARE(strip->members, 1);
        }
    }

    // A strip holds its place while any of its pictures flies; once the last has landed its page is used again,
    // and a strip placed there starts clear of what the page held.
    void aStripHoldsItsPlaceUntilItsLastPictureLands()
    {
        DanmakuSpriteSheet sheet;
        QList<Sprite> members{sheet.drawInStrip(0, 0, QStringLiteral("满屏的弹幕"), 25, Qt::white, 1)};
        for (int i = 1; i < 4; ++i)
            members.append(sheet.drawInStrip(members[0].strip, members[0].origin + 30 * i, QStringLiteral("满屏的弹幕"),
                                             25, Qt::white, 1));
        const int page = members[0].page;
        for (int i = 0; i < 3; ++i)
            sheet.release(members[i]);
        QVERIFY(sheet.strip(members[0].strip));
        QCOMPARE(sheet.pages().at(page).live, 1);
        sheet.release(members[3]);
        QVERIFY(!sheet.strip(members[0].strip));
        QCOMPARE(sheet.pages().at(page).live, 0);

        // Strips come and land one after another until the page, full, starts over where the first stood.
        Sprite again;
        for (int i = 0; i < 100; ++i) {
            if (again.strip != 0)
                sheet.release(again);
            again = sheet.drawInStrip(0, 0, QStringLiteral("小"), 16, Qt::white, 1);
            if (sheet.strip(again.strip)->area.top() == 0)
                break;
        }
        QCOMPARE(sheet.strip(again.strip)->area.top(), 0);
        QCOMPARE(again.page, page);
        QCOMPARE(sheet.pages().size(), 1);
        const QImage &image = sheet.pages().at(page).image;
        const QRect area = sheet.strip(again.strip)->area;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                if (!again.area.contains(x, y))
                    QVERIFY2(image.pixel(x, y) == 0, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
            }
        }
    }

    void aPictureTooWideForAPageHasItsOwn()
    {
        DanmakuSpriteSheet sheet;
        const Sprite wide = sheet.draw(QString(100, QChar(0x5F39)), 36, Qt::white, 1);
        QCOMPARE(wide.page, -1);
        QVERIFY(wide.image.width() > DanmakuSpriteSheet::pageWidth);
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
                QCOMPARE(qRed(pixel) + qGreen(pixel) + qBlue(pixel), 0);
                strongest = std::max(strongest, qAlpha(pixel));
            }
        }
        QVERIFY(strongest > 100);
    }

    // Whatever the colour, a pixel is that colour, premultiplied, times the text's coverage there (which a white
    // picture shows in its red), over the same alpha.
    void aColourTintsTheCoverage_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::newRow("grey") << QColor(0x80, 0x80, 0x80);
        QTest::newRow("yellow") << QColor(0xFF, 0xD5, 0x4F);
        QTest::newRow("translucent green") << QColor(0x69, 0xF0, 0xAE, 0x99);
        QTest::newRow("translucent white") << QColor(0xFF, 0xFF, 0xFF, 0x40);
    }
    void aColourTintsTheCoverage()
    {
        QFETCH(QColor, color);
        DanmakuSpriteSheet whiteSheet;
        DanmakuSpriteSheet tintedSheet;
        const Sprite white = whiteSheet.draw(QStringLiteral("颜色 Colour"), 25, Qt::white, 1);
        const Sprite tinted = tintedSheet.draw(QStringLiteral("颜色 Colour"), 25, color, 1);
        QCOMPARE(tinted.area.size(), white.area.size());
        const QImage coverage = whiteSheet.pages().at(0).image.copy(white.area);
        const QImage picture = tintedSheet.pages().at(0).image.copy(tinted.area);
        const double alpha = color.alphaF();
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const QRgb pixel = picture.pixel(x, y);
                const double c = qRed(coverage.pixel(x, y)) / 255.0;
                const auto near = [&](int channel, double expected) { return qAbs(channel - expected) <= 1.5; };
                QVERIFY2(near(qRed(pixel), color.red() * alpha * c) && near(qGreen(pixel), color.green() * alpha * c)
                             && near(qBlue(pixel), color.blue() * alpha * c),
                         qPrintable(QStringLiteral("%1,%2: %3 at coverage %4").arg(x).arg(y).arg(pixel, 8, 16).arg(c)));
                if (alpha == 1)
                    QCOMPARE(qAlpha(pixel), qAlpha(coverage.pixel(x, y)));
            }
        }
    }

    // A picture is put together from pictures of its glyphs: it must show the text as painting it whole does,
    // every glyph in its place, at any position of a glyph in the text.
    void theGlyphsStandWherePaintingTheTextPutsThem_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("fontPx");
        QTest::newRow("Chinese") << QStringLiteral("弹幕压力测试 第1条") << 25.0;
        QTest::newRow("Latin with descenders") << QStringLiteral("Hello, gjpqy fi!") << 25.0;
        QTest::newRow("a glyph repeated") << QStringLiteral("哈哈哈哈哈 666") << 16.0;
        QTest::newRow("mixed, large") << QStringLiteral("<b>弹幕</b> AVAWAY") << 54.0;
    }
    void theGlyphsStandWherePaintingTheTextPutsThem()
    {
        QFETCH(QString, text);
        QFETCH(double, fontPx);
        DanmakuSpriteSheet sheet;
        const Sprite sprite = sheet.draw(text, fontPx, Qt::white, 1);
        QVERIFY(sprite.page >= 0);
        const QImage picture = sheet.pages().at(sprite.page).image.copy(sprite.area);

        // The text painted whole, its box at the picture's origin less the offset.
        QFont font = QGuiApplication::font();
        font.setPixelSize(int(fontPx));
        const QPoint box = -sprite.offset.toPoint();
        QImage whole(picture.size(), QImage::Format_Alpha8);
        whole.fill(0);
        {
            QPainter painter(&whole);
            painter.setFont(font);
            painter.drawText(QPointF(box.x(), box.y() + QFontMetricsF(font).ascent()), text);
        }
        // White text at full strength: the red channel is the text's coverage.
        QRect drawnInk, paintedInk;
        double drawn = 0, painted = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const int coverage = qRed(picture.pixel(x, y));
                const int reference = whole.constScanLine(y)[x];
                drawn += coverage;
                painted += reference;
                if (coverage > 128)
                    drawnInk |= QRect(x, y, 1, 1);
                if (reference > 128)
                    paintedInk |= QRect(x, y, 1, 1);
            }
        }
        QVERIFY(!paintedInk.isEmpty());
        for (const int edge : {drawnInk.left() - paintedInk.left(), drawnInk.right() - paintedInk.right(),
                               drawnInk.top() - paintedInk.top(), drawnInk.bottom() - paintedInk.bottom()})
            QVERIFY2(qAbs(edge) <= 1, qPrintable(QStringLiteral("drawn %1,%2 %3x%4, painted %5,%6 %7x%8")
                                                      .arg(drawnInk.x()).arg(drawnInk.y()).arg(drawnInk.width())
                                                      .arg(drawnInk.height()).arg(paintedInk.x()).arg(paintedInk.y())
                                                      .arg(paintedInk.width()).arg(paintedInk.height())));
        // As much ink: a glyph left out or drawn twice would show here.
        QVERIFY2(qAbs(drawn - painted) < 0.03 * painted, qPrintable(QStringLiteral("%1 against %2").arg(drawn).arg(painted)));
    }

    void aScreenOfTwiceTheDensityGetsTwiceThePixels()
    {
        DanmakuSpriteSheet sheet;
        const Sprite single = sheet.draw(QStringLiteral("清晰"), 25, Qt::white, 1);
        const Sprite twice = sheet.draw(QStringLiteral("清晰"), 25, Qt::white, 2);
        QVERIFY(qAbs(twice.area.width() - 2 * single.area.width()) <= 4);
        QVERIFY(qAbs(twice.size.width() - single.size.width()) <= 2);
    }
};

KELVU_GUI_TEST_MAIN(TestDanmakuSpriteSheet)
#include "tst_danmaku_sprite_sheet.moc"
