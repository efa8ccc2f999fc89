#include "app/controller/controller_fixture.h"
#include "features/message/message_center_page_state.h"

#include <QSignalSpy>

using namespace ControllerTest;

namespace {

const QString countsPath = QStringLiteral("/v1/notify/count");

// The state over a signed-in member's controller, with its swipe laid out 100 units a sub-tab.
struct Center
{
    Fixture fixture;
    MessageCenterPageState state;

    Center() { fixture.signIn(QStringLiteral("A"), 7); }
    void attach()
    {
        state.setController(fixture.controller.get());
        state.setSwipeWidth(100);
        state.setViewAttached(true);
    }
};

} // namespace

// What the swipe and the controller's requests make of the current sub-tab.
class TestMessageCenterPageState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { installTokenCheck(KelvuTest::api()); }
    void init() { resetServices(); }

    // A request made before the page first drew moves the swipe once its first frame is shown; the sub-tab
    // counts, and the counts are asked for, only when the swipe arrives.
    void aRequestBeforeTheFirstFrameAppliesAfterIt()
    {
        Center center;
        center.fixture.controller->openMessagesTab(1);
        QVERIFY(KelvuTest::api().waitForRequests(countsPath, 1));
        center.attach();
        QSignalSpy requested(&center.state, &MessageCenterPageState::subTabRequested);
        QCOMPARE(requested.count(), 0);
        center.state.firstFrameShown();
        QCOMPARE(requested.count(), 1);
        QCOMPARE(requested.first().first().toInt(), 1);

        center.state.setSwipeOffset(40);
        QCOMPARE(center.state.currentSubTab(), 0);
        center.state.setSwipeOffset(100);
        QCOMPARE(center.state.currentSubTab(), 1);
        QVERIFY(KelvuTest::api().waitForRequests(countsPath, 2));

        center.state.firstFrameShown();
        QCOMPARE(requested.count(), 1);
    }

    // Without the swipe (a visitor's page) a request changes the sub-tab at once; a swipe built later starts
    // there, and its rest on the way does not count.
    void withoutTheSwipeARequestAppliesAtOnce()
    {
        Center center;
        center.state.setController(center.fixture.controller.get());
        center.state.firstFrameShown();
        center.fixture.controller->openMessagesTab(1);
        QCOMPARE(center.state.currentSubTab(), 1);

        center.state.setSwipeWidth(100);
        center.state.setViewAttached(true);
        QCOMPARE(center.state.currentSubTab(), 1);
        center.state.setSwipeOffset(100);
        QCOMPARE(center.state.currentSubTab(), 1);
    }

    // While the saved accounts are checked at start the tab waits, neither a member's nor a visitor's; the
    // check's answer decides which it becomes.
    void theTabWaitsWhileTheSavedAccountsAreChecked_data()
    {
        QTest::addColumn<bool>("accepted");
        QTest::newRow("accepted") << true;
        QTest::newRow("refused") << false;
    }
    void theTabWaitsWhileTheSavedAccountsAreChecked()
    {
        QFETCH(bool, accepted);
        Fixture fixture;
        fixture.seedAccounts({savedAccount(QStringLiteral("A"), 7, at(14))});
        if (accepted)
            tokens().accept(QStringLiteral("A"), 7);
        KelvuTest::api().holdReplies(userInfoPath);
        MessageCenterPageState state;
        state.setController(fixture.controller.get());
        QVERIFY(!state.restoring());

        QCoro::Task<> start = fixture.controller->initialize();
        QVERIFY(KelvuTest::api().waitForRequests(userInfoPath, 1));
        QVERIFY(state.restoring());
        QVERIFY(!state.signedIn());

        QSignalSpy told(&state, &MessageCenterPageState::memberChanged);
        KelvuTest::api().stopHolding(userInfoPath);
        KELVU_AWAIT(std::move(start));
        QVERIFY(!told.isEmpty());
        QVERIFY(!state.restoring());
        QCOMPARE(state.signedIn(), accepted);
    }

    // A hand takes over from a tap's animation: where it lets the swipe rest counts.
    void aHandOverridesATap()
    {
        Center center;
        center.attach();
        center.state.selectSubTab(1);
        center.state.setSwipeOffset(30);
        center.state.setMoving(true);
        center.state.setSwipeOffset(0);
        center.state.setMoving(false);
        QCOMPARE(center.state.currentSubTab(), 0);
        center.state.setSwipeOffset(100);
        QCOMPARE(center.state.currentSubTab(), 1);
    }
};

KELVU_TEST_MAIN(TestMessageCenterPageState)
#include "tst_message_center_page_state.moc"
