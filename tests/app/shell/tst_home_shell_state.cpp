/*
 * Drives HomeShellState directly, with no window, and checks when the tabs count as wanted, how
 * the current tab moves, when the unread dot changes and where a refresh goes. Table rows feed
 * inputs through the setters, and the outcome is read back from getters and signal spies. Pages
 * are stood in for by ManualTab objects, whose refresh stays pending until the test releases it,
 * so a test can look at the shell while a refresh is still running. The first frame is a call the
 * test makes itself, so what happens before and after it can be told apart.
 */
#include "app/shell/home_shell_state.h"
#include "app/shell/refreshable_tab.h"
#include "support/await_task.h"
#include "support/test_main.h"

#include <QCoroSignal>
#include <QSignalSpy>

namespace {

// A tab page's state whose refresh the test finishes by hand.
class ManualTab : public QObject, public RefreshableTab
{
    Q_OBJECT
    Q_INTERFACES(RefreshableTab)

public:
    // Counts the call before it suspends, so a test sees that the refresh was reached even while
    // it is still pending. It resumes when released() is emitted, so release() has to come after
    // the call: an emission with no one waiting is lost and the task would stay pending.
    QCoro::Task<> refreshActiveTab() override
    {
        ++refreshes;
        co_await qCoro(this, &ManualTab::released);
    }
    void release() { Q_EMIT released(); }

    int refreshes = 0;

Q_SIGNALS:
    void released();
};

} // namespace

class TestHomeShellState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The first frame shows the home tab alone; the others come after it, once the recommendations have
    // answered, or the user leaves the home tab, or the deadline has passed, and then stay.
    void theOtherTabsWaitForTheHomesAnswer_data()
    {
        QTest::addColumn<bool>("answeredBeforeFrame");
        QTest::addColumn<bool>("answeredAfterFrame");
        QTest::addColumn<int>("switchedTo");
        QTest::addColumn<bool>("wantedAtFrame");
        QTest::addColumn<bool>("wantedAfter");
        QTest::newRow("answered before the first frame") << true << false << -1 << true << true;
        QTest::newRow("answered after it") << false << true << -1 << false << true;
        QTest::newRow("no answer: the deadline") << false << false << -1 << false << true;
        QTest::newRow("the user left the home tab") << false << false << 2 << false << true;
    }
    void theOtherTabsWaitForTheHomesAnswer()
    {
        QFETCH(bool, answeredBeforeFrame);
        QFETCH(bool, answeredAfterFrame);
        QFETCH(int, switchedTo);
        QFETCH(bool, wantedAtFrame);
        QFETCH(bool, wantedAfter);
        HomeShellState state;
        // The deadline is 60 seconds where an answer or a tab switch should be the cause, far
        // beyond the 5 second wait below, so it can't make those rows pass by itself. In the
        // remaining rows it is 20 ms; the row with neither an answer nor a switch relies on it
        // running out.
        state.setOtherTabsDeadline(std::chrono::milliseconds(answeredAfterFrame || switchedTo >= 0 ? 60000 : 20));
        state.setHomeAnswered(answeredBeforeFrame);
        // Nothing is built before the first frame, whatever has answered, not even the home's cards.
        QVERIFY(!state.otherTabsWanted());
        QVERIFY(!state.homeCardsWanted());
        state.firstFrameShown();
        QCOMPARE(state.otherTabsWanted(), wantedAtFrame);
        QVERIFY(state.homeCardsWanted());
        if (answeredAfterFrame)
            state.setHomeAnswered(true);
        if (switchedTo >= 0)
            state.switchTab(switchedTo);
        // Polls because the deadline row turns true only when its time is up. The other rows
        // already hold the value here and don't need the wait.
        QVERIFY(KelvuTest::waitUntil([&] { return state.otherTabsWanted() == wantedAfter; }, 5000));
        // Wanted for good: a failed refresh later builds nothing twice nor takes anything away.
        state.setHomeAnswered(false);
        // Going back to the home tab undoes the condition of the row where the user left it, so a
        // flag computed afresh from the current tab would turn false here.
        state.switchTab(HomeShellState::HomeTab);
        QVERIFY(state.otherTabsWanted());
    }

    void theStripFollowsTheViewsShape_data()
    {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<qreal>("height");
        QTest::addColumn<bool>("landscape");
        QTest::newRow("square") << 800.0 << 800.0 << false;
        QTest::newRow("one pixel wider") << 801.0 << 800.0 << true;
        QTest::newRow("portrait") << 800.0 << 900.0 << false;
        QTest::newRow("landscape") << 1280.0 << 800.0 << true;
        // With both sides 0 the width isn't greater than the height, so a view without a size
        // counts as portrait, just as the 800 by 800 square does.
        QTest::newRow("not laid out yet") << 0.0 << 0.0 << false;
    }
    void theStripFollowsTheViewsShape()
    {
        QFETCH(qreal, width);
        QFETCH(qreal, height);
        QFETCH(bool, landscape);
        HomeShellState state;
        // The two sides arrive one at a time, so the shape is judged after both are set. The
        // static function must give the same answer for the same pair.
        state.setViewWidth(width);
        state.setViewHeight(height);
        QCOMPARE(state.landscape(), landscape);
        QCOMPARE(HomeShellState::isLandscape(width, height), landscape);
    }

    void theDotShowsWhileAnythingIsUnread()
    {
        HomeShellState state;
        // The signal follows the flag and not the total: 0 to 1 emits once, 1 to 5 leaves the flag
        // true and emits nothing, 5 to 0 emits the second time.
        QSignalSpy dot(&state, &HomeShellState::hasUnreadChanged);
        QVERIFY(!state.hasUnread());
        state.setUnreadTotal(1);
        QVERIFY(state.hasUnread());
        state.setUnreadTotal(5);
        QCOMPARE(dot.size(), 1);
        state.setUnreadTotal(0);
        QVERIFY(!state.hasUnread());
        QCOMPARE(dot.size(), 2);
    }

    void everyTapOnMessagesRefreshesTheUnreadCounts()
    {
        HomeShellState state;
        QSignalSpy unread(&state, &HomeShellState::unreadCountsRefreshRequested);
        state.switchTab(2);
        // The second tap doesn't change the tab but still asks for the counts, so the signal can't
        // hang on a change of currentTab.
        state.switchTab(2);
        QCOMPARE(state.currentTab(), 2);
        QCOMPARE(unread.size(), 2);
        state.switchTab(1);
        state.switchTab(3);
        QCOMPARE(unread.size(), 2);
        QCOMPARE(state.currentTab(), 3);
        // Tabs run from 0 to 3. An index on either side of that range is ignored and leaves tab 3
        // current.
        state.switchTab(4);
        state.switchTab(-1);
        QCOMPARE(state.currentTab(), 3);
    }

    void tabRequestsMoveTheShellWithoutARefresh()
    {
        HomeShellState state;
        QSignalSpy unread(&state, &HomeShellState::unreadCountsRefreshRequested);
        state.setRequestedTab(2);
        QCOMPARE(state.currentTab(), 2);
        state.setRequestedTab(0);
        QCOMPARE(state.currentTab(), 0);
        // A request out of range is dropped too, so the shell stays on the tab it had.
        state.setRequestedTab(7);
        QCOMPARE(state.currentTab(), 0);
        QCOMPARE(unread.size(), 0);
    }

    // The request only signals a change: after a manual switch the same request leaves the shell alone.
    void aRepeatedRequestIsNoChange()
    {
        HomeShellState state;
        state.setRequestedTab(2);
        state.switchTab(1);
        state.setRequestedTab(2);
        QCOMPARE(state.currentTab(), 1);
    }

    // A request made before the shell's first frame; 0 stands for none and never moves the shell.
    void aPendingRequestAppliesAfterTheFirstFrame_data()
    {
        QTest::addColumn<int>("requested");
        QTest::addColumn<int>("tappedBefore"); // -1: no tap
        QTest::addColumn<int>("shown");
        QTest::newRow("messages requested") << 2 << -1 << 2;
        QTest::newRow("home requested is none") << 0 << 3 << 3;
        // The request for 2 is made, a tap moves the shell to 1, and the first frame finds 2 still
        // requested and goes back to it.
        QTest::newRow("request still differs after a tap") << 2 << 1 << 2;
    }
    void aPendingRequestAppliesAfterTheFirstFrame()
    {
        QFETCH(int, requested);
        QFETCH(int, tappedBefore);
        QFETCH(int, shown);
        HomeShellState state;
        state.setRequestedTab(requested);
        if (tappedBefore >= 0)
            state.switchTab(tappedBefore);
        state.firstFrameShown();
        QCOMPARE(state.currentTab(), shown);
    }

    // Which refresh the button reaches, by tab, with and without the page's state.
    void refreshGoesToTheCurrentTab_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("pagesBuilt");
        QTest::addColumn<QString>("refreshed"); // "discover", "timeline", "messages", "home" or ""
        QTest::newRow("home") << 0 << true << "discover";
        QTest::newRow("timeline") << 1 << true << "timeline";
        QTest::newRow("messages") << 2 << true << "messages";
        // The profile tab has no refreshable page of its own among the three set below, so it
        // shares the target of the home tab, including the fallback when that page isn't there.
        QTest::newRow("profile refreshes the recommendations") << 3 << true << "discover";
        QTest::newRow("home without its page") << 0 << false << "home";
        QTest::newRow("timeline without its page") << 1 << false << "";
        QTest::newRow("messages without its page") << 2 << false << "";
        QTest::newRow("profile without the home page") << 3 << false << "home";
    }
    void refreshGoesToTheCurrentTab()
    {
        QFETCH(int, tab);
        QFETCH(bool, pagesBuilt);
        QFETCH(QString, refreshed);
        HomeShellState state;
        ManualTab discover, timeline, messages;
        if (pagesBuilt) {
            state.setDiscoverState(&discover);
            state.setTimelineState(&timeline);
            state.setMessageCenterState(&messages);
        }
        int homeRefreshes = 0;
        // The body never suspends, so its task is finished as soon as it is called and the rows
        // that end here need no release.
        state.setHomeRefresh([&]() -> QCoro::Task<> {
            ++homeRefreshes;
            co_return;
        });
        state.switchTab(tab);
        // The spy starts after the switch because switching to tab 2 already asks for the unread
        // counts. What it records comes from the refresh alone.
        QSignalSpy unread(&state, &HomeShellState::unreadCountsRefreshRequested);

        // The task is kept rather than awaited here: a page's refresh ends only through release(),
        // which has to run first.
        auto refreshing = state.refreshActiveTab();
        QCOMPARE(unread.size(), 1);
        // Stays null for "home" and for the empty string, where no ManualTab may be reached. All
        // three counters are then expected to be 0.
        ManualTab *page = refreshed == u"discover" ? &discover
            : refreshed == u"timeline"             ? &timeline
            : refreshed == u"messages"             ? &messages
                                                   : nullptr;
        if (page) {
            // It completes only when the page's own refresh does.
            QVERIFY(!refreshing.isReady());
            page->release();
        }
        KELVU_AWAIT(std::move(refreshing));
        QCOMPARE(discover.refreshes, page == &discover ? 1 : 0);
        QCOMPARE(timeline.refreshes, page == &timeline ? 1 : 0);
        QCOMPARE(messages.refreshes, page == &messages ? 1 : 0);
        QCOMPARE(homeRefreshes, refreshed == u"home" ? 1 : 0);
    }

    // Without an awaitable refresh the shell asks by signal and is done at once.
    void withoutAHomeRefreshTheShellSignals()
    {
        HomeShellState state;
        QSignalSpy home(&state, &HomeShellState::homeRefreshRequested);
        state.switchTab(3);
        KELVU_AWAIT(state.refreshActiveTab());
        QCOMPARE(home.size(), 1);
        // The timeline tab has no page set here, and its refresh doesn't fall back on the home, so
        // the count stays at 1.
        state.switchTab(1);
        KELVU_AWAIT(state.refreshActiveTab());
        QCOMPARE(home.size(), 1);
    }

    void aPageThatGoesAwayIsNoLongerReached()
    {
        HomeShellState state;
        int homeRefreshes = 0;
        state.setHomeRefresh([&]() -> QCoro::Task<> {
            ++homeRefreshes;
            co_return;
        });
        auto discover = std::make_unique<ManualTab>();
        state.setDiscoverState(discover.get());
        // The page is destroyed without telling the shell, which doesn't own it. The refresh on
        // the home tab must notice that and use the home's own refresh.
        discover.reset();
        KELVU_AWAIT(state.refreshActiveTab());
        QCOMPARE(homeRefreshes, 1);
    }
};

KELVU_TEST_MAIN(TestHomeShellState)
#include "tst_home_shell_state.moc"
