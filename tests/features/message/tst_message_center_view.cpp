#include "app/shell/home_shell_state.h"
#include "features/message/message_center_page_state.h"
#include "features/message/message_list_page_state.h"
#include "fake_service/fake_service.h"
#include "support/await_task.h"
#include "support/page_fixture.h"
#include "support/test_main.h"

namespace {

const QString countsPath = QStringLiteral("/v1/notify/count");
const QString conversationsPath = QStringLiteral("/v1/message/list");
const QString noticesPath = QStringLiteral("/v1/notify/get");
const QString siteNoticesPath = QStringLiteral("/v1/notify/site");

FakeReply counts(int like, int comment, int mention, int system, int message)
{
    return FakeReply::envelope(Json{{"like", like}, {"comment", comment}, {"mention", mention},
                                    {"system", system}, {"message", message}});
}

} // namespace

// The message center tab on the real shell and controller against the demo's routes: the visitor's call to
// sign in, the dot on "通知", following the sub-tabs, and the shell's refresh.
class TestMessageCenterView : public QObject
{
    Q_OBJECT
    PageFixture app;

    MessageCenterPageState *center() const
    {
        return app.rootView()->findChild<MessageCenterPageState *>(QStringLiteral("messageCenterPageState"));
    }
    bool openTab()
    {
        return app.tap(QStringLiteral("navItem2")) && app.waitFor([&] { return app.shell()->currentTab() == 2; })
               && app.waitForTransitions();
    }
    QQuickItem *segment(const QString &label) const
    {
        for (QQuickItem *item : app.items(QStringLiteral("timelineTab"))) {
            if (item->property("text").toString() == label && app.isShown(item))
                return item;
        }
        return nullptr;
    }
    // The dot beside a segment's label, shown or not.
    bool dotShown(const QString &label) const
    {
        QQuickItem *tab = segment(label);
        if (!tab)
            return false;
        const auto dots = tab->findChildren<QQuickItem *>(QStringLiteral("timelineTabDot"));
        return std::any_of(dots.cbegin(), dots.cend(), [&](QQuickItem *dot) { return app.isShown(dot); });
    }
    // The swipe at rest on the sub-tab, and the state following it.
    bool settledOn(int subTab)
    {
        return app.waitFor([&] {
            QQuickItem *swipe = app.item(QStringLiteral("messageSwipe"));
            return center() && center()->currentSubTab() == subTab && !center()->moving()
                   && qAbs(center()->position() - subTab) < 0.001 && swipe;
        });
    }
    // A member on the message center, the conversations loaded and the counts the tab switch asks for in.
    bool memberOnTab()
    {
        // Signing in starts the unread poll, which asks at once; arriving on the tab asks again. Both are
        // awaited, so that neither lands inside a test's own count.
        const int counted = KelvuTest::api().requestCount(countsPath);
        if (!app.signIn())
            return false;
        const int asked = counted + (app.controller().backgroundNotifications() ? 2 : 1);
        // The conversation list reads page 1 at its start and again on the first change of the counts.
        return openTab() && KelvuTest::api().waitForRequests(countsPath, asked)
               && app.waitForItem(QStringLiteral("conversationList")) && app.waitFor([&] {
                      auto *list = app.rootView()->findChild<MessageListPageState *>(QStringLiteral("messageListPageState"));
                      return list && list->lastSeenUnread() >= 0;
                  })
               && KelvuTest::api().waitForRequests(conversationsPath, 2) && settledOn(0);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(app.start()); }
    void cleanup()
    {
        KelvuTest::api().clearReply(countsPath);
        app.finishTest();
        // The sub-tab outlives a sign-out; the next test starts on "私信".
        if (MessageCenterPageState *state = center(); state && state->currentSubTab() != 0) {
            state->setViewAttached(false);
            state->selectSubTab(0);
        }
    }

    // A visitor sees the call to sign in, whose button opens the login sheet; the shell's refresh ends at
    // once without asking the message pages anything.
    void aVisitorIsAskedToSignIn()
    {
        auto &api = KelvuTest::api();
        QVERIFY(openTab());
        QVERIFY(app.waitForText(QStringLiteral("登录后查看消息通知")));
        QVERIFY(app.itemWithText(QStringLiteral("私信、收到的赞、评论和@提及都在这里。")));
        QVERIFY(!app.item(QStringLiteral("messageSwipe")));
        QVERIFY(app.screenshot(QStringLiteral("message_center_visitor")));

        auto refreshing = center()->reloadActiveTab();
        QVERIFY(refreshing.isReady());
        QCOMPARE(api.requestCount(conversationsPath) + api.requestCount(countsPath), 0);

        QVERIFY(app.tap(QStringLiteral("promptButton")));
        QCOMPARE(app.topPageName(), QStringLiteral("LoginSheet"));
    }

    // The dot on "通知" follows the unread notices alone; "私信" never carries one here.
    void theDotFollowsUnreadNotices_data()
    {
        QTest::addColumn<QList<int>>("unread"); // like, comment, mention, system, message
        QTest::addColumn<bool>("dot");
        QTest::newRow("private messages only") << QList<int>{0, 0, 0, 0, 5} << false;
        QTest::newRow("nothing") << QList<int>{0, 0, 0, 0, 0} << false;
        QTest::newRow("likes") << QList<int>{3, 0, 0, 0, 1} << true;
        QTest::newRow("system notices") << QList<int>{0, 0, 0, 2, 0} << true;
    }
    void theDotFollowsUnreadNotices()
    {
        QFETCH(QList<int>, unread);
        QFETCH(bool, dot);
        KelvuTest::api().setReply(countsPath, counts(unread[0], unread[1], unread[2], unread[3], unread[4]));
        QVERIFY(memberOnTab());
        KELVU_AWAIT(app.controller().refreshUnreadCounts());
        QVERIFY(app.waitFor([&] { return dotShown(QStringLiteral("通知")) == dot; }));
        QVERIFY(!dotShown(QStringLiteral("私信")));
        QVERIFY(app.isShown(app.itemWithText(QStringLiteral("消息通知"))));
        if (dot && unread[0] == 3)
            QVERIFY(app.screenshot(QStringLiteral("message_center_member_dot")));
    }

    // Arriving on "通知", by a tap or a swipe, asks for the counts once; going back to "私信" does not.
    void switchingToNotificationsRefreshesOnce_data()
    {
        QTest::addColumn<bool>("swipe");
        QTest::newRow("tap") << false;
        QTest::newRow("swipe") << true;
    }
    void switchingToNotificationsRefreshesOnce()
    {
        QFETCH(bool, swipe);
        auto &api = KelvuTest::api();
        QVERIFY(memberOnTab());
        const int before = api.requestCount(countsPath);
        if (swipe)
            QVERIFY(app.drag(app.item(QStringLiteral("messageSwipe")), QPointF(-300, 0), 8));
        else
            QVERIFY(app.tap(segment(QStringLiteral("通知"))));
        QVERIFY(settledOn(1));
        // The center's own read, and the one after the first page of likes, which is built on arrival.
        QVERIFY(api.waitForRequests(noticesPath, 1));
        QVERIFY(api.waitForRequests(countsPath, before + 2));
        QVERIFY(app.waitForTransitions());
        QCOMPARE(api.requestCount(countsPath), before + 2);
        QVERIFY(app.waitForText(QStringLiteral("提及")));

        if (swipe)
            QVERIFY(app.drag(app.item(QStringLiteral("messageSwipe")), QPointF(300, 0), 8));
        else
            QVERIFY(app.tap(segment(QStringLiteral("私信"))));
        QVERIFY(settledOn(0));
        QVERIFY(app.waitForTransitions());
        QCOMPARE(api.requestCount(countsPath), before + 2);
    }

    // The shell's refresh: on "私信" the first page of conversations again, on "通知" the counts alone. The
    // shell's button asks for the counts itself besides what the sub-tab reloads.
    void theShellsRefreshReloadsTheShownSubTab()
    {
        auto &api = KelvuTest::api();
        QVERIFY(memberOnTab());
        const int conversations = api.requestCount(conversationsPath);
        const int beforeRefresh = api.requestCount(countsPath);
        QVERIFY(app.tap(QStringLiteral("refreshButton")));
        QVERIFY(api.waitForRequests(conversationsPath, conversations + 1));
        QCOMPARE(api.lastRequest(conversationsPath).queryValue(QStringLiteral("page")), QStringLiteral("1"));
        // Sent beside the conversations, it may land after them.
        QVERIFY(api.waitForRequests(countsPath, beforeRefresh + 1));
        QVERIFY(app.waitForTransitions());

        const int beforeSwitch = api.requestCount(countsPath);
        QCOMPARE(beforeSwitch, beforeRefresh + 1);
        QVERIFY(app.tap(segment(QStringLiteral("通知"))));
        QVERIFY(settledOn(1));
        QVERIFY(api.waitForRequests(noticesPath, 1));
        QVERIFY(api.waitForRequests(countsPath, beforeSwitch + 2));
        QVERIFY(app.waitForTransitions());
        const int counted = beforeSwitch + 2;
        // From here on the refreshes of "通知" reload no conversation.
        const int conversationsOnNotices = api.requestCount(conversationsPath);
        KELVU_AWAIT(center()->reloadActiveTab());
        QCOMPARE(api.requestCount(countsPath), counted + 1);
        QVERIFY(app.tap(QStringLiteral("refreshButton")));
        QVERIFY(api.waitForRequests(countsPath, counted + 3));
        QVERIFY(app.waitForTransitions());
        QCOMPARE(api.requestCount(countsPath), counted + 3);
        QCOMPARE(api.requestCount(conversationsPath), conversationsOnNotices);
        // The list of likes keeps its first page.
        QCOMPARE(api.requestCount(noticesPath) + api.requestCount(siteNoticesPath), 1);
    }

    // A request for a sub-tab moves the page there; the sub-tab survives signing out and in again.
    void requestsMoveThePageAndTheSubTabOutlivesASignOut()
    {
        QVERIFY(memberOnTab());
        app.controller().openMessagesTab(1, 2);
        QVERIFY(settledOn(1));
        QVERIFY(app.signOut());
        QVERIFY(app.waitForText(QStringLiteral("登录后查看消息通知")));
        QCOMPARE(center()->currentSubTab(), 1);
        QVERIFY(app.signIn());
        QVERIFY(app.waitForItem(QStringLiteral("messageSwipe")));
        QVERIFY(settledOn(1));
        QVERIFY(app.waitForText(QStringLiteral("提及")));
    }
};

KELVU_GUI_TEST_MAIN(TestMessageCenterView)
#include "tst_message_center_view.moc"
