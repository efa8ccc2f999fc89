/*
 * Drives the QML reading widgets in a real window against the fake HTTP service. Each test pushes
 * a page on the navigator, finds its items by object name, sends clicks or keys and waits for the
 * outcome, since loading and layout finish later. Comment and link tests go through a probe page,
 * which initTestCase must register before one pushes it and which lists the addresses it was asked
 * to open. One PageFixture serves the whole class, and cleanup calls its finishTest after each
 * test. Picks from the emoji picker come back through a slot, and preview images are loaded from
 * the fake service's own address.
 */
#include "core/navigation/navigation_route.h"
#include "core/navigation/navigator.h"
#include "core/navigation/page_registry.h"
#include "fake_service/fake_service.h"
#include "support/page_fixture.h"
#include "support/test_main.h"

#include <QFileInfo>
#include <QTextDocument>
#include <optional>

namespace {

// The base address ends at the port, so the path has to bring its leading slash. It is read at
// each call because the port is known only once the service listens.
QString cdn(const QString &path)
{
    return KelvuTest::api().baseUrl().toString() + path;
}

// One piece of a comment in the form the probe page takes. Callers fill one of text, sticker or
// mention and leave the others empty.
QVariantMap run(const QString &text, const QString &sticker = {}, const QString &mention = {})
{
    return {{QStringLiteral("text"), text},
            {QStringLiteral("stickerKey"), sticker},
            {QStringLiteral("mentionId"), 0},
            {QStringLiteral("mentionName"), mention}};
}

// Clicks on a character of a text item, found through its linkAt at points along the first lines.
bool clickLink(PageFixture &app, QQuickItem *text, const QString &linkPrefix)
{
    // The grid starts a few pixels inside the item and stops 200 pixels down, so a link further
    // below is not found.
    for (qreal y = 4; y < std::min<qreal>(text->height(), 200); y += 6) {
        for (qreal x = 2; x < text->width(); x += 4) {
            QString link;
            // linkAt is looked up by name at run time and answers in the item's own coordinates.
            // An empty string means no link at that point.
            QMetaObject::invokeMethod(text, "linkAt", Q_RETURN_ARG(QString, link), Q_ARG(qreal, x), Q_ARG(qreal, y));
            // Every string starts with an empty prefix, the empty string too. Without the isEmpty
            // check a caller passing no prefix would click the first point of the grid.
            if (!link.isEmpty() && link.startsWith(linkPrefix)) {
                // The click is given in window coordinates, while the grid runs in those of the
                // text.
                QTest::mouseClick(&app.window(), Qt::LeftButton, Qt::NoModifier,
                                  text->mapToScene(QPointF(x, y)).toPoint());
                return true;
            }
        }
    }
    return false;
}

// Where a link of the text is: its first point, found through linkAt.
std::optional<QPointF> linkPoint(QQuickItem *text)
{
    for (qreal y = 4; y < std::min<qreal>(text->height(), 200); y += 6) {
        for (qreal x = 2; x < text->width(); x += 4) {
            QString link;
            QMetaObject::invokeMethod(text, "linkAt", Q_RETURN_ARG(QString, link), Q_ARG(qreal, x), Q_ARG(qreal, y));
            // The first hit can lie right on the link's edge, so the point returned is two pixels
            // further in.
            if (!link.isEmpty())
                return QPointF(x + 2, y);
        }
    }
    // No point at all, so that the caller's QVERIFY fails instead of a press landing on plain
    // text.
    return std::nullopt;
}

} // namespace

// The reading pieces on the real root view: comment runs and link text, the emoji picker and the image
// preview with its gallery, zoom and saving.
class TestReadingWidgetsView : public QObject
{
    Q_OBJECT
    PageFixture app;

public Q_SLOTS:
    // A slot, because the picker's signal is declared in QML and can only be connected by its
    // signature. The argument must stay a QVariant to match picked(QVariant).
    void recordPick(const QVariant &span) { m_picks.append(span); }

private:

    // Pushes the probe page with its initial properties and waits until its text item exists.
    // Returns null on a timeout, so callers that use the page check it first.
    QObject *openProbe(const QVariantMap &properties)
    {
        Navigator::instance()->push(QStringLiteral("ReadingProbePage"), properties);
        if (!app.waitForItem(QStringLiteral("probeSpans")))
            return nullptr;
        return Navigator::instance()->topPage();
    }
    // Reads the property afresh at each call, which lets waitFor poll it.
    QStringList opened(QObject *probe) { return probe->property("opened").toStringList(); }

private Q_SLOTS:
    void initTestCase()
    {
        PageRegistry::app().registerPage(QStringLiteral("ReadingProbePage"),
                                         QUrl::fromLocalFile(KELVU_FINDTESTDATA("probe/ReadingProbePage.qml")));
        QVERIFY(app.start());
    }
    void cleanup() { app.finishTest(); }

    // ---- Comment runs and link text ----

    void markupInACommentStaysText()
    {
        // Three runs that each hold a trap: tags typed as text, tags within a mentioned name, and
        // an address without a scheme that runs straight into a Chinese full stop.
        QObject *probe = openProbe({{QStringLiteral("spans"),
                                     QVariantList{run(QStringLiteral("<b>粗</b> 和 <img src=\"file:///etc/hosts\"> ")),
                                                  run({}, {}, QStringLiteral("<i>小明</i>")),
                                                  run(QStringLiteral(" 看 www.example.com/a?b=1。"))}}});
        QVERIFY(probe);
        QQuickItem *spans = app.item(QStringLiteral("probeSpans"));
        // What a reader sees: the markup as typed, the mention with its "@", the link without the full stop.
        QVERIFY(app.waitFor([&] { return spans->height() > 0; }));
        // The item's text is HTML, so it is parsed as a viewer would parse it. Had the tags gone
        // in unescaped, they would be taken as formatting and be absent from the plain text.
        QTextDocument shown;
        shown.setHtml(spans->property("text").toString());
        const QString text = shown.toPlainText();
        QVERIFY2(text.contains(QStringLiteral("<b>粗</b> 和 <img src=\"file:///etc/hosts\">")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("@<i>小明</i>")), qPrintable(text));
        QVERIFY(app.screenshot(QStringLiteral("content_spans_markup")));

        QVERIFY(clickLink(app, spans, QString()));
        QVERIFY(app.waitFor([&] { return !opened(probe).isEmpty(); }));
        QCOMPARE(opened(probe), QStringList{QStringLiteral("https://www.example.com/a?b=1")});
    }

    void aLongPressOnACommentLinkCopiesWhatItShows()
    {
        // The closing bracket, the comma and the words after them touch the address without a
        // space, and none of them may end up in the copy.
        QVERIFY(openProbe({{QStringLiteral("spans"), QVariantList{run(QStringLiteral("来源 https://example.com/p)，谢谢"))}}}));
        QQuickItem *spans = app.item(QStringLiteral("probeSpans"));
        QVERIFY(app.waitFor([&] { return spans->height() > 0; }));
        // The link's point is read from where the text stands once laid out.
        QVERIFY(app.waitForLayout());
        const auto at = linkPoint(spans);
        QVERIFY(at);
        QVERIFY(app.longPressAt(spans->mapToScene(*at)));
        // The notice shows that the press has been handled; the clipboard is read only after it.
        QVERIFY(app.waitFor([&] { return app.notices().contains(QStringLiteral("链接已复制")); }));
        QCOMPARE(app.platform().clipboard.texts, QStringList{QStringLiteral("https://example.com/p")});
    }

    void linkTextOpensTheTrimmedAddressAndKeepsToItsLines()
    {
        QObject *probe = openProbe({{QStringLiteral("plain"), QStringLiteral("看这个 KX1024，真好看。")}});
        QVERIFY(probe);
        QQuickItem *text = app.item(QStringLiteral("linkText"));
        QVERIFY(app.waitFor([&] { return text->height() > 0; }));
        QVERIFY(clickLink(app, text, QString()));
        // A site number opens the site's video page, which the shell routes into the client.
        QVERIFY(app.waitFor([&] { return app.topPageName() == QStringLiteral("ContentDetailPage") || !opened(probe).isEmpty(); }));
        QCOMPARE(opened(probe).size(), 1);
        // "KX1024" in the text becomes "/kx1024" in the address: the letters are lowered and the
        // comma after it is left out.
        QVERIFY(opened(probe).constFirst().endsWith(QStringLiteral("/kx1024")));

        // Forty times eight characters give 320, enough to run past three lines.
        QString longText;
        for (int i = 0; i < 40; ++i)
            longText += QStringLiteral("很长的一段简介，");
        probe->setProperty("plain", longText);
        probe->setProperty("maxLines", 3);
        QVERIFY(app.waitFor([&] { return text->property("lineCount").toInt() == 3; }));
        QVERIFY(text->property("truncated").toBool());
        // Zero lifts the limit. The same item has to grow again, which shows that the property
        // works after the first layout as well.
        probe->setProperty("maxLines", 0);
        QVERIFY(app.waitFor([&] { return text->property("lineCount").toInt() > 3; }));
    }

    // ---- The emoji picker ----

    void thePickerShowsThePacksInTheServicesOrderAndHandsOnEveryPick()
    {
        // The route is kept because the page behind it is needed to connect to its signal.
        NavigationRoute *route = Navigator::instance()->push(QStringLiteral("EmojiPickerSheet"));
        QVERIFY(route);
        QVERIFY(app.waitForItem(QStringLiteral("emojiTab0")));
        // The demo's packs: "tv", "cat", then one without a name, shown by its key; then the face texts.
        QStringList tabs;
        // Tabs are numbered from 0 and the loop ends at the first number without an item. The
        // comparison below therefore covers the count and the order at once.
        for (int i = 0; QQuickItem *tab = app.item(QStringLiteral("emojiTab%1").arg(i)); ++i)
            tabs.append(tab->property("text").toString());
        QCOMPARE(tabs, (QStringList{QStringLiteral("小电视"), QStringLiteral("猫猫"), QStringLiteral("blob"),
                                    QStringLiteral("颜文字")}));
        // Status 1 is Image.Ready: the sticker's picture has been loaded, not just its cell
        // created. The sticker is looked up first, as its cell may not exist yet.
        QVERIFY(app.waitFor([&] {
            QQuickItem *sticker = app.item(QStringLiteral("sticker_tv-doge"));
            QQuickItem *image = sticker ? app.item(QStringLiteral("stickerImage")) : nullptr;
            return image && image->property("status").toInt() == 1;
        }));
        QVERIFY(app.screenshot(QStringLiteral("emoji_picker")));

        m_picks.clear();
        // A connection by signature is checked only at run time and yields false on a mismatch,
        // hence the QVERIFY.
        QVERIFY(connect(route->page(), SIGNAL(picked(QVariant)), this, SLOT(recordPick(QVariant))));
        QVERIFY(app.tap(QStringLiteral("sticker_tv-doge")));
        QVERIFY(app.tap(QStringLiteral("emojiTab3")));
        QVERIFY(app.waitForText(QStringLiteral("(ﾟ∀ﾟ)")));
        QVERIFY(app.tap(app.itemWithText(QStringLiteral("(ﾟ∀ﾟ)"))));
        // One pick for each tap: a sticker arrives under "stickerKey", a face text under "text".
        QCOMPARE(m_picks.size(), 2);
        QCOMPARE(m_picks[0].toMap().value(QStringLiteral("stickerKey")).toString(), QStringLiteral("tv-doge"));
        QCOMPARE(m_picks[1].toMap().value(QStringLiteral("text")).toString(), QStringLiteral("(ﾟ∀ﾟ)"));
        // Picking keeps it open; "完成" closes it.
        QCOMPARE(app.topPageName(), QStringLiteral("EmojiPickerSheet"));
        QVERIFY(app.tap(QStringLiteral("emojiPickerDone")));
        QVERIFY(app.waitFor([&] { return app.topPageName().isEmpty(); }));
        // The packs were asked for once in the run, however often the picker and the stickers need them.
        QVERIFY(KelvuTest::api().requestCount(QStringLiteral("/v1/emoji_pack/list")) <= 1);
    }

    void escClosesThePicker()
    {
        QVERIFY(Navigator::instance()->push(QStringLiteral("EmojiPickerSheet")));
        QVERIFY(app.waitForItem(QStringLiteral("emojiPickerDone")));
        app.key(Qt::Key_Escape);
        QVERIFY(app.waitFor([&] { return app.topPageName().isEmpty(); }));
    }

    // ---- The image preview ----

    void aGalleryCountsItsPagesAndZooms()
    {
        QStringList uris;
        for (int i = 1; i <= 5; ++i)
            uris.append(cdn(QStringLiteral("/static/cover/gallery-%1.png").arg(i)));
        // The index counts from 0 and the title from 1, so index 2 of five shows as "3/5".
        Navigator::instance()->push(QStringLiteral("ImagePreviewPage"),
                                    {{QStringLiteral("uri"), uris[0]},
                                     {QStringLiteral("title"), QStringLiteral("t")},
                                     {QStringLiteral("uris"), uris},
                                     {QStringLiteral("initialIndex"), 2}});
        QVERIFY(app.waitForText(QStringLiteral("t 3/5")));
        QQuickItem *pager = app.item(QStringLiteral("imagePager"));
        QVERIFY(pager);
        // The pager must have come to rest before the picture is judged and the next key is sent.
        QVERIFY(app.waitFor([&] { return pager->property("currentIndex").toInt() == 2 && !pager->property("moving").toBool(); }));
        // Several preview images can exist at once, so only one that is shown and loaded counts.
        QVERIFY(app.waitFor([&] {
            for (QQuickItem *image : app.items(QStringLiteral("previewImage")))
                if (app.isShown(image) && image->property("status").toInt() == 1)
                    return true;
            return false;
        }));
        QVERIFY(app.screenshot(QStringLiteral("image_preview_gallery")));

        app.key(Qt::Key_Right);
        QVERIFY(app.waitForText(QStringLiteral("t 4/5")));

        // A double click zooms 2.5 times about the top-left corner, a second one back to the whole image.
        QQuickItem *viewer = nullptr;
        // The current page is the one whose left edge stands at the window's, within a pixel. The
        // item two parents above the image is the viewer, which carries the zoom and the scroll
        // position.
        QVERIFY(app.waitFor([&] {
            for (QQuickItem *image : app.items(QStringLiteral("previewImage")))
                if (app.isShown(image) && image->parentItem() && qAbs(image->parentItem()->parentItem()->mapToScene(QPointF(0, 0)).x()) < 1)
                    viewer = image->parentItem()->parentItem();
            return viewer && !pager->property("moving").toBool();
        }));
        // Taken once before zooming and used for both double clicks, so the second lands on the
        // same spot of the window.
        const QPoint centre = viewer->mapToScene(QPointF(viewer->width() / 2, viewer->height() / 2)).toPoint();
        QTest::mouseDClick(&app.window(), Qt::LeftButton, Qt::NoModifier, centre);
        // Both 2.5 and 1.0 are exact in binary, so the plain comparison holds as soon as the zoom
        // reaches its end value.
        QVERIFY(app.waitFor([&] { return viewer->property("zoom").toReal() == 2.5; }));
        // The click was at the centre, yet the content has not scrolled: the zoom does not follow
        // the pointer.
        QCOMPARE(viewer->property("contentX").toReal(), 0.0);
        QCOMPARE(viewer->property("contentY").toReal(), 0.0);
        QVERIFY(app.screenshot(QStringLiteral("image_preview_zoomed")));
        QTest::mouseDClick(&app.window(), Qt::LeftButton, Qt::NoModifier, centre);
        QVERIFY(app.waitFor([&] { return viewer->property("zoom").toReal() == 1.0; }));
    }

    void aSingleImageSavesIntoPictures()
    {
        Navigator::instance()->push(QStringLiteral("ImagePreviewPage"),
                                    {{QStringLiteral("uri"), cdn(QStringLiteral("/static/picture/single.PNG"))},
                                     {QStringLiteral("title"), QStringLiteral("评论图片")}});
        QVERIFY(app.waitForText(QStringLiteral("评论图片")));
        QCOMPARE(app.accessibleName(app.item(QStringLiteral("saveImageButton"))), QStringLiteral("保存图片"));
        QVERIFY(app.tap(QStringLiteral("saveImageButton")));
        QVERIFY(app.waitFor([&] { return !app.notices().isEmpty(); }));
        const QString notice = app.notices().constFirst();
        QVERIFY2(notice.startsWith(QStringLiteral("图片已保存到 ")), qPrintable(notice));
        // What follows the prefix is the path of the saved file, which is then looked up on disk.
        const QFileInfo saved(notice.mid(QStringLiteral("图片已保存到 ").size()));
        QVERIFY(saved.exists());
        // The address ends in ".PNG"; the file name carries the suffix in lower case.
        QCOMPARE(saved.suffix(), QStringLiteral("png"));
        QVERIFY(saved.absolutePath().endsWith(QStringLiteral("Kelvu Client")));
    }

    void aBrokenImageSaysSo()
    {
        // Announced before the page is pushed, because loading starts with the page and the
        // warning may come at any time after.
        app.expectQmlWarning(QRegularExpression(QStringLiteral("/static/missing/.* Not Found")));
        Navigator::instance()->push(QStringLiteral("ImagePreviewPage"),
                                    {{QStringLiteral("uri"), cdn(QStringLiteral("/static/missing/broken.png"))},
                                     {QStringLiteral("title"), QStringLiteral("动态图片")}});
        QVERIFY(app.waitForText(QStringLiteral("图片加载失败")));
        QVERIFY(app.screenshot(QStringLiteral("image_preview_broken")));
    }

private:
    // Picks in the order they came. The picker test clears it before connecting.
    QVariantList m_picks;
};

KELVU_GUI_TEST_MAIN(TestReadingWidgetsView)
#include "tst_reading_widgets_view.moc"
