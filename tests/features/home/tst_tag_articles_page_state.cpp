/*
 * Checks the paging of a tag page that merges two streams, articles and videos, each with its own
 * cursor and has-more flag. Replies are queued at a fake service before the load that consumes
 * them; the tests then look at the merged list, the cursors, the footer and the recorded requests.
 * To see a state in mid-request, a test holds the article replies, waits for the request to
 * arrive, makes its checks, releases the replies and then awaits the load.
 */
#include "app/controller/controller_fixture.h"
#include "features/home/tag_articles_page_state.h"

using namespace ControllerTest;

namespace {

const QString articlesPath = QStringLiteral("/v1/tag/article_list");
const QString videosPath = QStringLiteral("/v1/tag/video_list");

// One stream's page: the ids in order (newest first), each card dated by its id so the merge keeps them so.
FakeReply stream(int type, const QList<qint64> &ids)
{
    Json list = Json::array();
    for (const qint64 id : ids) {
        Json card = Json::object();
        card["id"] = id;
        card["title"] = JsonText::toStd(QStringLiteral("%1 %2").arg(type == 1 ? "视频" : "文章").arg(id));
        // One minute per id: id 100 gets 1700006000 and id 99 gets 1700005940, so a higher id is
        // newer.
        card["created_at"] = qint64(1700000000) + id * 60;
        // Articles come wrapped in resource_info and videos come flat. No card carries a type
        // field, so the 1 in a video's key has to come from the stream it was delivered by.
        if (type == 0) {
            Json wrapped = Json::object();
            wrapped["id"] = id;
            wrapped["resource_info"] = card;
            list.push_back(wrapped);
        } else {
            list.push_back(card);
        }
    }
    Json data = Json::object();
    data["list"] = list;
    return FakeReply::envelope(data);
}

// count ids counting down from the first.
QList<qint64> ids(qint64 first, int count)
{
    // ids(100, 20) runs from 100 down to 81. The last value, first - count + 1, is the cursor the
    // tests expect after such a page.
    QList<qint64> list;
    for (int i = 0; i < count; ++i)
        list.append(first - i);
    return list;
}

// Keys read type:id, for example "0:40" for article 40 and "1:40" for video 40.
QStringList keysOf(const ContentListModel &items)
{
    QStringList keys;
    for (const ContentPreview &item : items.items())
        keys.append(ContentListModel::keyOf(item));
    return keys;
}

// The fixture is declared before the state, so the state is destroyed first, while the controller
// it was given still exists.
struct Page
{
    Fixture fixture;
    // Held by pointer so that a test can destroy the state while a load is still running.
    std::unique_ptr<TagArticlesPageState> state = std::make_unique<TagArticlesPageState>();

    Page()
    {
        state->setController(fixture.controller.get());
        // The tag goes out as a query value of the request, so it is set before the first load.
        state->setTag(QStringLiteral("入门"));
    }
    // Returns when the load has finished; tests that need to look at a running load call
    // state->load themselves.
    void load(bool refresh) { KelvuTest::await(state->load(refresh)); }
    // The first page: the streams' replies, then the page's first load.
    void firstPage(const QList<qint64> &articles, const QList<qint64> &videos)
    {
        // A refresh asks both streams, so both replies are queued before it starts.
        KelvuTest::api().enqueueReply(articlesPath, stream(0, articles));
        KelvuTest::api().enqueueReply(videosPath, stream(1, videos));
        load(true);
    }
};

} // namespace

class TestTagArticlesPageState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The service is shared between tests. They count requests from zero, so leftovers of the
    // previous test would upset the counts.
    void init()
    {
        auto &api = KelvuTest::api();
        api.reset();
        api.clearReply(articlesPath);
        api.clearReply(videosPath);
    }

    void itStartsLoading()
    {
        // No controller is set and nothing is loaded: a fresh state already reports loading, so
        // the page does not pass for an empty list before its first request.
        TagArticlesPageState state;
        state.setTag(QStringLiteral("入门"));
        QCOMPARE(state.title(), QStringLiteral("#入门"));
        QVERIFY(state.loading());
        QVERIFY(state.hasMore());
        QCOMPARE(state.body(), ListBody::Loading);
    }

    // 20 articles fill a page and 3 videos do not: the next page asks the article stream alone, with its cursor.
    void theNextPageAsksOnlyTheStreamsWithMore()
    {
        Page page;
        auto &api = KelvuTest::api();
        // Articles 100 to 81 and videos 50 to 48 make 23 cards. Each cursor is the last id of its
        // own stream, 81 and 48.
        page.firstPage(ids(100, 20), ids(50, 3));
        QCOMPARE(page.state->items()->count(), 23);
        QVERIFY(page.state->articleHasMore());
        QVERIFY(!page.state->videoHasMore());
        QVERIFY(page.state->hasMore());
        QCOMPARE(page.state->articleLastId(), std::optional<qint64>(81));
        QCOMPARE(page.state->videoLastId(), std::optional<qint64>(48));
        QCOMPARE(page.state->body(), ListBody::List);
        QCOMPARE(page.state->footer(), ListFooter::More);
        QVERIFY(!page.state->loading());

        // Articles 80 to 76 bring the list to 23 + 5 = 28 and the cursor to 76. Five are fewer
        // than a full page of 20, so this stream ends too, while the video stream, which is not
        // asked, keeps its cursor.
        api.enqueueReply(articlesPath, stream(0, ids(80, 5)));
        page.load(false);
        QCOMPARE(api.requestCount(articlesPath), 2);
        QCOMPARE(api.requestCount(videosPath), 1);
        QCOMPARE(api.lastRequest(articlesPath).queryValue(QStringLiteral("last_id")), QStringLiteral("81"));
        QCOMPARE(api.lastRequest(articlesPath).queryValue(QStringLiteral("tag")), QStringLiteral("入门"));
        QCOMPARE(page.state->items()->count(), 28);
        QCOMPARE(page.state->videoLastId(), std::optional<qint64>(48));
        QVERIFY(!page.state->videoHasMore());
        QCOMPARE(page.state->articleLastId(), std::optional<qint64>(76));
        // Both streams are done: the end, and asking again sends nothing.
        QVERIFY(!page.state->hasMore());
        QCOMPARE(page.state->footer(), ListFooter::End);
        QVERIFY(!page.state->loadsOnScroll());
        page.load(false);
        // Two article requests and one video request; the load just above added none.
        QCOMPARE(api.requests().size(), 3);
    }

    // A repeat across pages shows once; an article and a video with the same id are two items.
    void eachItemShowsOnce()
    {
        Page page;
        auto &api = KelvuTest::api();
        // Articles 40 to 21 and video 40 make 21 items. The next page repeats 22 and 21, so 20 is
        // its single new item and the total becomes 22.
        page.firstPage(ids(40, 20), {40});
        QVERIFY(keysOf(*page.state->items()).contains(QStringLiteral("0:40")));
        QVERIFY(keysOf(*page.state->items()).contains(QStringLiteral("1:40")));

        api.enqueueReply(articlesPath, stream(0, {22, 21, 20}));
        page.load(false);
        const QStringList keys = keysOf(*page.state->items());
        QCOMPARE(keys.size(), 22);
        QCOMPARE(keys.count(QStringLiteral("0:22")), 1);
        QCOMPARE(keys.count(QStringLiteral("0:21")), 1);
        // Appended after the first page, not sorted into it.
        QCOMPARE(keys.last(), QStringLiteral("0:20"));
    }

    // A failed next page keeps the list and turns the footer into a retry; scrolling no longer asks.
    void aFailedNextPageIsRetriedFromTheFooter()
    {
        Page page;
        auto &api = KelvuTest::api();
        // The empty video stream is finished after the first page, so the next page depends on the
        // article reply alone.
        page.firstPage(ids(100, 20), {});

        api.enqueueReply(articlesPath, FakeReply::failure(500, QStringLiteral("标签服务繁忙")));
        page.load(false);
        QCOMPARE(page.state->error(), QStringLiteral("标签服务繁忙"));
        QCOMPARE(page.state->footer(), ListFooter::Retry);
        QVERIFY(!page.state->loadsOnScroll());
        QCOMPARE(page.state->items()->count(), 20);
        QCOMPARE(page.state->body(), ListBody::List);
        // The cursor does not move on a failure, so the retry asks for the same page instead of
        // skipping it.
        QCOMPARE(page.state->articleLastId(), std::optional<qint64>(81));

        api.holdReplies(articlesPath);
        api.enqueueReply(articlesPath, stream(0, ids(80, 2)));
        // The error is cleared and the footer changes as soon as load is called, before the
        // request is even waited for. Holding the reply keeps that state in place long enough to
        // check it.
        auto again = page.state->load(false);
        QVERIFY(!page.state->hasError());
        QVERIFY(page.state->loadingMore());
        QCOMPARE(page.state->footer(), ListFooter::LoadingMore);
        QVERIFY(api.waitForRequests(articlesPath, 3));
        QCOMPARE(api.lastRequest(articlesPath).queryValue(QStringLiteral("last_id")), QStringLiteral("81"));
        // Has to come before the await, which would otherwise wait for a reply that is still held.
        api.releaseAllHeld(articlesPath);
        KELVU_AWAIT(std::move(again));
        api.stopHolding(articlesPath);
        QCOMPARE(page.state->items()->count(), 22);
        QVERIFY(!page.state->loadingMore());
    }

    // While a refresh of a filled list runs, neither the footer nor scrolling starts a next page, so the
    // cursors afterwards are the refresh's.
    void aRefreshHoldsBackTheNextPage()
    {
        Page page;
        auto &api = KelvuTest::api();
        page.firstPage(ids(100, 20), {});

        api.holdReplies(articlesPath);
        api.enqueueReply(articlesPath, stream(0, ids(300, 20)));
        // The video reply is not held, yet the refresh stays unfinished until the article reply is
        // released as well.
        api.enqueueReply(videosPath, stream(1, {9}));
        auto refresh = page.state->load(true);
        QVERIFY(api.waitForRequests(articlesPath, 2));
        // A refresh over a filled list is reported by refreshing, not by loading, so the list can
        // stay on screen.
        QVERIFY(!page.state->loading());
        QVERIFY(page.state->refreshing());
        QVERIFY(!page.state->loadsOnScroll());
        page.state->loadNext();
        QCOMPARE(api.requestCount(articlesPath), 2);
        QVERIFY(!page.state->loadingMore());

        api.releaseAllHeld(articlesPath);
        KELVU_AWAIT(std::move(refresh));
        api.stopHolding(articlesPath);
        QVERIFY(!page.state->refreshing());
        // The refresh replaces the list instead of adding to it: 20 articles and 1 video. The
        // cursor is now 300 - 20 + 1 = 281, and the next page below must start from there, not
        // from the earlier 81.
        QCOMPARE(page.state->items()->count(), 21);
        QCOMPARE(page.state->articleLastId(), std::optional<qint64>(281));
        QVERIFY(page.state->loadsOnScroll());

        api.enqueueReply(articlesPath, stream(0, ids(280, 1)));
        page.load(false);
        QCOMPARE(api.lastRequest(articlesPath).queryValue(QStringLiteral("last_id")), QStringLiteral("281"));
    }

    // The reverse of the case above: the refresh ends without a request, so it cannot replace the
    // list that the running page is about to extend.
    void aRefreshWhileANextPageRunsIsIgnored()
    {
        Page page;
        auto &api = KelvuTest::api();
        page.firstPage(ids(100, 20), {});

        api.holdReplies(articlesPath);
        api.enqueueReply(articlesPath, stream(0, ids(80, 3)));
        auto next = page.state->load(false);
        QVERIFY(api.waitForRequests(articlesPath, 2));
        // This await returns although the article reply is still held, because an ignored load has
        // nothing to wait for.
        page.load(true);
        QCOMPARE(api.requestCount(articlesPath), 2);
        QCOMPARE(api.requestCount(videosPath), 1);
        api.releaseAllHeld(articlesPath);
        KELVU_AWAIT(std::move(next));
        api.stopHolding(articlesPath);
        QCOMPARE(page.state->items()->count(), 23);
    }

    // With no list to keep, a failure takes over the whole body instead of the footer. A later
    // load that brings two empty streams replaces the error with the empty view.
    void aFirstFailureShowsTheErrorViewUntilRetried()
    {
        Page page;
        auto &api = KelvuTest::api();
        api.enqueueReply(articlesPath, FakeReply::failure(500, QStringLiteral("标签服务繁忙")));
        // The other stream answers: were it to fail as well, the failure that came first would show.
        api.enqueueReply(videosPath, stream(1, {}));
        page.load(true);
        QCOMPARE(page.state->body(), ListBody::Error);
        QCOMPARE(page.state->error(), QStringLiteral("标签服务繁忙"));

        page.firstPage({}, {});
        QCOMPARE(page.state->body(), ListBody::Empty);
        QVERIFY(!page.state->hasMore());
    }

    void aGonePageDropsTheReply()
    {
        Page page;
        auto &api = KelvuTest::api();
        api.holdReplies(articlesPath);
        api.enqueueReply(articlesPath, stream(0, ids(100, 20)));
        api.enqueueReply(videosPath, stream(1, {}));
        auto loading = page.state->load(true);
        QVERIFY(api.waitForRequests(articlesPath, 1));
        // The running load is held by the test and not by the state, so it can still be awaited
        // after the state is gone. There is nothing left to compare: the test passes if the reply
        // arrives and the load ends without touching the destroyed state.
        page.state.reset();
        api.releaseAllHeld(articlesPath);
        KELVU_AWAIT(std::move(loading));
        api.stopHolding(articlesPath);
    }
};

KELVU_TEST_MAIN(TestTagArticlesPageState)
#include "tst_tag_articles_page_state.moc"
