/*
 * Opens the article page in a real window against the fake service and works it as a reader would:
 * scrolling, tapping, dragging and reading the texts that show. A test sets its reply, pushes the
 * page through the Navigator and waits until the list and its comment rows are in place, since a
 * later insertion would move what is being clicked. The list builds rows near the view only, so
 * items are looked up by name after scrolling instead of being kept. One PageFixture serves the
 * whole class, and cleanup() puts back the preferences and ends the test's pages.
 */
#include "app/shell/notice_host.h"
#include "core/config/user_preferences.h"
#include "core/navigation/navigator.h"
#include "core/network/content_preview.h"
#include "core/widgets/clipboard_writer.h"
#include "features/content/rich_content_model.h"
#include "fake_service/fake_service.h"
#include "support/page_fixture.h"
#include "support/test_main.h"

#include <QPointer>
#include <QQuickTextDocument>
#include <QScopeGuard>
#include <QTimer>
#include <QTextDocument>
#include <QThreadPool>

namespace {

const QString articlePath = QStringLiteral("/v1/article/get");

// Builds an address on the fake service itself, so the pictures are fetched over the same server
// whose requests the tests can count. The path has to begin with a slash.
QString cdn(const QString &path)
{
    return KelvuTest::api().baseUrl().toString() + path;
}

// A body with every kind of block: headings, a nested list, a quote, a table, code, pictures from the CDN,
// one the CDN does not have, one on the local disk, a sticker and links of both kinds.
QString sampleBody()
{
    // The two picture addresses are filled in by one arg() call, which replaces both places in a
    // single pass, so a percent sign inside the first address can't be taken for a place marker.
    return QStringLiteral("# 一级标题\n\n"
                          "开头的一段，带**粗体**和 `行内代码`，还有一个[站外链接](https://www.example.com/guide?x=1)"
                          "和一个[脚本链接](javascript:alert(1))。\n\n"
                          "## 列表\n\n- 第一项\n- 第二项\n  - 嵌套的一项\n\n1. 一\n2. 二\n\n"
                          "> 引用里的一句话\n\n"
                          "| 名称 | 数量 |\n|---|---:|\n| 苹果 | 3 |\n| 梨 | 12 |\n\n"
                          "```\nint main()\n{\n    return 0;\n}\n```\n\n"
                          "![风景](%1)\n\n"
                          "![不存在的图](%2)\n\n"
                          "![本地文件](file:///etc/hosts)\n\n"
                          "表情 ![sticker:tv-doge](https://x/s.png) 结束\n\n"
                          "---\n\n最后一段。\n")
        .arg(cdn(QStringLiteral("/static/picture/view-1.png")), cdn(QStringLiteral("/static/missing/view-2.png")));
}

// The extra keys are merged over the article alone. User, category and tags stand beside it in the
// reply and stay the same, and a null passed for comment_area_id replaces the number.
Json articleReply(const QString &content, const Json &extra = Json::object())
{
    Json article{{"id", 901},
                 {"title", "一篇用来看排版的文章"},
                 {"cover", JsonText::toStd(cdn(QStringLiteral("/static/cover/view-901.png")))},
                 {"content", JsonText::toStd(content)},
                 {"view_count", 3456},
                 {"comment_count", 12},
                 {"created_at", "2024-03-05 09:07:00"},
                 {"comment_area_id", 70901}};
    article.update(extra);
    return Json{{"article", article},
                {"user", {{"id", 106}, {"name", "晚风与猫"}}},
                {"category", {{"id", 61}, {"name", "读书"}}},
                {"tags", Json::array({"排版", "测试"})}};
}

// The default id matches the one in articleReply(). The demo test passes other ids to reach other
// articles.
ContentPreview preview(qint64 id = 901)
{
    ContentPreview::Fields fields;
    fields.id = id;
    fields.title = QStringLiteral("一篇用来看排版的文章");
    fields.type = ContentPreview::articleType;
    return ContentPreview(fields);
}

// A text block of the body whose plain text holds the text.
QQuickItem *textBlockWith(PageFixture &app, const QString &text)
{
    // Looks through the text blocks that exist right now. Null can therefore mean that the block
    // lies too far from the view to have been built, not that the article lacks the text.
    for (QQuickItem *item : app.items(QStringLiteral("richText"))) {
        auto *document = item->property("textDocument").value<QQuickTextDocument *>();
        if (document && document->textDocument()->toPlainText().contains(text))
            return item;
    }
    return nullptr;
}

// Clicks on the first character of the text inside a text block.
bool clickText(PageFixture &app, QQuickItem *block, const QString &text)
{
    // The block has to be one that textBlockWith() returned, as its document is used here without
    // asking whether it is there.
    auto *document = block->property("textDocument").value<QQuickTextDocument *>();
    const int at = document->textDocument()->toPlainText().indexOf(text);
    if (at < 0)
        return false;
    QRectF rect;
    // The rectangle is that of the cursor after the first character. At the position of the first
    // character itself, the click would land on the text's left edge and could hit what stands
    // before it.
    QMetaObject::invokeMethod(block, "positionToRectangle", Q_RETURN_ARG(QRectF, rect), Q_ARG(int, at + 1));
    const QPoint point = block->mapToScene(rect.center()).toPoint();
    QTest::mouseClick(&app.window(), Qt::LeftButton, Qt::NoModifier, point);
    // True means that the click was sent. Whether anything came of it is for the caller to check.
    return true;
}

} // namespace

// The article page on the real root view: the detail, its failure and "重试", the body block by block with
// its pictures, stickers, code and links, the comment area's absence, landscape, and the reading-progress
// slider; the image preview and the text copy page opened from it.
class TestArticleDetailView : public QObject
{
    Q_OBJECT
    PageFixture app;

    bool openArticle(const Json &reply)
    {
        // The sample's missing picture: Image says so, and the page shows its alt text.
        app.expectQmlWarning(QRegularExpression(QStringLiteral("/static/missing/.* Not Found")));
        // The reply has to stand before the push, because the page asks for its detail as it
        // opens.
        KelvuTest::api().setReply(articlePath, FakeReply::envelope(reply));
        Navigator::instance()->push(QStringLiteral("ArticleDetailPage"),
                                    {{QStringLiteral("controller"), QVariant::fromValue<QObject *>(&app.controller())},
                                     {QStringLiteral("preview"), QVariant::fromValue(preview())}});
        // A missing comment_area_id reads as null here, so a reply without the key is treated like
        // one that says null, and no comments are waited for.
        return app.waitForItem(QStringLiteral("articleList")) && commentsPlaced(!reply.value("comment_area_id", Json()).is_null());
    }
    // The comment rows join the list once their first page is in; a test scrolls after that, as a reader
    // scrolls a settled page.
    bool commentsPlaced(bool hasArea)
    {
        return !hasArea || (app.waitFor([&] {
            // The section's state is not a visual item, so it is searched for in the object tree.
            // Until it exists its status counts as 0 and the wait goes on.
            QObject *section = app.rootView()->findChild<QObject *>(QStringLiteral("commentSectionState"));
            const int status = section ? section->property("status").toInt() : 0;
            return status >= 2; // Failed, Empty or Loaded
        }) && app.waitForTransitions());
    }
    QQuickItem *list() { return app.item(QStringLiteral("articleList")); }

    // Opens an article with a table for its body while conversions are held: the body's model once its
    // conversion waits on its worker, or null.
    QObject *openHeld()
    {
        // Conversions have to be on hold before this is called, otherwise none is ever counted as
        // held and the wait below ends in null. The null comment area keeps comment rows out of
        // the picture.
        KelvuTest::api().setReply(
            articlePath, FakeReply::envelope(articleReply(QStringLiteral("| 名称 | 数量 |\n|---|---|\n| 苹果 | 3 |"),
                                                          Json{{"comment_area_id", nullptr}})));
        Navigator::instance()->push(QStringLiteral("ArticleDetailPage"),
                                    {{QStringLiteral("controller"), QVariant::fromValue<QObject *>(&app.controller())},
                                     {QStringLiteral("preview"), QVariant::fromValue(preview())}});
        // Waits for the page and not for the list, since the list shows only once the body is
        // converted. Exactly one held conversion means that it is this article's.
        if (!app.waitForItem(QStringLiteral("articleDetailPage"))
            || !app.waitFor([] { return RichContentModel::heldConversions() == 1; }))
            return nullptr;
        QObject *state = app.item(QStringLiteral("articleDetailPage"))->property("articleState").value<QObject *>();
        return state ? state->property("body").value<QObject *>() : nullptr;
    }

    // Scrolls the list until the item named has come into the upper part of the window.
    QQuickItem *scrollTo(const QString &objectName)
    {
        // At most 80 wheel steps, so a missing item ends in null instead of an endless loop. The
        // search goes downwards only: items have to be asked for in the order the body has them,
        // or the list put back to its beginning first.
        for (int step = 0; step < 80; ++step) {
            // Looked up anew at each step, because the list can drop and rebuild its rows while it
            // scrolls.
            QQuickItem *found = app.item(objectName);
            const qreal top = found ? found->mapToScene(QPointF(0, 0)).y() : -1;
            // The item's top has to lie below 60 and above six tenths of the window's height, so
            // 492 in a window 820 high. There a tap hits it, clear of the top edge. An item not
            // found has -1 and fails this.
            if (found && found->isVisible() && top > 60 && top < app.window().height() * 0.6)
                return found;
            // The next step waits until the list has stopped, as a position read during the
            // movement would be out of date at once.
            if (!app.wheel(list(), -120)
                || !app.waitFor([&] { return !list()->property("moving").toBool(); }))
                return nullptr;
        }
        return nullptr;
    }

    // Scrolls down until a text block holding the text exists: where it lies depends on the window's height.
    bool scrollToText(const QString &text)
    {
        // It is enough that the block exists. It can still lie just outside the visible part, in
        // the rows the list builds ahead.
        for (int step = 0; step < 80; ++step) {
            if (textBlockWith(app, text))
                return true;
            if (!app.wheel(list(), -120)
                || !app.waitFor([&] { return !list()->property("moving").toBool(); }))
                return false;
        }
        return false;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The function returns a reference, so this changes the default itself. A short feedback
        // time lets the copy test see the button's label go back without a long wait.
        ClipboardWriter::defaultFeedbackMs() = 300;
        QVERIFY(app.start());
    }
    void cleanup()
    {
        // Preferences outlast the page, and some tests turn them on. Without this the next test
        // would open with a slider or a full composer it doesn't expect.
        UserPreferences::saveArticleScrollbar(false);
        UserPreferences::saveFullCommentInput(false);
        app.finishTest();
    }

    void theBodyShowsEveryBlock()
    {
        QVERIFY(openArticle(articleReply(sampleBody())));
        QVERIFY(app.waitForText(QStringLiteral("文章详情")));
        QVERIFY(app.waitFor([&] { return textBlockWith(app, QStringLiteral("一级标题")) != nullptr; }));
        QVERIFY(app.waitForText(QStringLiteral("一篇用来看排版的文章")));
        // The comment rows came after the body: the article still shows from its top.
        QVERIFY(list()->property("atYBeginning").toBool());
               // The statistics are the author bar's subtitle.
        QVERIFY(app.waitForItem(QStringLiteral("authorSubtitle")));
        // The category's name leads the line here because the reply has one.
        QCOMPARE(app.item(QStringLiteral("authorSubtitle"))->property("text").toString(),
                 QStringLiteral("读书 · 3456 阅读 · 12 评论 · 2024-03-05 09:07"));
        // The cover loads on its own time, so the screenshot waits for it.
        QVERIFY(app.waitFor([&] { return app.item(QStringLiteral("articleCover"))->property("ready").toBool(); }));
        QVERIFY(app.screenshot(QStringLiteral("article_portrait")));

        // The CDN's picture is decoded at the width it shows at, not at the file's 1200.
        QQuickItem *picture = scrollTo(QStringLiteral("articleImage"));
        QVERIFY(picture);
        QVERIFY(app.waitFor([&] { return picture->property("status").toInt() == 1; })); // Image.Ready
        // The list's width can be a fraction while a picture's size is whole pixels, hence the
        // rounding up.
        QVERIFY(picture->property("sourceSize").toSize().width() <= qCeil(list()->width()));
        QVERIFY(app.screenshot(QStringLiteral("article_portrait_middle")));

        // The missing picture comes after the good one in the body, so the search can go on
        // downwards from where it stands.
        QVERIFY(scrollTo(QStringLiteral("articleImageFailed")));
        QVERIFY(app.waitForText(QStringLiteral("不存在的图 加载失败")));
        // A picture on the local disk is never loaded: its alt text stands in its place.
        QVERIFY(app.waitFor([&] { return textBlockWith(app, QStringLiteral("本地文件")) != nullptr; }));
        QVERIFY(app.waitFor([&] { return textBlockWith(app, QStringLiteral("表情")) != nullptr; }));
        // The sticker is drawn from its code through the emoji packs.
        QVERIFY(KelvuTest::api().waitForRequests(QStringLiteral("/static/emoji/tv/doge.png"), 1));
        // The tags are below the interaction row, at the end.
        QVERIFY(app.scrollToEnd(list()));
        QVERIFY(app.waitForText(QStringLiteral("#排版")));
        QVERIFY(app.waitForItem(QStringLiteral("articleDate")));
        QCOMPARE(app.item(QStringLiteral("articleDate"))->property("text").toString(),
                 QStringLiteral("发布于 2024-03-05 09:07"));
        QVERIFY(app.screenshot(QStringLiteral("article_portrait_end")));
    }

    void theDemoArticlesShowTheirBodies_data()
    {
        // One row for each format a body can come in, with a piece of its text that has to be
        // found on the page.
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("text");
        QTest::newRow("HTML") << qint64(2001) << QStringLiteral("今年读得最开心的一本是推理小说");
        QTest::newRow("Markdown") << qint64(2013) << QStringLiteral("一级标题留给文章本身");
        QTest::newRow("Quill") << qint64(2016) << QStringLiteral("能用简单的方案，就不要用复杂的。");
    }
    void theDemoArticlesShowTheirBodies()
    {
        QFETCH(qint64, id);
        QFETCH(QString, text);
        // The Markdown one shows a picture the CDN does not have, as a broken link in an article does.
        app.expectQmlWarning(QRegularExpression(QStringLiteral("/static/missing/.* Not Found")));
        // The test sets no reply of its own: the fake service answers with the article it holds
        // for this id.
        Navigator::instance()->push(QStringLiteral("ArticleDetailPage"),
                                    {{QStringLiteral("controller"), QVariant::fromValue<QObject *>(&app.controller())},
                                     {QStringLiteral("preview"), QVariant::fromValue(preview(id))}});
        QVERIFY(app.waitForItem(QStringLiteral("articleList")));
        // There is no reply at hand to read the comment area from, so the test states itself that
        // there is one.
        QVERIFY(commentsPlaced(true));
        // The detail, its body's conversion and the first rows: seconds on a busy machine.
        QVERIFY(app.waitFor([&] { return !app.items(QStringLiteral("richText")).isEmpty(); }));
        QVERIFY(scrollToText(text));
        // The text just found may lie below the picture, and scrollTo() never goes up, so the
        // search starts again from the top.
        QMetaObject::invokeMethod(list(), "positionViewAtBeginning");
        QQuickItem *picture = scrollTo(QStringLiteral("articleImage"));
        QVERIFY(picture);
        QVERIFY(app.waitFor([&] { return picture->property("status").toInt() == 1; }));
        QVERIFY(app.screenshot(QStringLiteral("article_demo_%1").arg(id)));
    }

    void onlyRowsNearTheViewExist()
    {
        // Four hundred paragraphs are far more than a window holds. The number in each one tells
        // the first from the last: "第 1 段" is not found in paragraph 10 or 100, since a space
        // follows the number.
        QString body;
        for (int i = 1; i <= 400; ++i)
            body += QStringLiteral("第 %1 段，写得很长的一段正文，用来把列表撑到好几屏那么长。\n\n").arg(i);
        QVERIFY(openArticle(articleReply(body)));
        QVERIFY(app.waitFor([&] { return textBlockWith(app, QStringLiteral("第 1 段")) != nullptr; }));
        // Well under the 400 there would be if the list built its rows all at once. The last
        // paragraph must be missing now and must appear after scrolling to the end.
        QVERIFY(app.items(QStringLiteral("richText")).size() < 100);
        QVERIFY(!textBlockWith(app, QStringLiteral("第 400 段")));
        QVERIFY(app.scrollToEnd(list()));
        QVERIFY(app.waitFor([&] { return textBlockWith(app, QStringLiteral("第 400 段")) != nullptr; }));
    }

    void aFailedDetailOffersRetry()
    {
        // The queued replies are used up in order: the opening gets the failure, the tap on "重试"
        // gets the article. The count at the end, 2, shows that neither step asked twice.
        KelvuTest::api().enqueueReply(articlePath, FakeReply::failure(404, QStringLiteral("文章不存在或已删除")));
        KelvuTest::api().enqueueReply(articlePath, FakeReply::envelope(articleReply(QStringLiteral("重试后的正文"))));
        Navigator::instance()->push(QStringLiteral("ArticleDetailPage"),
                                    {{QStringLiteral("controller"), QVariant::fromValue<QObject *>(&app.controller())},
                                     {QStringLiteral("preview"), QVariant::fromValue(preview())}});
        QVERIFY(app.waitForText(QStringLiteral("文章加载失败：文章不存在或已删除")));
        QVERIFY(app.screenshot(QStringLiteral("article_failed")));
        QVERIFY(app.tap(app.itemWithText(QStringLiteral("重试"))));
        QVERIFY(app.waitFor([&] { return textBlockWith(app, QStringLiteral("重试后的正文")) != nullptr; }));
        QCOMPARE(KelvuTest::api().requestCount(articlePath), 2);
    }

    // The body converts off the GUI thread, held there until the test lets it go however fast the machine
    // converts: meanwhile the page shows its loading state and the window's timer keeps firing.
    void theBodyConvertsWhileThePageShowsLoading()
    {
        RichContentModel::holdConversions(true);
        // A failed QVERIFY returns from the function at once. The guard then lets the conversions
        // go, so that a worker isn't held into the following tests.
        const auto release = qScopeGuard([] { RichContentModel::holdConversions(false); });
        QObject *body = openHeld();
        QVERIFY(body);
        QVERIFY(body->property("converting").toBool());
        QVERIFY(app.isShown(app.item(QStringLiteral("articleLoading"))));

        int ticks = 0;
        QTimer ticker;
        ticker.setInterval(10);
        connect(&ticker, &QTimer::timeout, this, [&] { ++ticks; });
        ticker.start();
        // Three ticks of the 10 ms timer can only come if the GUI thread's event loop runs. The
        // check after it, that one conversion is still held, shows that they came during the
        // conversion and not after it.
        QVERIFY(app.waitFor([&] { return ticks >= 3; }));
        QCOMPARE(RichContentModel::heldConversions(), 1);
        QVERIFY(app.isShown(app.item(QStringLiteral("articleLoading"))));
        QVERIFY(app.screenshot(QStringLiteral("article_converting")));

        // Let go here on purpose, ahead of the guard, to watch the page change from loading to its
        // list.
        RichContentModel::holdConversions(false);
        QVERIFY(app.waitForItem(QStringLiteral("articleList")));
        QVERIFY(!app.isShown(app.item(QStringLiteral("articleLoading"))));
        // The body was a table and nothing else, so its item is the sign that the converted rows
        // are on the screen.
        QVERIFY(app.waitFor([&] { return !app.items(QStringLiteral("richTable")).isEmpty(); }));
        QVERIFY(!body->property("converting").toBool());
        QVERIFY(app.screenshot(QStringLiteral("article_converted")));
    }

    void aConversionEndingAfterThePageWasLeftChangesNothing()
    {
        RichContentModel::holdConversions(true);
        const auto release = qScopeGuard([] { RichContentModel::holdConversions(false); });
        const QString below = app.topPageName();
        // A QPointer, because the body dies with the page and the test has to notice that. A null
        // from openHeld() is caught by the check that follows, so the later wait can't pass by
        // mistake.
        QPointer<QObject> body = openHeld();
        QVERIFY(body);
        Navigator::instance()->pop();
        // The page has to be gone while its conversion is still held. Otherwise the end of the
        // conversion below would meet a living page and prove nothing.
        QVERIFY(app.waitFor([&] { return body.isNull(); }));
        QCOMPARE(app.topPageName(), below);

        RichContentModel::holdConversions(false);
        QVERIFY(app.waitFor([] { return RichContentModel::heldConversions() == 0; }));
        // The held count drops when the worker is let go, not when it is done, so the pool is
        // waited for as well. settle() then gives whatever the worker posted time to reach the GUI
        // thread before the checks.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(KelvuTest::defaultTimeoutMs));
        QVERIFY(app.settle());
        QCOMPARE(app.topPageName(), below);
        QVERIFY(!app.item(QStringLiteral("articleDetailPage")));
        QVERIFY(!app.item(QStringLiteral("articleLoading")));
    }

    void withoutACommentAreaTheListEndsCloseAndNoComposerShows()
    {
        QVERIFY(openArticle(articleReply(QStringLiteral("短短的一段。"), Json{{"comment_area_id", nullptr}})));
        QVERIFY(app.waitFor([&] { return app.item(QStringLiteral("articleList")) != nullptr; }));
        QVERIFY(app.scrollToEnd(list()));
        QVERIFY(app.waitForText(QStringLiteral("当前文章暂不支持评论")));
        // Without a composer to clear, the margin shrinks to 32.
        QCOMPARE(list()->property("bottomMargin").toInt(), 32);
        QVERIFY(!app.isShown(app.item(QStringLiteral("articleComposer"))));
    }

    void aBlankBodySaysSo()
    {
        // The body isn't empty, it is a paragraph holding a space. It has to count as blank after
        // the conversion and give no text block.
        QVERIFY(openArticle(articleReply(QStringLiteral("  <p> </p> "))));
        QVERIFY(app.waitForText(QStringLiteral("正文暂无可展示内容")));
        QVERIFY(app.items(QStringLiteral("richText")).isEmpty());
    }

    void aLinkOpensItsAddressAndAScriptLinkNothing()
    {
        QVERIFY(openArticle(articleReply(sampleBody())));
        QVERIFY(app.waitFor([&] { return textBlockWith(app, QStringLiteral("脚本链接")) != nullptr; }));
        // Both links stand in the same paragraph, so one block serves both clicks.
        QQuickItem *paragraph = textBlockWith(app, QStringLiteral("脚本链接"));
        QVERIFY(clickText(app, paragraph, QStringLiteral("脚本链接")));
        QVERIFY(app.settle());
        // Checked after settling, since a launch could come a moment later than the click. The
        // comparison with a list of exactly one address below would show a late one too.
        QVERIFY(app.platform().urlLauncher.launched.isEmpty());
        QCOMPARE(app.topPageName(), QStringLiteral("ArticleDetailPage"));

        QVERIFY(clickText(app, paragraph, QStringLiteral("站外链接")));
        QVERIFY(app.waitFor([&] { return !app.platform().urlLauncher.launched.isEmpty(); }));
        QCOMPARE(app.platform().urlLauncher.launched, QList<QUrl>{QUrl(QStringLiteral("https://www.example.com/guide?x=1"))});
    }

    void theCodeBlockCopiesItsCode()
    {
        QVERIFY(openArticle(articleReply(sampleBody())));
        QQuickItem *copy = scrollTo(QStringLiteral("copyCodeButton"));
        QVERIFY(copy);
        QCOMPARE(copy->property("text").toString(), QStringLiteral("复制"));
        QVERIFY(app.tap(copy));
        QVERIFY(app.waitFor([&] { return copy->property("text").toString() == QStringLiteral("已复制"); }));
        // What is copied is the code alone, without the fences around it and without a newline at
        // the end.
        QCOMPARE(app.platform().clipboard.texts, QStringList{QStringLiteral("int main()\n{\n    return 0;\n}")});
        QVERIFY(app.screenshot(QStringLiteral("article_code_copied")));
        // The label has to be back before the second press, so that this press starts from the
        // same state as the first.
        QVERIFY(app.waitFor([&] { return copy->property("text").toString() == QStringLiteral("复制"); }));
        // The screen reader's press copies too.
        QVERIFY(app.accessiblePress(copy));
        QVERIFY(app.waitFor([&] { return app.platform().clipboard.texts.size() == 2; }));
    }

    void aPictureOpensInThePreview()
    {
        QVERIFY(openArticle(articleReply(sampleBody())));
        QQuickItem *picture = scrollTo(QStringLiteral("articleImage"));
        QVERIFY(picture);
        // Status 1 is Image.Ready. The tap waits for it so that it meets a loaded picture and not
        // a place being filled.
        QVERIFY(app.waitFor([&] { return picture->property("status").toInt() == 1; }));
        QVERIFY(app.tap(picture));
        QVERIFY(app.waitFor([&] { return app.topPageName() == QStringLiteral("ImagePreviewPage"); }));
        const QVariantMap arguments = app.topPageArguments();
        QCOMPARE(arguments.value(QStringLiteral("uri")).toString(), cdn(QStringLiteral("/static/picture/view-1.png")));
        // The title of the preview is the picture's alt text from the Markdown.
        QCOMPARE(arguments.value(QStringLiteral("title")).toString(), QStringLiteral("风景"));
        QVERIFY(app.waitForText(QStringLiteral("风景")));
    }

    void theCoverOpensInThePreview()
    {
        QVERIFY(openArticle(articleReply(QStringLiteral("正文"))));
        QVERIFY(app.waitForItem(QStringLiteral("articleCover")));
        QVERIFY(app.tap(QStringLiteral("articleCover")));
        QVERIFY(app.waitFor([&] { return app.topPageName() == QStringLiteral("ImagePreviewPage"); }));
        // The cover has no alt text, so the preview gets a fixed title.
        QCOMPARE(app.topPageArguments().value(QStringLiteral("title")).toString(), QStringLiteral("文章封面"));
    }

    void landscapeCentresTheListAtMost760Wide()
    {
        QVERIFY(app.resize(QSize(1400, 820)));
        // The slider is there only with this preference on, and it has to be set before the page
        // opens.
        UserPreferences::saveArticleScrollbar(true);
        QVERIFY(openArticle(articleReply(sampleBody())));
        QVERIFY(app.waitFor([&] { return textBlockWith(app, QStringLiteral("一级标题")) != nullptr; }));
        QCOMPARE(list()->width(), 760.0);
        const QPointF left = list()->mapToScene(QPointF(0, 0));
        // The space left over is split evenly. In a root view 1400 wide the list begins at (1400 -
        // 760) / 2 = 320.
        QCOMPARE(qRound(left.x()), qRound((app.rootView()->width() - 760) / 2));
        QQuickItem *picture = scrollTo(QStringLiteral("articleImage"));
        QVERIFY(picture);
        QVERIFY(app.waitFor([&] { return picture->property("status").toInt() == 1; }));
        // The slider stays at the body's right edge, not the list's.
        QQuickItem *slider = app.item(QStringLiteral("articleProgressSlider"));
        QVERIFY(slider);
        // With the same width the slider's right edge is at 1400, while the list's own right edge
        // is at 320 + 760 = 1080.
        QCOMPARE(qRound(slider->mapToScene(QPointF(slider->width(), 0)).x()), qRound(app.rootView()->width()));
        QVERIFY(app.screenshot(QStringLiteral("article_landscape")));
    }

    void theSliderShowsWhileScrollingAndDragsTheList()
    {
        UserPreferences::saveArticleScrollbar(true);
        QString body;
        for (int i = 1; i <= 120; ++i)
            body += QStringLiteral("第 %1 段，写得很长的一段正文，用来把列表撑到好几屏那么长。\n\n").arg(i);
        QVERIFY(openArticle(articleReply(body)));
        QQuickItem *slider = app.item(QStringLiteral("articleProgressSlider"));
        // At rest the slider is visible as an item but fully transparent, so its opacity has to be
        // asked for and not just isVisible().
        QVERIFY(app.waitFor([&] { return slider && slider->isVisible(); }));
        QVERIFY(app.waitFor([&] { return slider->opacity() == 0.0; }));
        // The list's own scroll bar gives way to the slider.
        QVERIFY(!app.isShown(app.item(QStringLiteral("articleScrollBar"))));

        QVERIFY(app.wheel(list(), -120));
        QVERIFY(app.waitFor([&] { return slider->opacity() == 1.0; }));

        // The thumb is pressed where it stands once the wheel's scroll has ended and the page is laid out.
        QVERIFY(app.waitForRest(list()));
        QVERIFY(app.waitForLayout());
        QQuickItem *thumb = app.item(QStringLiteral("article-progress-thumb-area"));
        // The middle of the thumb, in the window's coordinates, is where the drag begins and what
        // its steps are measured from.
        const QPointF start = thumb->mapToScene(QPointF(thumb->width() / 2, thumb->height() / 2));
        QTest::mousePress(&app.window(), Qt::LeftButton, Qt::NoModifier, start.toPoint());
        // Ten moves of 20 pixels, 16 ms apart, add up to 200. Small steps look like a hand's drag,
        // where a single jump might not be taken for one.
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(&app.window(), (start + QPointF(0, step * 20)).toPoint(), 16);
        QQuickItem *label = app.item(QStringLiteral("article-progress-label"));
        QVERIFY(app.waitFor([&] { return label && label->isVisible(); }));
        QVERIFY(app.screenshot(QStringLiteral("article_slider_dragging")));
        // Released where the last move ended, so the release itself moves nothing. The label has
        // to hide right then, as the next check doesn't wait.
        QTest::mouseRelease(&app.window(), Qt::LeftButton, Qt::NoModifier, (start + QPointF(0, 200)).toPoint());
        QVERIFY(!label->isVisible());
        // A ListView can shift its originY while it estimates the height of unbuilt rows, so the
        // distance scrolled is measured from there and not from 0. It has to exceed the 200 pixels
        // of the drag, because the content is far longer than the slider's track.
        QVERIFY(list()->property("contentY").toReal() - list()->property("originY").toReal() > 200);
    }

    void theCopyPageCopiesTheWholeText()
    {
        // The page is pushed directly with its text, so no article has to be loaded first.
        Navigator::instance()->push(QStringLiteral("ArticleTextCopyPage"),
                                    {{QStringLiteral("text"), QStringLiteral("标题\n\n• 第一项\n• 第二项")}});
        QVERIFY(app.waitForText(QStringLiteral("选择并复制")));
        QQuickItem *field = app.item(QStringLiteral("article-copy-text"));
        QVERIFY(field);
        QVERIFY(field->property("text").toString().contains(QStringLiteral("• 第一项")));
        QVERIFY(field->property("readOnly").toBool());
        QVERIFY(app.tap(QStringLiteral("copyAllButton")));
        QVERIFY(app.waitFor([&] { return app.notices().contains(QStringLiteral("正文已复制")); }));
        // The clipboard has to match the given text exactly, with its blank line and bullets, and
        // to have been written once.
        QCOMPARE(app.platform().clipboard.texts, QStringList{QStringLiteral("标题\n\n• 第一项\n• 第二项")});
        QCOMPARE(app.accessibleName(app.item(QStringLiteral("copyAllButton"))), QStringLiteral("复制全文"));
    }
};

// As this test's class also has Q_OBJECT in a .cpp file, its moc code is included after it.
KELVU_GUI_TEST_MAIN(TestArticleDetailView)
#include "tst_article_detail_view.moc"
