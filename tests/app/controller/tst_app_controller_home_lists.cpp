/*
 * Checks how AppController fills and refreshes its home recommendations, category contents, hot
 * rankings and category tree, with KelvuTest::api() playing the service. Lists are written as key
 * strings such as "1:3 0:7", turned into cards or replies by the helpers and back into strings for
 * comparison. The tests of the list functions call those directly; the others queue a reply, run a
 * controller operation and compare what it left behind. Where timing matters, replies are held so
 * that a second operation can start while the first waits.
 */
#include "app/controller/controller_fixture.h"

#include <QSignalSpy>

using namespace ControllerTest;

namespace {

// Home and category contents share this path and differ in the category query, -1 for home and the
// category's id otherwise, so a hold or a request count on it covers both.
const QString recommendPath = QStringLiteral("/v1/recommend/get");
const QString rankingsPath = QStringLiteral("/v1/leaderboards/hot");
const QString categoriesPath = QStringLiteral("/v1/category/all");

// "1:1 0:2": cards of those keys (type:id), each titled as given.
QList<ContentPreview> cards(const QString &keyList, const QString &title = QStringLiteral("old"))
{
    QList<ContentPreview> list;
    for (const QString &key : keyList.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        ContentPreview::Fields fields;
        fields.type = key.section(QLatin1Char(':'), 0, 0).toInt();
        fields.id = key.section(QLatin1Char(':'), 1, 1).toLongLong();
        fields.title = title;
        list.append(ContentPreview(fields));
    }
    return list;
}

// count keys of the type from the id on.
QString range(int type, int from, int count)
{
    QStringList keys;
    for (int id = from; id < from + count; ++id)
        keys.append(QStringLiteral("%1:%2").arg(type).arg(id));
    return keys.join(QLatin1Char(' '));
}

// Order and repeats survive in the string, so comparing two of them checks the sequence as well as
// the members.
QString keys(const QList<ContentPreview> &list)
{
    QStringList keys;
    for (const ContentPreview &item : list)
        keys.append(ContentListModel::keyOf(item));
    return keys.join(QLatin1Char(' '));
}

FakeReply batch(const QString &keyList)
{
    Json list = Json::array();
    for (const ContentPreview &card : cards(keyList)) {
        Json item = Json::object();
        item["id"] = card.id();
        item["type"] = card.type();
        item["title"] = "卡片";
        list.push_back(item);
    }
    Json data = Json::object();
    data["list"] = list;
    return FakeReply::envelope(data);
}

} // namespace

class TestAppControllerHomeLists : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and before each data row, which the absolute
    // request counts below rely on: both rows of homeGuards() expect exactly one.
    void init() { KelvuTest::api().reset(); }

    // Merging puts the batch first in its own order, then the shown items whose keys the batch
    // lacks, and cuts the result at 100. In the first row 1:3 and 1:1 lead, and 1:2 and 1:4 follow
    // in their old order.
    void mergeRecommendations_data()
    {
        QTest::addColumn<QString>("fresh");
        QTest::addColumn<QString>("old");
        QTest::addColumn<QString>("merged");

        QTest::newRow("only items already shown move up in the batch's order")
            << "1:3 1:1" << "1:1 1:2 1:3 1:4" << "1:3 1:1 1:2 1:4";
        // 10 + 95 = 105 items, so the last five, 1:91 to 1:95, fall off the end.
        QTest::newRow("95 shown and 10 new keep the 10 and the first 90")
            << range(1, 1000, 10) << range(1, 1, 95) << range(1, 1000, 10) + ' ' + range(1, 1, 90);
        // 10 + 90 = 100 sits right on the limit; a cut made one item early would show here.
        QTest::newRow("exactly 100 are all kept")
            << range(1, 1000, 10) << range(1, 1, 90) << range(1, 1000, 10) + ' ' + range(1, 1, 90);
        // 1:0 goes from the batch and 0:0 from the shown items, whereas appending leaves an id 0
        // in the old list alone.
        QTest::newRow("id 0 is dropped from both") << "1:0 1:5" << "1:1 0:0" << "1:5 1:1";
        QTest::newRow("the same id of another type is another item") << "0:7" << "1:7" << "0:7 1:7";
        QTest::newRow("repeats in the batch: the first wins") << "1:2 1:2 1:1" << "1:1" << "1:2 1:1";
    }
    void mergeRecommendations()
    {
        QFETCH(QString, fresh);
        QFETCH(QString, old);
        QFETCH(QString, merged);

        const QList<ContentPreview> result =
            AppController::mergeRecommendations(cards(fresh, QStringLiteral("fresh")), cards(old));
        QCOMPARE(keys(result), merged);
        // A refreshed copy replaces the old one.
        const QStringList freshKeys = fresh.split(QLatin1Char(' '));
        for (const ContentPreview &item : result)
            QCOMPARE(item.title(), freshKeys.contains(ContentListModel::keyOf(item)) ? QStringLiteral("fresh") : QStringLiteral("old"));
    }

    // Appending is the mirror of merging: the old list stays in front, unknown items of the batch
    // go to the end, and a result above 100 loses items from the front.
    void appendRecommendations_data()
    {
        QTest::addColumn<QString>("old");
        QTest::addColumn<QString>("fresh");
        QTest::addColumn<QString>("appended");

        // 95 + 10 = 105, so the first five, 1:1 to 1:5, go and 1:6 leads.
        QTest::newRow("95 shown and 10 new keep the last 100")
            << range(1, 1, 95) << range(1, 1000, 10) << range(1, 6, 90) + ' ' + range(1, 1000, 10);
        QTest::newRow("exactly 100 are all kept")
            << range(1, 1, 90) << range(1, 1000, 10) << range(1, 1, 90) + ' ' + range(1, 1000, 10);
        // 1:0 has no id, 1:2 is held already and the second 1:3 repeats the first. 0:1 is added,
        // because its type sets it apart from 1:1.
        QTest::newRow("known keys, id 0 and repeats are not added")
            << "1:1 1:2" << "1:0 1:2 1:3 1:3 0:1" << "1:1 1:2 1:3 0:1";
        // Filtering applies to the batch alone: the id 0 and the repeated 1:1 of the old list
        // stay.
        QTest::newRow("the old list is kept as it is") << "1:0 1:1 1:1" << "1:2" << "1:0 1:1 1:1 1:2";
    }
    void appendRecommendations()
    {
        QFETCH(QString, old);
        QFETCH(QString, fresh);
        QFETCH(QString, appended);

        const QList<ContentPreview> result =
            AppController::appendRecommendations(cards(old), cards(fresh, QStringLiteral("fresh")));
        QCOMPARE(keys(result), appended);
        const QStringList oldKeys = old.split(QLatin1Char(' '));
        for (const ContentPreview &item : result)
            QCOMPARE(item.title(), oldKeys.contains(ContentListModel::keyOf(item)) ? QStringLiteral("old") : QStringLiteral("fresh"));
    }

    void freshCount_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("fresh");
        QTest::addColumn<int>("count");

        QTest::newRow("only items shown") << "1:1 1:2" << "1:2 1:1" << 0;
        // Both copies of 1:2 count although merging would keep one, so the count can be larger
        // than the number of items gained.
        QTest::newRow("repeats in the batch each count") << "1:1" << "1:2 1:2 1:1" << 2;
        QTest::newRow("id 0 does not count") << "" << "1:0 1:3" << 1;
        QTest::newRow("another type is new") << "1:7" << "0:7" << 1;
    }
    void freshCount()
    {
        QFETCH(QString, shown);
        QFETCH(QString, fresh);
        QTEST(AppController::freshCount(cards(fresh), cards(shown)), "count");
    }

    // A refresh reports how many items are new and merges; a failed one keeps the items and its text stays
    // until the next home request starts.
    void refreshHome()
    {
        Fixture f;
        auto &api = KelvuTest::api();
        AppController &controller = *f.controller;
        QSignalSpy changed(&controller, &AppController::changed);

        api.enqueueReply(recommendPath, batch(QStringLiteral("1:1 1:2 1:3")));
        // With nothing shown yet the three items are new. Of the next batch 1:3 and 1:1 are known,
        // which leaves 1:4 and a count of 1.
        QCOMPARE(KELVU_AWAIT(controller.refreshHome()), 3);
        api.enqueueReply(recommendPath, batch(QStringLiteral("1:3 1:4 1:1")));
        QCOMPARE(KELVU_AWAIT(controller.refreshHome()), 1);
        QCOMPARE(keys(controller.homeItems()), QStringLiteral("1:3 1:4 1:1 1:2"));
        // Two refreshes gave four signals; the failed one further down adds two more, so a failure
        // is announced as well.
        QCOMPARE(changed.size(), 4);
        QCOMPARE(api.lastRequest(recommendPath).queryValue(QStringLiteral("category")), QStringLiteral("-1"));

        api.enqueueReply(recommendPath, FakeReply::failure(2, QStringLiteral("推荐服务繁忙")));
        // 0 is also what a batch without news gives, so a caller has to read homeError() to tell a
        // failure apart.
        QCOMPARE(KELVU_AWAIT(controller.refreshHome()), 0);
        QCOMPARE(keys(controller.homeItems()), QStringLiteral("1:3 1:4 1:1 1:2"));
        QCOMPARE(controller.homeError(), std::optional<QString>(QStringLiteral("推荐服务繁忙")));
        QCOMPARE(controller.homeModel()->errorText(), QStringLiteral("推荐服务繁忙"));
        QVERIFY(!controller.homeLoading());
        QCOMPARE(changed.size(), 6);

        api.holdReplies(recommendPath);
        api.enqueueReply(recommendPath, batch(QStringLiteral("1:9 1:4")));
        // The task runs up to its request before control returns here, so the loading flag is up
        // and the old error is gone while the reply is still held.
        auto more = controller.loadMoreHome();
        QVERIFY(controller.homeLoadingMore());
        QVERIFY(!controller.homeError());
        QVERIFY(api.waitForRequests(recommendPath, 4));
        api.releaseAllHeld(recommendPath);
        KELVU_AWAIT(std::move(more));
        QCOMPARE(keys(controller.homeItems()), QStringLiteral("1:3 1:4 1:1 1:2 1:9"));
        QVERIFY(!controller.homeLoadingMore());
    }

    // A home refresh and a home load-more exclude each other and themselves, without a request or a change.
    void homeGuards_data()
    {
        QTest::addColumn<bool>("refreshFirst");
        QTest::newRow("refresh running") << true;
        QTest::newRow("load-more running") << false;
    }
    void homeGuards()
    {
        QFETCH(bool, refreshFirst);
        Fixture f;
        auto &api = KelvuTest::api();
        AppController &controller = *f.controller;
        api.setReply(recommendPath, batch(QStringLiteral("1:1")));
        api.holdReplies(recommendPath);
        std::optional<QCoro::Task<>> running;
        // refreshHome() gives a count, so a small coroutine awaits it and drops the value to fit
        // Task<>. The controller is a parameter, not a capture: parameters are kept in the
        // coroutine's frame, whereas captures would die with the temporary lambda while the task
        // is still suspended.
        if (refreshFirst)
            running.emplace([](AppController &c) -> QCoro::Task<> { co_await c.refreshHome(); }(controller));
        else
            running.emplace(controller.loadMoreHome());
        QVERIFY(api.waitForRequests(recommendPath, 1));
        // Made after the first operation has started, so that signals from that start are not
        // counted.
        QSignalSpy changed(&controller, &AppController::changed);

        // Both calls must finish while the first reply is still held. A call that sent its own
        // request would wait here for a reply that is released further down.
        QCOMPARE(KELVU_AWAIT(controller.refreshHome()), 0);
        KELVU_AWAIT(controller.loadMoreHome());
        QCOMPARE(changed.size(), 0);
        QCOMPARE(api.requestCount(recommendPath), 1);

        api.releaseAllHeld(recommendPath);
        KELVU_AWAIT(std::move(*running));
        QCOMPARE(keys(controller.homeItems()), QStringLiteral("1:1"));
    }

    // Another category replaces the items as delivered; the one shown merges the batch in front.
    void categoryContents()
    {
        Fixture f;
        auto &api = KelvuTest::api();
        AppController &controller = *f.controller;

        api.enqueueReply(recommendPath, batch(QStringLiteral("0:1 0:2")));
        KELVU_AWAIT(controller.loadCategoryContents(5));
        QCOMPARE(api.lastRequest(recommendPath).queryValue(QStringLiteral("category")), QStringLiteral("5"));
        QCOMPARE(controller.shownCategoryId(), std::optional<qint64>(5));
        // Category 5 is still the one shown, so 0:3 and 0:1 go in front and 0:2 stays behind them.
        api.enqueueReply(recommendPath, batch(QStringLiteral("0:3 0:1")));
        KELVU_AWAIT(controller.loadCategoryContents(5));
        QCOMPARE(keys(controller.categoryItems()), QStringLiteral("0:3 0:1 0:2"));

        api.enqueueReply(recommendPath, batch(QStringLiteral("1:8 1:9")));
        KELVU_AWAIT(controller.loadCategoryContents(6));
        QCOMPARE(keys(controller.categoryItems()), QStringLiteral("1:8 1:9"));
        QCOMPARE(controller.shownCategoryId(), std::optional<qint64>(6));

        const int requests = api.requestCount(recommendPath);
        KELVU_AWAIT(controller.loadMoreCategoryContents(5));
        QCOMPARE(api.requestCount(recommendPath), requests);

        api.enqueueReply(recommendPath, FakeReply::failure(2, QStringLiteral("分类不存在")));
        // The shown category changes when contents arrive, not when they are asked for, so after
        // this failure the id and the items still belong together.
        KELVU_AWAIT(controller.loadCategoryContents(7));
        QCOMPARE(controller.categoryError(), std::optional<QString>(QStringLiteral("分类不存在")));
        QCOMPARE(controller.shownCategoryId(), std::optional<qint64>(6));
        QCOMPARE(keys(controller.categoryItems()), QStringLiteral("1:8 1:9"));
        QVERIFY(!controller.categoryLoading());
    }

    // A load-more whose reply comes after another category became the shown one changes nothing.
    void categoryLoadMoreForAnotherCategory()
    {
        Fixture f;
        auto &api = KelvuTest::api();
        AppController &controller = *f.controller;
        api.enqueueReply(recommendPath, batch(QStringLiteral("0:1")));
        KELVU_AWAIT(controller.loadCategoryContents(5));

        api.holdReplies(recommendPath);
        api.enqueueReply(recommendPath, batch(QStringLiteral("0:2")));
        auto more = controller.loadMoreCategoryContents(5);
        QVERIFY(api.waitForRequests(recommendPath, 2));
        // A load of the category whose load-more runs is refused.
        KELVU_AWAIT(controller.loadCategoryContents(5));
        QCOMPARE(api.requestCount(recommendPath), 2);

        api.enqueueReply(recommendPath, batch(QStringLiteral("1:9")));
        auto other = controller.loadCategoryContents(6);
        QVERIFY(api.waitForRequests(recommendPath, 3));
        // Held replies are numbered in request order: 1 is the load of category 6, 0 the load-more
        // of 5 that is released afterwards.
        api.releaseHeld(recommendPath, 1);
        KELVU_AWAIT(std::move(other));
        QCOMPARE(controller.shownCategoryId(), std::optional<qint64>(6));

        // This brings 0:2 of category 5, which must not be added behind 1:9 of category 6. The
        // loading-more flag still has to fall even though the items are dropped.
        api.releaseHeld(recommendPath, 0);
        KELVU_AWAIT(std::move(more));
        QCOMPARE(keys(controller.categoryItems()), QStringLiteral("1:9"));
        QVERIFY(!controller.categoryLoadingMore());
    }

    // Of two category loads, the one made last decides, whichever reply comes first.
    void overtakenCategoryLoad_data()
    {
        QTest::addColumn<bool>("newestFirst");
        QTest::newRow("newest reply first") << true;
        QTest::newRow("oldest reply first") << false;
    }
    void overtakenCategoryLoad()
    {
        QFETCH(bool, newestFirst);
        Fixture f;
        auto &api = KelvuTest::api();
        AppController &controller = *f.controller;
        api.holdReplies(recommendPath);
        api.enqueueReply(recommendPath, batch(QStringLiteral("0:1")));
        api.enqueueReply(recommendPath, batch(QStringLiteral("1:9")));
        // Started in this order, category 5 gets the reply with 0:1 and category 6 the one with
        // 1:9.
        auto older = controller.loadCategoryContents(5);
        auto newer = controller.loadCategoryContents(6);
        QVERIFY(api.waitForRequests(recommendPath, 2));

        api.releaseHeld(recommendPath, newestFirst ? 1 : 0);
        // The conditional moves just the task it picks, so the other is still intact for the
        // second await.
        KELVU_AWAIT(newestFirst ? std::move(newer) : std::move(older));
        // The flag follows the newest load: down once that has answered, still up when the older
        // one answers first.
        QCOMPARE(controller.categoryLoading(), !newestFirst);
        api.releaseAllHeld(recommendPath);
        KELVU_AWAIT(newestFirst ? std::move(older) : std::move(newer));

        QCOMPARE(controller.shownCategoryId(), std::optional<qint64>(6));
        QCOMPARE(keys(controller.categoryItems()), QStringLiteral("1:9"));
        QVERIFY(!controller.categoryLoading());
    }

    // Rankings and the category tree are replaced as delivered; a failure keeps them and holds its text.
    void replacedLists()
    {
        Fixture f;
        auto &api = KelvuTest::api();
        AppController &controller = *f.controller;
        QSignalSpy changed(&controller, &AppController::changed);

        api.enqueueReply(rankingsPath, batch(QStringLiteral("1:5 0:2 1:1")));
        KELVU_AWAIT(controller.loadHotRankings());
        QCOMPARE(keys(controller.hotRankings()), QStringLiteral("1:5 0:2 1:1"));
        api.enqueueReply(rankingsPath, FakeReply::failure(2, QStringLiteral("排行榜维护中")));
        KELVU_AWAIT(controller.loadHotRankings());
        QCOMPARE(keys(controller.hotRankings()), QStringLiteral("1:5 0:2 1:1"));
        QCOMPARE(controller.rankingsError(), std::optional<QString>(QStringLiteral("排行榜维护中")));

        Json child = Json::object();
        child["id"] = 11;
        child["name"] = "番剧";
        Json top = Json::object();
        top["id"] = 1;
        top["name"] = "动画";
        top["children"] = Json::array({child});
        api.enqueueReply(categoriesPath, FakeReply::envelope(Json::array({top})));
        KELVU_AWAIT(controller.loadCategories());
        // The top category and its child count as two entries and two model rows, so the tree is
        // held flattened.
        QCOMPARE(controller.categories().size(), 2);
        QCOMPARE(controller.categoriesModel()->rowCount(), 2);
        api.enqueueReply(categoriesPath, FakeReply::failure(2, QStringLiteral("分类服务繁忙")));
        KELVU_AWAIT(controller.loadCategories());
        QCOMPARE(controller.categories().size(), 2);
        QCOMPARE(controller.categoriesError(), std::optional<QString>(QStringLiteral("分类服务繁忙")));
        QVERIFY(!controller.categoriesLoading() && !controller.rankingsLoading());
        QCOMPARE(changed.size(), 8);
    }
};

KELVU_TEST_MAIN(TestAppControllerHomeLists)
#include "tst_app_controller_home_lists.moc"
