/*
 * Drives a HomeRepository against a fake service and checks both sides of the exchange: the HTTP
 * request each call produces and the value or error made from the reply. Tests load canned replies
 * by path into the shared KelvuTest::api(), await a repository coroutine and then compare. That
 * service is reset before each run, so replies and recorded requests don't carry over. Some tests
 * hold replies back to show that requests overlap. The last one installs a working set of user
 * routes, and its steps build on state changed by earlier ones.
 */
#include "core/network/kelvu_api_client.h"
#include "fake_service/fake_service.h"
#include "features/home/repository/home_repository.h"
#include "support/await_task.h"
#include "support/json_fixtures.h"
#include "support/test_main.h"

#include <functional>

// Used only by seededMembers(); the other tests set up the replies they need themselves.
void installUserRoutes(FakeService &api);

using Call = std::function<QCoro::Task<>(HomeRepository &)>;
// Test data columns pass through Qt's meta-type system, so these types are registered for
// addColumn() and QFETCH. The macro has to stand outside any namespace. A Call receives the
// repository as an argument because the data function only builds rows; nothing is sent until
// requests() invokes it.
Q_DECLARE_METATYPE(Call)
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

using KelvuTest::parsed;
using KelvuTest::body;

// Keeps order and duplicates, so comparing the result with a literal list checks the sequence and
// the length as well as which records are there.
template<typename Record>
QList<qint64> idsOf(const QList<Record> &records)
{
    QList<qint64> ids;
    for (const Record &record : records)
        ids.append(record.id());
    return ids;
}

// These two paths are named because several tests share them: a profile is built from both, and
// blacklist look-ups use the first.
const QString getUser = QStringLiteral("/v1/user/get_user");
const QString followCount = QStringLiteral("/v1/follow/count");

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data fills the table for
// the slot named without that suffix, which then runs once per row.
class TestUsers : public QObject
{
    Q_OBJECT

private:
    // The client must stay above the repository: members are initialised in declaration order and
    // destroyed in reverse, and the repository is constructed from the client. Both live for the
    // whole run, since init() resets only the fake service.
    KelvuApiClient m_client;
    HomeRepository m_repository{m_client};

private Q_SLOTS:
    // Qt Test calls this before every test function and every data row. Without it, the check in
    // requests() for exactly one recorded request would break from the second row on.
    void init() { KelvuTest::api().reset(); }

    // Each row pairs one repository call with the exact request it must cause. Query and body are
    // compared as raw bytes, so parameter order and encoding are part of the expectation. An empty
    // QByteArray means that nothing may be sent there.
    void requests_data()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QByteArray>("body");
        const QByteArray get("GET");
        const QByteArray post("POST");

        // The lambdas capture nothing, and it should stay that way: captures of a coroutine lambda
        // live in the closure object, not in the coroutine's frame, so they could be gone when it
        // resumes.
        QTest::newRow("follow status") << Call([](HomeRepository &r) -> QCoro::Task<> { co_await r.followStatus(10002); })
                                       << get << "/v1/follow/status" << QByteArray("user_id=10002") << QByteArray();
        QTest::newRow("follow") << Call([](HomeRepository &r) -> QCoro::Task<> { co_await r.setFollow(true, 10002); })
                                << post << "/v1/follow/follow" << QByteArray() << body({{"user_id", 10002}});
        // Following and unfollowing share one path; the extra "unfollow": 1 in the body is all
        // that tells them apart.
        QTest::newRow("unfollow") << Call([](HomeRepository &r) -> QCoro::Task<> { co_await r.setFollow(false, 10002); })
                                  << post << "/v1/follow/follow" << QByteArray()
                                  << body({{"user_id", 10002}, {"unfollow", 1}});
        // The cursor -1 is sent literally as last_id=-1. seededMembers() uses the same value to
        // read a list from its start.
        QTest::newRow("fans")
            << Call([](HomeRepository &r) -> QCoro::Task<> {
                   auto task = r.getFollowList(10001, QStringLiteral("fans"), -1);
                   co_await std::move(task);
               })
            << get << "/v1/follow/list" << QByteArray("user_id=10001&last_id=-1&type=fans") << QByteArray();
        // A cursor of 0 is also sent rather than left out. The repository adds type=pass itself,
        // as the call passes only the member and the cursor.
        QTest::newRow("videos") << Call([](HomeRepository &r) -> QCoro::Task<> { co_await r.getUserVideos(10002, 0); })
                                << get << "/v1/video/user_list" << QByteArray("user_id=10002&vid=0&type=pass")
                                << QByteArray();
        QTest::newRow("articles")
            << Call([](HomeRepository &r) -> QCoro::Task<> { co_await r.getUserArticles(10005, 29101); })
            << get << "/v1/article/user_list" << QByteArray("user_id=10005&aid=29101&type=pass") << QByteArray();
        // The space in "lemon tea" must be encoded as "+", so a change to %20 would fail this row.
        QTest::newRow("search page")
            << Call([](HomeRepository &r) -> QCoro::Task<> {
                   auto task = r.searchUserPage(QStringLiteral("lemon tea"), 2, 30);
                   co_await std::move(task);
               })
            << get << "/v1/search/user" << QByteArray("user=lemon+tea&page=2&size=30") << QByteArray();
        // Leaving out page and size must give page 1 with 20 entries.
        QTest::newRow("search page defaults")
            << Call([](HomeRepository &r) -> QCoro::Task<> {
                   auto task = r.searchUserPage(QStringLiteral("bob"));
                   co_await std::move(task);
               })
            << get << "/v1/search/user" << QByteArray("user=bob&page=1&size=20") << QByteArray();
        // Uses the same endpoint as the search page, but searchUsers() asks for 10 entries instead
        // of 20.
        QTest::newRow("mention search")
            << Call([](HomeRepository &r) -> QCoro::Task<> {
                   auto task = r.searchUsers(QStringLiteral("bob"));
                   co_await std::move(task);
               })
            << get << "/v1/search/user" << QByteArray("user=bob&page=1&size=10") << QByteArray();
        QTest::newRow("blacklist") << Call([](HomeRepository &r) -> QCoro::Task<> { co_await r.getBlacklistUserIds(); })
                                   << get << "/v1/blacklist/get" << QByteArray() << QByteArray();
        // Unlike following, blocking and unblocking go to two different paths with the same body.
        QTest::newRow("block") << Call([](HomeRepository &r) -> QCoro::Task<> { co_await r.setBlocked(true, 10003); })
                               << post << "/v1/blacklist/add" << QByteArray() << body({{"user_id", 10003}});
        QTest::newRow("unblock") << Call([](HomeRepository &r) -> QCoro::Task<> { co_await r.setBlocked(false, 10003); })
                                 << post << "/v1/blacklist/delete" << QByteArray() << body({{"user_id", 10003}});
        QTest::newRow("avatar")
            << Call([](HomeRepository &r) -> QCoro::Task<> {
                   auto task = r.updateUserAvatar(QStringLiteral("https://cdn.test/a.png"));
                   co_await std::move(task);
               })
            << post << "/v1/user/set_avatar" << QByteArray() << body({{"avatar", "https://cdn.test/a.png"}});
        // Covers a line break and non-ASCII text, which must be serialised to the same bytes as
        // the body() helper produces.
        QTest::newRow("bio")
            << Call([](HomeRepository &r) -> QCoro::Task<> {
                   auto task = r.updateUserBio(QStringLiteral("新的简介\n第二行"));
                   co_await std::move(task);
               })
            << post << "/v1/user/set_bio" << QByteArray() << body({{"bio", "新的简介\n第二行"}});
        QTest::newRow("gender") << Call([](HomeRepository &r) -> QCoro::Task<> { co_await r.updateUserGender(2); })
                                << post << "/v1/user/set_gender" << QByteArray() << body({{"gender", 2}});
        QTest::newRow("name")
            << Call([](HomeRepository &r) -> QCoro::Task<> {
                   auto task = r.updateUserName(QStringLiteral("新名字"));
                   co_await std::move(task);
               })
            << post << "/v1/user/set_name" << QByteArray() << body({{"name", "新名字"}});
        QTest::newRow("backpack") << Call([](HomeRepository &r) -> QCoro::Task<> { co_await r.getUserBackpack(); })
                                  << get << "/v1/user/get_user_backpack" << QByteArray() << QByteArray();
        QTest::newRow("levels") << Call([](HomeRepository &r) -> QCoro::Task<> { co_await r.getLevelSections(); })
                                << get << "/v1/user/level_section" << QByteArray() << QByteArray();
    }
    // Every call is answered with null data, so each reply reader also meets an envelope without a
    // payload. The results are dropped; only the outgoing request is compared.
    void requests()
    {
        QFETCH(Call, call);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, query);
        // From here on this local hides the imported body() helper, so the helper can't be called
        // by its short name in this function.
        QFETCH(QByteArray, body);
        KelvuTest::api().setReply(path, FakeReply::envelope(nullptr));
        KELVU_AWAIT(call(m_repository));
        // Counts requests to all paths, so a call that sends something extra elsewhere fails here
        // even if its main request is right.
        QCOMPARE(KelvuTest::api().requests().size(), 1);
        const FakeRequest request = KelvuTest::api().lastRequest(path);
        QCOMPARE(request.method, method);
        QCOMPARE(request.rawQuery, query);
        QCOMPARE(request.body, body);
    }

    void profileRequestsRunSideBySide()
    {
        // Holding has to be set up before the call starts, or a reply could go out before the test
        // has seen both requests waiting.
        KelvuTest::api().holdReplies(getUser);
        KelvuTest::api().holdReplies(followCount);
        KelvuTest::api().setReply(getUser, FakeReply::envelope(parsed("{'id': 10002, 'name': 'a', 'fans': 1, 'follows': 2}")));
        KelvuTest::api().setReply(followCount, FakeReply::envelope(parsed("{'fans': 4}")));

        // A QCoro task starts running as soon as it is called, so requests go out although nothing
        // awaits it yet.
        QCoro::Task<UserProfile> task = m_repository.getUserProfile(10002);
        QVERIFY(KelvuTest::api().waitForRequests(getUser, 1));
        // If the profile were awaited before the count was requested, this wait could not succeed,
        // because the profile reply is still held.
        QVERIFY(KelvuTest::api().waitForRequests(followCount, 1));
        QCOMPARE(KelvuTest::api().heldCount(getUser), 1);
        QCOMPARE(KelvuTest::api().heldCount(followCount), 1);
        // The two endpoints name the same member differently: id for the profile, user_id for the
        // count.
        QCOMPARE(KelvuTest::api().lastRequest(getUser).rawQuery, QByteArray("id=10002"));
        QCOMPARE(KelvuTest::api().lastRequest(followCount).rawQuery, QByteArray("user_id=10002"));

        // The count is answered before the profile, so the merge can't depend on the profile
        // arriving first.
        KelvuTest::api().releaseHeld(followCount);
        KelvuTest::api().releaseHeld(getUser);
        const UserProfile profile = KELVU_AWAIT(std::move(task));
        QCOMPARE(profile.id(), 10002);
        QCOMPARE(profile.name(), QStringLiteral("a"));
        // The profile says 1 fan and the count says 4, so the count wins. It says nothing about
        // follows, so the profile's own 2 stays.
        QCOMPARE(profile.fans(), 4);
        QCOMPARE(profile.follows(), 2);
    }

    // Every row starts from a profile with 1 fan and 2 follows. Each count replaces its own number
    // only when it can be read, independently of the other.
    void profileCounts_data()
    {
        QTest::addColumn<Json>("counts");
        QTest::addColumn<qint64>("fans");
        QTest::addColumn<qint64>("follows");
        // The count reply uses the key "follow" where the profile uses "follows", and the text '5'
        // is read as the number 5.
        QTest::newRow("both") << parsed("{'fans': 4, 'follow': '5'}") << qint64(4) << qint64(5);
        QTest::newRow("only fans keeps the own following count") << parsed("{'fans': 4}") << qint64(4) << qint64(2);
        // The 9 sits under the profile's key, which isn't read from a count reply. With 'x' and
        // null unreadable too, the result stays at 1 and 2.
        QTest::newRow("unreadable counts") << parsed("{'fans': 'x', 'follow': null, 'follows': 9}") << qint64(1) << qint64(2);
        QTest::newRow("not an object") << parsed("[4, 5]") << qint64(1) << qint64(2);
    }
    void profileCounts()
    {
        QFETCH(Json, counts);
        QFETCH(qint64, fans);
        QFETCH(qint64, follows);
        // Here the profile is wrapped in "user", while profileRequestsRunSideBySide() sends it
        // bare; both forms must be read.
        KelvuTest::api().setReply(getUser, FakeReply::envelope(parsed("{'user': {'id': 10002, 'fans': 1, 'follows': 2}}")));
        KelvuTest::api().setReply(followCount, FakeReply::envelope(counts));
        const UserProfile profile = KELVU_AWAIT(m_repository.getUserProfile(10002));
        QCOMPARE(profile.fans(), fans);
        QCOMPARE(profile.follows(), follows);
    }

    // The rows swap the roles of the two paths, so a failure on either side must fail the whole
    // profile instead of giving a partly filled one.
    void profileFailsWhenEitherRequestFails_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("answering");
        QTest::newRow("profile") << getUser << followCount;
        QTest::newRow("follow count") << followCount << getUser;
    }
    void profileFailsWhenEitherRequestFails()
    {
        QFETCH(QString, failing);
        QFETCH(QString, answering);
        KelvuTest::api().setReply(failing, FakeReply::failure(404, QStringLiteral("用户不存在")));
        KelvuTest::api().setReply(answering, FakeReply::envelope(parsed("{'id': 10002}")));
        const auto error = KELVU_AWAIT_FAILURE(KelvuApiException, m_repository.getUserProfile(10002));
        QCOMPARE(error.message(), QStringLiteral("用户不存在"));
        // The other request still went out once, which fits with both being started before either
        // result is looked at.
        QCOMPARE(KelvuTest::api().requestCount(answering), 1);
    }

    // Only true, 1 and the text '1' mean following. Any other value, such as 'true' or 2, and an
    // absent status read as not following instead of raising an error.
    void followStatus_data()
    {
        QTest::addColumn<Json>("data");
        QTest::addColumn<bool>("following");
        QTest::newRow("true") << parsed("{'status': true}") << true;
        QTest::newRow("1") << parsed("{'status': 1}") << true;
        QTest::newRow("text 1") << parsed("{'status': '1'}") << true;
        QTest::newRow("text true") << parsed("{'status': 'true'}") << false;
        QTest::newRow("2") << parsed("{'status': 2}") << false;
        QTest::newRow("false") << parsed("{'status': false}") << false;
        QTest::newRow("missing") << parsed("{}") << false;
        QTest::newRow("no data") << Json() << false;
    }
    void followStatus()
    {
        QFETCH(Json, data);
        QFETCH(bool, following);
        KelvuTest::api().setReply(QStringLiteral("/v1/follow/status"), FakeReply::envelope(data));
        QCOMPARE(KELVU_AWAIT(m_repository.followStatus(10002)), following);
    }

    // Follow lists and the backpack read only data."list".
    void listShapes_data()
    {
        QTest::addColumn<Json>("data");
        QTest::addColumn<QList<qint64>>("ids");
        // Traced: 1 is kept, 0 is dropped, 'x' is not an object, and the text '2' is converted,
        // which leaves {1, 2}.
        QTest::newRow("list; identifier 0 and non-objects dropped")
            << parsed("{'list': [{'id': 1}, {'id': 0}, 'x', {'id': '2'}]}") << QList<qint64>{1, 2};
        QTest::newRow("bare array not accepted") << parsed("[{'id': 1}]") << QList<qint64>{};
        QTest::newRow("list not an array") << parsed("{'list': {'id': 1}}") << QList<qint64>{};
    }
    void listShapes()
    {
        QFETCH(Json, data);
        QFETCH(QList<qint64>, ids);
        // The same payload goes to both endpoints, so the two readers are held to one set of
        // expectations.
        KelvuTest::api().setReply(QStringLiteral("/v1/follow/list"), FakeReply::envelope(data));
        KelvuTest::api().setReply(QStringLiteral("/v1/user/get_user_backpack"), FakeReply::envelope(data));
        QCOMPARE(idsOf(KELVU_AWAIT(m_repository.getFollowList(10001, QStringLiteral("follow"), -1))), ids);
        QCOMPARE(idsOf(KELVU_AWAIT(m_repository.getUserBackpack())), ids);
    }

    // The search reader accepts more than the list reader above: a bare array works, and an entry
    // may wrap its profile in "user".
    void searchPage_data()
    {
        QTest::addColumn<Json>("data");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::addColumn<std::optional<qint64>>("total");
        QTest::newRow("list and total")
            << parsed("{'list': [{'id': 1}, {'user': {'id': 2}}, {'id': 0}], 'total': '7'}") << QList<qint64>{1, 2}
            << std::optional<qint64>(7);
        // A bare array has no place for a total, so the optional stays empty, which is different
        // from a total of 0.
        QTest::newRow("bare array") << parsed("[{'id': 3}]") << QList<qint64>{3} << std::optional<qint64>();
        // Entries under "items" are ignored but the total is still read, so a page can be empty
        // and report a total of 1.
        QTest::newRow("other member") << parsed("{'items': [{'id': 3}], 'total': 1}") << QList<qint64>{}
                                      << std::optional<qint64>(1);
    }
    void searchPage()
    {
        QFETCH(Json, data);
        QFETCH(QList<qint64>, ids);
        QFETCH(std::optional<qint64>, total);
        KelvuTest::api().setReply(QStringLiteral("/v1/search/user"), FakeReply::envelope(data));
        const SearchResultPage<UserProfile> page = KELVU_AWAIT(m_repository.searchUserPage(QStringLiteral("a"), 3, 15));
        QCOMPARE(idsOf(page.items()), ids);
        // The replies carry no page or size, so these values come from the call's own arguments, 3
        // and 15.
        QCOMPARE(page.page(), 3);
        QCOMPARE(page.size(), 15);
        QCOMPARE(page.total(), total);
        QCOMPARE(idsOf(KELVU_AWAIT(m_repository.searchUsers(QStringLiteral("a")))), ids);
    }

    // One entry can match by black_user_id (7) or by the id of its nested user (9). The frame's id
    // 3 must not match, so ids can't simply be gathered from every nested object.
    void isUserBlocked()
    {
        KelvuTest::api().setReply(QStringLiteral("/v1/blacklist/get"),
                                  FakeReply::envelope(parsed("{'list': [{'black_user_id': 7, 'user': {'id': 9, "
                                                             "'avatar_frame': {'id': 3}}}]}")));
        QVERIFY(KELVU_AWAIT(m_repository.isUserBlocked(7)));
        QVERIFY(KELVU_AWAIT(m_repository.isUserBlocked(9)));
        QVERIFY(!KELVU_AWAIT(m_repository.isUserBlocked(3)));
    }

    // One embedded profile, one fetched, one failing look-up and one that reads as nobody; the look-ups all
    // run at once and are answered in reverse order, yet the list keeps the service's order.
    void blacklistProfiles()
    {
        FakeService &api = KelvuTest::api();
        // All look-ups share one path, so the reply is worked out per request from its id.
        api.route("GET", getUser, [](const FakeRequest &request) {
            const QString id = request.queryValue(QStringLiteral("id"));
            if (id == u"10004")
                return FakeReply::envelope(parsed("{'id': 10004, 'name': '夜航星', 'bio': '晚上见'}"));
            if (id == u"10006")
                return FakeReply::envelope(parsed("{'name': '没有 id'}"));
            return FakeReply::failure(404, QStringLiteral("用户不存在"));
        });
        // The first entry brings its own profile and needs no look-up, which leaves three. The
        // outer ids 1 to 4 number the entries and must not be taken for members.
        api.setReply(QStringLiteral("/v1/blacklist/get"),
                     FakeReply::envelope(parsed(
                         "{'list': [{'id': 1, 'black_user_id': 10015, 'black_user_info': {'id': 10015, 'name': '晚风与你'}},"
                         " {'id': 2, 'black_user_id': 10004}, {'id': 3, 'black_user_id': 19999},"
                         " {'id': 4, 'black_user_id': 10006}]}")));
        api.holdReplies(getUser);

        QCoro::Task<QList<UserProfile>> task = m_repository.getBlacklist();
        // Three requests waiting while none has been answered shows that the look-ups don't wait
        // for one another.
        QVERIFY(api.waitForRequests(getUser, 3));
        QCOMPARE(api.heldCount(getUser), 3);
        QList<qint64> held;
        for (const FakeRequest &request : api.requestsTo(getUser))
            held.append(request.queryValue(QStringLiteral("id")).toLongLong());
        // Compared as sets because arrival order isn't fixed. This also guarantees that indexOf()
        // below finds each id. The extra parentheses keep the macro from splitting its arguments
        // at the commas.
        QCOMPARE((QSet<qint64>(held.cbegin(), held.cend())), (QSet<qint64>{10004, 19999, 10006}));
        for (const qint64 id : {10006, 19999, 10004}) {
            // Held replies are released by position, so this list mirrors the queue and drops the
            // same entry. If they arrived as 10004, 19999, 10006, the positions released are 2, 1
            // and 0.
            const qsizetype index = held.indexOf(id);
            api.releaseHeld(getUser, int(index));
            held.removeAt(index);
        }

        const QList<UserProfile> profiles = KELVU_AWAIT(std::move(task));
        QCOMPARE(idsOf(profiles), (QList<qint64>{10015, 10004, 19999, 10006}));
        QCOMPARE(profiles.at(0).name(), QStringLiteral("晚风与你"));
        QCOMPARE(profiles.at(1).name(), QStringLiteral("夜航星"));
        QCOMPARE(profiles.at(1).bio(), QStringLiteral("晚上见"));
        // A failed look-up keeps its place in the list, with a name made from the id and a stock
        // bio.
        QCOMPARE(profiles.at(2).name(), QStringLiteral("用户 19999"));
        QCOMPARE(profiles.at(2).bio(), QStringLiteral("暂无简介"));
        // The reply for 10006 had a name but no id, so the whole reply is set aside and the name
        // in it isn't used.
        QCOMPARE(profiles.at(3).name(), QStringLiteral("用户 10006"));
        QCOMPARE(api.requestCount(getUser), 3);
    }

    // Covers two things at once: a blacklist given as a bare array of numbers, and a look-up
    // answered with HTML instead of JSON. The member must still appear under a name made from its
    // id.
    void blacklistLookupOfAnUnreadableReply()
    {
        KelvuTest::api().setReply(QStringLiteral("/v1/blacklist/get"), FakeReply::envelope(parsed("[12]")));
        KelvuTest::api().setReply(getUser, FakeReply::raw("<html>502</html>", 502, "text/html"));
        const QList<UserProfile> profiles = KELVU_AWAIT(m_repository.getBlacklist());
        QCOMPARE(idsOf(profiles), QList<qint64>{12});
        QCOMPARE(profiles.first().name(), QStringLiteral("用户 12"));
    }

    // A failed look-up is absorbed, but a failure of the blacklist request itself reaches the
    // caller with the service's message, and no look-ups are started.
    void blacklistFailsOnlyWithItsList()
    {
        KelvuTest::api().setReply(QStringLiteral("/v1/blacklist/get"), FakeReply::failure(401, QStringLiteral("请先登录")));
        const auto error = KELVU_AWAIT_FAILURE(KelvuApiException, m_repository.getBlacklist());
        QCOMPARE(error.message(), QStringLiteral("请先登录"));
        QCOMPARE(KelvuTest::api().requestCount(getUser), 0);
    }

    // Four entries become two sections. Level 0 is dropped, "id" is accepted in place of
    // "level_id", and the later entry for level 2 replaces the earlier one, so 250 wins over 200.
    // The result is sorted by level, although 2 came first.
    void levelSections()
    {
        KelvuTest::api().setReply(QStringLiteral("/v1/user/level_section"),
                                  FakeReply::envelope(parsed("{'list': [{'level_id': 2, 'experience': 200}, "
                                                             "{'level_id': 1, 'experience': 0}, {'level_id': 0}, "
                                                             "{'id': 2, 'experience': 250}]}")));
        const QList<LevelSection> sections = KELVU_AWAIT(m_repository.getLevelSections());
        QCOMPARE(sections.size(), 2);
        QCOMPARE(sections.at(0).levelId(), 1);
        QCOMPARE(sections.at(1).levelId(), 2);
        QCOMPARE(sections.at(1).experience(), 250);
    }

    // The seeded demo: members with counts, follows, works, the search, the blacklist and profile edits.
    void seededMembers()
    {
        // Installed after init() has reset the service. The routes remember changes, so the order
        // of the steps below matters.
        installUserRoutes(KelvuTest::api());
        const UserProfile profile = KELVU_AWAIT(m_repository.getUserProfile(10002));
        QCOMPARE(profile.name(), QStringLiteral("陈浩然"));
        QCOMPARE(profile.follows(), 3);
        QCOMPARE(profile.fans(), 3);

        QCOMPARE(idsOf(KELVU_AWAIT(m_repository.getFollowList(10001, QStringLiteral("follow"), -1))),
                 (QList<qint64>{10002, 10004, 10005, 10008, 10009, 10012}));
        // The cursor is exclusive: after 10005 the list goes on with 10008, and 10005 isn't
        // repeated.
        QCOMPARE(idsOf(KELVU_AWAIT(m_repository.getFollowList(10001, QStringLiteral("follow"), 10005))),
                 (QList<qint64>{10008, 10009, 10012}));
        QCOMPARE(idsOf(KELVU_AWAIT(m_repository.getFollowList(10001, QStringLiteral("fans"), -1))),
                 (QList<qint64>{10014, 10018, 10020}));

        QVERIFY(!KELVU_AWAIT(m_repository.followStatus(10003)));
        KELVU_AWAIT(m_repository.setFollow(true, 10003));
        QVERIFY(KELVU_AWAIT(m_repository.followStatus(10003)));
        // The fan count has to be read while the follow is in force, as the next step takes it
        // back.
        QCOMPARE(KELVU_AWAIT(m_repository.getUserProfile(10003)).fans(), 4);
        KELVU_AWAIT(m_repository.setFollow(false, 10003));
        QVERIFY(!KELVU_AWAIT(m_repository.followStatus(10003)));

        QCOMPARE(idsOf(KELVU_AWAIT(m_repository.getUserVideos(10002, 0))), QList<qint64>{29001});
        QCOMPARE(idsOf(KELVU_AWAIT(m_repository.getUserArticles(10005, 0))), QList<qint64>{29101});
        // Member 10018 is found here although the blacklist below contains it, so searching
        // doesn't leave out blocked members.
        QCOMPARE(idsOf(KELVU_AWAIT(m_repository.searchUsers(QStringLiteral("海")))),
                 (QList<qint64>{107, 10005, 10018}));
        QCOMPARE(KELVU_AWAIT(m_repository.getUserBackpack()).size(), 4);
        QCOMPARE(KELVU_AWAIT(m_repository.getLevelSections()).size(), 6);

        const QList<UserProfile> blocked = KELVU_AWAIT(m_repository.getBlacklist());
        QCOMPARE(idsOf(blocked), (QList<qint64>{10015, 10018}));
        QCOMPARE(blocked.at(1).name(), QStringLiteral("凌晨四点的海棠"));
        // Blocked and then unblocked again, each time read back through isUserBlocked() to show
        // that the change took effect.
        KELVU_AWAIT(m_repository.setBlocked(true, 10003));
        QVERIFY(KELVU_AWAIT(m_repository.isUserBlocked(10003)));
        KELVU_AWAIT(m_repository.setBlocked(false, 10003));
        QVERIFY(!KELVU_AWAIT(m_repository.isUserBlocked(10003)));

        // The update names no member, yet it shows up on 10001, the member whose lists were read
        // above.
        KELVU_AWAIT(m_repository.updateUserName(QStringLiteral("柠檬茶")));
        QCOMPARE(KELVU_AWAIT(m_repository.getUserProfile(10001)).name(), QStringLiteral("柠檬茶"));
        // A name of two spaces counts as empty and is refused with an error, not stored.
        const auto refused = KELVU_AWAIT_FAILURE(KelvuApiException, m_repository.updateUserName(QStringLiteral("  ")));
        QCOMPARE(refused.message(), QStringLiteral("昵称不能为空"));
    }
};

// The Q_OBJECT class is defined in this .cpp, so its moc output has to be included below, after
// the full class definition.
KELVU_TEST_MAIN(TestUsers)
#include "tst_users.moc"
