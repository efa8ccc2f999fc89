/*
 * Drives the Discover page's state over a controller and a fake service, and checks which request
 * each swipe, tap, refresh or retry leads to and what the page then shows. A case sets or queues
 * replies, builds a Page, acts on its state, then compares request counts with the state's and the
 * controller's values. Section 0 is the recommendations, 1 the rankings and 2 the categories; a
 * category's contents come from the same path as the recommendations and differ by the "category"
 * query value. The service is shared by all cases, so it is reset before each one, while the
 * controller and the state are built anew.
 */
#include "app/controller/controller_fixture.h"
#include "features/discover/discover_page_state.h"

#include <QSignalSpy>

using namespace ControllerTest;

namespace {

const QString recommendPath = QStringLiteral("/v1/recommend/get");
const QString rankingsPath = QStringLiteral("/v1/leaderboards/hot");
const QString categoriesPath = QStringLiteral("/v1/category/all");

// A batch of cards by key ("1:3 0:4": type:id).
FakeReply batch(const QString &keyList)
{
    Json list = Json::array();
    // Empty parts are skipped, so an empty key list gives a valid reply with no cards. "1:3 0:4"
    // gives two cards, type 1 with id 3 and type 0 with id 4.
    for (const QString &key : keyList.split(u' ', Qt::SkipEmptyParts)) {
        Json item = Json::object();
        item["type"] = key.section(u':', 0, 0).toInt();
        item["id"] = key.section(u':', 1, 1).toLongLong();
        // The same title for every card, so cards in these tests differ by type and id alone.
        item["title"] = "卡片";
        list.push_back(item);
    }
    Json data = Json::object();
    data["list"] = list;
    return FakeReply::envelope(data);
}

// The order matters: 7 comes first, so it is the category the page chooses by itself, and 8 is the
// one the cases pick by hand to tell the two apart.
FakeReply tree()
{
    return FakeReply::envelope(Json::parse(R"({"list": [
        {"id": 7, "name": "动画", "children": [{"id": 71, "name": "短片"}]},
        {"id": 8, "name": "音乐"}]})"));
}

QString categoryOf(const FakeRequest &request)
{
    return request.queryValue(QStringLiteral("category"));
}

// The page state over the controller, with the swipe laid out 100 units a section.
struct Page
{
    // Declared before the state, so it is destroyed after it: the state is given a plain pointer
    // to this fixture's controller.
    Fixture fixture;
    // Held by pointer so that a case can destroy the state while the controller lives on.
    std::unique_ptr<DiscoverPageState> state = std::make_unique<DiscoverPageState>();

    Page()
    {
        state->setController(fixture.controller.get());
        // With this width section n rests at offset n * 100, which the offsets in the cases count
        // on.
        state->setSwipeWidth(100);
    }
    AppController &controller() { return *fixture.controller; }
    // A swipe by hand that comes to rest on the section.
    void swipeTo(int section)
    {
        // Moving is set before the offset, so that the new offset does not settle the section
        // until the finger lifts; the last call is what settles it.
        state->setMoving(true);
        state->setSwipeOffset(section * 100.0);
        state->setMoving(false);
    }
};

} // namespace

class TestDiscoverPageState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Replies set with setReply would otherwise stay in the shared service and answer the next
    // case.
    void init()
    {
        KelvuTest::api().reset();
        KelvuTest::api().clearReply(recommendPath);
        KelvuTest::api().clearReply(categoriesPath);
        KelvuTest::api().clearReply(rankingsPath);
    }

    // The fresh count changes only after a refresh that found something new; every refresh scrolls back up.
    void theFreshCountIsTheLastRefreshThatAddedAny()
    {
        Page page;
        auto &api = KelvuTest::api();
        QSignalSpy toTop(page.state.get(), &DiscoverPageState::scrollHomeToTopRequested);
        // The replies are used in order, one for each refresh. The first adds 2 cards; the second
        // adds 10, 11 and 12 but repeats 1, so 3 are new and the list holds 5; the third repeats
        // two known cards and leaves the count at 3; the fourth adds one.
        api.enqueueReply(recommendPath, batch(QStringLiteral("1:1 1:2")));
        api.enqueueReply(recommendPath, batch(QStringLiteral("1:10 1:11 1:12 1:1")));
        api.enqueueReply(recommendPath, batch(QStringLiteral("1:10 1:2")));
        api.enqueueReply(recommendPath, batch(QStringLiteral("0:10")));

        KELVU_AWAIT(page.state->refreshHome());
        QCOMPARE(page.state->freshCount(), 2);
        KELVU_AWAIT(page.state->refreshHome());
        QCOMPARE(page.state->freshCount(), 3);
        QCOMPARE(page.controller().homeItems().size(), 5);
        KELVU_AWAIT(page.state->refreshHome());
        QCOMPARE(page.state->freshCount(), 3);
        // An article with a video's id is new.
        KELVU_AWAIT(page.state->refreshHome());
        QCOMPARE(page.state->freshCount(), 1);
        // Four refreshes, four scrolls: the third one counts too, though it brought nothing new.
        QCOMPARE(toTop.size(), 4);

        page.state->junctionTapped();
        // Checked without waiting, so the scroll must be asked for within the tap itself; the
        // request is given time to arrive.
        QCOMPARE(toTop.size(), 5);
        QVERIFY(api.waitForRequests(recommendPath, 5));
    }

    // Sections passed on the way to a tapped label, or under a moving finger, load nothing.
    void onlyASettledSectionLoads()
    {
        Page page;
        auto &api = KelvuTest::api();
        api.setReply(rankingsPath, batch(QStringLiteral("1:1")));
        api.setReply(categoriesPath, tree());
        api.setReply(recommendPath, batch(QStringLiteral("1:5")));
        QSignalSpy requested(page.state.get(), &DiscoverPageState::sectionRequested);

        // Selecting asks the view to move and leaves the index alone; the index follows once the
        // offset reaches the target.
        page.state->selectSection(2);
        QCOMPARE(requested.size(), 1);
        QCOMPARE(requested.first().first().toInt(), 2);
        // 100 is exactly where section 1 rests, yet it must not settle there, because the target
        // is still section 2.
        for (const qreal offset : {0.0, 50.0, 100.0, 150.0})
            page.state->setSwipeOffset(offset);
        QCOMPARE(page.state->sectionIndex(), 0);
        page.state->setSwipeOffset(200);
        QCOMPARE(page.state->sectionIndex(), 2);
        // Settling on the categories loads the tree and then its first category, whose contents
        // use this path. No request for the rankings shows that section 1 was passed over.
        QVERIFY(api.waitForRequests(recommendPath, 1));
        QCOMPARE(api.requestCount(rankingsPath), 0);

        page.state->setMoving(true);
        // The same offset that rests on section 1 changes nothing while the finger is down; the
        // index moves from 2 to 1 when moving ends.
        page.state->setSwipeOffset(100);
        QCOMPARE(page.state->sectionIndex(), 2);
        page.state->setMoving(false);
        QCOMPARE(page.state->sectionIndex(), 1);
        QVERIFY(api.waitForRequests(rankingsPath, 1));

        // Loaded once; a later visit finds it filled.
        QVERIFY(KelvuTest::waitUntil([&] { return !page.controller().hotRankings().isEmpty(); }));
        page.swipeTo(0);
        page.swipeTo(1);
        // A load would have begun at once.
        QVERIFY(!page.controller().rankingsLoading());
        QCOMPARE(api.requestCount(rankingsPath), 1);
    }

    void theFirstVisitToCategoriesChoosesTheFirst()
    {
        Page page;
        auto &api = KelvuTest::api();
        api.setReply(categoriesPath, tree());
        api.setReply(recommendPath, batch(QStringLiteral("0:3")));
        // The tree is loaded beforehand, so the visit has a first category to choose at once, and
        // the tree's request count must stay at 1.
        KELVU_AWAIT(page.controller().loadCategories());
        QSignalSpy selected(page.state.get(), &DiscoverPageState::selectedCategoryChanged);

        page.swipeTo(2);
        QCOMPARE(selected.size(), 1);
        QCOMPARE(page.state->selectedCategoryId(), std::optional<qint64>(7));
        QVERIFY(api.waitForRequests(recommendPath, 1));
        QCOMPARE(categoryOf(api.lastRequest(recommendPath)), QStringLiteral("7"));
        QCOMPARE(api.requestCount(categoriesPath), 1);

        // The first load has to end here, or the check after the second visit would see that load
        // and not a new one.
        QVERIFY(KelvuTest::waitUntil([&] { return !page.controller().categoryLoading(); }));
        page.swipeTo(0);
        page.swipeTo(2);
        QVERIFY(!page.controller().categoryLoading());
        QCOMPARE(api.requestCount(recommendPath), 1);
        // Coming back keeps category 7 and its contents: no second request and no second signal.
        QCOMPARE(selected.size(), 1);

        // The selected chip again: another batch of it.
        KELVU_AWAIT(page.state->selectCategory(7));
        QCOMPARE(api.requestCount(recommendPath), 2);
        KELVU_AWAIT(page.state->selectCategory(8));
        QCOMPARE(page.state->selectedCategoryId(), std::optional<qint64>(8));
        QCOMPARE(categoryOf(api.lastRequest(recommendPath)), QStringLiteral("8"));
        // One signal for 7 and one for 8; choosing 7 again asked for a new batch without a change
        // of selection.
        QCOMPARE(selected.size(), 2);
    }

    // A category tree that does not load leaves nothing chosen; refreshing the section asks for the tree again.
    void aFailedTreeIsRetriedByTheRefresh()
    {
        Page page;
        auto &api = KelvuTest::api();
        api.setReply(categoriesPath, FakeReply::failure(500, QStringLiteral("分区服务繁忙")));
        page.swipeTo(2);
        QVERIFY(KelvuTest::waitUntil([&] { return page.state->categoryGridHasError(); }));
        QCOMPARE(page.state->categoryGridError(), QStringLiteral("分区服务繁忙"));
        QVERIFY(!page.state->categoryGridLoading());
        QVERIFY(!page.state->categorySelected());

        api.setReply(categoriesPath, tree());
        // Unlike a visit or a retry, a refresh loads the tree without choosing a category, so no
        // contents are requested.
        KELVU_AWAIT(page.state->refreshActiveTab());
        QCOMPARE(api.requestCount(categoriesPath), 2);
        QVERIFY(!page.state->categoryGridHasError());
        QVERIFY(!page.state->categorySelected());
        QCOMPARE(api.requestCount(recommendPath), 0);

        // The contents' error comes before the tree's.
        api.setReply(recommendPath, FakeReply::failure(500, QStringLiteral("内容服务繁忙")));
        KELVU_AWAIT(page.state->selectCategory(7));
        QCOMPARE(page.state->categoryGridError(), QStringLiteral("内容服务繁忙"));
    }

    // The section's "重试" after a failed tree loads it and chooses its first category, as a visit does; after
    // failed contents it asks for the chosen category's again.
    void theRetryLoadsWhatFailed()
    {
        Page page;
        auto &api = KelvuTest::api();
        api.setReply(categoriesPath, FakeReply::failure(500, QStringLiteral("分区服务繁忙")));
        page.swipeTo(2);
        QVERIFY(KelvuTest::waitUntil([&] { return page.state->categoryGridHasError(); }));

        api.setReply(categoriesPath, tree());
        api.setReply(recommendPath, batch(QStringLiteral("1:3 0:4")));
        // The tree failed, so nothing is chosen yet: the retry loads the tree, chooses 7 and asks
        // for its contents, the first request on that path.
        page.state->retryCategories();
        QVERIFY(KelvuTest::waitUntil([&] { return api.requestCount(recommendPath) == 1; }));
        QCOMPARE(page.state->selectedCategoryId(), std::optional<qint64>(7));
        QVERIFY(KelvuTest::waitUntil([&] { return !page.state->categoryGridLoading(); }));
        QVERIFY(!page.state->categoryGridHasError());

        api.setReply(recommendPath, FakeReply::failure(500, QStringLiteral("内容服务繁忙")));
        KELVU_AWAIT(page.state->selectCategory(8));
        QCOMPARE(page.state->categoryGridError(), QStringLiteral("内容服务繁忙"));
        api.setReply(recommendPath, batch(QStringLiteral("1:5")));
        page.state->retryCategories();
        // The third request for contents: 7's, then 8's that failed, then this retry, which stays
        // with 8 and leaves the tree's count at 2.
        QVERIFY(KelvuTest::waitUntil([&] { return api.requestCount(recommendPath) == 3; }));
        QCOMPARE(categoryOf(api.lastRequest(recommendPath)), QStringLiteral("8"));
        QCOMPARE(api.requestCount(categoriesPath), 2);
    }

    // An empty category means that the query value is not compared. The recommendations send -1
    // there, which tells them from a category's contents on the same path.
    void theRefreshFollowsTheSettledSection_data()
    {
        QTest::addColumn<int>("section");
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("category");
        QTest::newRow("推荐") << 0 << false << recommendPath << "-1";
        QTest::newRow("排行") << 1 << false << rankingsPath << "";
        QTest::newRow("分区 without a category") << 2 << false << categoriesPath << "";
        QTest::newRow("分区 with a category") << 2 << true << recommendPath << "8";
    }
    void theRefreshFollowsTheSettledSection()
    {
        QFETCH(int, section);
        QFETCH(bool, chosen);
        QFETCH(QString, path);
        QFETCH(QString, category);
        Page page;
        auto &api = KelvuTest::api();
        // Filled, so that settling loads nothing of its own.
        api.setReply(rankingsPath, batch(QStringLiteral("1:1")));
        api.setReply(categoriesPath, tree());
        api.setReply(recommendPath, batch(QStringLiteral("1:2")));
        // Loading the rankings first means that settling on section 1 finds them filled and asks
        // for nothing.
        KELVU_AWAIT(page.controller().loadHotRankings());
        // Choosing 8 makes the refresh go to that category's contents. In the row without a
        // category the tree is empty, so the visit finds none to choose and the refresh goes to
        // the tree.
        if (chosen)
            KELVU_AWAIT(page.state->selectCategory(8));
        else if (section == 2)
            api.setReply(categoriesPath, FakeReply::envelope(Json::parse(R"({"list": []})")));
        page.swipeTo(section);
        AppController &c = page.controller();
        // Loads started by settling must end before the requests are cleared, so that the single
        // request counted below is the refresh's own.
        QVERIFY(KelvuTest::waitUntil([&] { return !c.categoriesLoading() && !c.categoryLoading(); }));
        api.clearRequests();

        KELVU_AWAIT(page.state->refreshActiveTab());
        QCOMPARE(api.requests().size(), 1);
        QCOMPARE(api.requests().first().path, path);
        if (!category.isEmpty())
            QCOMPARE(categoryOf(api.requests().first()), category);
    }

    // A reply after the page is gone changes the controller's list and nothing of the page.
    void aGonePageDropsItsPartOfTheReply()
    {
        Page page;
        auto &api = KelvuTest::api();
        api.holdReplies(recommendPath);
        api.enqueueReply(recommendPath, batch(QStringLiteral("1:1 1:2")));
        // Kept and not awaited, so that the page can be destroyed while its refresh is still
        // waiting for the held reply.
        auto refreshing = page.state->refreshHome();
        QVERIFY(api.waitForRequests(recommendPath, 1));
        page.state.reset();
        api.releaseAllHeld(recommendPath);
        // The refresh must still run to its end without the state; the controller outlives it and
        // takes in both cards.
        KELVU_AWAIT(std::move(refreshing));
        QCOMPARE(page.controller().homeItems().size(), 2);
        api.stopHolding(recommendPath);
    }
};

KELVU_TEST_MAIN(TestDiscoverPageState)
#include "tst_discover_page_state.moc"
