#include "core/navigation/navigator.h"
#include "fake_service/fake_service.h"
#include "support/page_fixture.h"
#include "support/test_main.h"
#include "support/wide_ids.h"

#include <QQmlProperty>
#include <QQuickItem>

namespace {

// The demo member with posts, articles, videos, fans, a frame and no banner.
constexpr qint64 demoMember = 10011;
constexpr qint64 me = 10001;

const QString feedsPath = QStringLiteral("/v1/feeds/list");
const QString profilePath = QStringLiteral("/v1/user/get_user");
const QString countPath = QStringLiteral("/v1/follow/count");
const QString statusPath = QStringLiteral("/v1/follow/status");
const QString followPath = QStringLiteral("/v1/follow/follow");
const QString videosPath = QStringLiteral("/v1/video/user_list");
const QString followListPath = QStringLiteral("/v1/follow/list");
const QString blacklistPath = QStringLiteral("/v1/blacklist/get");

} // namespace

// The profile page, its tabs and the follow list on the real root view against the demo's members.
class TestUserProfileView : public QObject
{
    Q_OBJECT
    PageFixture app{QSize(720, 1000)};

    bool open(qint64 uid)
    {
        Navigator::instance()->push(QStringLiteral("UserProfilePage"),
                                    {{QStringLiteral("controller"), QVariant::fromValue<QObject *>(&app.controller())},
                                     {QStringLiteral("userId"), uid}});
        return app.topPageName() == QStringLiteral("UserProfilePage") && app.waitForTransitions();
    }
    QObject *profileState() const
    {
        QObject *page = Navigator::instance()->topPage();
        return page ? page->findChild<QObject *>(QStringLiteral("userProfileState")) : nullptr;
    }
    QQuickItem *tabList() const { return app.item(QStringLiteral("profileTabList")); }
    int rows(const char *objectName) const { return int(app.items(QString::fromLatin1(objectName)).size()); }
    bool rowsShown(const char *objectName)
    {
        return app.waitFor([&] {
            const QList<QQuickItem *> found = app.items(QString::fromLatin1(objectName));
            return !found.isEmpty() && app.isShown(found.first());
        });
    }
    bool openMenu()
    {
        return app.tap(QStringLiteral("profileMore")) && app.waitForTransitions();
    }
    bool imagesSettled()
    {
        return app.waitFor([&] {
            for (QQuickItem *item : app.items(QStringLiteral("avatarFrame")) + app.items(QStringLiteral("bannerImage"))) {
                const int status = item->property("status").toInt();
                if (!item->property("source").toUrl().isEmpty() && status == 2)
                    return false;
            }
            return true;
        });
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(app.start()); }
    void cleanup()
    {
        auto &api = KelvuTest::api();
        for (const QString &path : {feedsPath, profilePath, followPath, videosPath, followListPath, blacklistPath}) {
            api.stopHolding(path);
            api.clearReply(path);
        }
        app.finishTest();
    }

    // Another member, signed in: the gradient banner, the frame, the badge with its experience, the buttons,
    // and the feeds tab filled.
    void anotherMembersProfile()
    {
        QVERIFY(app.signIn());
        QVERIFY(open(demoMember));
        QVERIFY(app.waitForText(QStringLiteral("咖啡不加糖")));
        QVERIFY(app.waitForText(QStringLiteral("KV 10011")));
        QVERIFY(app.itemWithText(QStringLiteral("B")));
        QVERIFY(app.itemWithText(QStringLiteral("经验 4570")));
        // The badge's 13 pt drawn at 4/3 px each, as the name's 20 pt are, and held whole by the badge.
        const auto pixels = [&](const QString &name) {
            return app.item(name)->property("font").value<QFont>().pixelSize();
        };
        QVERIFY(qAbs(pixels(QStringLiteral("levelLabel")) - 13 * 4 / 3.0) < 1);
        QVERIFY(qAbs(pixels(QStringLiteral("profileName")) - 20 * 4 / 3.0) < 1);
        QQuickItem *level = app.item(QStringLiteral("levelLabel"));
        QVERIFY(app.item(QStringLiteral("levelBadge"))->height() >= level->height());
        QVERIFY(app.isShown(app.item(QStringLiteral("followButton"))));
        QVERIFY(app.isShown(app.item(QStringLiteral("messageButton"))));
        QVERIFY(!app.isShown(app.item(QStringLiteral("ownProfileNote"))));
        QVERIFY(rowsShown("userFeedCard"));
        QVERIFY(app.waitFor([&] { return app.isShown(app.item(QStringLiteral("avatarFrame"))); }));
        QVERIFY(imagesSettled());
        QVERIFY(app.waitForTransitions());
        QVERIFY(app.screenshot(QStringLiteral("profile_header_other")));
    }

    // One's own profile: "我的主页" instead of the buttons, and no blacklist or follow-status request.
    void ownProfile()
    {
        QVERIFY(app.signIn());
        KelvuTest::api().clearRequests();
        QVERIFY(open(me));
        QVERIFY(app.waitForText(QStringLiteral("我的主页")));
        QVERIFY(!app.isShown(app.item(QStringLiteral("followButton"))));
        QVERIFY(imagesSettled());
        QVERIFY(app.waitForTransitions());
        QVERIFY(app.screenshot(QStringLiteral("profile_header_own")));
        QVERIFY(app.settle());
        QCOMPARE(KelvuTest::api().requestCount(blacklistPath), 0);
        QCOMPARE(KelvuTest::api().requestCount(statusPath), 0);
        QVERIFY(openMenu());
        QVERIFY(app.itemWithText(QStringLiteral("分享用户")));
        QVERIFY(!app.itemWithText(QStringLiteral("拉黑用户")));
        app.key(Qt::Key_Escape);
    }

    // Without a share sheet (the desktop's) the service copies the profile's text, and the page says so.
    void sharingWithoutASheetSaysItCopied()
    {
        app.platform().share.delivery = ShareService::Delivery::Clipboard;
        QVERIFY(open(demoMember));
        QVERIFY(app.waitForText(QStringLiteral("咖啡不加糖")));
        QVERIFY(openMenu());
        QVERIFY(app.tap(app.itemWithText(QStringLiteral("分享用户"))));
        QVERIFY(app.waitForText(QStringLiteral("系统分享不可用，分享内容已复制")));
        QCOMPARE(app.platform().share.textShares.size(), 1);
        QVERIFY(app.screenshot(QStringLiteral("profile_shared_by_copy")));
    }

    // Signed out: the disabled login entry in the menu, and the buttons' login notices.
    void signedOut()
    {
        QVERIFY(open(demoMember));
        QVERIFY(app.waitForText(QStringLiteral("咖啡不加糖")));
        QVERIFY(app.tap(QStringLiteral("followButton")));
        QVERIFY(app.tap(QStringLiteral("messageButton")));
        QCOMPARE(app.notices(), (QStringList{QStringLiteral("请先在“我的”页面登录后再关注"),
                                             QStringLiteral("请先在“我的”页面登录后再发起私信")}));
        QVERIFY(openMenu());
        QQuickItem *entry = app.itemWithText(QStringLiteral("登录后可管理黑名单"));
        QVERIFY(entry);
        QVERIFY(!entry->isEnabled());
        QVERIFY(app.screenshot(QStringLiteral("profile_menu_signed_out")));
        app.key(Qt::Key_Escape);
    }

    // While the service holds a follow the button keeps "关注" and spins; "已关注" only once accepted.
    void following()
    {
        QVERIFY(app.signIn());
        QVERIFY(open(demoMember));
        QVERIFY(app.waitForText(QStringLiteral("咖啡不加糖")));
        QVERIFY(KelvuTest::api().waitForRequests(statusPath, 1));
        QVERIFY(app.waitForTransitions());
        const QString fans = app.item(QStringLiteral("fansStat"))->property("value").toString();
        auto &api = KelvuTest::api();
        api.holdReplies(followPath);
        QVERIFY(app.accessiblePress(QStringLiteral("followButton")));
        QVERIFY(api.waitForRequests(followPath, 1));
        QVERIFY(app.waitFor([&] { return app.isShown(app.item(QStringLiteral("followBusy"))); }));
        QCOMPARE(app.item(QStringLiteral("followButton"))->property("text").toString(), QStringLiteral("关注"));
        api.stopHolding(followPath);
        QVERIFY(app.waitFor([&] {
            return app.item(QStringLiteral("followButton"))->property("text").toString() == QStringLiteral("已关注");
        }));
        QCOMPARE(app.item(QStringLiteral("fansStat"))->property("value").toString(), fans);

        // Back to as it was, for the demo's next tests.
        api.setReply(followPath, FakeReply::failure(0, QStringLiteral("操作太频繁")));
        QVERIFY(app.tap(QStringLiteral("followButton")));
        QVERIFY(app.waitFor([&] { return !app.notices().isEmpty(); }));
        QCOMPARE(app.notices(), QStringList{QStringLiteral("操作失败：操作太频繁")});
        QCOMPARE(app.item(QStringLiteral("followButton"))->property("text").toString(), QStringLiteral("已关注"));
        api.clearReply(followPath);
        QVERIFY(app.tap(QStringLiteral("followButton")));
        QVERIFY(app.waitFor([&] {
            return app.item(QStringLiteral("followButton"))->property("text").toString() == QStringLiteral("关注");
        }));
    }

    // Blocking through the confirmation: a cancel leaves the entry; a confirm turns it to "解除拉黑" once the
    // re-check agrees; unblocking puts it back.
    void blocking()
    {
        QVERIFY(app.signIn());
        QVERIFY(open(demoMember));
        QVERIFY(app.waitFor([&] { return !profileState()->property("checkingBlocked").toBool(); }));
        QVERIFY(openMenu());
        QVERIFY(app.tap(app.itemWithText(QStringLiteral("拉黑用户"))));
        QVERIFY(app.waitForItem(QStringLiteral("cancelButton")));
        QVERIFY(app.tap(QStringLiteral("cancelButton")));
        QVERIFY(app.waitFor([&] { return !profileState()->property("blockBusy").toBool(); }));
        QVERIFY(app.waitForTransitions());
        QVERIFY(openMenu());
        QVERIFY(app.itemWithText(QStringLiteral("拉黑用户")));
        QVERIFY(app.tap(app.itemWithText(QStringLiteral("拉黑用户"))));
        QVERIFY(app.waitForItem(QStringLiteral("confirmButton")));
        QVERIFY(app.tap(QStringLiteral("confirmButton")));
        QVERIFY(app.waitFor([&] { return profileState()->property("blocked").toBool(); }));
        QVERIFY(app.waitForTransitions());
        QVERIFY(openMenu());
        QVERIFY(app.itemWithText(QStringLiteral("解除拉黑")));
        QVERIFY(app.tap(app.itemWithText(QStringLiteral("解除拉黑"))));
        QVERIFY(app.waitForItem(QStringLiteral("confirmButton")));
        QVERIFY(app.tap(QStringLiteral("confirmButton")));
        QVERIFY(app.waitFor([&] { return !profileState()->property("blocked").toBool(); }));
    }

    // Pulling the feeds tab: its first page, the page's refresh loading the live tab, and the rebuilt tab's
    // first page; the profile once, the follow status once, and nothing after.
    void pullToRefreshAsksOnce()
    {
        QVERIFY(app.signIn());
        QVERIFY(open(demoMember));
        QVERIFY(rowsShown("userFeedCard"));
        QVERIFY(KelvuTest::api().waitForRequests(statusPath, 1));
        // The opening's replies handled and the header grown to its size: the pull starts from a page at rest,
        // and no late request of the opening counts as the refresh's.
        QVERIFY(app.settle());
        auto &api = KelvuTest::api();
        api.clearRequests();
        QVERIFY(app.pull(tabList()));
        QVERIFY(api.waitForRequests(statusPath, 1));
        // The rebuilt tab's first page comes after the profile's.
        QVERIFY(api.waitForRequests(feedsPath, 3));
        QVERIFY(rowsShown("userFeedCard"));
        QVERIFY(app.settle());
        QCOMPARE(api.requestCount(feedsPath), 3);
        QCOMPARE(api.requestCount(profilePath), 1);
        QCOMPARE(api.requestCount(countPath), 1);
        QCOMPARE(api.requestCount(statusPath), 1);
        const auto serviceRequests = [&] {
            int count = 0;
            for (const FakeRequest &request : api.requests())
                count += request.path.startsWith(QStringLiteral("/v1/")) ? 1 : 0;
            return count;
        };
        QCOMPARE(serviceRequests(), 6);
        QVERIFY(app.settle());
        QCOMPARE(serviceRequests(), 6);
    }

    // The articles and videos tabs, each built when chosen, paging from the footer's button.
    void contentTabs()
    {
        QVERIFY(app.signIn());
        QVERIFY(open(demoMember));
        QVERIFY(rowsShown("userFeedCard"));
        QVERIFY(KelvuTest::api().waitForRequests(statusPath, 1));
        const int statusReads = KelvuTest::api().requestCount(statusPath);
        QVERIFY(app.tap(QStringLiteral("profileTab_文章")));
        QVERIFY(rowsShown("userContentCard"));
        QVERIFY(app.waitForText(QStringLiteral("我的咖啡器具清单")));
        QVERIFY(app.waitForTransitions());
        QVERIFY(app.screenshot(QStringLiteral("profile_tab_articles")));
        QVERIFY(app.scrollToEnd(tabList()));
        QVERIFY(app.waitFor([&] {
            const QList<FakeRequest> asked = KelvuTest::api().requestsTo(QStringLiteral("/v1/article/user_list"));
            return !asked.isEmpty() && asked.last().queryValue(QStringLiteral("aid")) == QStringLiteral("29203");
        }));
        // The footer's "加载更多" asks for the page after the last row; the empty answer ends the list.
        QVERIFY(app.waitFor([&] {
            if (app.isShown(app.item(QStringLiteral("tabFooterMore"))))
                app.tap(QStringLiteral("tabFooterMore"));
            else
                app.scrollToEnd(tabList());
            return app.isShown(app.item(QStringLiteral("tabFooterEnd")));
        }));
        QCOMPARE(KelvuTest::api().lastRequest(QStringLiteral("/v1/article/user_list")).queryValue(QStringLiteral("aid")),
                 QStringLiteral("29201"));

        QVERIFY(app.tap(QStringLiteral("profileTab_视频")));
        QVERIFY(app.waitForText(QStringLiteral("三分钟学会手冲")));
        QVERIFY(app.waitForTransitions());
        QVERIFY(app.screenshot(QStringLiteral("profile_tab_videos")));

        QVERIFY(app.tap(QStringLiteral("profileTab_动态")));
        QVERIFY(rowsShown("userFeedCard"));
        QVERIFY(app.waitForTransitions());
        QVERIFY(app.screenshot(QStringLiteral("profile_tab_feeds")));
        // The header was built anew for each tab, over the same follow state.
        QCOMPARE(KelvuTest::api().requestCount(statusPath), statusReads);
    }

    // A tab whose first page fails shows the message and "重试"; an empty one its empty text.
    void tabErrorAndEmpty()
    {
        QVERIFY(app.signIn());
        KelvuTest::api().setReply(feedsPath, FakeReply::failure(500, QStringLiteral("服务繁忙")));
        QVERIFY(open(demoMember));
        QVERIFY(app.waitForText(QStringLiteral("加载动态失败：服务繁忙")));
        QVERIFY(app.isShown(app.item(QStringLiteral("tabRetry"))));
        QVERIFY(app.waitForTransitions());
        QVERIFY(app.screenshot(QStringLiteral("profile_tab_error")));
        KelvuTest::api().clearReply(feedsPath);

        KelvuTest::api().setReply(videosPath, FakeReply::envelope(Json{{"list", Json::array()}}));
        QVERIFY(app.tap(QStringLiteral("profileTab_视频")));
        QVERIFY(app.waitForText(QStringLiteral("TA 还没有发布视频")));
        QVERIFY(app.waitForTransitions());
        QVERIFY(app.screenshot(QStringLiteral("profile_tab_empty")));
    }

    // A failed profile shows its message; "重试" loads it.
    void profileFailure()
    {
        KelvuTest::api().setReply(profilePath, FakeReply::failure(500, QStringLiteral("服务繁忙")));
        QVERIFY(open(demoMember));
        QVERIFY(app.waitForText(QStringLiteral("加载用户资料失败：服务繁忙")));
        // "重试" carries the refresh icon, as the tabs' does.
        QQuickItem *retry = app.item(QStringLiteral("profileRetry"));
        QVERIFY(app.isShown(retry));
        QVERIFY(QQmlProperty::read(retry, QStringLiteral("icon.source")).toUrl().path().endsWith(u"/refresh.svg"));
        QVERIFY(app.screenshot(QStringLiteral("profile_failed")));
        KelvuTest::api().clearReply(profilePath);
        QVERIFY(app.tap(retry));
        QVERIFY(app.waitForText(QStringLiteral("咖啡不加糖")));
    }

    // The fans count opens the fans list; a row opens that member's profile.
    void fansList()
    {
        QVERIFY(app.signIn());
        QVERIFY(open(demoMember));
        QVERIFY(app.waitForText(QStringLiteral("咖啡不加糖")));
        QVERIFY(app.tap(QStringLiteral("fansStat")));
        QCOMPARE(app.topPageName(), QStringLiteral("FollowListPage"));
        QVERIFY(app.waitForTransitions());
        QVERIFY(app.waitForText(QStringLiteral("粉丝")));
        QVERIFY(rowsShown("followUserCard"));
        QCOMPARE(KelvuTest::api().requestsTo(followListPath).first().queryValue(QStringLiteral("last_id")),
                 QStringLiteral("-1"));
        // Too short to scroll, the list asks for its next page by itself: an empty one ends it.
        QVERIFY(app.waitForText(QStringLiteral("没有更多了")));
        QVERIFY(KelvuTest::api().lastRequest(followListPath).queryValue(QStringLiteral("last_id")) != QStringLiteral("-1"));
        QVERIFY(app.screenshot(QStringLiteral("follow_list_fans")));
        // A short list still scrolls; a tap on a list still moving only stops it, as under a finger.
        QQuickItem *list = app.item(QStringLiteral("followList"));
        QVERIFY(app.drag(list, QPointF(0, -150)));
        QVERIFY(app.waitFor([&] { return !list->property("moving").toBool(); }));
        QVERIFY(app.tap(app.items(QStringLiteral("followUserCard")).first()));
        QCOMPARE(app.topPageName(), QStringLiteral("UserProfilePage"));
        QVERIFY(app.waitForTransitions());
        QVERIFY(app.waitForItem(QStringLiteral("profileHeader")));
    }

    // A member whose id needs more than 32 bits: the page asks for that member and shows its number, its fans
    // list is that member's, and a fan with such an id opens that fan's profile.
    void wideIdsStayWhole_data() { KelvuTest::wideIdRows(); }
    void wideIdsStayWhole()
    {
        QFETCH(qint64, id);
        auto &api = KelvuTest::api();
        api.setReply(profilePath, FakeReply::envelope(Json{{"id", id}, {"name", "远方的朋友"}}));
        api.setReply(countPath, FakeReply::envelope(Json{{"fans", 1}, {"follow", 0}}));
        QVERIFY(open(id));
        QVERIFY(app.waitForText(QStringLiteral("KV ") + QString::number(id)));
        QCOMPARE(profileState()->property("uid").toLongLong(), id);
        QCOMPARE(api.lastRequest(profilePath).queryValue(QStringLiteral("id")), QString::number(id));

        // Odd below 2^53 as well: a JS number rounded into a qint64 loses odd ids past 2^52.
        const qint64 fan = id - 2;
        api.setReply(followListPath, FakeReply::envelope(Json{{"list", Json::array({Json{{"id", fan}, {"name", "远方的粉丝"}}})}}));
        QVERIFY(app.tap(QStringLiteral("fansStat")));
        QCOMPARE(app.topPageName(), QStringLiteral("FollowListPage"));
        QVERIFY(app.waitForTransitions());
        QVERIFY(rowsShown("followUserCard"));
        QObject *follows = Navigator::instance()->topPage()->findChild<QObject *>(QStringLiteral("followListState"));
        QCOMPARE(follows->property("uid").toLongLong(), id);
        QCOMPARE(api.lastRequest(followListPath).queryValue(QStringLiteral("user_id")), QString::number(id));

        QVERIFY(app.tap(app.items(QStringLiteral("followUserCard")).first()));
        QCOMPARE(app.topPageName(), QStringLiteral("UserProfilePage"));
        QCOMPARE(app.topPageArguments().value(QStringLiteral("userId")).toLongLong(), fan);
        QCOMPARE(profileState()->property("uid").toLongLong(), fan);
        QVERIFY(app.waitFor([&] { return api.lastRequest(profilePath).queryValue(QStringLiteral("id")) == QString::number(fan); }));
    }

    // A list whose rows all show asks for the next page at once and ends with "没有更多了"; a next page that
    // fails is asked for again only when the user pulls, not by the list itself.
    void aShortFollowListEndsByItself_data()
    {
        QTest::addColumn<bool>("nextFails");
        QTest::newRow("the next page is empty") << false;
        QTest::newRow("the next page fails") << true;
    }
    void aShortFollowListEndsByItself()
    {
        QFETCH(bool, nextFails);
        QVERIFY(app.signIn());
        auto &api = KelvuTest::api();
        Json page = Json::array();
        for (int i = 1; i <= 4; ++i)
            page.push_back(Json{{"id", 30000 + i}, {"name", "关注的人 " + std::to_string(i)}});
        api.enqueueReply(followListPath, FakeReply::envelope(Json{{"list", page}}));
        api.enqueueReply(followListPath, nextFails ? FakeReply::failure(500, QStringLiteral("服务繁忙"))
                                                   : FakeReply::envelope(Json{{"list", Json::array()}}));
        Navigator::instance()->push(QStringLiteral("FollowListPage"),
                                    {{QStringLiteral("controller"), QVariant::fromValue<QObject *>(&app.controller())},
                                     {QStringLiteral("uid"), demoMember},
                                     {QStringLiteral("type"), QStringLiteral("follow")}});
        QVERIFY(app.waitForTransitions());
        QVERIFY(app.waitForText(QStringLiteral("关注的人 4")));
        QVERIFY(api.waitForRequests(followListPath, 2));
        QCOMPARE(api.lastRequest(followListPath).queryValue(QStringLiteral("last_id")), QStringLiteral("30004"));
        QVERIFY(app.waitFor([&] {
            QQuickItem *footer = app.item(QStringLiteral("followFooterText"));
            return footer && app.isShown(footer);
        }));
        QCOMPARE(app.item(QStringLiteral("followFooterText"))->property("text").toString(),
                 nextFails ? QStringLiteral("上拉加载更多") : QStringLiteral("没有更多了"));
        QCOMPARE(rows("followUserCard"), 4);
        if (!nextFails) {
            QVERIFY(app.screenshot(QStringLiteral("follow_list_complete")));
            return;
        }
        // The failure is silent and the list does not ask again by itself; a pull asks for the same page.
        QVERIFY(app.settle());
        QCOMPARE(api.requestCount(followListPath), 2);
        QQuickItem *list = app.item(QStringLiteral("followList"));
        QVERIFY(app.drag(list, QPointF(0, -150)));
        QVERIFY(api.waitForRequests(followListPath, 3));
        QCOMPARE(api.lastRequest(followListPath).queryValue(QStringLiteral("last_id")), QStringLiteral("30004"));
        QVERIFY(app.waitForText(QStringLiteral("没有更多了")));
    }

    void followListEmptyAndError()
    {
        QVERIFY(app.signIn());
        KelvuTest::api().setReply(followListPath, FakeReply::failure(500, QStringLiteral("服务繁忙")));
        Navigator::instance()->push(QStringLiteral("FollowListPage"),
                                    {{QStringLiteral("controller"), QVariant::fromValue<QObject *>(&app.controller())},
                                     {QStringLiteral("uid"), demoMember},
                                     {QStringLiteral("type"), QStringLiteral("follow")}});
        QVERIFY(app.waitForTransitions());
        QVERIFY(app.waitForText(QStringLiteral("加载关注列表失败：服务繁忙")));
        QVERIFY(app.screenshot(QStringLiteral("follow_list_error")));
        KelvuTest::api().setReply(followListPath, FakeReply::envelope(Json{{"list", Json::array()}}));
        QVERIFY(app.tap(QStringLiteral("followRetry")));
        QVERIFY(app.waitForText(QStringLiteral("还没有关注")));
        QVERIFY(app.screenshot(QStringLiteral("follow_list_empty")));
    }
};

KELVU_GUI_TEST_MAIN(TestUserProfileView)
#include "tst_user_profile_view.moc"
