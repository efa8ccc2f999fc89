#include "app/shell/home_shell_state.h"
#include "core/navigation/navigator.h"
#include "fake_service/fake_service.h"
#include "features/auth/session_store.h"
#include "features/auth/stored_account.h"
#include "features/timeline/timeline_page_state.h"
#include "support/await_task.h"
#include "support/page_fixture.h"
#include "support/test_main.h"

using namespace std::chrono_literals;

namespace {

// The clients' wait for an answer's head, shortened from 30 seconds; long enough for a loaded machine to look at
// what the pages show while it runs.
constexpr std::chrono::milliseconds headWait = 10s;

const QString tokenCheckPath = QStringLiteral("/v1/user/info");
const QString homePath = QStringLiteral("/v1/recommend/get");
const QString categoriesPath = QStringLiteral("/v1/category/all");
const QString articlePath = QStringLiteral("/v1/article/get");
const QString timelinePath = QStringLiteral("/v1/feeds/new_reply_list");
const QString followingPath = QStringLiteral("/v1/feeds/list");

StoredAccount savedMember()
{
    StoredAccount account;
    account.accessToken = QStringLiteral("token-saved-at-the-last-run");
    account.userId = 10001;
    account.name = QStringLiteral("林晓雨");
    account.avatar = PageFixture::cdn(QStringLiteral("/static/avatar/10001.png"));
    account.levelId = 3;
    account.exp = 450;
    account.lastUsedAt = QDateTime(QDate(2026, 12, 1), QTime(20, 0));
    return account;
}

} // namespace

// The client started with a member saved while the service takes every request and never answers, as a frozen
// demo service does: waiting never looks like an answer, and once the wait for a head runs out each page says
// so.
class TestHungServiceView : public QObject
{
    Q_OBJECT
    PageFixture app{QSize(800, 900), headWait};

    bool showsText(const QString &text) { return app.itemWithText(text) != nullptr; }

    // The shown item of that name, or with that text, inside the named item.
    QQuickItem *shownIn(const QString &container, const QString &objectName, const QString &text = {})
    {
        QQuickItem *owner = app.item(container);
        for (QQuickItem *item : app.items(objectName)) {
            if (owner && owner->isAncestorOf(item) && app.isShown(item)
                && (text.isNull() || item->property("text").toString() == text))
                return item;
        }
        return nullptr;
    }
    // A tap on the timeline's segment, then until its swipe rests there.
    bool showTimelineKind(const QString &label, int kind)
    {
        const auto *timeline = qobject_cast<TimelinePageState *>(app.shell()->timelineState());
        return app.tap(shownIn(QStringLiteral("timelinePage"), QStringLiteral("timelineTab"), label))
               && app.waitFor([&] {
                      return timeline->activeKind() == kind
                             && std::abs(timeline->position() - TimelinePageState::positionOf(kind)) < 0.001;
                  })
               && app.waitForTransitions();
    }

    // A screen reader's loading node inside the named item, shown, its spinner faded in.
    bool loadingShownIn(const QString &objectName)
    {
        QQuickItem *container = app.item(objectName);
        for (QAccessibleInterface *node : app.accessibleNodes()) {
            auto *loading = qobject_cast<QQuickItem *>(node->object());
            if (!loading || node->text(QAccessible::Name) != u"加载中" || !PageFixture::accessibleShowing(node)
                || !container || !container->isAncestorOf(loading) || !app.isShown(loading))
                continue;
            const auto *spinner = loading->property("contentItem").value<QQuickItem *>();
            return !spinner || spinner->opacity() >= 1;
        }
        return false;
    }

private Q_SLOTS:
    void initTestCase()
    {
        SessionStore store(app.secureStorage());
        KELVU_AWAIT(store.writeAccounts({savedMember()}));
        for (const QString &path : {tokenCheckPath, homePath, categoriesPath, timelinePath})
            KelvuTest::api().holdReplies(path);
        QVERIFY(app.start(false));
    }
    void cleanup() { app.finishTest(); }

    void theStartWaitsAsTheSavedMember()
    {
        QVERIFY(KelvuTest::api().waitForRequests(tokenCheckPath, 1));

        // 推荐 waits for its first answer: the spinner, which a screen reader reads, never the empty text.
        QVERIFY(app.waitFor([&] { return loadingShownIn(QStringLiteral("homeGrid")); }));
        QVERIFY(!showsText(QStringLiteral("暂时没有推荐内容")));
        QVERIFY(app.screenshot(QStringLiteral("hung_start_home")));

        // 消息 and 关注 wait for the member as well, never calling for a login.
        QVERIFY(app.tap(QStringLiteral("navItem2")));
        QVERIFY(app.waitFor([&] { return loadingShownIn(QStringLiteral("messageCenterPage")); }));
        QVERIFY(!showsText(QStringLiteral("登录后查看消息通知")));
        QVERIFY(!app.isShown(app.item(QStringLiteral("messageCenterPrompt"))));
        QVERIFY(app.screenshot(QStringLiteral("hung_start_messages")));
        QVERIFY(app.tap(QStringLiteral("navItem1")));
        QVERIFY(app.waitFor([&] { return loadingShownIn(QStringLiteral("timelinePage")); }));
        QVERIFY(showTimelineKind(QStringLiteral("关注"), TimelinePageState::Following));
        QVERIFY(app.waitFor([&] { return loadingShownIn(QStringLiteral("followingRestoring")); }));
        QVERIFY(!showsText(QStringLiteral("登录后查看关注动态")));
        QCOMPARE(KelvuTest::api().requestCount(followingPath), 0);
        QVERIFY(app.screenshot(QStringLiteral("hung_start_following")));

        // 我的 shows the member being checked, never the visitor's login call.
        QVERIFY(app.tap(QStringLiteral("navItem3")));
        QVERIFY(app.waitForText(QStringLiteral("林晓雨")));
        QVERIFY(showsText(QStringLiteral("UID 10001")));
        QVERIFY(!showsText(QStringLiteral("登录 Kelvu")));
        QVERIFY(!showsText(QStringLiteral("登录后查看你的动态与收藏")));
        QVERIFY(!app.item(QStringLiteral("profileLoginButton")));
        QVERIFY(app.waitFor([&] { return loadingShownIn(QStringLiteral("profilePage")); }));
        QVERIFY(!app.controller().signedIn());
        QVERIFY(app.screenshot(QStringLiteral("hung_start_profile")));

        // The check runs out unanswered: the saved account stays the member, and the home asks as it.
        QVERIFY(app.waitFor([&] { return app.controller().signedIn(); }, int(headWait.count()) + 10000));
        QCOMPARE(app.controller().session()->name, QStringLiteral("林晓雨"));
        QVERIFY(app.waitForText(QStringLiteral("我的投稿")));
        QVERIFY(!showsText(QStringLiteral("登录 Kelvu")));
        QVERIFY(app.screenshot(QStringLiteral("hung_start_profile_unreachable")));

        // The 关注 that waited loads as the member, and 消息 holds the member's pages.
        QVERIFY(KelvuTest::api().waitForRequests(followingPath, 1));
        QCOMPARE(KelvuTest::api().lastRequest(followingPath).header("authorization"),
                 savedMember().accessToken.toUtf8());
        QVERIFY(app.tap(QStringLiteral("navItem2")));
        QVERIFY(app.waitForItem(QStringLiteral("messageCenterTitle")));
        QVERIFY(!showsText(QStringLiteral("登录后查看消息通知")));
        // Back on 时间线, which asks again and waits again.
        const int timelineAsked = KelvuTest::api().requestCount(timelinePath);
        QVERIFY(app.tap(QStringLiteral("navItem1")));
        QVERIFY(showTimelineKind(QStringLiteral("时间线"), TimelinePageState::All));
        QVERIFY(KelvuTest::api().waitForRequests(timelinePath, timelineAsked + 1));

        QVERIFY(KelvuTest::api().waitForRequests(homePath, 1));
        QCOMPARE(KelvuTest::api().lastRequest(homePath).header("authorization"),
                 savedMember().accessToken.toUtf8());
        QVERIFY(app.tap(QStringLiteral("navItem0")));
        QVERIFY(app.waitForText(QStringLiteral("请求超时，请稍后重试"), int(headWait.count()) + 10000));
        QVERIFY(!showsText(QStringLiteral("暂时没有推荐内容")));
        QVERIFY(app.screenshot(QStringLiteral("hung_start_home_timed_out")));

        // The service answers again: the shell's refresh fills the home.
        KelvuTest::api().stopHolding(homePath);
        QVERIFY(app.tap(QStringLiteral("refreshButton")));
        QVERIFY(app.waitForItem(QStringLiteral("contentCard")));

        // 时间线 turns to its error with 重试, which fills it once the service answers.
        QVERIFY(app.tap(QStringLiteral("navItem1")));
        const auto timedOut = [&] {
            return shownIn(QStringLiteral("allFeedList"), QStringLiteral("listError"), QStringLiteral("请求超时，请稍后重试"))
                   != nullptr;
        };
        QVERIFY(app.waitFor(timedOut, int(headWait.count()) + 10000));
        QQuickItem *retry = shownIn(QStringLiteral("allFeedList"), QStringLiteral("messageRetry"));
        QVERIFY(retry);
        QCOMPARE(app.accessibleName(retry), QStringLiteral("重试"));
        QVERIFY(app.screenshot(QStringLiteral("hung_timeline_timed_out")));
        KelvuTest::api().stopHolding(timelinePath);
        const int asked = KelvuTest::api().requestCount(timelinePath);
        QVERIFY(app.tap(retry));
        QVERIFY(KelvuTest::api().waitForRequests(timelinePath, asked + 1));
        QVERIFY(app.waitFor([&] { return shownIn(QStringLiteral("allFeedList"), QStringLiteral("timelineFeedCard")) != nullptr; }));
    }

    // An article opened while the service hangs turns to its error with 重试 once the wait runs out.
    void anArticleTimesOutWithRetry()
    {
        KelvuTest::api().holdReplies(articlePath);
        QVERIFY(Navigator::instance()->push(QStringLiteral("ArticleDetailPage"),
                                            app.demoArguments(QStringLiteral("ArticleDetailPage"))));
        QVERIFY(KelvuTest::api().waitForRequests(articlePath, 1));
        QVERIFY(app.waitForItem(QStringLiteral("articleLoading")));
        QCOMPARE(app.accessibleName(app.item(QStringLiteral("articleLoading"))), QStringLiteral("加载中"));

        QVERIFY(app.waitForText(QStringLiteral("文章加载失败：请求超时，请稍后重试"), int(headWait.count()) + 10000));
        QQuickItem *retry = app.itemWithText(QStringLiteral("重试"));
        QVERIFY(retry);
        QVERIFY(app.screenshot(QStringLiteral("hung_article_timed_out")));

        KelvuTest::api().stopHolding(articlePath);
        QVERIFY(app.accessiblePress(retry));
        QVERIFY(app.waitForItem(QStringLiteral("articleList")));
        QCOMPARE(KelvuTest::api().requestCount(articlePath), 2);
    }
};

KELVU_GUI_TEST_MAIN(TestHungServiceView)
#include "tst_hung_service_view.moc"
