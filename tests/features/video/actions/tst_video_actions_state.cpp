/*
 * Runs the interaction row and the author bar against a fake service and checks the requests sent,
 * the notices shown and the state left behind. init() installs a standing set of replies, which a
 * test then overrides or puts queued replies in front of. Row signs in if asked and wires the
 * state to a controller, a preview and a Script, which stands in for sheets, dialogs and pages: it
 * answers by name and records what it was given. start() loads the status, and the awaited calls
 * then act on it. Replies, notices and clipboard are shared by the tests, so init() has to reset
 * them.
 */
#include "app/controller/controller_fixture.h"
#include "app/shell/notice_host.h"
#include "core/config/user_preferences.h"
#include "core/network/service_config.h"
#include "core/platform/platform_registry.h"
#include "features/home/records/favorite_folder.h"
#include "features/video/actions/author_bar_state.h"
#include "features/video/actions/video_actions_state.h"
#include "support/fakes/recording_clipboard.h"

#include <QSignalSpy>

using namespace ControllerTest;

namespace {

// The same constants serve to set replies and to count requests. A check for zero requests means
// something only while its path is the one the code really uses.
const QString statusPath = QStringLiteral("/v1/like/status");
const QString isFavoritePath = QStringLiteral("/v1/favorite/is_favorite");
const QString foldersPath = QStringLiteral("/v1/favorite/get_favorite_list");
const QString addPath = QStringLiteral("/v1/favorite/add_favorite");
const QString removePath = QStringLiteral("/v1/favorite/remove_favorite_by_resource");
const QString rewardPath = QStringLiteral("/v1/reward/reward");
const QString deletePath = QStringLiteral("/v1/feeds/delete");
const QString feedsPath = QStringLiteral("/v1/feeds/new_reply_list");
const QString followStatusPath = QStringLiteral("/v1/follow/status");
const QString followPath = QStringLiteral("/v1/follow/follow");
// Differs from the default author 77, so a plain card belongs to somebody else. A test of the
// member's own item passes this id as the author.
constexpr qint64 member = 10001;

// Title and summary differ so that a test can tell which one was handed on. No dislike count is
// set, which is why a row without a loaded status shows 5 likes and 0 dislikes.
ContentPreview card(int type = 1, qint64 authorId = 77)
{
    ContentPreview::Fields fields;
    fields.id = 42;
    fields.type = type;
    fields.title = QStringLiteral("标题");
    fields.summary = QStringLiteral("一条动态的正文");
    fields.cover = QStringLiteral("http://127.0.0.1:1/cover.jpg");
    fields.likeCount = 5;
    fields.authorId = authorId;
    fields.authorName = QStringLiteral("作者");
    return ContentPreview(fields);
}

// The like mark is sent as a boolean and the dislike mark as 1 or 0, so the reader has to accept
// both forms.
FakeReply status(bool liked, bool disliked, int likes = 5, int dislikes = 0)
{
    return FakeReply::envelope(Json{{"status",
                                     {{"like", {{"is_active", liked}, {"count", likes}}},
                                      {"dislike", {{"is_active", disliked ? 1 : 0}, {"count", dislikes}}}}}});
}

FakeReply favorite(bool yes)
{
    return FakeReply::envelope(Json{{"is_favorite", yes}});
}

// Folders by "id:count" in order; folder 5 is "默认收藏夹", 6 "稍后再看".
FakeReply folders(const QList<QPair<qint64, int>> &entries)
{
    Json list = Json::array();
    for (const auto &[id, count] : entries)
        list.push_back(Json{{"id", id}, {"name", id == 5 ? "默认收藏夹" : "稍后再看"}, {"count", count}});
    return FakeReply::envelope(Json{{"list", list}});
}

// What the sheets, dialogs and pages the row opens close with, by name; records what they were shown.
struct Script
{
    // A name without an entry answers with an invalid QVariant, which the row takes as the sheet
    // being dismissed.
    QHash<QString, QVariant> answers;
    QList<QPair<QString, QVariantMap>> opened;

    // The returned function keeps a pointer to this Script, so the Script must not move and must
    // outlive the state that calls it. Name and properties are taken by value and so belong to the
    // coroutine itself.
    VideoActionsState::Opener opener()
    {
        return [this](QString name, QVariantMap properties) -> QCoro::Task<QVariant> {
            opened.append({name, properties});
            co_return answers.value(name);
        };
    }
};

struct Row
{
    // Order matters: members are destroyed in reverse, so the state goes first, while the script
    // and the controller it points to still exist.
    Fixture fixture;
    Script script;
    std::unique_ptr<VideoActionsState> state = std::make_unique<VideoActionsState>();

    // With a resource type of -1 the type is taken from the preview. Nothing here calls start(),
    // so a test can still arrange replies and spies before the status is loaded.
    explicit Row(bool signedIn = true, ContentPreview preview = card(), int resourceType = -1)
    {
        if (signedIn)
            fixture.signIn(QStringLiteral("T"), member);
        state->setOpener(script.opener());
        state->setController(fixture.controller.get());
        state->setPreview(preview);
        state->setResourceType(resourceType);
    }
    // Reactions and favourites set one flag and coins another, so both must be down before the row
    // counts as idle.
    bool idle()
    {
        return KelvuTest::waitUntil([&] { return !state->busy() && !state->rewarding(); });
    }
};

// A request without a JSON body gives a null value rather than an error, and sameBody() then
// reports it as a mismatch.
Json bodyOf(const QString &path)
{
    return KelvuTest::api().lastRequest(path).jsonBody().value_or(Json());
}

// The body posted last to the path has exactly these members, in any order.
bool sameBody(const QString &path, const Json &expected)
{
    // Sorting the members into a map takes their order out of the comparison. Anything but an
    // object becomes an empty map, so a missing body cannot equal an expected object that has
    // members.
    auto members = [](const Json &object) {
        std::map<std::string, Json> map;
        if (object.is_object()) {
            for (const auto &[key, value] : object.items())
                map.emplace(key, value);
        }
        return map;
    };
    const Json body = bodyOf(path);
    if (members(body) == members(expected))
        return true;
    // QVERIFY on the result would only say that it was false, so both bodies are printed here.
    qWarning("%s: %s, expected %s", qPrintable(path), body.dump().c_str(), expected.dump().c_str());
    return false;
}

QStringList notices()
{
    return NoticeHost::instance()->history();
}

} // namespace

// The interaction row and the author bar against the fake service: reactions, favourites with the decision
// on what a removal claims, coins, the more sheet's actions, the feed row, and follows.
class TestVideoActionsState : public QObject
{
    Q_OBJECT
    RecordingClipboard clipboard;

private Q_SLOTS:
    // Registered once, by address: the clipboard is a member of the test object and so lives
    // through all the tests. init() clears its contents instead of registering it again.
    void initTestCase() { PlatformRegistry::registerService(Clipboard::serviceName(), &clipboard); }

    void init()
    {
        // Comes before the replies below, so that each test starts from exactly this set and not
        // from what the previous one left.
        resetServices();
        installTokenCheck(KelvuTest::api());
        auto &api = KelvuTest::api();
        api.setReply(statusPath, status(false, false));
        api.setReply(isFavoritePath, favorite(false));
        api.setReply(foldersPath, folders({{5, 2}, {6, 0}}));
        for (const char *action : {"like", "dislike", "cancel"})
            api.setReply(QStringLiteral("/v1/like/") + QLatin1String(action), FakeReply::envelope(Json()));
        api.setReply(addPath, FakeReply::envelope(Json()));
        api.setReply(removePath, FakeReply::envelope(Json()));
        api.setReply(followStatusPath, FakeReply::envelope(Json{{"status", 0}}));
        api.setReply(followPath, FakeReply::envelope(Json()));
        NoticeHost::instance()->clearHistory();
        clipboard.texts.clear();
        // One test makes the clipboard refuse; without this line the tests after it would inherit
        // the refusal.
        clipboard.fail = false;
    }

    // (liked, disliked, pressed) → the action sent; the counts shown are the reloaded ones.
    void aReactionSendsItsActionAndReloads_data()
    {
        QTest::addColumn<bool>("liked");
        QTest::addColumn<bool>("disliked");
        QTest::addColumn<bool>("pressDislike");
        QTest::addColumn<QString>("action");
        QTest::newRow("like") << false << false << false << "like";
        QTest::newRow("like again cancels") << true << false << false << "cancel";
        // The opposite reaction is sent directly, with no cancel before it. Cancel is sent only
        // when the pressed mark is already set.
        QTest::newRow("dislike while liked") << true << false << true << "dislike";
        QTest::newRow("like while disliked") << false << true << false << "like";
        QTest::newRow("dislike again cancels") << false << true << true << "cancel";
    }
    void aReactionSendsItsActionAndReloads()
    {
        QFETCH(bool, liked);
        QFETCH(bool, disliked);
        QFETCH(bool, pressDislike);
        QFETCH(QString, action);
        auto &api = KelvuTest::api();
        // Queued replies are used up in order before the standing one: this one answers start(),
        // the next one the reload after the reaction.
        api.enqueueReply(statusPath, status(liked, disliked, 5, 1));
        // The counts jump from 5 and 1 to 11 and 2. Counting up locally would give 6 likes, so the
        // values checked at the end can only come from the reload.
        api.enqueueReply(statusPath, status(!liked && !pressDislike, false, 11, 2));
        Row row;
        row.state->start();
        // The card has no dislikes, so a count of 1 shows that the first status has been applied.
        // The like count could not show it, being 5 both on the card and in the reply.
        QVERIFY(KelvuTest::waitUntil([&] { return row.state->dislikeCount() == 1; }));
        QCOMPARE(row.state->liked(), liked);
        QCOMPARE(row.state->disliked(), disliked);

        // The new counts are compared straight after this, so the reaction has to include its
        // reload and not leave it running.
        KELVU_AWAIT(row.state->react(pressDislike));
        const QString path = QStringLiteral("/v1/like/") + action;
        QCOMPARE(api.requestCount(path), 1);
        QVERIFY(sameBody(path, Json{{"id", 42}, {"type", 1}}));
        QCOMPARE(row.state->likeCount(), 11);
        QCOMPARE(row.state->dislikeCount(), 2);
        QVERIFY(!row.state->busy());
        QVERIFY(notices().isEmpty());
    }

    void aFailedReactionKeepsTheStatus()
    {
        auto &api = KelvuTest::api();
        api.setReply(QStringLiteral("/v1/like/like"), FakeReply::failure(0, QStringLiteral("操作太频繁")));
        Row row;
        row.state->start();
        QVERIFY(api.waitForRequests(statusPath, 1));
        KELVU_AWAIT(row.state->react(false));
        QCOMPARE(notices(), QStringList{QStringLiteral("操作失败：操作太频繁")});
        QVERIFY(!row.state->liked());
        // Still the one request from start(): a refused reaction changed nothing on the service,
        // so there is nothing to reload.
        QCOMPARE(api.requestCount(statusPath), 1);
        QVERIFY(!row.state->busy());
    }

    // Signed out: the card's own counts, no marks, and every action asks to log in first and sends nothing.
    void signedOutActionsAskToLogIn_data()
    {
        QTest::addColumn<QString>("action");
        for (const char *action : {"like", "dislike", "favorite", "coin", "forward"})
            QTest::newRow(action) << QString::fromLatin1(action);
    }
    void signedOutActionsAskToLogIn()
    {
        QFETCH(QString, action);
        Row row(false);
        row.state->start();
        // start() has run, but without a login the numbers come from the preview.
        QCOMPARE(row.state->likeCount(), 5);
        QCOMPARE(row.state->dislikeCount(), 0);
        QVERIFY(!row.state->liked() && !row.state->favorited());
        if (action == u"like" || action == u"dislike")
            KELVU_AWAIT(row.state->react(action == u"dislike"));
        else if (action == u"favorite")
            KELVU_AWAIT(row.state->changeFavorite());
        else if (action == u"coin")
            KELVU_AWAIT(row.state->giveCoins());
        else
            KELVU_AWAIT(row.state->forwardToFeed());
        QCOMPARE(notices(), QStringList{QStringLiteral("请先在“我的”页面登录")});
        // The login check comes before any sheet, so nobody picks a folder or a number of coins
        // for an action that cannot go through.
        QVERIFY(row.script.opened.isEmpty());
        // The two status paths are included because start() must not ask for them either when
        // signed out.
        for (const QString &path : {statusPath, isFavoritePath, foldersPath, rewardPath, QStringLiteral("/v1/like/like")})
            QCOMPARE(KelvuTest::api().requestCount(path), 0);
    }

    // Reactions and favourites share one busy flag; coins have their own.
    void aCoinCanGoWhileALikeRuns()
    {
        auto &api = KelvuTest::api();
        // The held reply keeps the like in flight, and with it the busy flag, until it is released
        // further down.
        api.holdReplies(QStringLiteral("/v1/like/like"));
        api.setReply(rewardPath, FakeReply::envelope(Json(), 1, QStringLiteral("投币成功，硬币 -1")));
        Row row;
        row.script.answers.insert(VideoActionsState::coinSheetName, 1);
        row.state->start();
        // Started without waiting. Awaiting it here would block, since its reply is being held.
        row.state->like();
        QVERIFY(api.waitForRequests(QStringLiteral("/v1/like/like"), 1));
        QVERIFY(row.state->busy());
        QVERIFY(!row.state->rewarding());
        // A second like or a favourite meanwhile does nothing.
        KELVU_AWAIT(row.state->react(false));
        // Returns at once because the like has the busy flag. The folder list is the first thing a
        // favourite change asks for, so zero requests for it show that the change never began.
        KELVU_AWAIT(row.state->changeFavorite());
        QCOMPARE(api.requestCount(QStringLiteral("/v1/like/like")), 1);
        QCOMPARE(api.requestCount(foldersPath), 0);

        KELVU_AWAIT(row.state->giveCoins());
        QCOMPARE(api.requestCount(rewardPath), 1);
        QCOMPARE(notices(), QStringList{QStringLiteral("投币成功，硬币 -1")});
        // Released and waited for before the row goes out of scope, so that the like does not
        // finish on a destroyed state.
        api.releaseAllHeld(QStringLiteral("/v1/like/like"));
        QVERIFY(row.idle());
    }

    // Adding and removing with a chosen folder; what a removal claims follows what the re-read says.
    void aFavouriteChangeNamesTheFolder_data()
    {
        QTest::addColumn<bool>("favoritedBefore");
        QTest::addColumn<bool>("favoritedAfter");
        QTest::addColumn<int>("countAfter");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("notice");
        // Folder 5 holds 2 items before each change, and the count after it decides what may be
        // claimed. Here it rises to 3.
        QTest::newRow("added") << false << true << 3 << addPath << QStringLiteral("已收藏到「默认收藏夹」");
        // The count falls from 2 to 1 and the item is no longer a favourite anywhere, so the
        // removal is claimed and the mark goes.
        QTest::newRow("removed, held only there")
            << true << false << 1 << removePath << QStringLiteral("已从「默认收藏夹」取消收藏");
        // The count falls from 2 to 1 again, so the item did leave this folder, but another one
        // still holds it and the mark stays.
        QTest::newRow("removed, held there and elsewhere")
            << true << true << 1 << removePath << QStringLiteral("已从「默认收藏夹」取消收藏");
        // The service accepts the request, yet the count stays at 2 and the item is still a
        // favourite. Nothing left this folder, so the notice says it was not in there.
        QTest::newRow("not held there, only elsewhere")
            << true << true << 2 << removePath << QStringLiteral("「默认收藏夹」中没有此内容");
    }
    void aFavouriteChangeNamesTheFolder()
    {
        QFETCH(bool, favoritedBefore);
        QFETCH(bool, favoritedAfter);
        QFETCH(int, countAfter);
        QFETCH(QString, path);
        QFETCH(QString, notice);
        auto &api = KelvuTest::api();
        api.setReply(isFavoritePath, favorite(favoritedBefore));
        Row row;
        row.script.answers.insert(VideoActionsState::folderSheetName, 5);
        // Until the status is applied, not only asked for: applied late, it would undo the change below.
        QSignalSpy loaded(row.state.get(), &VideoActionsState::statusChanged);
        row.state->start();
        // wait() reports only a signal that arrives while it waits. The second half accepts one
        // that was already emitted during start().
        QVERIFY2(loaded.wait(KelvuTest::defaultTimeoutMs) || !loaded.isEmpty(), "the row's favourite status");
        QCOMPARE(row.state->favorited(), favoritedBefore);
        // Exactly one request, already answered, so no older query can pick up the changed answer
        // set below.
        QCOMPARE(api.requestCount(isFavoritePath), 1);
        // The first list fills the folder sheet; the second is the re-read after the change, whose
        // count is compared with the first.
        api.enqueueReply(foldersPath, folders({{5, 2}, {6, 0}}));
        api.enqueueReply(foldersPath, folders({{5, countAfter}, {6, 0}}));
        api.setReply(isFavoritePath, favorite(favoritedAfter));

        KELVU_AWAIT(row.state->changeFavorite());
        QCOMPARE(row.script.opened.size(), 1);
        QCOMPARE(row.script.opened.at(0).first, VideoActionsState::folderSheetName);
        const QVariantMap shown = row.script.opened.at(0).second;
        // The same sheet serves both directions; this flag tells it which one, and it follows the
        // mark the row had before the change.
        QCOMPARE(shown.value(QStringLiteral("removing")).toBool(), favoritedBefore);
        // Every folder of the member, whether or not it holds the item.
        QCOMPARE(shown.value(QStringLiteral("folders")).toList().size(), 2);
        QVERIFY(sameBody(path, Json{{"list_id", 5}, {"resource_id", 42}, {"type", 1}}));
        QCOMPARE(row.state->favorited(), favoritedAfter);
        QCOMPARE(notices(), QStringList{notice});
        QVERIFY(!row.state->busy());
    }

    void aFavouriteChangeThatFailsOrIsDismissed_data()
    {
        QTest::addColumn<bool>("removing");
        QTest::addColumn<QVariant>("choice");
        QTest::addColumn<QString>("notice");
        QTest::newRow("add fails") << false << QVariant(5) << QStringLiteral("收藏失败：收藏夹已满");
        QTest::newRow("remove fails") << true << QVariant(5) << QStringLiteral("取消收藏失败：收藏夹已满");
        // An invalid choice stands for closing the sheet without picking a folder.
        QTest::newRow("dismissed") << false << QVariant() << QString();
    }
    void aFavouriteChangeThatFailsOrIsDismissed()
    {
        QFETCH(bool, removing);
        QFETCH(QVariant, choice);
        QFETCH(QString, notice);
        auto &api = KelvuTest::api();
        api.setReply(isFavoritePath, favorite(removing));
        api.setReply(removing ? removePath : addPath, FakeReply::failure(0, QStringLiteral("收藏夹已满")));
        Row row;
        row.script.answers.insert(VideoActionsState::folderSheetName, choice);
        // Until the status is applied, not only asked for: applied late, it would undo the change below.
        QSignalSpy loaded(row.state.get(), &VideoActionsState::statusChanged);
        row.state->start();
        QVERIFY2(loaded.wait(KelvuTest::defaultTimeoutMs) || !loaded.isEmpty(), "the row's favourite status");
        QCOMPARE(row.state->favorited(), removing);
        QCOMPARE(api.requestCount(isFavoritePath), 1);
        KELVU_AWAIT(row.state->changeFavorite());
        // Also covers the dismissed row: the add path is set to fail there, so a request sent by
        // mistake would show up as a notice.
        QCOMPARE(notices(), notice.isEmpty() ? QStringList() : QStringList{notice});
        QCOMPARE(row.state->favorited(), removing);
        QCOMPARE(api.requestCount(removing ? addPath : removePath), 0);
        // Still the one from start(): neither a failure nor a dismissal leads to a re-read, and
        // the mark stays as it was.
        QCOMPARE(api.requestCount(isFavoritePath), 1);
        QVERIFY(!row.state->busy());
    }

    void withoutFoldersNothingIsSent_data()
    {
        QTest::addColumn<bool>("removing");
        QTest::addColumn<QString>("notice");
        QTest::newRow("adding") << false << QStringLiteral("请先在“我的收藏”创建收藏夹");
        QTest::newRow("removing") << true << QStringLiteral("没有可移出的收藏夹");
    }
    void withoutFoldersNothingIsSent()
    {
        QFETCH(bool, removing);
        QFETCH(QString, notice);
        auto &api = KelvuTest::api();
        api.setReply(isFavoritePath, favorite(removing));
        api.setReply(foldersPath, folders({}));
        Row row;
        // Until the status is applied, not only asked for: applied late, it would undo the change below.
        QSignalSpy loaded(row.state.get(), &VideoActionsState::statusChanged);
        row.state->start();
        QVERIFY2(loaded.wait(KelvuTest::defaultTimeoutMs) || !loaded.isEmpty(), "the row's favourite status");
        QCOMPARE(row.state->favorited(), removing);
        QCOMPARE(api.requestCount(isFavoritePath), 1);
        KELVU_AWAIT(row.state->changeFavorite());
        QCOMPARE(notices(), QStringList{notice});
        // The empty list ends the change before the sheet opens, with a notice that depends on the
        // direction.
        QVERIFY(row.script.opened.isEmpty());
        QCOMPARE(api.requestCount(addPath) + api.requestCount(removePath), 0);
        QVERIFY(!row.state->busy());
    }

    // 1, 2 or 5 coins go as {id, type, count}; the service's message is the notice, "投币成功" when empty.
    void coinsGoWithTheirCount_data()
    {
        QTest::addColumn<int>("coins");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("notice");
        QTest::newRow("1") << 1 << FakeReply::envelope(Json(), 1, QString()) << QStringLiteral("投币成功");
        // The previous row has an empty message and this one has none at all; both must end in the
        // default text.
        QTest::newRow("1, no msg") << 1 << FakeReply::json(Json{{"code", 1}}) << QStringLiteral("投币成功");
        QTest::newRow("2") << 2 << FakeReply::envelope(Json(), 1, QStringLiteral("感谢支持")) << QStringLiteral("感谢支持");
        QTest::newRow("5 refused") << 5 << FakeReply::failure(0, QStringLiteral("硬币不足")) << QStringLiteral("投币失败：硬币不足");
    }
    void coinsGoWithTheirCount()
    {
        QFETCH(int, coins);
        QFETCH(FakeReply, reply);
        QFETCH(QString, notice);
        KelvuTest::api().setReply(rewardPath, reply);
        Row row;
        row.script.answers.insert(VideoActionsState::coinSheetName, coins);
        // Coins need no loaded status, so start() is left out.
        KELVU_AWAIT(row.state->giveCoins());
        QVERIFY(sameBody(rewardPath, Json{{"id", 42}, {"type", 1}, {"count", coins}}));
        QCOMPARE(notices(), QStringList{notice});
        QVERIFY(!row.state->rewarding());
    }

    // A feed row has no coin and sends type 3 everywhere; an article row sends 0.
    void theResourceTypeEveryRequestSends_data()
    {
        QTest::addColumn<int>("previewType");
        QTest::addColumn<int>("explicitType");
        QTest::addColumn<int>("sent");
        QTest::addColumn<bool>("coin");
        QTest::newRow("video") << 1 << -1 << 1 << true;
        // 0 is a real type here. Treating it as "not set" would send articles under a wrong type,
        // which is why -1 is the value for "take it from the preview".
        QTest::newRow("article") << 0 << -1 << 0 << true;
        QTest::newRow("feed") << 3 << 3 << 3 << false;
    }
    void theResourceTypeEveryRequestSends()
    {
        QFETCH(int, previewType);
        QFETCH(int, explicitType);
        QFETCH(int, sent);
        QFETCH(bool, coin);
        auto &api = KelvuTest::api();
        Row row(true, card(previewType), explicitType);
        QCOMPARE(row.state->canReward(), coin);
        row.state->start();
        // The status request is read right after this wait, so it has to go out no later than the
        // favourite one.
        QVERIFY(api.waitForRequests(isFavoritePath, 1));
        QCOMPARE(api.lastRequest(statusPath).queryValue(QStringLiteral("type")), QString::number(sent));
        // The two queries name the same value differently: "type" for the like status,
        // "resource_type" for the favourite status.
        QCOMPARE(api.lastRequest(isFavoritePath).queryValue(QStringLiteral("resource_type")), QString::number(sent));
        KELVU_AWAIT(row.state->react(false));
        // The fallback is -1 and not 0, so that a body without a type cannot pass for an article.
        QCOMPARE(bodyOf(QStringLiteral("/v1/like/like")).value("type", -1), sent);
        // Answered for the feed row as well. Its zero requests therefore come from the row
        // refusing coins and not from a dismissed sheet.
        row.script.answers.insert(VideoActionsState::coinSheetName, 1);
        KELVU_AWAIT(row.state->giveCoins());
        QCOMPARE(api.requestCount(rewardPath), coin ? 1 : 0);
    }

    // The link, the export and the items of the more sheet by kind of item.
    void theMoreSheetByKindOfItem_data()
    {
        QTest::addColumn<int>("previewType");
        QTest::addColumn<int>("explicitType");
        QTest::addColumn<QString>("linkPath");
        QTest::addColumn<QVariant>("articleContent");
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("exportable");
        QTest::addColumn<QStringList>("items");
        const QStringList plain{QStringLiteral("forward"), QStringLiteral("copy"), QStringLiteral("refresh")};
        QTest::newRow("video") << 1 << -1 << QString() << QVariant() << "video/42" << false << plain;
        QTest::newRow("article") << 0 << -1 << QString() << QVariant(QStringLiteral("<p>正文</p>")) << "article/42"
                                 << true
                                 << QStringList{QStringLiteral("forward"), QStringLiteral("export_article"),
                                                QStringLiteral("copy"), QStringLiteral("refresh")};
        // Content of nothing but spaces and line breaks counts as empty, so there is nothing to
        // export and the item is left out.
        QTest::newRow("blank article") << 0 << -1 << QString() << QVariant(QStringLiteral("  \n ")) << "article/42"
                                       << false << plain;
        QTest::newRow("feed") << 3 << 3 << QStringLiteral("feed") << QVariant() << "feed/42" << false
                              << plain + QStringList{QStringLiteral("delete")};
    }
    void theMoreSheetByKindOfItem()
    {
        QFETCH(int, previewType);
        QFETCH(int, explicitType);
        QFETCH(QString, linkPath);
        QFETCH(QVariant, articleContent);
        QFETCH(QString, link);
        QFETCH(bool, exportable);
        QFETCH(QStringList, items);
        Row row(false, card(previewType), explicitType);
        // The empty path in the video and article rows leaves the choice to the type, giving
        // "video/42" and "article/42"; the feed row names its path itself.
        row.state->setLinkPath(linkPath);
        row.state->setArticleContent(articleContent);
        // The link is appended without a separator, so the base has to end in a slash. The two
        // checks below hold it to that.
        const QString address = ServiceConfig::current().mobileWebBase + link;
        QVERIFY(ServiceConfig::current().mobileWebBase.startsWith(u"https://"));
        QVERIFY(ServiceConfig::current().mobileWebBase.endsWith(u'/'));
        QCOMPARE(row.state->articleLink(), address);
        QCOMPARE(row.state->canExportArticle(), exportable);
        QCOMPARE(row.state->moreItems(), items);

        // more() opens the sheet and then runs the item it closes with, so this answer must end in
        // the clipboard and in a notice.
        row.script.answers.insert(VideoActionsState::moreSheetName, QStringLiteral("copy"));
        KELVU_AWAIT(row.state->more());
        QCOMPARE(row.script.opened.at(0).second.value(QStringLiteral("items")).toStringList(), items);
        QCOMPARE(clipboard.texts, QStringList{address});
        QCOMPARE(notices(), QStringList{QStringLiteral("链接已复制")});
    }

    // A clipboard that refuses is said so, never "链接已复制".
    void aRefusedCopyIsNoSuccess()
    {
        clipboard.fail = true;
        Row row(false);
        KELVU_AWAIT(row.state->copyLink());
        QCOMPARE(notices().size(), 1);
        // Only the start is compared, because the reason after it comes from the clipboard.
        QVERIFY(notices().at(0).startsWith(QStringLiteral("复制失败：")));
    }

    // Deleting a feed asks first; a confirmed deletion posts it and says so, a refused one stays.
    void deletingAFeed_data()
    {
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("notice");
        QTest::newRow("confirmed") << true << FakeReply::envelope(Json()) << QStringLiteral("动态已删除");
        QTest::newRow("refused") << true << FakeReply::failure(0, QStringLiteral("无权删除")) << QStringLiteral("删除失败：无权删除");
        QTest::newRow("cancelled") << false << FakeReply::envelope(Json()) << QString();
    }
    void deletingAFeed()
    {
        QFETCH(bool, confirmed);
        QFETCH(FakeReply, reply);
        QFETCH(QString, notice);
        KelvuTest::api().setReply(deletePath, reply);
        Row row(false, card(3), 3);
        // The answer false closes the dialog without consent. The request count below then has to
        // stay at 0, although the service would have accepted the deletion.
        row.script.answers.insert(QStringLiteral("ConfirmDialog"), confirmed);
        KELVU_AWAIT(row.state->runMoreItem(QStringLiteral("delete")));
        const QVariantMap asked = row.script.opened.at(0).second;
        QCOMPARE(asked.value(QStringLiteral("title")).toString(), QStringLiteral("删除动态"));
        QCOMPARE(asked.value(QStringLiteral("message")).toString(), QStringLiteral("删除后无法恢复，确定删除这条动态吗？"));
        QCOMPARE(asked.value(QStringLiteral("confirmText")).toString(), QStringLiteral("删除"));
        QVERIFY(asked.value(QStringLiteral("destructive")).toBool());
        QCOMPARE(KelvuTest::api().requestCount(deletePath), confirmed ? 1 : 0);
        if (confirmed)
            QVERIFY(sameBody(deletePath, Json{{"id", 42}}));
        QCOMPARE(notices(), notice.isEmpty() ? QStringList() : QStringList{notice});
    }

    // A feed forwards its text as the title; a forward that happened reloads the timeline.
    void forwardingHandsOverTheItem_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QVariant>("result");
        QTest::newRow("video forwarded") << 1 << QStringLiteral("标题") << QVariant(true);
        QTest::newRow("feed forwarded") << 3 << QStringLiteral("一条动态的正文") << QVariant(true);
        QTest::newRow("article closed") << 0 << QStringLiteral("标题") << QVariant();
    }
    void forwardingHandsOverTheItem()
    {
        QFETCH(int, type);
        QFETCH(QString, title);
        QFETCH(QVariant, result);
        auto &api = KelvuTest::api();
        Row row(true, card(type), type == 3 ? 3 : -1);
        // Drops the requests recorded while the row was built, so the timeline count below covers
        // the forward alone.
        api.clearRequests();
        // A valid result means that the forward happened; the invalid one in the last row stands
        // for a page closed without forwarding.
        row.script.answers.insert(QStringLiteral("FeedForwardPage"), result);
        KELVU_AWAIT(row.state->forwardToFeed());
        const QVariantMap given = row.script.opened.at(0).second;
        QCOMPARE(given.value(QStringLiteral("resourceId")).toLongLong(), 42);
        QCOMPARE(given.value(QStringLiteral("resourceType")).toInt(), type);
        QCOMPARE(given.value(QStringLiteral("title")).toString(), title);
        QCOMPARE(given.value(QStringLiteral("cover")).toString(), card().cover());
        QCOMPARE(given.value(QStringLiteral("controller")).value<QObject *>(), row.fixture.controller.get());
        if (result.isValid())
            QVERIFY(api.waitForRequests(feedsPath, 1));
        // For what must not happen, with nothing later to mark its moment; a late act would only pass here.
        QTest::qWait(20);
        QCOMPARE(api.requestCount(feedsPath), result.isValid() ? 1 : 0);
    }

    // The author bar: the member's own item loads nothing; a follow applies only what the service confirmed.
    void theAuthorBarFollows_data()
    {
        QTest::addColumn<qint64>("author");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QVariant>("following");
        QTest::addColumn<QString>("notice");
        QTest::newRow("follows") << qint64(77) << true << FakeReply::envelope(Json()) << QVariant(true) << QString();
        // The status in init() says not followed. A refusal must leave it at false, so the bar
        // cannot show a follow before the service has confirmed it.
        QTest::newRow("refused") << qint64(77) << true << FakeReply::failure(0, QStringLiteral("关注太频繁"))
                                 << QVariant(false) << QStringLiteral("操作失败：关注太频繁");
        QTest::newRow("signed out") << qint64(77) << false << FakeReply::envelope(Json()) << QVariant()
                                    << QStringLiteral("请先在“我的”页面登录后再关注");
        // The author is the signed-in member, so neither the status nor a follow is sent and no
        // notice appears. An invalid value in the "following" column stands for a state that was
        // never loaded.
        QTest::newRow("own item") << member << true << FakeReply::envelope(Json()) << QVariant() << QString();
    }
    void theAuthorBarFollows()
    {
        QFETCH(qint64, author);
        QFETCH(bool, signedIn);
        QFETCH(FakeReply, reply);
        QFETCH(QVariant, following);
        QFETCH(QString, notice);
        auto &api = KelvuTest::api();
        api.setReply(followPath, reply);
        Fixture fixture;
        if (signedIn)
            fixture.signIn(QStringLiteral("T"), member);
        AuthorBarState bar;
        bar.setController(fixture.controller.get());
        bar.setPreview(card(1, author));
        bar.start();
        const bool own = author == member;
        QCOMPARE(bar.isOwnProfile(), own);
        if (signedIn && !own)
            QVERIFY(KelvuTest::waitUntil([&] { return bar.following().has_value(); }));
        // For what must not happen, with nothing later to mark its moment; a late act would only pass here.
        QTest::qWait(20);
        QCOMPARE(api.requestCount(followStatusPath), signedIn && !own ? 1 : 0);

        KELVU_AWAIT(bar.changeFollow());
        QCOMPARE(api.requestCount(followPath), signedIn && !own ? 1 : 0);
        if (api.requestCount(followPath))
            QVERIFY(sameBody(followPath, Json{{"user_id", 77}}));
        QCOMPARE(bar.following() ? QVariant(*bar.following()) : QVariant(), following);
        // An unknown state converts to false here, so the bar is expected to offer the follow
        // rather than claim one.
        QCOMPARE(bar.followLabel(), following.toBool() ? QStringLiteral("已关注") : QStringLiteral("关注"));
        QCOMPARE(notices(), notice.isEmpty() ? QStringList() : QStringList{notice});
        QVERIFY(!bar.busy());
    }

    // Unfollowing sends unfollow 1; an author without id or name shows the fallbacks and never follows.
    void unfollowingAndAnUnknownAuthor()
    {
        auto &api = KelvuTest::api();
        // The status comes as the text "1" here and as the number 0 in init(); the bar has to read
        // both.
        api.setReply(followStatusPath, FakeReply::envelope(Json{{"status", "1"}}));
        Fixture fixture;
        fixture.signIn(QStringLiteral("T"), member);
        AuthorBarState bar;
        bar.setController(fixture.controller.get());
        bar.setPreview(card());
        bar.start();
        // Compares with true and not just for a value: the direction of changeFollow() depends on
        // it, and the next step is meant to unfollow.
        QVERIFY(KelvuTest::waitUntil([&] { return bar.following() == std::optional<bool>(true); }));
        KELVU_AWAIT(bar.changeFollow());
        QVERIFY(sameBody(followPath, Json{{"user_id", 77}, {"unfollow", 1}}));
        QCOMPARE(bar.following(), std::optional<bool>(false));

        ContentPreview::Fields nobody;
        // Only the id is set, so the author's id and name keep their defaults and the bar falls
        // back to its placeholder name and initial.
        nobody.id = 43;
        AuthorBarState unknown;
        unknown.setController(fixture.controller.get());
        unknown.setPreview(ContentPreview(nobody));
        QVERIFY(!unknown.hasAuthor());
        QCOMPARE(unknown.displayName(), QStringLiteral("Kelvu 用户"));
        QCOMPARE(unknown.initial(), QStringLiteral("?"));
        KELVU_AWAIT(unknown.changeFollow());
        // The one request is the unfollow from above, so the bar without an author has sent
        // nothing, even though the member is signed in.
        QCOMPARE(api.requestCount(followPath), 1);
    }
};

KELVU_TEST_MAIN(TestVideoActionsState)
#include "tst_video_actions_state.moc"
