#include "app/controller/controller_fixture.h"
#include "core/config/user_preferences.h"
#include "fake_service/routes/latest_routes.h"

#include <QPointer>
#include <QSignalSpy>

using namespace ControllerTest;

namespace {

const QString feedsPath = QStringLiteral("/v1/feeds/new_reply_list");
const QString followingPath = QStringLiteral("/v1/feeds/list");
const QString searchPath = QStringLiteral("/v1/search/resource");
const QString userSearchPath = QStringLiteral("/v1/search/user");
const QString latestPath = QString::fromLatin1(LatestRoutes::feedPath);
const QString markPath = QString::fromLatin1(LatestRoutes::markPath);
const QString cancelMarkPath = QString::fromLatin1(LatestRoutes::cancelMarkPath);

QList<qint64> numbers(const QString &list)
{
    QList<qint64> ids;
    for (const QString &id : list.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        ids.append(id.toLongLong());
    return ids;
}

// "1 2 2": posts with those ids.
FakeReply postsReply(const QString &ids)
{
    Json list = Json::array();
    for (const qint64 id : numbers(ids)) {
        Json post = Json::object();
        post["id"] = id;
        post["content"] = "动态";
        list.push_back(post);
    }
    return FakeReply::envelope(Json{{"list", list}});
}

template<typename Record>
QString idsOf(const QList<Record> &records)
{
    QStringList ids;
    for (const Record &record : records)
        ids.append(QString::number(record.id()));
    return ids.join(QLatin1Char(' '));
}

// "video-1 feed-2": latest items of those stable ids, each a minute older than the one before.
FakeReply latestReply(const QString &stableIds, bool withNextBefore = true)
{
    Json list = Json::array();
    double time = 1'700'000'000;
    for (const QString &stableId : stableIds.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        Json item = Json::object();
        item["id"] = stableId.section(QLatin1Char('-'), 1).toLongLong();
        item["type"] = JsonText::toStd(stableId.section(QLatin1Char('-'), 0, 0));
        item["title"] = "标题";
        item["mark_count"] = 1;
        item["created_at_timestamp"] = time;
        time -= 60;
        list.push_back(item);
    }
    Json data{{"list", list}};
    data["next_before"] = withNextBefore ? Json(time) : Json();
    return FakeReply::envelope(data);
}

QString stableIdsOf(const QList<LatestKelvuItem> &items)
{
    QStringList ids;
    for (const LatestKelvuItem &item : items)
        ids.append(item.stableId());
    return ids.join(QLatin1Char(' '));
}

FakeReply markReply(int count, bool blocked)
{
    return FakeReply::envelope(Json{{"mark_count", count}, {"blocked", blocked}});
}

// count results from the first id on, with the total when one is given.
FakeReply searchReply(qint64 first, int count, std::optional<int> total, bool users)
{
    Json list = Json::array();
    for (qint64 id = first; id < first + count; ++id) {
        Json item{{"id", id}};
        if (users)
            item["name"] = "会员";
        else
            item["type"] = 1;
        list.push_back(item);
    }
    Json data{{"list", list}};
    if (total)
        data["total"] = *total;
    return FakeReply::envelope(data);
}

// A search of members, or of resources with the given choices.
QCoro::Task<> startSearch(AppController &controller, bool users, const QString &keyword,
                          SearchField field = SearchField::titleAndContent, SearchSort sort = SearchSort::relevance,
                          int type = -1)
{
    return users ? controller.searchUser(keyword) : controller.search(keyword, field, sort, type);
}

void startAsA(Fixture &f)
{
    f.seedTwoMembers();
    f.initialize();
}

void switchToB(Fixture &f)
{
    QCOMPARE(KelvuTest::await(f.controller->switchToAccount(Fixture::accountB())), std::optional<QString>());
}

} // namespace

class TestAppControllerTimeline : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { installTokenCheck(KelvuTest::api()); }
    void init() { resetServices(); }

    // ---- Timelines ----

    // A first page replaces the list; a further page appends the posts not yet shown, keeping repeats inside
    // the reply, and applies them as inserted rows.
    void allPosts()
    {
        Fixture f;
        auto &api = KelvuTest::api();
        AppController &controller = *f.controller;
        api.enqueueReply(feedsPath, postsReply(QStringLiteral("1 2")));
        KELVU_AWAIT(controller.loadFeeds());
        QCOMPARE(api.lastRequest(feedsPath).queryValue(QStringLiteral("page")), QStringLiteral("1"));
        QCOMPARE(idsOf(controller.feeds()), QStringLiteral("1 2"));
        QVERIFY(controller.feedsHasMore());

        QSignalSpy inserted(controller.feedsModel(), &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(controller.feedsModel(), &QAbstractItemModel::modelReset);
        api.enqueueReply(feedsPath, postsReply(QStringLiteral("2 3 3 4")));
        KELVU_AWAIT(controller.loadMoreFeeds());
        QCOMPARE(api.lastRequest(feedsPath).queryValue(QStringLiteral("page")), QStringLiteral("2"));
        QCOMPARE(idsOf(controller.feeds()), QStringLiteral("1 2 3 3 4"));
        QCOMPARE(controller.feedsModel()->rowCount(), 5);
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(reset.size(), 0);
        QCOMPARE(controller.feedsPage(), 2);
        QVERIFY(controller.feedsHasMore());

        api.enqueueReply(feedsPath, FakeReply::failure(2, QStringLiteral("动态服务繁忙")));
        KELVU_AWAIT(controller.loadMoreFeeds());
        QCOMPARE(controller.feedsError(), std::optional<QString>(QStringLiteral("动态服务繁忙")));
        QCOMPARE(controller.feedsPage(), 2);
        QCOMPARE(idsOf(controller.feeds()), QStringLiteral("1 2 3 3 4"));
        QVERIFY(!controller.feedsLoadingMore());
    }

    // A further page of repeats ends the list; so does an empty one, which does not count as a page.
    void furtherPageEndsTheList_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("page");
        QTest::newRow("only repeats") << "2 1" << 2;
        QTest::newRow("empty") << "" << 1;
    }
    void furtherPageEndsTheList()
    {
        QFETCH(QString, reply);
        QFETCH(int, page);
        Fixture f;
        auto &api = KelvuTest::api();
        api.enqueueReply(feedsPath, postsReply(QStringLiteral("1 2")));
        KELVU_AWAIT(f.controller->loadFeeds());
        api.enqueueReply(feedsPath, postsReply(reply));
        KELVU_AWAIT(f.controller->loadMoreFeeds());
        QVERIFY(!f.controller->feedsHasMore());
        QVERIFY(f.controller->feedsModel()->atEnd());
        QCOMPARE(f.controller->feedsPage(), page);
        KELVU_AWAIT(f.controller->loadMoreFeeds());
        QCOMPARE(api.requestCount(feedsPath), 2);
    }

    // Signed out, the following list is empty and ends without a request; signed in, it pages from the last
    // post's id for the member.
    void followingFeeds()
    {
        Fixture f;
        auto &api = KelvuTest::api();
        KELVU_AWAIT(f.controller->loadFollowingFeeds());
        QVERIFY(f.controller->followingFeeds().isEmpty());
        QVERIFY(!f.controller->followingHasMore());
        QCOMPARE(api.requestCount(followingPath), 0);

        f.signIn(QStringLiteral("A"), 7);
        api.enqueueReply(followingPath, postsReply(QStringLiteral("30 20")));
        KELVU_AWAIT(f.controller->loadFollowingFeeds());
        FakeRequest request = api.lastRequest(followingPath);
        QCOMPARE(request.queryValue(QStringLiteral("follow")), QStringLiteral("1"));
        QCOMPARE(request.queryValue(QStringLiteral("start_id")), QStringLiteral("-1"));
        QCOMPARE(request.queryValue(QStringLiteral("user_id")), QStringLiteral("7"));
        QVERIFY(f.controller->followingHasMore());

        api.enqueueReply(followingPath, postsReply(QStringLiteral("10")));
        KELVU_AWAIT(f.controller->loadMoreFollowingFeeds());
        QCOMPARE(api.lastRequest(followingPath).queryValue(QStringLiteral("start_id")), QStringLiteral("20"));
        QCOMPARE(idsOf(f.controller->followingFeeds()), QStringLiteral("30 20 10"));

        api.enqueueReply(followingPath, postsReply(QString()));
        KELVU_AWAIT(f.controller->loadFollowingFeeds());
        QVERIFY(f.controller->followingFeeds().isEmpty());
        QVERIFY(!f.controller->followingHasMore());
    }

    // ---- Latest content ----

    // The first page's more flag counts the items before the marked ones are left out; a further page whose
    // items are all marked (or already shown) ends the list.
    void latestMarkedItemsAreLeftOut()
    {
        UserPreferences::saveLatestMarkedIds({QStringLiteral("video-1"), QStringLiteral("feed-2"),
                                              QStringLiteral("video-3")});
        Fixture f;
        auto &latest = KelvuTest::latest();
        f.initialize();
        latest.enqueueReply(latestPath, latestReply(QStringLiteral("video-1 feed-2")));
        KELVU_AWAIT(f.controller->loadLatestItems());
        QVERIFY(f.controller->latestItems().isEmpty());
        QVERIFY(f.controller->latestHasMore());
        QCOMPARE(latest.lastRequest(latestPath).queryValue(QStringLiteral("user")), QString());

        latest.enqueueReply(latestPath, latestReply(QStringLiteral("article-9 video-3")));
        KELVU_AWAIT(f.controller->loadMoreLatestItems());
        QVERIFY(latest.lastRequest(latestPath).hasQuery(QStringLiteral("before")));
        QCOMPARE(stableIdsOf(f.controller->latestItems()), QStringLiteral("article-9"));
        QVERIFY(f.controller->latestHasMore());

        latest.enqueueReply(latestPath, latestReply(QStringLiteral("video-3 article-9 feed-2")));
        KELVU_AWAIT(f.controller->loadMoreLatestItems());
        QCOMPARE(stableIdsOf(f.controller->latestItems()), QStringLiteral("article-9"));
        QVERIFY(!f.controller->latestHasMore());
        KELVU_AWAIT(f.controller->loadMoreLatestItems());
        QCOMPARE(latest.requestCount(latestPath), 3);
    }

    // A mark updates the item or, blocked, removes it; either way the item is left out of the next load, also
    // after a restart. An unmark updates it in place and lets it come back.
    void markAndUnmark_data()
    {
        QTest::addColumn<bool>("blocked");
        QTest::newRow("not blocked") << false;
        QTest::newRow("blocked") << true;
    }
    void markAndUnmark()
    {
        QFETCH(bool, blocked);
        auto &latest = KelvuTest::latest();
        {
            Fixture f;
            f.signIn(QStringLiteral("A"), 42);
            AppController &controller = *f.controller;
            latest.enqueueReply(latestPath, latestReply(QStringLiteral("video-1 feed-2")));
            KELVU_AWAIT(controller.loadLatestItems());
            QCOMPARE(latest.lastRequest(latestPath).queryValue(QStringLiteral("user")), QStringLiteral("42"));

            QSignalSpy changed(&controller, &AppController::changed);
            latest.enqueueReply(markPath, markReply(blocked ? 5 : 3, blocked));
            const LatestMarkResult result = KELVU_AWAIT(controller.markLatestItem(controller.latestItems().at(1)));
            QCOMPARE(result.markCount, qint64(blocked ? 5 : 3));
            const Json body = latest.lastRequest(markPath).jsonBody().value();
            QCOMPARE(body, (Json{{"id", 2}, {"type", "feed"}, {"user", "42"}}));
            QCOMPARE(changed.size(), 1);
            QCOMPARE(controller.latestMarkedIds(), QStringList{QStringLiteral("feed-2")});
            if (blocked) {
                QCOMPARE(stableIdsOf(controller.latestItems()), QStringLiteral("video-1"));
            } else {
                QCOMPARE(stableIdsOf(controller.latestItems()), QStringLiteral("video-1 feed-2"));
                QVERIFY(controller.latestItems().at(1).markedByMe());
                QCOMPARE(controller.latestItems().at(1).markCount(), qint64(3));
            }

            latest.enqueueReply(latestPath, latestReply(QStringLiteral("video-1 feed-2")));
            KELVU_AWAIT(controller.loadLatestItems());
            QCOMPARE(stableIdsOf(controller.latestItems()), QStringLiteral("video-1"));
        }

        // After a restart the mark is still this installation's.
        Fixture f;
        f.signIn(QStringLiteral("A"), 42);
        AppController &controller = *f.controller;
        latest.enqueueReply(latestPath, latestReply(QStringLiteral("video-1 feed-2")));
        KELVU_AWAIT(controller.loadLatestItems());
        QCOMPARE(stableIdsOf(controller.latestItems()), QStringLiteral("video-1"));

        latest.enqueueReply(cancelMarkPath, markReply(2, true));
        LatestKelvuItem::Fields fields;
        fields.id = 1;
        fields.type = QStringLiteral("video");
        fields.markedByMe = true;
        KELVU_AWAIT(controller.unmarkLatestItem(LatestKelvuItem(fields)));
        QCOMPARE(controller.latestMarkedIds(), QStringList{QStringLiteral("feed-2")});
        QCOMPARE(stableIdsOf(controller.latestItems()), QStringLiteral("video-1"));
        QVERIFY(!controller.latestItems().at(0).markedByMe());
        QCOMPARE(controller.latestItems().at(0).markCount(), qint64(2));

        latest.enqueueReply(cancelMarkPath, markReply(0, false));
        KELVU_AWAIT(controller.unmarkLatestItem(LatestKelvuItem(LatestKelvuItem::Fields{
            .id = 2, .type = QStringLiteral("feed")})));
        QVERIFY(controller.latestMarkedIds().isEmpty());
        QCOMPARE(UserPreferences::loadLatestMarkedIds(), QStringList());
        latest.enqueueReply(latestPath, latestReply(QStringLiteral("video-1 feed-2")));
        KELVU_AWAIT(controller.loadLatestItems());
        QCOMPARE(stableIdsOf(controller.latestItems()), QStringLiteral("video-1 feed-2"));
    }

    // Marks are a member's: without a member id nothing is sent. The service's refusals reach the caller and
    // change nothing.
    void markFailures()
    {
        Fixture f;
        auto &latest = KelvuTest::latest();
        LatestKelvuItem item(LatestKelvuItem::Fields{.id = 2, .type = QStringLiteral("feed")});
        QCOMPARE(KELVU_AWAIT_FAILURE(LatestKelvuException, f.controller->markLatestItem(item)).message(),
                 QStringLiteral("请先登录后再标记"));
        QCOMPARE(KELVU_AWAIT_FAILURE(LatestKelvuException, f.controller->unmarkLatestItem(item)).message(),
                 QStringLiteral("请先登录后再操作"));
        QCOMPARE(latest.requests().size(), 0);

        f.signIn(QStringLiteral("A"), 42);
        latest.enqueueReply(markPath, FakeReply::json(Json{{"detail", "该帖子已被屏蔽"}}, 409));
        QCOMPARE(KELVU_AWAIT_FAILURE(LatestHttpException, f.controller->markLatestItem(item)).message(),
                 QStringLiteral("该帖子已被屏蔽"));
        QVERIFY(f.controller->latestMarkedIds().isEmpty());
    }

    // Only the service's own failures become the list's text; an HTTP failure reaches the caller, whose notice
    // shows its message, and leaves the list as it was.
    void latestFailures()
    {
        Fixture f;
        auto &latest = KelvuTest::latest();
        AppController &controller = *f.controller;
        latest.enqueueReply(latestPath, latestReply(QStringLiteral("video-1")));
        KELVU_AWAIT(controller.loadLatestItems());

        latest.enqueueReply(latestPath, FakeReply::failure(0, QStringLiteral("内容服务维护中")));
        KELVU_AWAIT(controller.loadMoreLatestItems());
        QCOMPARE(controller.latestError(), std::optional<QString>(QStringLiteral("内容服务维护中")));
        QVERIFY(controller.latestHasMore());

        latest.setReply(latestPath, FakeReply::raw("oops", 500));
        QCOMPARE(KELVU_AWAIT_FAILURE(LatestHttpException, controller.loadLatestItems()).message(),
                 QStringLiteral("最新内容服务不可用"));
        QVERIFY(!controller.latestLoading());
        QVERIFY(!controller.latestError());
        QCOMPARE(stableIdsOf(controller.latestItems()), QStringLiteral("video-1"));

        QPointer<PendingResult> pending(controller.startLoadMoreLatestItems());
        QSignalSpy failed(pending.get(), &PendingResult::failed);
        QVERIFY2(failed.wait(KelvuTest::defaultTimeoutMs), "the failure of the next page of the latest list");
        QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("最新内容服务不可用"));
        QVERIFY(!controller.latestLoadingMore());
    }

    // ---- The member's lists across a switch ----

    // A reply to what the previous member asked for is dropped: the list stays cleared, without a busy flag.
    void replyHeldAcrossASwitchIsDropped_data()
    {
        QTest::addColumn<bool>("following");
        QTest::newRow("following timeline") << true;
        QTest::newRow("latest list") << false;
    }
    void replyHeldAcrossASwitchIsDropped()
    {
        QFETCH(bool, following);
        Fixture f;
        startAsA(f);
        AppController &controller = *f.controller;
        FakeService &service = following ? KelvuTest::api() : KelvuTest::latest();
        const QString path = following ? followingPath : latestPath;
        service.holdReplies(path);
        service.enqueueReply(path, following ? postsReply(QStringLiteral("5 6")) : latestReply(QStringLiteral("video-5")));
        auto load = following ? controller.loadFollowingFeeds() : controller.loadLatestItems();
        QVERIFY(service.waitForRequests(path, 1));
        QVERIFY(following ? controller.followingLoading() : controller.latestLoading());

        switchToB(f);
        QVERIFY(!controller.followingLoading() && !controller.latestLoading());
        QSignalSpy changed(&controller, &AppController::changed);
        service.releaseAllHeld(path);
        KELVU_AWAIT(std::move(load));

        QVERIFY(controller.followingFeeds().isEmpty());
        QVERIFY(controller.latestItems().isEmpty());
        QVERIFY(!controller.followingLoading() && !controller.latestLoading());
        QCOMPARE(changed.size(), 0);
    }

    // Clearing the member's data lets both lists page again.
    void clearingResetsTheMoreFlags()
    {
        Fixture f;
        startAsA(f);
        auto &api = KelvuTest::api();
        api.enqueueReply(followingPath, postsReply(QString()));
        KELVU_AWAIT(f.controller->loadFollowingFeeds());
        KelvuTest::latest().enqueueReply(latestPath, latestReply(QString(), false));
        KELVU_AWAIT(f.controller->loadLatestItems());
        QVERIFY(!f.controller->followingHasMore());
        QVERIFY(!f.controller->latestHasMore());

        switchToB(f);
        QVERIFY(f.controller->followingHasMore());
        QVERIFY(f.controller->latestHasMore());
        QVERIFY(!f.controller->latestNextBefore());
    }

    // ---- Searches ----

    // Of two searches answered in reverse order only the second is stored; the first changes nothing, not
    // even the busy flag, which stays set until the second answer.
    void overtakenSearch_data()
    {
        QTest::addColumn<bool>("users");
        QTest::newRow("resources") << false;
        QTest::newRow("users") << true;
    }
    void overtakenSearch()
    {
        QFETCH(bool, users);
        Fixture f;
        auto &api = KelvuTest::api();
        AppController &controller = *f.controller;
        const QString path = users ? userSearchPath : searchPath;
        const auto start = [&](const QString &keyword) {
            return startSearch(controller, users, keyword, SearchField::title, SearchSort::newest, 1);
        };
        api.holdReplies(path);
        api.enqueueReply(path, searchReply(1, 3, 3, users));
        api.enqueueReply(path, searchReply(10, 2, 2, users));
        auto first = start(QStringLiteral(" 猫 "));
        auto second = start(QStringLiteral("狗"));
        QVERIFY(api.waitForRequests(path, 2));
        QCOMPARE(api.requestsTo(path).at(0).queryValue(users ? QStringLiteral("user") : QStringLiteral("text")),
                 QStringLiteral("猫"));

        api.releaseHeld(path, 1);
        KELVU_AWAIT(std::move(second));
        const auto ids = [&] { return users ? idsOf(controller.userSearchItems()) : idsOf(controller.searchItems()); };
        QCOMPARE(ids(), QStringLiteral("10 11"));

        // The first answer (and an error, had it been one) is dropped.
        QSignalSpy changed(&controller, &AppController::changed);
        api.releaseHeld(path, 0);
        KELVU_AWAIT(std::move(first));
        QCOMPARE(ids(), QStringLiteral("10 11"));
        QCOMPARE(changed.size(), 0);
        QCOMPARE(users ? controller.userSearchKeyword() : controller.searchKeyword(), QStringLiteral("狗"));
    }

    // While the second search runs, the first one's answer leaves its busy flag set.
    void searchStaysBusyUntilTheNewestAnswer()
    {
        Fixture f;
        auto &api = KelvuTest::api();
        AppController &controller = *f.controller;
        api.holdReplies(searchPath);
        api.enqueueReply(searchPath, searchReply(1, 3, 3, false));
        api.enqueueReply(searchPath, FakeReply::failure(2, QStringLiteral("搜索服务繁忙")));
        auto first = controller.search(QStringLiteral("猫"), SearchField::titleAndContent, SearchSort::relevance, -1);
        auto second = controller.search(QStringLiteral("狗"), SearchField::content, SearchSort::mostLiked, 0);
        QVERIFY(api.waitForRequests(searchPath, 2));
        api.releaseHeld(searchPath, 0);
        KELVU_AWAIT(std::move(first));
        QVERIFY(controller.searchLoading());
        QVERIFY(controller.searchItems().isEmpty());

        api.releaseAllHeld(searchPath);
        KELVU_AWAIT(std::move(second));
        QVERIFY(!controller.searchLoading());
        QCOMPARE(controller.searchError(), std::optional<QString>(QStringLiteral("搜索服务繁忙")));
        QCOMPARE(controller.searchField(), SearchField::content);
        QCOMPARE(controller.searchSort(), SearchSort::mostLiked);
        QCOMPARE(controller.searchType(), 0);
    }

    // A blank keyword clears the results at once, sends nothing and drops the answer of a running search.
    // Blank as the client trims: a byte-order mark and an ideographic space are blanks too.
    void blankKeywordClears_data()
    {
        QTest::addColumn<bool>("users");
        QTest::addColumn<QString>("blank");
        for (const bool users : {false, true}) {
            const char *kind = users ? "users" : "resources";
            QTest::addRow("%s: spaces and a tab", kind) << users << QStringLiteral(" \t ");
            QTest::addRow("%s: a byte-order mark", kind) << users << QStringLiteral("\uFEFF");
            QTest::addRow("%s: ideographic space and a mark", kind) << users << QStringLiteral("\u3000 \uFEFF");
        }
    }
    void blankKeywordClears()
    {
        QFETCH(bool, users);
        QFETCH(QString, blank);
        Fixture f;
        auto &api = KelvuTest::api();
        AppController &controller = *f.controller;
        const QString path = users ? userSearchPath : searchPath;
        const auto start = [&](const QString &keyword) { return startSearch(controller, users, keyword); };
        api.enqueueReply(path, searchReply(1, 2, 2, users));
        KELVU_AWAIT(start(QStringLiteral("猫")));

        api.holdReplies(path);
        api.enqueueReply(path, searchReply(5, 2, 2, users));
        auto running = start(QStringLiteral("狗"));
        QVERIFY(api.waitForRequests(path, 2));
        KELVU_AWAIT(start(blank));
        QCOMPARE(api.requestCount(path), 2);
        api.releaseAllHeld(path);
        KELVU_AWAIT(std::move(running));

        if (users) {
            QVERIFY(controller.userSearchItems().isEmpty());
            QCOMPARE(controller.userSearchKeyword(), QString());
            QVERIFY(!controller.userSearchLoading() && !controller.userSearchHasMore());
        } else {
            QVERIFY(controller.searchItems().isEmpty());
            QCOMPARE(controller.searchKeyword(), QString());
            QVERIFY(!controller.searchLoading() && !controller.searchHasMore());
        }
    }

    // With a total, more exist while page × 20 stays below it; without, after a full page.
    void searchHasMore_data()
    {
        QTest::addColumn<bool>("users");
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("lastPageItems");
        QTest::addColumn<int>("total"); // -1: none reported
        QTest::addColumn<bool>("hasMore");
        for (const bool users : {false, true}) {
            const char *kind = users ? "users" : "resources";
            QTest::addRow("%s: total 45 at page 2", kind) << users << 2 << 20 << 45 << true;
            QTest::addRow("%s: total 45 at page 3", kind) << users << 3 << 5 << 45 << false;
            QTest::addRow("%s: no total, 19 items", kind) << users << 2 << 19 << -1 << false;
            QTest::addRow("%s: no total, 20 items", kind) << users << 2 << 20 << -1 << true;
        }
    }
    void searchHasMore()
    {
        QFETCH(bool, users);
        QFETCH(int, pages);
        QFETCH(int, lastPageItems);
        QFETCH(int, total);
        QFETCH(bool, hasMore);
        Fixture f;
        auto &api = KelvuTest::api();
        AppController &controller = *f.controller;
        const QString path = users ? userSearchPath : searchPath;
        const std::optional<int> reported = total < 0 ? std::nullopt : std::optional<int>(total);
        for (int page = 1; page <= pages; ++page)
            api.enqueueReply(path, searchReply(page * 100, page == pages ? lastPageItems : 20, reported, users));

        KELVU_AWAIT(startSearch(controller, users, QStringLiteral("猫"), SearchField::title, SearchSort::relevance, 1));
        for (int page = 2; page <= pages; ++page)
            KELVU_AWAIT(users ? controller.loadMoreSearchUsers() : controller.loadMoreSearch());

        QCOMPARE(api.requestCount(path), pages);
        QCOMPARE(api.lastRequest(path).queryValue(QStringLiteral("page")), QString::number(pages));
        QCOMPARE(api.lastRequest(path).queryValue(QStringLiteral("size")), QStringLiteral("20"));
        QCOMPARE(users ? controller.userSearchHasMore() : controller.searchHasMore(), hasMore);
        QCOMPARE(users ? controller.userSearchPage() : controller.searchPage(), pages);
        QCOMPARE(int(users ? controller.userSearchItems().size() : controller.searchItems().size()),
                 (pages - 1) * 20 + lastPageItems);
    }

    // A further page drops results already held: cards by type and id, members by id; a failed page keeps the
    // page number, so scrolling asks for it again.
    void searchLoadMoreDropsRepeats()
    {
        Fixture f;
        auto &api = KelvuTest::api();
        AppController &controller = *f.controller;
        Json first = Json::array();
        for (int id = 1; id <= 20; ++id)
            first.push_back(Json{{"id", id}, {"type", 1}});
        api.enqueueReply(searchPath, FakeReply::envelope(Json{{"list", first}}));
        KELVU_AWAIT(controller.search(QStringLiteral("猫"), SearchField::title, SearchSort::relevance, -1));
        api.enqueueReply(searchPath, FakeReply::envelope(Json{{"list", Json::array({Json{{"id", 20}, {"type", 1}},
                                                                                 Json{{"id", 20}, {"type", 0}},
                                                                                 Json{{"id", 21}, {"type", 1}},
                                                                                 Json{{"id", 21}, {"type", 1}}})}}));
        KELVU_AWAIT(controller.loadMoreSearch());
        QCOMPARE(controller.searchItems().size(), 22);
        QCOMPARE(ContentListModel::keyOf(controller.searchItems().at(20)), QStringLiteral("0:20"));

        api.enqueueReply(userSearchPath, searchReply(1, 20, std::nullopt, true));
        KELVU_AWAIT(controller.searchUser(QStringLiteral("猫")));
        api.enqueueReply(userSearchPath, FakeReply::failure(2, QStringLiteral("用户服务繁忙")));
        KELVU_AWAIT(controller.loadMoreSearchUsers());
        QCOMPARE(controller.userSearchError(), std::optional<QString>(QStringLiteral("用户服务繁忙")));
        QCOMPARE(controller.userSearchPage(), 1);
        api.enqueueReply(userSearchPath, searchReply(20, 3, std::nullopt, true));
        KELVU_AWAIT(controller.loadMoreSearchUsers());
        QCOMPARE(api.lastRequest(userSearchPath).queryValue(QStringLiteral("page")), QStringLiteral("2"));
        QCOMPARE(idsOf(controller.userSearchItems()).split(QLatin1Char(' ')).size(), 22);
        QVERIFY(!controller.userSearchError());
    }
};

KELVU_TEST_MAIN(TestAppControllerTimeline)
#include "tst_app_controller_timeline.moc"
