/*
 * Drives VideoDetailState through its public calls while a shared fake API decides when and how
 * its detail, address and related requests are answered. Before each test init() installs replies
 * that succeed; a test then overrides, queues or holds some of them, builds a Page and calls
 * start(), as replies have to be in place before the requests go out. Checks that depend on
 * answers wait through the event loop, on settled() or on one condition. What the user would be
 * told is read from the NoticeHost history, and a recording player stands where a real one would
 * register. The last two tests call the DetailText functions directly and need no page.
 */
#include "app/controller/controller_fixture.h"
#include "app/shell/notice_host.h"
#include "core/config/user_preferences.h"
#include "features/video/pages/detail_text.h"
#include "features/video/pages/video_detail_state.h"
#include "features/video/player/player_handle.h"

#include <QSignalSpy>

using namespace ControllerTest;

namespace {

// These strings serve both to install replies and to hold, release and count requests, so a path
// that differs from the one the state asks for makes the waits time out.
const QString detailPath = QStringLiteral("/v1/video/get");
const QString addressPath = QStringLiteral("/v1/video/getPlayAddress");
const QString relatedPath = QStringLiteral("/v1/recommend/related");

// The title differs from the one in videoReply(), so a test can tell the preview the page opened
// with from the detail that was loaded later.
ContentPreview card(qint64 id, int type = 1)
{
    ContentPreview::Fields fields;
    fields.id = id;
    fields.type = type;
    fields.title = QStringLiteral("打开时的卡片");
    return ContentPreview(fields);
}

FakeReply videoReply(qint64 id, int type = 1)
{
    Json data = Json::object();
    data["id"] = id;
    data["type"] = type;
    data["title"] = "夏日街头的定格动画";
    data["content"] = "<p>一段描述</p>";
    data["comment_area_id"] = 900;
    data["tags"] = Json::array({"定格动画"});
    return FakeReply::envelope(data);
}

// Parts of one quality each, in order: "720P"/"清晰" unless given.
FakeReply addressReply(const QList<QPair<QString, QString>> &parts)
{
    // Parts are numbered from 1 in list order, each with a single entry in its video_url: two
    // pairs give parts 1 and 2 with files part1.mp4 and part2.mp4. Pairs with equal texts
    // therefore still differ by part.
    Json videos = Json::array();
    int part = 0;
    for (const auto &[name, label] : parts) {
        ++part;
        Json urls = Json::array();
        urls.push_back(Json{{"name", JsonText::toStd(name)},
                            {"label", JsonText::toStd(label)},
                            {"url", "http://127.0.0.1:1/part" + std::to_string(part) + ".mp4"}});
        videos.push_back(Json{{"part", part}, {"video_url", urls}});
    }
    return FakeReply::envelope(Json{{"videos", videos}});
}

FakeReply relatedReply(const QList<qint64> &ids)
{
    // Starts as an explicit array, so that no ids give an empty list and not a null value.
    Json list = Json::array();
    for (qint64 id : ids)
        list.push_back(Json{{"id", id}, {"type", 1}, {"title", "相关"}});
    return FakeReply::envelope(Json{{"list", list}});
}

// A player the page can register: it records what it is asked and reports what a test makes it.
class RecordingPlayer final : public PlayerHandle
{
public:
    // Holds the qualities in the order they were asked for, so a test can check both the number of
    // calls and which part was meant.
    QList<VideoQuality> selected;
    int toggles = 0;
    bool accepts = true;
    QStringList sent;

    // Only records the request and emits nothing; a test that wants the page to see a quality
    // playing has to call report() itself.
    void selectQuality(const VideoQuality &quality) override { selected.append(quality); }
    void toggleDanmaku() override { ++toggles; }
    bool acceptsDanmaku() const override { return accepts; }
    void sendDanmakuText(const QString &text) override { sent.append(text); }
    // Stays empty even after report(), so a quality the page shows was not read from here.
    std::optional<VideoQuality> currentQuality() const override { return std::nullopt; }
    bool danmakuOn() const override { return true; }
    // Emits the signal inherited from PlayerHandle; as the class declares no signal or slot of its
    // own, it does without Q_OBJECT.
    void report(const VideoQuality &quality) { Q_EMIT qualityChanged(quality); }
};

// Member order matters: members are destroyed in reverse, so the state goes before the fixture
// that owns the controller it was given as a raw pointer.
struct Page
{
    Fixture fixture;
    std::unique_ptr<VideoDetailState> state = std::make_unique<VideoDetailState>();

    // Sets up the state but leaves start() to the test, which may want to hold replies or save
    // preferences first. The default id 42 matches the detail reply and the first related id from
    // init().
    explicit Page(ContentPreview preview = card(42))
    {
        state->setController(fixture.controller.get());
        state->setPreview(preview);
    }
    // The three requests end independently, so all three conditions are needed; the status alone
    // may change while the addresses are still out. A failed detail counts as settled too. Returns
    // false on a timeout, so callers wrap it in QVERIFY.
    bool settled()
    {
        return KelvuTest::waitUntil([&] {
            return state->status() != VideoDetailState::Status::Loading && !state->qualitiesLoading()
                   && !state->relatedLoading();
        });
    }
};

} // namespace

// The video page's state against the fake service: what it asks when it starts and how each answer shows,
// the retry, the composer, and the player it is given.
class TestVideoDetailState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Qt Test calls init() before each test function and again for each data row. The API and
        // the notice history are shared between tests, so leftovers from one would otherwise show
        // up in the next one's counts and comparisons.
        auto &api = KelvuTest::api();
        api.reset();
        api.setReply(detailPath, videoReply(42));
        api.setReply(addressPath, addressReply({{QStringLiteral("720P"), QStringLiteral("清晰")}}));
        // Includes the page's own id on purpose: with 42 left out, one related item remains, which
        // the retry test counts.
        api.setReply(relatedPath, relatedReply({42, 7}));
        NoticeHost::instance()->clearHistory();
        KelvuTest::clearStandardFolders();
    }

    // All three go out at once, none waiting for another, and only once however often the page starts.
    void theThreeRequestsGoOutTogetherOnce()
    {
        auto &api = KelvuTest::api();
        for (const QString &path : {detailPath, addressPath, relatedPath})
            api.holdReplies(path);
        Page page;
        page.state->start();
        page.state->start();
        // No reply has been released yet, so a request that waited for another one's answer would
        // never arrive and its wait would fail.
        QVERIFY(api.waitForRequests(detailPath, 1));
        QVERIFY(api.waitForRequests(addressPath, 1));
        QVERIFY(api.waitForRequests(relatedPath, 1));
        QCOMPARE(api.heldCount(detailPath) + api.heldCount(addressPath) + api.heldCount(relatedPath), 3);
        QCOMPARE(api.lastRequest(addressPath).queryValue(QStringLiteral("id")), QStringLiteral("42"));
        QCOMPARE(page.state->status(), VideoDetailState::Status::Loading);
        QVERIFY(page.state->showsAppBar());
        for (const QString &path : {detailPath, addressPath, relatedPath})
            api.releaseAllHeld(path);
        QVERIFY(page.settled());
        // Counted again after the answers, as a repeated request could also go out only once the
        // first was answered.
        QCOMPARE(api.requestCount(detailPath), 1);
        QCOMPARE(api.requestCount(addressPath), 1);
    }

    // The detail shows while the addresses are still out; the player replaces the loading card after.
    void theDetailShowsBeforeTheAddresses()
    {
        auto &api = KelvuTest::api();
        api.holdReplies(addressPath);
        Page page;
        page.state->start();
        // Waits on the status alone: settled() would also wait for the addresses, which are held
        // here, and time out.
        QVERIFY(KelvuTest::waitUntil([&] { return page.state->status() == VideoDetailState::Status::Loaded; }));
        // This is the title from the reply, not from the card, so the detail has really replaced
        // the preview.
        QCOMPARE(page.state->item().title(), QStringLiteral("夏日街头的定格动画"));
        QCOMPARE(page.state->playerSlot(), VideoDetailState::PlayerSlot::Loading);
        QVERIFY(page.state->showsAppBar());
        QVERIFY(!page.state->showPartChips());
        api.releaseAllHeld(addressPath);
        QVERIFY(KelvuTest::waitUntil([&] { return page.state->playerSlot() == VideoDetailState::PlayerSlot::Player; }));
        QVERIFY(!page.state->showsAppBar());
        QVERIFY(page.state->showPartChips());
        QCOMPARE(page.state->qualities().size(), 1);
    }

    // Failing or empty addresses leave the page working without player, chips or download entry.
    void addressesThatFailOrAreEmptyShowNoPlayer_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::newRow("failed") << FakeReply::failure(500, QStringLiteral("服务器开小差了"));
        // A successful reply without parts, and below it one whose "videos" is a string where a
        // list is expected; both must end like the failed request.
        QTest::newRow("empty") << FakeReply::envelope(Json{{"videos", Json::array()}});
        QTest::newRow("not a list") << FakeReply::envelope(Json{{"videos", "none"}});
    }
    void addressesThatFailOrAreEmptyShowNoPlayer()
    {
        QFETCH(FakeReply, reply);
        KelvuTest::api().setReply(addressPath, reply);
        Page page;
        page.state->start();
        QVERIFY(page.settled());
        QCOMPARE(page.state->status(), VideoDetailState::Status::Loaded);
        QCOMPARE(page.state->playerSlot(), VideoDetailState::PlayerSlot::NoAddress);
        QVERIFY(page.state->showsAppBar());
        QVERIFY(!page.state->showPartChips());
        // The danmaku buttons depend on the type only; without a player they say so.
        QVERIFY(page.state->isVideo());
        page.state->composeDanmaku();
        // value(0) gives an empty string when the history is empty, so a missing notice fails the
        // comparison and does not index past the end.
        QCOMPARE(NoticeHost::instance()->history().value(0), QStringLiteral("播放器尚未准备完成"));
    }

    // A failed detail: its error with back and "重试"; the retry asks the detail again, and the addresses and
    // related items only when they failed too.
    void aFailedDetailRetries_data()
    {
        QTest::addColumn<bool>("othersFail");
        QTest::newRow("only the detail failed") << false;
        QTest::newRow("everything failed") << true;
    }
    void aFailedDetailRetries()
    {
        QFETCH(bool, othersFail);
        auto &api = KelvuTest::api();
        // A queued reply is used once, after which the path falls back to the reply set in init().
        // The first request therefore fails and the retry succeeds without further setup.
        api.enqueueReply(detailPath, FakeReply::failure(404, QStringLiteral("视频不存在或已删除")));
        if (othersFail) {
            api.enqueueReply(addressPath, FakeReply::failure(500, QStringLiteral("坏了")));
            api.enqueueReply(relatedPath, FakeReply::failure(500, QStringLiteral("坏了")));
        }
        Page page;
        page.state->start();
        QVERIFY(page.settled());
        QCOMPARE(page.state->status(), VideoDetailState::Status::Failed);
        QCOMPARE(page.state->errorText(), QStringLiteral("加载失败：视频不存在或已删除"));
        QVERIFY(page.state->showsAppBar());

        page.state->retry();
        // The status has to be back at Loading before retry() returns. Otherwise settled() below
        // could return at once on the old Failed state and the checks would run before the second
        // answers.
        QCOMPARE(page.state->status(), VideoDetailState::Status::Loading);
        QVERIFY(page.settled());
        QCOMPARE(page.state->status(), VideoDetailState::Status::Loaded);
        QCOMPARE(api.requestCount(detailPath), 2);
        // Counts include the first round: 2 means asked again, 1 means the answer that succeeded
        // was kept.
        QCOMPARE(api.requestCount(addressPath), othersFail ? 2 : 1);
        QCOMPARE(api.requestCount(relatedPath), othersFail ? 2 : 1);
        QCOMPARE(page.state->playerSlot(), VideoDetailState::PlayerSlot::Player);
        QCOMPARE(page.state->related().size(), 1);
    }

    // The related list leaves out the item itself; a list of only the item, or a failure, is empty.
    void relatedItemsLeaveOutTheItem_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<int>("count");
        // Three ids are sent and 42 is the page's own, so 7 and 8 remain.
        QTest::newRow("others") << relatedReply({42, 7, 8}) << 2;
        QTest::newRow("only itself") << relatedReply({42}) << 0;
        QTest::newRow("failed") << FakeReply::failure(500, QStringLiteral("坏了")) << 0;
    }
    void relatedItemsLeaveOutTheItem()
    {
        QFETCH(FakeReply, reply);
        QFETCH(int, count);
        KelvuTest::api().setReply(relatedPath, reply);
        Page page;
        page.state->start();
        QVERIFY(page.settled());
        QCOMPARE(page.state->related().size(), count);
    }

    // A reply that arrives after the page went changes nothing (and touches nothing freed).
    void aLateReplyAfterThePageWentChangesNothing()
    {
        auto &api = KelvuTest::api();
        api.holdReplies(detailPath);
        api.holdReplies(addressPath);
        auto page = std::make_unique<Page>();
        page->state->start();
        // Both requests must have reached the API before the state is destroyed, or there would be
        // no late reply to release.
        QVERIFY(api.waitForRequests(detailPath, 1));
        QVERIFY(api.waitForRequests(addressPath, 1));
        // Created after start(), so status changes made during that call are not counted. The spy
        // outlives the state it watches, and its count can still be read afterwards.
        QSignalSpy changes(page->state.get(), &VideoDetailState::statusChanged);
        // Destroys only the state; the fixture and its controller live on, so the replies still
        // have somewhere to arrive.
        page->state.reset();
        api.releaseAllHeld(detailPath);
        api.releaseAllHeld(addressPath);
        QVERIFY(KelvuTest::waitUntil([&] { return api.heldCount(detailPath) == 0; }));
        // Nothing shows when the late reply has been taken; a change it made after this would only pass here.
        QTest::qWait(50);
        QCOMPARE(changes.size(), 0);
        QVERIFY(NoticeHost::instance()->history().isEmpty());
    }

    // The tab counts only once settled; the composer opens for good, from the start with the preference.
    void theComposerOpensOnceAndStaysOpen_data()
    {
        QTest::addColumn<bool>("fullInput");
        QTest::newRow("collapsed at first") << false;
        QTest::newRow("full comment input") << true;
    }
    void theComposerOpensOnceAndStaysOpen()
    {
        QFETCH(bool, fullInput);
        // Saved before the page is built, because composerFull() is checked straight after
        // start().
        UserPreferences::saveFullCommentInput(fullInput);
        Page page;
        page.state->start();
        QCOMPARE(page.state->composerFull(), fullInput);
        QCOMPARE(page.state->commentBottomPadding(), fullInput ? 160 : 96);
        // In the row where the composer is already full this call must change nothing, and the
        // padding stays at 160.
        page.state->expandComposer();
        QVERIFY(page.state->composerFull());
        QCOMPARE(page.state->commentBottomPadding(), 160);

        QSignalSpy tabs(page.state.get(), &VideoDetailState::tabIndexChanged);
        page.state->settleTab(1);
        // Settling on the tab that is already current must not signal again, hence one signal for
        // two calls.
        page.state->settleTab(1);
        QCOMPARE(page.state->tabIndex(), 1);
        QCOMPARE(tabs.size(), 1);
        // Lets the pending requests end before the page is destroyed.
        QVERIFY(page.settled());
    }

    // The player reports the quality playing and the danmaku flag; the chips and the toggle act through it,
    // and a player that went away reads as none.
    void thePlayerIsReachedThroughItsHandle()
    {
        // Both parts have the same name and label, so only the part number tells them apart; a
        // choice matched by text could pick part 1 unnoticed.
        KelvuTest::api().setReply(addressPath,
                                  addressReply({{QStringLiteral("720P"), QStringLiteral("清晰")},
                                                {QStringLiteral("720P"), QStringLiteral("清晰")}}));
        Page page;
        page.state->start();
        QVERIFY(page.settled());
        auto player = std::make_unique<RecordingPlayer>();
        // The page gets a raw pointer and the test keeps ownership, which lets it delete the
        // player later in the test.
        page.state->registerPlayer(player.get());
        QVERIFY(page.state->hasPlayer());

        const QVariantList chips = page.state->partChips();
        QCOMPARE(chips.size(), 2);
        // The chip carries its quality as a QVariant, which goes back to selectQuality()
        // unchanged, the way the interface would pass it.
        const QVariant second = chips.at(1).toMap().value(QStringLiteral("quality"));
        page.state->selectQuality(second);
        QCOMPARE(player->selected.size(), 1);
        QCOMPARE(player->selected.at(0).part(), 2);
        // Stands for the player confirming the switch; the page's current quality and the chip's
        // "current" flag are checked after it.
        player->report(player->selected.at(0));
        QCOMPARE(page.state->currentQuality()->part(), 2);
        QVERIFY(page.state->partChips().at(1).toMap().value(QStringLiteral("current")).toBool());

        page.state->toggleDanmaku();
        QCOMPARE(player->toggles, 1);
        // The player is deleted without being unregistered first, so the page has to notice by
        // itself that it is gone.
        player.reset();
        QVERIFY(!page.state->hasPlayer());
        page.state->composeDanmaku();
        // Compares the whole history, so the earlier selection and toggle must have left no notice
        // of their own.
        QCOMPARE(NoticeHost::instance()->history(), QStringList{QStringLiteral("播放器尚未准备完成")});
    }

    void theStatisticsLine_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QDateTime>("createdAt");
        QTest::addColumn<QString>("line");
        // Month, day, hour and minute are padded to two digits: 5 March at 9:07 reads 03-05 09:07.
        // Without a date its separator goes as well, and an empty category is replaced by a fixed
        // name.
        QTest::newRow("with date") << QStringLiteral("动画") << QDateTime(QDate(2024, 3, 5), QTime(9, 7))
                                   << QStringLiteral("动画 · 1200 播放 · 8 评论 · 2024-03-05 09:07");
        QTest::newRow("no date") << QStringLiteral("动画") << QDateTime() << QStringLiteral("动画 · 1200 播放 · 8 评论");
        QTest::newRow("no category") << QString() << QDateTime() << QStringLiteral("Kelvu · 1200 播放 · 8 评论");
    }
    void theStatisticsLine()
    {
        QFETCH(QString, category);
        QFETCH(QDateTime, createdAt);
        QFETCH(QString, line);
        ContentPreview::Fields fields;
        fields.category = category;
        fields.viewCount = 1200;
        fields.commentCount = 8;
        // An invalid QDateTime stands for "no date", in which case the field is left as Fields
        // sets it up.
        if (createdAt.isValid())
            fields.createdAt = createdAt;
        QCOMPARE(DetailText::statisticsLine(ContentPreview(fields)), line);
    }

    // The toggle counts UTF-16 units: 60 fold nothing, 61 do (an emoji is two).
    void aDescriptionFoldsPastSixtyUnits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("folds");
        QTest::newRow("60") << QString(60, u'字') << false;
        QTest::newRow("61") << QString(61, u'字') << true;
        // 59 characters of one unit each plus a surrogate pair make 61 units, although a reader
        // sees only 60 characters.
        QTest::newRow("59 and an emoji") << QString(59, u'字') + QStringLiteral("😀") << true;
        QTest::newRow("empty") << QString() << false;
    }
    void aDescriptionFoldsPastSixtyUnits()
    {
        QFETCH(QString, text);
        QFETCH(bool, folds);
        QCOMPARE(DetailText::descriptionNeedsToggle(text), folds);
    }
};

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
KELVU_TEST_MAIN(TestVideoDetailState)
#include "tst_video_detail_state.moc"
