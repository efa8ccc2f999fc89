/*
 * Drives a UserProfileState and its header against scripted service replies, and checks the menu
 * entries, notices, shared texts and request counts that come out. A test usually builds a
 * Fixture, sets replies with serveMember and calls open, which starts a state and waits for its
 * first profile, so the replies have to be in place before that. Tests about timing hold the
 * replies of one path, look at the state in between and then release them. The service, the notice
 * history and the two recorders outlive a single test, so init resets them before each test and
 * each data row.
 */
#include "app/controller/controller_fixture.h"
#include "app/controller/pending_result.h"
#include "app/shell/notice_host.h"
#include "core/network/service_config.h"
#include "core/platform/platform_registry.h"
#include "features/user/profile_header_state.h"
#include "features/user/profile_text.h"
#include "features/user/user_profile_state.h"
#include "support/fakes/recording_clipboard.h"
#include "support/fakes/recording_share_service.h"

#include <QtTest>

using namespace ControllerTest;

namespace {

const QString profilePath = QStringLiteral("/v1/user/get_user");
const QString countPath = QStringLiteral("/v1/follow/count");
const QString statusPath = QStringLiteral("/v1/follow/status");
const QString followPath = QStringLiteral("/v1/follow/follow");
const QString blacklistPath = QStringLiteral("/v1/blacklist/get");

Json member(qint64 id, const char *name)
{
    // The fans here (5) differ on purpose from the 8 of the count reply in serveMember, so a test
    // can tell which of the two a profile shows.
    return Json{{"id", id}, {"name", name}, {"fans", 5}, {"follows", 2}};
}

// Sets the four replies a page may ask for: the profile, 3 followed and 8 fans, not followed, and
// an empty blacklist. A test that needs another answer replaces that one path afterwards.
void serveMember(qint64 id, const char *name)
{
    auto &api = KelvuTest::api();
    api.setReply(profilePath, FakeReply::envelope(member(id, name)));
    api.setReply(countPath, FakeReply::envelope(Json{{"follow", 3}, {"fans", 8}}));
    api.setReply(statusPath, FakeReply::envelope(Json{{"status", 0}}));
    api.setReply(blacklistPath, FakeReply::envelope(Json{{"list", Json::array()}}));
}

QStringList notices()
{
    return NoticeHost::instance()->history();
}

// A task without a value, as one that ends with true.
QCoro::Task<bool> finished(QCoro::Task<> task)
{
    // The task is taken by value, so this coroutine's frame owns it until it ends, even when the
    // caller passed a temporary.
    co_await std::move(task);
    co_return true;
}

// Joins the entries' texts with a bar, so one comparison covers their wording, order and number.
// An entry without a text would show as an empty piece.
QString entryTexts(const QVariantList &entries)
{
    QStringList texts;
    for (const QVariant &entry : entries)
        texts.append(entry.toMap().value(QStringLiteral("text")).toString());
    return texts.join(u'|');
}

} // namespace

// The profile page's state: who counts as oneself, the more menu, following, sharing and overlapping
// refreshes, against the fake service.
class TestUserProfileState : public QObject
{
    Q_OBJECT
    RecordingShareService m_share;
    // Registered by address, like the share recorder, so both are members that live as long as the
    // test object and not locals of one test.
    RecordingClipboard m_clipboard;

    // A page state for the member, started, with its first profile answered.
    std::unique_ptr<UserProfileState> open(Fixture &f, qint64 uid)
    {
        auto state = std::make_unique<UserProfileState>();
        // The state gets a bare pointer to the fixture's controller. Callers declare the Fixture
        // before the state, so that the state is destroyed first.
        state->setController(f.controller.get());
        state->setUid(uid);
        state->start();
        // A failed profile ends this wait as well as a loaded one. The follow status and the block
        // check may still be running when the state is returned, so tests that need them wait for
        // them separately.
        KelvuTest::waitUntil([&] { return state->status() != UserProfileState::Status::Pending; });
        return state;
    }

private Q_SLOTS:
    void initTestCase()
    {
        PlatformRegistry::registerService(ShareService::serviceName(), &m_share);
        PlatformRegistry::registerService(Clipboard::serviceName(), &m_clipboard);
    }
    void init()
    {
        resetServices();
        installTokenCheck(KelvuTest::api());
        // Tests compare the whole history with notices(), so a notice left by an earlier test
        // would fail the next one.
        NoticeHost::instance()->clearHistory();
        // The rows of share() change both of these settings. Without the reset a later test would
        // start with a failing or copying share service.
        m_share.failShares = false;
        m_share.delivery = ShareService::Delivery::Sheet;
        m_share.textShares.clear();
        m_clipboard.texts.clear();
    }

    void levels_data()
    {
        // A QVariant column lets a row carry no level at all, which gives an empty label, as
        // distinct from level 0, which gives "Lv.0".
        QTest::addColumn<QVariant>("levelId");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QColor>("colour");
        const QStringList labels{"D", "D+", "C", "C+", "B", "B+", "A", "A+", "S", "S+"};
        // The colours come in pairs, one per letter, with and without the plus. Level 6 reads
        // index 5 in both lists: "B+" and 0xFF4F7FE0.
        const QList<QRgb> colours{0xFF8A9096, 0xFF8A9096, 0xFF4FA36C, 0xFF4FA36C, 0xFF4F7FE0,
                                  0xFF4F7FE0, 0xFFE04F4F, 0xFFE04F4F, 0xFFE6A23C, 0xFFE6A23C};
        for (int level = 1; level <= 10; ++level) {
            QTest::addRow("level %d", level) << QVariant(qint64(level)) << labels.at(level - 1)
                                             << QColor::fromRgba(colours.at(level - 1));
        }
        // A level outside 1 to 10 shows its number and takes the same grey as "D".
        QTest::newRow("beyond the table") << QVariant(qint64(12)) << "Lv.12" << QColor::fromRgba(0xFF8A9096);
        QTest::newRow("zero") << QVariant(qint64(0)) << "Lv.0" << QColor::fromRgba(0xFF8A9096);
        QTest::newRow("none: no badge") << QVariant() << "" << QColor::fromRgba(0xFF8A9096);
    }
    void levels()
    {
        QFETCH(QVariant, levelId);
        QFETCH(QString, label);
        QFETCH(QColor, colour);
        QCOMPARE(ProfileText::levelLabel(levelId), label);
        // The colour is looked up from the label and not from the level, so the expected label is
        // passed in and a wrong levelLabel can't disturb this check.
        QCOMPARE(ProfileText::levelColor(label), colour);
    }

    void headerTexts()
    {
        QCOMPARE(ProfileText::genderSymbol(QStringLiteral("女")), QStringLiteral("♀"));
        QCOMPARE(ProfileText::genderSymbol(QStringLiteral("female")), QStringLiteral("♀"));
        // The gender may come as a word or as a number in text: "2" gives the same symbol as
        // "female", and "1" the male one.
        QCOMPARE(ProfileText::genderSymbol(QStringLiteral("2")), QStringLiteral("♀"));
        QCOMPARE(ProfileText::genderSymbol(QStringLiteral("1")), QStringLiteral("♂"));
        QCOMPARE(ProfileText::genderSymbol(QString()), QString());
        QCOMPARE(ProfileText::headerBio(QStringLiteral("暂无简介")), QStringLiteral("这个人很神秘，什么也没写。"));
        QCOMPARE(ProfileText::initial(QString(), QStringLiteral("K")), QStringLiteral("K"));
        // The emoji takes two QChars in a QString, so an initial cut after one QChar would be half
        // a character.
        QCOMPARE(ProfileText::initial(QStringLiteral("😀猫"), QStringLiteral("K")), QStringLiteral("😀"));
    }

    void shareText()
    {
        ServiceConfig config = ServiceConfig::current();
        const ServiceConfig saved = config;
        config.siteDomain = QStringLiteral("www.example.test");
        ServiceConfig::setCurrent(config);
        const QStringList lines = userProfileShareText(QStringLiteral("青柠"), 10001).split(u'\n');
        // Restored before the comparison, because a failing QCOMPARE returns from the function at
        // once and would leave the example domain set for later tests.
        ServiceConfig::setCurrent(saved);
        QCOMPARE(lines, (QStringList{QStringLiteral("【青柠的个人空间 - Kelvu 发射(。゜ω゜)ノ\"!】"),
                                     QStringLiteral("https://www.example.test/member/10001")}));
    }

    // Signed in as the member shown: no blacklist entry, no blacklist or follow-status request.
    void ownProfile()
    {
        Fixture f;
        f.signIn(QStringLiteral("A"), 7);
        serveMember(7, "自己");
        // Drops what signing in has asked for, so the zero counts below concern the page alone.
        KelvuTest::api().clearRequests();
        auto state = open(f, 7);
        QVERIFY(state->isOwnProfile());
        QVERIFY(state->header()->isOwnProfile());
        QCOMPARE(entryTexts(state->moreEntries()), QStringLiteral("刷新主页|分享用户"));
        // A block check, had one started, would hold checkingBlocked until its reply, so its request is in.
        QVERIFY(KelvuTest::waitUntil([&] { return !state->checkingBlocked(); }));
        QCOMPARE(KelvuTest::api().requestCount(blacklistPath), 0);
        QCOMPARE(KelvuTest::api().requestCount(statusPath), 0);
    }

    // The service knew no such member (id 0): the header never takes it for one's own.
    void aProfileOfIdZero()
    {
        Fixture f;
        f.signIn(QStringLiteral("A"), 7);
        serveMember(7, "自己");
        // Replaces the reply serveMember has just set. An object without an id reads as id 0,
        // which matches neither the page's 9 nor the signed-in 7.
        KelvuTest::api().setReply(profilePath, FakeReply::envelope(Json::object()));
        auto state = open(f, 9);
        QCOMPARE(state->header()->profile().id(), 0);
        QVERIFY(!state->header()->isOwnProfile());
        // Nobody to ask about: the follow state of member 0 is refused before it is sent.
        QCOMPARE(KelvuTest::api().requestCount(statusPath), 0);
    }

    // Signed out: the disabled login entry, and follow and message show their login notices.
    void signedOut()
    {
        Fixture f;
        f.initialize();
        serveMember(9, "别人");
        auto state = open(f, 9);
        // The third entry, after refresh and share, is the blacklist one. If it were missing,
        // value(2) would give an empty map and the comparison would fail instead of reading past
        // the end.
        const QVariantMap third = state->moreEntries().value(2).toMap();
        QCOMPARE(third.value(QStringLiteral("text")).toString(), QStringLiteral("登录后可管理黑名单"));
        QVERIFY(!third.value(QStringLiteral("enabled")).toBool());
        KELVU_AWAIT(state->header()->toggleFollow());
        state->openMessage();
        KELVU_AWAIT(state->toggleBlocked());
        // The list is compared in order, so it also shows that each of the three calls gave
        // exactly one notice.
        QCOMPARE(notices(), (QStringList{QStringLiteral("请先在“我的”页面登录后再关注"),
                                         QStringLiteral("请先在“我的”页面登录后再发起私信"),
                                         QStringLiteral("请先登录后再拉黑用户")}));
        QCOMPARE(KelvuTest::api().requestCount(followPath), 0);
        QCOMPARE(KelvuTest::api().requestCount(statusPath), 0);
    }

    // The blacklist entry while checking, after a failed check, and once known.
    void blacklistEntries()
    {
        Fixture f;
        f.signIn(QStringLiteral("A"), 7);
        serveMember(9, "别人");
        auto &api = KelvuTest::api();
        api.setReply(blacklistPath, FakeReply::failure(500, QStringLiteral("服务繁忙")));
        // Held before the page opens: open waits only for the profile, so it returns while the
        // block check is still unanswered and the "checking" entry can be seen.
        api.holdReplies(blacklistPath);
        auto state = open(f, 9);
        QCOMPARE(state->moreEntries().value(2).toMap().value(QStringLiteral("text")).toString(),
                 QStringLiteral("正在校验黑名单状态…"));
        QVERIFY(!state->moreEntries().value(2).toMap().value(QStringLiteral("enabled")).toBool());
        // The request has to have arrived before the release, or there would be no held reply to
        // let go.
        QVERIFY(api.waitForRequests(blacklistPath, 1));
        api.releaseAllHeld(blacklistPath);
        QVERIFY(KelvuTest::waitUntil([&] { return state->blockCheckFailed(); }));
        const QVariantMap retry = state->moreEntries().value(2).toMap();
        QCOMPARE(retry.value(QStringLiteral("text")).toString(), QStringLiteral("重新校验黑名单状态"));
        // This value is what the menu hands back to handleMore, which the retry below does
        // directly.
        QCOMPARE(retry.value(QStringLiteral("value")).toString(), QStringLiteral("retryBlockStatus"));

        api.stopHolding(blacklistPath);
        // The member counts as blocked because id 9 is in the list, so the entry offers to
        // unblock.
        api.setReply(blacklistPath, FakeReply::envelope(Json{{"list", Json::array({Json{{"id", 9}, {"name", "别人"}}})}}));
        state->handleMore(QStringLiteral("retryBlockStatus"));
        QVERIFY(KelvuTest::waitUntil([&] { return !state->checkingBlocked(); }));
        const QVariantMap known = state->moreEntries().value(2).toMap();
        QCOMPARE(known.value(QStringLiteral("text")).toString(), QStringLiteral("解除拉黑"));
        QCOMPARE(known.value(QStringLiteral("value")).toString(), QStringLiteral("block"));
        QVERIFY(known.value(QStringLiteral("enabled")).toBool());
    }

    // A held follow keeps the button as it was and busy; it turns only once the service accepts, and the
    // counts stay as loaded. A refusal shows its notice and keeps the state.
    void followOnlyAfterTheServiceAccepts()
    {
        Fixture f;
        f.signIn(QStringLiteral("A"), 7);
        serveMember(9, "别人");
        auto &api = KelvuTest::api();
        auto state = open(f, 9);
        ProfileHeaderState *header = state->header();
        // following() has no value until the status reply arrives. Status 0 then makes it false,
        // which is different from not yet known.
        QVERIFY(KelvuTest::waitUntil([&] { return header->following().has_value(); }));
        QCOMPARE(header->following(), std::optional<bool>(false));

        api.setReply(followPath, FakeReply::envelope(nullptr));
        api.holdReplies(followPath);
        // Starts the toggle without waiting for it, so the busy state can be checked while the
        // reply is held. The refusal below awaits toggleFollow instead.
        header->startToggleFollow();
        QVERIFY(api.waitForRequests(followPath, 1));
        QVERIFY(header->followBusy());
        QCOMPARE(header->following(), std::optional<bool>(false));
        header->startToggleFollow(); // a second tap while busy sends nothing
        api.releaseAllHeld(followPath);
        QVERIFY(KelvuTest::waitUntil([&] { return !header->followBusy(); }));
        QCOMPARE(header->following(), std::optional<bool>(true));
        QCOMPARE(api.requestCount(followPath), 1);
        // Still the 8 of the count reply: not the 5 in the profile's own reply, and not 9 after
        // the accepted follow.
        QCOMPARE(header->profile().fans(), 8);

        api.stopHolding(followPath);
        api.setReply(followPath, FakeReply::failure(0, QStringLiteral("操作太频繁")));
        KELVU_AWAIT(header->toggleFollow());
        QCOMPARE(header->following(), std::optional<bool>(true));
        // The member is followed by now, so this toggle asks to unfollow. The default of 0 makes a
        // request without the field fail here too.
        QCOMPARE(api.lastRequest(followPath).jsonBody()->value("unfollow", 0), 1);
        QCOMPARE(notices(), QStringList{QStringLiteral("操作失败：操作太频繁")});
    }

    // A share the service copied instead of showing a sheet (the desktop's) says so as the fallback does.
    void share_data()
    {
        QTest::addColumn<bool>("profileFails");
        QTest::addColumn<bool>("shareFails");
        QTest::addColumn<bool>("serviceCopies");
        QTest::newRow("shared") << false << false << false;
        QTest::newRow("copied by the service") << false << false << true;
        QTest::newRow("no share sheet") << false << true << false;
        QTest::newRow("no profile") << true << false << false;
    }
    void share()
    {
        QFETCH(bool, profileFails);
        QFETCH(bool, shareFails);
        QFETCH(bool, serviceCopies);
        Fixture f;
        f.initialize();
        serveMember(9, "别人");
        if (profileFails)
            KelvuTest::api().setReply(profilePath, FakeReply::failure(404, QStringLiteral("用户不存在")));
        m_share.failShares = shareFails;
        m_share.delivery = serviceCopies ? ShareService::Delivery::Clipboard : ShareService::Delivery::Sheet;
        auto state = open(f, 9);
        // The page passes its rectangle in fractions, and the service receives it as the
        // whole-number anchor checked below.
        KELVU_AWAIT(state->shareProfile(QRectF(10, 20, 300, 400)));

        const QString domain = ServiceConfig::current().siteDomain;
        // Without a loaded profile the shared text falls back to a name made from the id the page
        // was opened with.
        const QString name = profileFails ? QStringLiteral("用户 9") : QStringLiteral("别人");
        const QString text = QStringLiteral("【") + name + QStringLiteral("的个人空间 - Kelvu 发射(。゜ω゜)ノ\"!】\nhttps://")
            + domain + QStringLiteral("/member/9");
        if (!profileFails) {
            QCOMPARE(m_share.textShares.size(), 1);
            QCOMPARE(m_share.textShares.at(0).text, text);
            QCOMPARE(m_share.textShares.at(0).subject, QStringLiteral("别人的个人空间 - Kelvu"));
            QCOMPARE(m_share.textShares.at(0).anchor, QRect(10, 20, 300, 400));
        }
        // In both of these cases the page copies the text to the clipboard itself and then shows
        // the notice.
        if (profileFails || shareFails) {
            QCOMPARE(m_clipboard.texts, QStringList{text});
            QCOMPARE(notices(), QStringList{QStringLiteral("系统分享不可用，分享内容已复制")});
        } else if (serviceCopies) {
            // The service has reported the copy as its own, so the page must not write to the
            // clipboard a second time. Only the notice is the same.
            QVERIFY(m_clipboard.texts.isEmpty());
            QCOMPARE(notices(), QStringList{QStringLiteral("系统分享不可用，分享内容已复制")});
        } else {
            QVERIFY(m_clipboard.texts.isEmpty());
            QVERIFY(notices().isEmpty());
        }
    }

    // Sharing while the profile still loads waits for it.
    void shareWaitsForThePendingProfile()
    {
        Fixture f;
        f.initialize();
        serveMember(9, "别人");
        auto &api = KelvuTest::api();
        api.holdReplies(profilePath);
        // Built by hand because open would wait for the very profile that is held here.
        UserProfileState state;
        state.setController(f.controller.get());
        state.setUid(9);
        state.start();
        QVERIFY(api.waitForRequests(profilePath, 1));
        KelvuTest::Running<bool> sharing(finished(state.shareProfile({})));
        // Nothing marks the moment a share that did not wait would have come; a late one only passes here.
        QTest::qWait(20);
        QVERIFY(!sharing.done());
        QVERIFY(m_share.textShares.isEmpty());
        api.releaseAllHeld(profilePath);
        QVERIFY(KelvuTest::waitUntil([&] { return sharing.done(); }));
        QCOMPARE(m_share.textShares.size(), 1);
    }

    // Two refreshes answered in reverse order: the second's profile shows, and the block check ran once.
    void overlappingRefreshes()
    {
        Fixture f;
        f.signIn(QStringLiteral("A"), 7);
        serveMember(9, "旧名");
        auto &api = KelvuTest::api();
        auto state = open(f, 9);
        QVERIFY(KelvuTest::waitUntil([&] { return !state->checkingBlocked(); }));

        api.holdReplies(profilePath);
        // A QPointer turns null if the result is deleted once finished, so the wait near the end
        // accepts either null or done.
        const QPointer<PendingResult> first(state->startRefresh());
        // The count includes the opening's request. The reply is changed only after the first
        // refresh has asked, so that its late answer can still bring the old name.
        QVERIFY(api.waitForRequests(profilePath, 2));
        api.setReply(profilePath, FakeReply::envelope(member(9, "新名")));
        state->startRefresh();
        QVERIFY(api.waitForRequests(profilePath, 3));
        QCOMPARE(state->status(), UserProfileState::Status::Pending);
        // Index 1 is the second of the two held replies, the newer refresh. The page becomes
        // Loaded on it while the older one is still unanswered.
        api.releaseHeld(profilePath, 1);
        QVERIFY(KelvuTest::waitUntil([&] { return state->status() == UserProfileState::Status::Loaded; }));
        QCOMPARE(state->profile()->name(), QStringLiteral("新名"));
        api.releaseAllHeld(profilePath);
        QVERIFY2(KelvuTest::waitUntil([&] { return !first || first->done(); }), "the first refresh to take its late reply");
        QCOMPARE(state->profile()->name(), QStringLiteral("新名"));
        // The one request is the opening's: neither refresh checks the blacklist again.
        QCOMPARE(api.requestCount(blacklistPath), 1);
    }

    // A failed profile: the message with its prefix; a reply after the page closed changes nothing.
    void failureAndClosing()
    {
        Fixture f;
        f.initialize();
        serveMember(9, "别人");
        KelvuTest::api().setReply(profilePath, FakeReply::failure(500, QStringLiteral("服务繁忙")));
        auto state = open(f, 9);
        QCOMPARE(state->status(), UserProfileState::Status::Failed);
        QCOMPARE(state->error(), QStringLiteral("加载用户资料失败：服务繁忙"));
        // There is no header until a profile has loaded, so users of header() must expect null
        // after a failed first load.
        QVERIFY(!state->header());

        KelvuTest::api().holdReplies(profilePath);
        const QPointer<PendingResult> refreshing(state->startRefresh());
        // The share now waits on the pending refresh, so closing the page has to end it as well.
        KelvuTest::Running<bool> sharing(finished(state->shareProfile({})));
        QVERIFY(KelvuTest::api().waitForRequests(profilePath, 2));
        state.reset();
        // The profile reply is still held here, so it is the page's destruction that ends the
        // share.
        QVERIFY(KelvuTest::waitUntil([&] { return sharing.done(); }));
        KelvuTest::api().releaseAllHeld(profilePath);
        QVERIFY2(KelvuTest::waitUntil([&] { return !refreshing || refreshing->done(); }),
                 "the closed page's refresh to take its late reply");
        // For a page still open, a failed profile leads to a copied text, as share() shows. An
        // empty clipboard means the closed page's share stopped before that step.
        QVERIFY(m_clipboard.texts.isEmpty());
    }
};

// The moc file is included below because the Q_OBJECT class is defined in this source and not in a
// header.
KELVU_TEST_MAIN(TestUserProfileState)
#include "tst_user_profile_state.moc"
