#include "core/navigation/navigator.h"
#include "core/network/content_preview.h"
#include "fake_service/fake_service.h"
#include "support/page_fixture.h"
#include "support/test_main.h"

namespace {

const QString articlesPath = QStringLiteral("/v1/tag/article_list");
const QString videosPath = QStringLiteral("/v1/tag/video_list");
// The demo's tag on 24 articles and no video.
const QString seriesTag = QStringLiteral("剪辑入门");

} // namespace

// The tag page on the real root view and controller against the demo's tag routes: paging to the end, a
// failed next page and its retry, a refresh that holds back the next page, a page closed mid-request, and
// the empty tag.
class TestTagArticlesView : public QObject
{
    Q_OBJECT
    PageFixture app;

    bool open(const QString &tag)
    {
        Navigator::instance()->push(QStringLiteral("TagArticlesPage"),
                                    {{QStringLiteral("controller"), QVariant::fromValue<QObject *>(&app.controller())},
                                     {QStringLiteral("tag"), tag}});
        return app.topPageName() == QStringLiteral("TagArticlesPage") && app.waitForTransitions();
    }
    QQuickItem *list() const { return app.item(QStringLiteral("tagList")); }
    int cardCount() const { return list() ? list()->property("count").toInt() : 0; }
    QObject *pageState() const
    {
        QObject *page = Navigator::instance()->topPage();
        return page ? page->findChild<QObject *>(QStringLiteral("tagArticlesPageState")) : nullptr;
    }
    bool settled()
    {
        return app.waitFor([&] {
            QObject *state = pageState();
            return state && !state->property("loading").toBool() && !state->property("loadingMore").toBool()
                   && !state->property("refreshing").toBool() && !list()->property("moving").toBool();
        });
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(app.start()); }
    void cleanup() { app.finishTest(); }

    // 20 articles first; scrolled to the end, the next page asks the article stream alone, with its cursor,
    // and then the list ends.
    void aTagPagesToItsEnd()
    {
        auto &api = KelvuTest::api();
        QVERIFY(open(seriesTag));
        QVERIFY(app.waitForText(QStringLiteral("#剪辑入门")));
        QVERIFY(settled());
        QCOMPARE(cardCount(), 20);
        QCOMPARE(api.requestCount(videosPath), 1);
        const QString cursor = pageState()->property("articleLastId").toString();
        QVERIFY(!cursor.isEmpty());
        QVERIFY(app.waitForText(QStringLiteral("MAD 剪辑入门第24课：下一步学什么")));
        QVERIFY(app.waitFor([&] {
            for (QQuickItem *image : app.items(QStringLiteral("coverImage"))) {
                if (app.isShown(image) && image->property("status").toInt() == 2) // Loading
                    return false;
            }
            return true;
        }));
        QVERIFY(app.screenshot(QStringLiteral("tag_page_filled_light")));
        app.setDarkTheme(true);
        QVERIFY(app.screenshot(QStringLiteral("tag_page_filled_dark")));
        app.setDarkTheme(false);

        QVERIFY(app.scrollToEnd(list()));
        QVERIFY(api.waitForRequests(articlesPath, 2));
        QCOMPARE(api.lastRequest(articlesPath).queryValue(QStringLiteral("last_id")), cursor);
        QCOMPARE(api.requestCount(videosPath), 1);
        QVERIFY(settled());
        QCOMPARE(cardCount(), 24);

        QVERIFY(app.scrollToEnd(list()));
        QQuickItem *end = app.item(QStringLiteral("footerEndButton"));
        QVERIFY(app.isShown(end));
        QCOMPARE(end->property("text").toString(), QStringLiteral("已经到底了"));
        QVERIFY(!end->isEnabled());
        QVERIFY(app.drag(list(), QPointF(0, -200)));
        QVERIFY(settled());
        QCOMPARE(api.requestCount(articlesPath), 2);
        QVERIFY(app.screenshot(QStringLiteral("tag_page_end")));

        list()->setProperty("contentY", list()->property("originY").toReal() - list()->property("topMargin").toReal());
        QVERIFY(settled());
        QQuickItem *card = app.item(QStringLiteral("tagArticleCard"));
        const auto preview = card->property("preview").value<ContentPreview>();
        QVERIFY(app.tap(card));
        QCOMPARE(app.topPageName(), preview.type() == 1 ? QStringLiteral("VideoDetailPage") : QStringLiteral("ArticleDetailPage"));
        QCOMPARE(app.topPageArguments().value(QStringLiteral("preview")).value<ContentPreview>().id(), preview.id());
    }

    // A failed next page keeps the list and turns the footer into a retry; scrolling asks nothing until the
    // retry is tapped, which clears the error and asks again.
    void aFailedNextPageIsRetriedFromItsFooter()
    {
        auto &api = KelvuTest::api();
        QVERIFY(open(seriesTag));
        QVERIFY(settled());
        api.setReply(articlesPath, FakeReply::failure(500, QStringLiteral("标签服务繁忙")));
        QVERIFY(app.scrollToEnd(list()));
        QVERIFY(app.waitForText(QStringLiteral("标签服务繁忙，点击重试")));
        QVERIFY(settled());
        QCOMPARE(cardCount(), 20);
        QVERIFY(app.drag(list(), QPointF(0, -200)));
        QVERIFY(settled());
        QCOMPARE(api.requestCount(articlesPath), 2);

        api.clearReply(articlesPath);
        QVERIFY(app.tap(app.itemWithText(QStringLiteral("标签服务繁忙，点击重试"))));
        QVERIFY(api.waitForRequests(articlesPath, 3));
        QVERIFY(settled());
        QCOMPARE(cardCount(), 24);
        QVERIFY(!pageState()->property("hasError").toBool());
    }

    // While a pulled refresh of the filled list runs, neither scrolling nor "加载更多" starts the next page;
    // afterwards the next page follows the refresh's cursor.
    void aRefreshHoldsBackTheNextPage()
    {
        auto &api = KelvuTest::api();
        QVERIFY(open(seriesTag));
        QVERIFY(settled());
        api.holdReplies(articlesPath);
        QVERIFY(app.pull(list()));
        QVERIFY(api.waitForRequests(articlesPath, 2));
        QVERIFY(pageState()->property("refreshing").toBool());
        QCOMPARE(cardCount(), 20);
        QVERIFY(app.scrollToEnd(list()));
        QQuickItem *more = app.item(QStringLiteral("footerMore"));
        QVERIFY(app.tap(more));
        QCOMPARE(api.requestCount(articlesPath), 2);

        api.releaseAllHeld(articlesPath);
        api.stopHolding(articlesPath);
        QVERIFY(settled());
        const QString cursor = pageState()->property("articleLastId").toString();
        QVERIFY(app.tap(app.item(QStringLiteral("footerMore"))));
        QVERIFY(api.waitForRequests(articlesPath, 3));
        QCOMPARE(api.lastRequest(articlesPath).queryValue(QStringLiteral("last_id")), cursor);
        QVERIFY(settled());
    }

    // Closed while its first page is on the way, the page takes nothing of the reply (a QML warning or a
    // crash would tell).
    void aPageClosedMidRequestDropsTheReply()
    {
        auto &api = KelvuTest::api();
        api.holdReplies(articlesPath);
        QVERIFY(open(seriesTag));
        QVERIFY(api.waitForRequests(articlesPath, 1));
        QVERIFY(app.isShown(app.item(QStringLiteral("tagLoading"))));
        QVERIFY(app.tap(QStringLiteral("backButton")));
        QCOMPARE(app.topPageName(), QString());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        api.releaseAllHeld(articlesPath);
        api.stopHolding(articlesPath);
        // Opened again, the page shows its own first page; the old reply has come and gone by then.
        QVERIFY(open(seriesTag));
        QVERIFY(settled());
        QCOMPARE(cardCount(), 20);
    }

    void anEmptyTagSaysSoAndCanBePulled()
    {
        auto &api = KelvuTest::api();
        QVERIFY(open(QStringLiteral("没有人用的标签")));
        QVERIFY(app.waitForText(QStringLiteral("这个标签下还没有内容")));
        QVERIFY(app.screenshot(QStringLiteral("tag_page_empty")));
        QVERIFY(app.pull(list()));
        QVERIFY(api.waitForRequests(articlesPath, 2));
        QVERIFY(api.waitForRequests(videosPath, 2));
        QVERIFY(settled());
        QVERIFY(app.waitForText(QStringLiteral("这个标签下还没有内容")));
    }
};

KELVU_GUI_TEST_MAIN(TestTagArticlesView)
#include "tst_tag_articles_view.moc"
