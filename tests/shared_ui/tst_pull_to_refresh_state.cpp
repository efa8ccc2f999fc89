/*
 * Drives the pull-to-refresh state by hand, without a view. setDragging() and setPull() play the
 * finger; a release while armed() emits refreshRequested, and the handler passes the running work
 * to track(). refreshing() then stays true until that work ends.
 */
#include "shared_ui/pull_to_refresh_state.h"
#include "support/await_task.h"
#include "support/test_main.h"

#include <QCoroSignal>
#include <QSignalSpy>
#include <stdexcept>

namespace {

// A refresh the test ends by hand, with success or with a failure.
class ManualRefresh : public QObject
{
    Q_OBJECT

public:
    QCoro::Task<> run()
    {
        // Suspends until end() emits the signal and resumes with its argument. The emission must
        // come after run() was called, as an earlier one would be missed.
        const bool fail = co_await qCoro(this, &ManualRefresh::ended);
        if (fail)
            throw std::runtime_error("刷新失败");
    }
    void end(bool fail) { Q_EMIT ended(fail); }

Q_SIGNALS:
    void ended(bool fail);
};

} // namespace

class TestPullToRefreshState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aPullPastTheThresholdRefreshesOnRelease_data()
    {
        QTest::addColumn<qreal>("pull");
        QTest::addColumn<bool>("refreshes");
        // One unit short does nothing, while exactly the threshold already counts as a full pull.
        QTest::newRow("short of the threshold") << PullToRefreshState::defaultThreshold - 1 << false;
        QTest::newRow("at the threshold") << PullToRefreshState::defaultThreshold << true;
        QTest::newRow("beyond it") << PullToRefreshState::defaultThreshold * 2 << true;
    }
    void aPullPastTheThresholdRefreshesOnRelease()
    {
        QFETCH(qreal, pull);
        QFETCH(bool, refreshes);
        PullToRefreshState state;
        QSignalSpy requested(&state, &PullToRefreshState::refreshRequested);
        // The drag must begin before the pull is set, since a pull without a hand does not arm.
        state.setDragging(true);
        state.setPull(pull);
        QCOMPARE(state.armed(), refreshes);
        // Crossing the threshold only arms; the request waits for the release.
        QCOMPARE(requested.size(), 0);
        state.setDragging(false);
        QCOMPARE(requested.size(), refreshes ? 1 : 0);
        QCOMPARE(state.refreshing(), refreshes);
    }

    // A fling that overshoots the top is not a pull.
    void anOvershootWithoutAHandRefreshesNothing()
    {
        PullToRefreshState state;
        QSignalSpy requested(&state, &PullToRefreshState::refreshRequested);
        state.setPull(PullToRefreshState::defaultThreshold * 2);
        QVERIFY(!state.armed());
        // The pull is still twice the threshold when this drag starts. Touching and letting go
        // without a new pull must not refresh either.
        state.setDragging(true);
        state.setDragging(false);
        QCOMPARE(requested.size(), 0);
    }

    // The spinner ends when the refresh completes, whatever its outcome; pulls meanwhile start nothing.
    void theSpinnerLastsAsLongAsTheRefresh_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("succeeds") << false;
        QTest::newRow("fails") << true;
    }
    void theSpinnerLastsAsLongAsTheRefresh()
    {
        QFETCH(bool, fails);
        PullToRefreshState state;
        ManualRefresh refresh;
        QSignalSpy requested(&state, &PullToRefreshState::refreshRequested);
        // Starts the manual refresh on each request and hands its result to the state, which then
        // waits for it.
        connect(&state, &PullToRefreshState::refreshRequested, &state,
                [&] { state.track(PendingResult::track(refresh.run())); });
        state.refresh();
        QVERIFY(state.refreshing());

        // A full pull with release and a direct refresh() are both tried during the refresh; the
        // count has to stay at 1.
        state.setDragging(true);
        state.setPull(PullToRefreshState::defaultThreshold * 2);
        QVERIFY(!state.armed());
        state.setDragging(false);
        state.refresh();
        QCOMPARE(requested.size(), 1);

        refresh.end(fails);
        // The end of the task may reach the state through the event loop, so the test waits
        // instead of checking at once.
        QVERIFY(KelvuTest::waitUntil([&] { return !state.refreshing(); }));
        state.setPull(0);
        // After success and failure alike, the state must accept a new request, the second in
        // total.
        state.refresh();
        QCOMPARE(requested.size(), 2);
    }

    void withoutAnActionItEndsAtOnce()
    {
        PullToRefreshState state;
        // track(nullptr) runs inside the signal, so the spinner must be off by the time refresh()
        // returns, with no turn of the event loop.
        connect(&state, &PullToRefreshState::refreshRequested, &state, [&] { state.track(nullptr); });
        state.refresh();
        QVERIFY(!state.refreshing());
    }
};

KELVU_TEST_MAIN(TestPullToRefreshState)
#include "tst_pull_to_refresh_state.moc"
