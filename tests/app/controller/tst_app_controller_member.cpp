/*
 * Checks the member side of AppController: history, favourite folders and their items, the day's
 * sign-in, backpack, level thresholds and submission counts, with KelvuTest::api() playing the
 * service. errorPolicies() runs one table of operations against a failing service and checks where
 * the error ends up; the other tests follow paging cursors, late replies and a change of member in
 * detail. Replies are built by the helpers from short key or id strings, queued before the
 * operation that consumes them, and held where a test has to look at a running operation.
 */
#include "app/controller/controller_fixture.h"

#include <QSignalSpy>
#include <functional>

using namespace ControllerTest;

using Call = std::function<QCoro::Task<>(AppController &)>;
using ErrorOf = std::function<std::optional<QString>(const AppController &)>;
// Test data columns are stored as QVariant, which takes a custom type such as these std::function
// aliases once it is declared as a metatype.
Q_DECLARE_METATYPE(Call)
Q_DECLARE_METATYPE(ErrorOf)

namespace {

const QString historyPath = QStringLiteral("/v1/history/get");
const QString foldersPath = QStringLiteral("/v1/favorite/get_favorite_list");
const QString folderItemsPath = QStringLiteral("/v1/favorite/get_favorite_item");
const QString signPath = QStringLiteral("/v1/sign/sign");
const QString signListPath = QStringLiteral("/v1/sign/sign_list");

// "1:5 0:6" as history cards with the cursor and more flag of the page; total when given.
FakeReply historyReply(const QString &keys, const QString &next, bool more, std::optional<int> total = std::nullopt)
{
    // The cursor is written even when more is false, as on the last page of historyTotalCount(),
    // and total is left out altogether unless given, so that a page without one can be tested.
    Json list = Json::array();
    for (const QString &key : keys.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        list.push_back(Json{{"type", key.section(QLatin1Char(':'), 0, 0).toInt()},
                            {"id", key.section(QLatin1Char(':'), 1, 1).toLongLong()}});
    Json data{{"list", list}, {"next_start_time", JsonText::toStd(next)}, {"has_more", more}};
    if (total)
        data["total"] = *total;
    return FakeReply::envelope(data);
}

FakeReply folderItemsReply(const QString &ids, std::optional<qint64> lastId)
{
    // The items are of type 1, so "1 2" reads back as 1:1 1:2. Without lastId the field is left
    // out, and the controller then takes the cursor from the items, as the page with 9 in
    // favorites() shows.
    Json list = Json::array();
    for (const QString &id : ids.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        list.push_back(Json{{"type", 1}, {"id", id.toLongLong()}});
    Json data{{"list", list}};
    if (lastId)
        data["last_id"] = *lastId;
    return FakeReply::envelope(data);
}

QString keysOf(const QList<ContentPreview> &items)
{
    QStringList keys;
    for (const ContentPreview &item : items)
        keys.append(ContentListModel::keyOf(item));
    return keys.join(QLatin1Char(' '));
}

// Each lambda has a type of its own, and the stream operator of a test row picks the metatype from
// its argument's type. Passing through here makes the value a Call, which is what the column was
// declared to hold.
Call call(std::function<QCoro::Task<>(AppController &)> operation)
{
    return operation;
}

// sign() gives a message while the table holds tasks without a result. Awaiting inside a coroutine
// discards the value but still lets an exception through, which the "passed on" check depends on.
template<typename T>
QCoro::Task<> drop(QCoro::Task<T> task)
{
    co_await std::move(task);
}

// The error texts a failed load can leave behind. A row whose policy is not "stored" must leave
// the five of them unset, so an error that lands in a neighbour's text is noticed too.
const std::optional<QString> &(AppController::*const errorTexts[])() const = {
    &AppController::historyError, &AppController::favoritesError, &AppController::backpackError,
    &AppController::signInfoError, &AppController::signRankError};

} // namespace

class TestAppControllerMember : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { installTokenCheck(KelvuTest::api()); }
    void init() { resetServices(); }

    // What a service error does to each operation: kept as the list's text, ignored, or passed to the caller.
    void errorPolicies_data()
    {
        // setup runs while the service still works, operation after path has been made to fail.
        // policy picks the checks, and errorOf is read for "stored" alone, which is why the other
        // rows pass noText.
        QTest::addColumn<Call>("setup");
        QTest::addColumn<Call>("operation");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("policy");
        QTest::addColumn<ErrorOf>("errorOf");

        const Call none = [](AppController &) -> QCoro::Task<> { co_return; };
        const ErrorOf noText = [](const AppController &) { return std::optional<QString>(); };
        QTest::newRow("loadHistory") << none << call([](AppController &c) { return c.loadHistory(); }) << historyPath
                                     << "stored" << ErrorOf([](const AppController &c) { return c.historyError(); });
        // The setup has to load a first page with more behind it: without a next page
        // loadMoreHistory() sends no request, and the row would fail on the request count.
        QTest::newRow("loadMoreHistory")
            << call([](AppController &c) { return c.loadHistory(); })
            << call([](AppController &c) { return c.loadMoreHistory(); }) << historyPath << "ignored" << noText;
        QTest::newRow("loadFavoriteFolders")
            << none << call([](AppController &c) { return c.loadFavoriteFolders(); }) << foldersPath << "stored"
            << ErrorOf([](const AppController &c) { return c.favoritesError(); });
        QTest::newRow("loadFavoriteItems")
            << none << call([](AppController &c) { return c.loadFavoriteItems(3); }) << folderItemsPath << "stored"
            << ErrorOf([](const AppController &c) { return c.favoritesError(); });
        // A failed further page of folder items is stored, unlike a failed further page of
        // history, which is ignored. Folders and folder items share favoritesError().
        QTest::newRow("loadFavoriteItems, more")
            << call([](AppController &c) { return c.loadFavoriteItems(3); })
            << call([](AppController &c) { return c.loadFavoriteItems(3, true); }) << folderItemsPath << "stored"
            << ErrorOf([](const AppController &c) { return c.favoritesError(); });
        QTest::newRow("loadSubmissionCounts")
            << none << call([](AppController &c) { return c.loadSubmissionCounts(); })
            << QStringLiteral("/v1/contribute/list") << "ignored" << noText;
        // This row relies on the sections not being loaded at sign-in here, since memberData()
        // shows that they are not asked for again once held.
        QTest::newRow("loadLevelSections")
            << none << call([](AppController &c) { return c.loadLevelSections(); })
            << QStringLiteral("/v1/user/level_section") << "ignored" << noText;
        QTest::newRow("loadBackpack") << none << call([](AppController &c) { return c.loadBackpack(); })
                                      << QStringLiteral("/v1/user/get_user_backpack") << "stored"
                                      << ErrorOf([](const AppController &c) { return c.backpackError(); });
        QTest::newRow("loadSignInfo") << none << call([](AppController &c) { return c.loadSignInfo(); })
                                      << signListPath << "stored"
                                      << ErrorOf([](const AppController &c) { return c.signInfoError(); });
        QTest::newRow("loadSignRank") << none << call([](AppController &c) { return c.loadSignRank(); })
                                      << QStringLiteral("/v1/sign/sign_rank_today") << "stored"
                                      << ErrorOf([](const AppController &c) { return c.signRankError(); });
        QTest::newRow("loadSignAwards") << none << call([](AppController &c) { return c.loadSignAwards(); })
                                        << QStringLiteral("/v1/sign/accumulated_awards") << "ignored" << noText;
        QTest::newRow("sign") << none << call([](AppController &c) { return drop(c.sign()); }) << signPath
                              << "passed on" << noText;
        QTest::newRow("signAgain") << none << call([](AppController &c) { return c.signAgain(3); })
                                   << QStringLiteral("/v1/sign/sign_again") << "passed on" << noText;
    }
    void errorPolicies()
    {
        QFETCH(Call, setup);
        QFETCH(Call, operation);
        QFETCH(QString, path);
        QFETCH(QString, policy);
        QFETCH(ErrorOf, errorOf);

        Fixture f;
        f.signIn(QStringLiteral("A"), 7);
        AppController &controller = *f.controller;
        auto &api = KelvuTest::api();
        // What the setup loads leaves a page to follow.
        api.setReply(historyPath, historyReply(QStringLiteral("1:1"), QStringLiteral("2024-06-20 10:00:00"), true));
        api.setReply(folderItemsPath, folderItemsReply(QStringLiteral("1"), 1));
        KELVU_AWAIT(setup(controller));
        // Reset after the setup, so that the request count below speaks for the operation alone
        // and not for a first page loaded on the same path.
        api.reset();

        const QString message = QStringLiteral("服务繁忙");
        api.setReply(path, FakeReply::failure(2, message));
        if (policy == u"passed on") {
            QCOMPARE(KELVU_AWAIT_FAILURE(KelvuApiException, operation(controller)).message(), message);
        } else {
            KELVU_AWAIT(operation(controller));
        }
        // An operation that returned early would leave no error text and pass as "ignored"; this
        // proves that the failing path was really asked.
        QVERIFY(api.requestCount(path) > 0);
        if (policy == u"stored")
            QCOMPARE(errorOf(controller), std::optional<QString>(message));
        else
            for (const auto text : errorTexts)
                QVERIFY(!(controller.*text)());
        // Whatever the policy, these flags must be down again, also after an exception has left
        // the operation.
        QVERIFY(!controller.historyLoading() && !controller.historyLoadingMore() && !controller.favoritesLoading()
                && !controller.favoriteItemsLoadingMore() && !controller.backpackLoading()
                && !controller.signInfoLoading() && !controller.signRankLoading() && !controller.signing()
                && !controller.levelSectionsLoading());
    }

    // A page that names the cursor it was asked with ends the history even though the service says more.
    void historyPaging()
    {
        Fixture f;
        f.signIn(QStringLiteral("A"), 7);
        AppController &controller = *f.controller;
        auto &api = KelvuTest::api();
        api.enqueueReply(historyPath, historyReply(QStringLiteral("1:1 0:2"), QStringLiteral("t2"), true, 9));
        KELVU_AWAIT(controller.loadHistory());
        // The first page is asked for without a cursor; the next one sends the t2 it answered as
        // start_time.
        QVERIFY(!api.lastRequest(historyPath).hasQuery(QStringLiteral("start_time")));
        QCOMPARE(controller.historyTotal(), std::optional<qint64>(9));

        // 0:2 is held already and 1:3 comes twice, so one item is added to the two: history drops
        // keys it knows and repeats within a page.
        api.enqueueReply(historyPath, historyReply(QStringLiteral("0:2 1:3 1:3"), QStringLiteral("t3"), true));
        KELVU_AWAIT(controller.loadMoreHistory());
        QCOMPARE(api.lastRequest(historyPath).queryValue(QStringLiteral("start_time")), QStringLiteral("t2"));
        QCOMPARE(keysOf(controller.historyItems()), QStringLiteral("1:1 0:2 1:3"));
        // The second page reported no total, so the 9 of the first stays.
        QCOMPARE(controller.historyTotal(), std::optional<qint64>(9));
        QVERIFY(controller.historyHasMore());

        // This page was asked for with t3 and names t3 again, so following it would ask for the
        // same page over and over. Its item 1:4 is still added before paging stops.
        api.enqueueReply(historyPath, historyReply(QStringLiteral("1:4"), QStringLiteral("t3"), true));
        KELVU_AWAIT(controller.loadMoreHistory());
        QCOMPARE(keysOf(controller.historyItems()), QStringLiteral("1:1 0:2 1:3 1:4"));
        QVERIFY(!controller.historyHasMore());
        KELVU_AWAIT(controller.loadMoreHistory());
        QCOMPARE(api.requestCount(historyPath), 3);
    }

    // The total is unknown while the first page loads and after a failure; without a reported total it is the
    // number of items once every page is held.
    void historyTotalCount()
    {
        Fixture f;
        f.signIn(QStringLiteral("A"), 7);
        AppController &controller = *f.controller;
        auto &api = KelvuTest::api();
        QVERIFY(!controller.historyTotalCount());

        api.holdReplies(historyPath);
        api.enqueueReply(historyPath, historyReply(QStringLiteral("1:1 1:2"), QStringLiteral("t2"), true));
        auto loading = controller.loadHistory();
        QVERIFY(api.waitForRequests(historyPath, 1));
        QVERIFY(controller.historyLoading());
        QVERIFY(!controller.historyTotalCount());
        api.releaseAllHeld(historyPath);
        api.stopHolding(historyPath);
        KELVU_AWAIT(std::move(loading));
        // Two items are held, but the page has more behind it and gave no total, so 2 would be
        // wrong as a count.
        QVERIFY(!controller.historyTotalCount());

        api.enqueueReply(historyPath, historyReply(QStringLiteral("1:3"), QStringLiteral("t3"), false));
        KELVU_AWAIT(controller.loadMoreHistory());
        QCOMPARE(controller.historyTotalCount(), std::optional<qint64>(3));

        // The failed reload keeps the three items and the loaded flag, yet the total turns unknown
        // again, so held items do not imply a known count.
        api.enqueueReply(historyPath, FakeReply::failure(2, QStringLiteral("历史记录服务繁忙")));
        KELVU_AWAIT(controller.loadHistory());
        QVERIFY(controller.historyLoaded());
        QVERIFY(!controller.historyTotalCount());
        QCOMPARE(controller.historyItems().size(), 3);
    }

    // Folder items page by the last id; a page with a last id but nothing new ends the list. Without a member
    // the folders are not asked for.
    void favorites()
    {
        Fixture f;
        AppController &controller = *f.controller;
        auto &api = KelvuTest::api();
        // Nobody is signed in, so the controller sets this text itself and sends nothing.
        KELVU_AWAIT(controller.loadFavoriteFolders());
        QCOMPARE(controller.favoritesError(), std::optional<QString>(QStringLiteral("登录后可查看收藏夹")));
        QVERIFY(!controller.favoritesLoading());
        QCOMPARE(api.requestCount(foldersPath), 0);

        f.signIn(QStringLiteral("A"), 7);
        api.enqueueReply(foldersPath, FakeReply::envelope(Json{{"list", Json::array({Json{{"id", 3}, {"name", "默认"}}})}}));
        KELVU_AWAIT(controller.loadFavoriteFolders());
        QCOMPARE(api.lastRequest(foldersPath).queryValue(QStringLiteral("user_id")), QStringLiteral("7"));
        QCOMPARE(controller.favoriteFolders().size(), 1);
        QCOMPARE(controller.favoriteFoldersModel()->data(controller.favoriteFoldersModel()->index(0),
                                                         controller.favoriteFoldersModel()->roleNames().key("name")),
                 QVariant(QStringLiteral("默认")));
        QVERIFY(!controller.favoritesError());

        api.enqueueReply(folderItemsPath, folderItemsReply(QStringLiteral("1 2"), 50));
        KELVU_AWAIT(controller.loadFavoriteItems(3));
        QCOMPARE(controller.favoriteItemsLastId(), qint64(50));
        api.enqueueReply(folderItemsPath, folderItemsReply(QStringLiteral("2 3 3"), 40));
        KELVU_AWAIT(controller.loadFavoriteItems(3, true));
        QCOMPARE(api.lastRequest(folderItemsPath).queryValue(QStringLiteral("last_id")), QStringLiteral("50"));
        // 1:2 is held and dropped, but both copies of 1:3 stay: new items are compared with the
        // held list and not with each other, unlike in history.
        QCOMPARE(keysOf(controller.favoriteItems()), QStringLiteral("1:1 1:2 1:3 1:3"));
        QVERIFY(controller.favoriteItemsHasMore());

        // 1 and 3 are both held, so nothing is added, paging stops although a last id of 30 came,
        // and the cursor stays at 40.
        api.enqueueReply(folderItemsPath, folderItemsReply(QStringLiteral("1 3"), 30));
        KELVU_AWAIT(controller.loadFavoriteItems(3, true));
        QVERIFY(!controller.favoriteItemsHasMore());
        QCOMPARE(controller.favoriteItemsLastId(), qint64(40));
        KELVU_AWAIT(controller.loadFavoriteItems(3, true));
        QCOMPARE(api.requestCount(folderItemsPath), 3);

        // A new first page starts over; an empty one has nothing after it.
        api.enqueueReply(folderItemsPath, folderItemsReply(QStringLiteral("9"), std::nullopt));
        // The reply has no last_id, so the cursor is taken from its item, 9; the empty page of
        // folder 5 below gives 0 and ends the list. Both replace the items of the folder before.
        KELVU_AWAIT(controller.loadFavoriteItems(4));
        QCOMPARE(keysOf(controller.favoriteItems()), QStringLiteral("1:9"));
        QCOMPARE(controller.favoriteItemsLastId(), qint64(9));
        api.enqueueReply(folderItemsPath, folderItemsReply(QString(), std::nullopt));
        KELVU_AWAIT(controller.loadFavoriteItems(5));
        QVERIFY(controller.favoriteItems().isEmpty());
        QCOMPARE(controller.favoriteItemsLastId(), qint64(0));
        QVERIFY(!controller.favoriteItemsHasMore());
    }

    // The folder opened last is the one shown, whichever answer comes last.
    void slowerFolderAnswerIsDropped()
    {
        Fixture f;
        f.signIn(QStringLiteral("A"), 7);
        AppController &controller = *f.controller;
        auto &api = KelvuTest::api();
        api.holdReplies(folderItemsPath);
        api.enqueueReply(folderItemsPath, folderItemsReply(QStringLiteral("1"), 1));
        api.enqueueReply(folderItemsPath, folderItemsReply(QStringLiteral("2"), 2));
        // Replies go out in request order, so folder 3 is given item 1 and folder 4 item 2.
        auto first = controller.loadFavoriteItems(3);
        auto second = controller.loadFavoriteItems(4);
        QVERIFY(api.waitForRequests(folderItemsPath, 2));
        // The folder id names the folder whose items are held, not the one being loaded, so it is
        // unset until a first page arrives.
        QCOMPARE(controller.favoriteItemsFolderId(), std::nullopt);
        // Index 1 is the second request. Folder 4 answers first, and the late reply for folder 3
        // must then change neither items, cursor nor folder id.
        api.releaseHeld(folderItemsPath, 1);
        KELVU_AWAIT(std::move(second));
        api.releaseAllHeld(folderItemsPath);
        KELVU_AWAIT(std::move(first));
        QCOMPARE(keysOf(controller.favoriteItems()), QStringLiteral("1:2"));
        QCOMPARE(controller.favoriteItemsLastId(), qint64(2));
        QCOMPARE(controller.favoriteItemsFolderId(), std::optional<qint64>(4));
        QVERIFY(!controller.favoritesLoading());

        // A failed first page of another folder leaves the items marked as the folder they are.
        api.stopHolding(folderItemsPath);
        api.enqueueReply(folderItemsPath, FakeReply::failure(500, QStringLiteral("收藏服务繁忙")));
        KELVU_AWAIT(controller.loadFavoriteItems(5));
        QCOMPARE(keysOf(controller.favoriteItems()), QStringLiteral("1:2"));
        QCOMPARE(controller.favoriteItemsFolderId(), std::optional<qint64>(4));
    }

    // Clearing the member's data leaves no history to page and folder items to page again; a reply the
    // previous member asked for is dropped.
    void clearing()
    {
        Fixture f;
        f.seedTwoMembers();
        f.initialize();
        AppController &controller = *f.controller;
        auto &api = KelvuTest::api();
        api.enqueueReply(historyPath, historyReply(QStringLiteral("1:1"), QStringLiteral("t1"), true));
        KELVU_AWAIT(controller.loadHistory());
        // An empty page turns favoriteItemsHasMore() off here, so that the switch of member can be
        // seen to turn it on again.
        api.enqueueReply(folderItemsPath, folderItemsReply(QString(), std::nullopt));
        KELVU_AWAIT(controller.loadFavoriteItems(3));
        QCOMPARE(controller.favoriteItemsFolderId(), std::optional<qint64>(3));
        QVERIFY(controller.historyHasMore());
        QVERIFY(!controller.favoriteItemsHasMore());

        // Held from here on, so that the reload of the first member's history is still waiting
        // when the member changes.
        api.holdReplies(historyPath);
        api.enqueueReply(historyPath, historyReply(QStringLiteral("1:5"), QStringLiteral("t5"), true));
        auto held = controller.loadHistory();
        QVERIFY(api.waitForRequests(historyPath, 2));
        KELVU_AWAIT(controller.switchToAccount(Fixture::accountB()));
        // The two flags start from opposite values: history has nothing to follow until a page is
        // loaded, while folder items count as having more until a page says otherwise.
        QVERIFY(!controller.historyHasMore());
        QVERIFY(controller.favoriteItemsHasMore());
        QCOMPARE(controller.favoriteItemsFolderId(), std::nullopt);
        QVERIFY(controller.historyItems().isEmpty());
        QVERIFY(!controller.historyLoading());

        // The late reply carries 1:5 of the previous member. It must not fill the new member's
        // list, mark it as loaded or raise the loading flag again.
        api.releaseAllHeld(historyPath);
        KELVU_AWAIT(std::move(held));
        QVERIFY(controller.historyItems().isEmpty());
        QVERIFY(!controller.historyLoaded());
        QVERIFY(!controller.historyLoading());
    }

    // A sign-in while one runs gives none and sends nothing; a finished one reloads the month and gives the
    // service's message.
    void sign()
    {
        Fixture f;
        f.signIn(QStringLiteral("A"), 7);
        AppController &controller = *f.controller;
        auto &api = KelvuTest::api();
        api.holdReplies(signPath);
        api.enqueueReply(signPath, FakeReply::envelope(Json(), 1, QStringLiteral("签到成功，经验 +5")));
        api.setReply(signListPath, FakeReply::envelope(Json{{"list", Json::array({1, 6})}, {"month_times", 2}}));
        auto running = controller.sign();
        QVERIFY(api.waitForRequests(signPath, 1));
        QVERIFY(controller.signing());

        // This await finishes while the first sign-in is still held. The empty optional tells the
        // caller that this call signed nothing, as distinct from a message of the service.
        QCOMPARE(KELVU_AWAIT(controller.sign()), std::optional<QString>());
        QCOMPARE(api.requestCount(signPath), 1);

        api.releaseAllHeld(signPath);
        QCOMPARE(KELVU_AWAIT(std::move(running)), std::optional<QString>(QStringLiteral("签到成功，经验 +5")));
        QVERIFY(!controller.signing());
        QCOMPARE(api.requestCount(signListPath), 1);
        // Day 6 comes from the reloaded month, so the reload has finished by the time sign() gives
        // its message.
        QVERIFY(controller.signInfo()->hasSignedOn(6));

        // A failed reload of the month does not fail the sign-in.
        api.stopHolding(signPath);
        api.enqueueReply(signPath, FakeReply::envelope(Json(), 1, QStringLiteral("已签到")));
        api.setReply(signListPath, FakeReply::failure(2, QStringLiteral("签到记录繁忙")));
        QCOMPARE(KELVU_AWAIT(controller.sign()), std::optional<QString>(QStringLiteral("已签到")));
        QCOMPARE(controller.signInfoError(), std::optional<QString>(QStringLiteral("签到记录繁忙")));
    }

    // Member data that needs no page of its own: the submission total of both kinds, the level thresholds
    // once per run, the backpack only for a member.
    void memberData()
    {
        Fixture f;
        AppController &controller = *f.controller;
        auto &api = KelvuTest::api();
        KELVU_AWAIT(controller.loadBackpack());
        QCOMPARE(controller.backpackError(), std::optional<QString>(QStringLiteral("登录后可查看背包道具")));
        QCOMPARE(api.requestCount(QStringLiteral("/v1/user/get_user_backpack")), 0);

        // Set before the sign-in because that already loads the sections: two are held right after
        // it, and the explicit load that follows keeps the request count at 1.
        api.setReply(QStringLiteral("/v1/user/level_section"),
                     FakeReply::envelope(Json::array({Json{{"level_id", 1}, {"experience", 0}},
                                                      Json{{"level_id", 2}, {"experience", 100}}})));
        f.signIn(QStringLiteral("A"), 7);
        QCOMPARE(controller.levelSections().size(), 2);
        KELVU_AWAIT(controller.loadLevelSections());
        QCOMPARE(api.requestCount(QStringLiteral("/v1/user/level_section")), 1);

        // One request goes out for each kind and the totals are added, 4 + 3 = 7, so the result
        // does not depend on which kind gets which reply.
        api.enqueueReply(QStringLiteral("/v1/contribute/list"), FakeReply::envelope(Json{{"total", 4}}));
        api.enqueueReply(QStringLiteral("/v1/contribute/list"), FakeReply::envelope(Json{{"total", 3}}));
        KELVU_AWAIT(controller.loadSubmissionCounts());
        QCOMPARE(controller.submissionCount(), qint64(7));
        QStringList kinds;
        for (const FakeRequest &request : api.requestsTo(QStringLiteral("/v1/contribute/list")))
            kinds.append(request.queryValue(QStringLiteral("type")));
        kinds.sort();
        QCOMPARE(kinds, QStringList({QStringLiteral("0"), QStringLiteral("1")}));

        api.setReply(QStringLiteral("/v1/user/get_user_backpack"),
                     FakeReply::envelope(Json{{"list", Json::array({Json{{"id", 5}, {"name", "改名卡"}, {"count", 1}}})}}));
        KELVU_AWAIT(controller.loadBackpack());
        QCOMPARE(controller.backpackItems().size(), 1);
        QVERIFY(!controller.backpackError());
    }
};

KELVU_TEST_MAIN(TestAppControllerMember)
#include "tst_app_controller_member.moc"
