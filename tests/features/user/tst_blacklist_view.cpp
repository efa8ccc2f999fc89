/*
 * Exercises the blacklist page and the confirmation flow for blocking and unblocking a member,
 * using real taps on the root view. Page tests override a reply if needed, open the page and poll
 * for text or row counts. Block tests call confirmSetUserBlocked directly, keep its task in a
 * Running object and read the result once it is done. The fixture is started once for the whole
 * class, and the request log of the fake service shows what was or was not sent.
 */
#include "core/navigation/navigator.h"
#include "fake_service/fake_service.h"
#include "features/user/block_action.h"
#include "support/await_task.h"
#include "support/page_fixture.h"
#include "support/test_main.h"

namespace {

const QString listPath = QStringLiteral("/v1/blacklist/get");
const QString addPath = QStringLiteral("/v1/blacklist/add");
const QString deletePath = QStringLiteral("/v1/blacklist/delete");

} // namespace

// The blacklist page and the block action on the real root view against the demo's blacklist: one entry
// with its profile embedded, one without.
class TestBlacklistView : public QObject
{
    Q_OBJECT
    PageFixture app;

    // Succeeds only when the blacklist page is on top and its transition has ended, so callers can
    // tap straight away.
    bool open()
    {
        Navigator::instance()->push(QStringLiteral("BlacklistPage"),
                                    {{QStringLiteral("controller"), QVariant::fromValue<QObject *>(&app.controller())}});
        return app.topPageName() == QStringLiteral("BlacklistPage") && app.waitForTransitions();
    }
    // Finds the page's state by object name, or gives null when no page is on top.
    QObject *pageState() const
    {
        QObject *page = Navigator::instance()->topPage();
        return page ? page->findChild<QObject *>(QStringLiteral("blacklistState")) : nullptr;
    }
    // Counts the entries the state holds, not the row items on screen. The page must be open,
    // since the state is used without a null check.
    int rowCount() const { return int(pageState()->property("rows").toList().size()); }

private Q_SLOTS:
    void initTestCase() { QVERIFY(app.start()); }
    // Takes back the list and add replies, the two that tests here override; deletes are answered
    // by the demo service itself.
    void cleanup()
    {
        KelvuTest::api().clearReply(listPath);
        KelvuTest::api().clearReply(addPath);
        app.finishTest();
    }

    // Signing in is what helps here, not asking again, so the hint comes without a retry button
    // and without a request.
    void signedOutShowsTheHintWithoutRetry()
    {
        QVERIFY(open());
        QVERIFY(app.waitForText(QStringLiteral("请先登录后查看黑名单")));
        QVERIFY(!app.isShown(app.item(QStringLiteral("blacklistRetry"))));
        QCOMPARE(KelvuTest::api().requestCount(listPath), 0);
    }

    void aFailedLoadOffersRetry()
    {
        QVERIFY(app.signIn());
        KelvuTest::api().setReply(listPath, FakeReply::failure(500, QStringLiteral("服务繁忙")));
        QVERIFY(open());
        QVERIFY(app.waitForText(QStringLiteral("加载黑名单失败：服务繁忙")));
        QVERIFY(app.screenshot(QStringLiteral("blacklist_failed")));
        // With the override gone, the retry reaches the demo list. Both member ids must then
        // appear, including that of the entry without an embedded profile.
        KelvuTest::api().clearReply(listPath);
        QVERIFY(app.tap(QStringLiteral("blacklistRetry")));
        QVERIFY(app.waitForText(QStringLiteral("晚风与你")));
        QVERIFY(app.itemWithText(QStringLiteral("KV 10015")));
        QVERIFY(app.itemWithText(QStringLiteral("KV 10018")));
    }

    // Cancelled, nothing is sent and the button comes back; confirmed, the row goes; after the last one the
    // empty text shows, without retry.
    void unblockingEveryRow()
    {
        QVERIFY(app.signIn());
        QVERIFY(open());
        QVERIFY(app.waitFor([&] { return rowCount() == 2; }));
        QVERIFY(app.waitForTransitions());
        QVERIFY(app.screenshot(QStringLiteral("blacklist_rows")));

        QVERIFY(app.tap(app.items(QStringLiteral("unblockButton")).at(0)));
        QVERIFY(app.waitForText(QStringLiteral("确定要将“晚风与你”移出黑名单吗？")));
        QVERIFY(app.tap(QStringLiteral("cancelButton")));
        // The button's label coming back shows that the cancelled action has ended; before that, a
        // delete count of zero would prove little.
        QVERIFY(app.waitFor([&] { return app.itemWithText(QStringLiteral("解除")) != nullptr; }));
        QCOMPARE(KelvuTest::api().requestCount(deletePath), 0);

        // The first button is tapped in both rounds, because the next row moves up. The waits are
        // for 1 row and then for 0, which keeps the second round from tapping a row that is about
        // to go.
        for (int left = 2; left > 0; --left) {
            QVERIFY(app.tap(app.items(QStringLiteral("unblockButton")).at(0)));
            QVERIFY(app.waitForText(QStringLiteral("解除拉黑用户")));
            QVERIFY(app.tap(QStringLiteral("confirmButton")));
            QVERIFY(app.waitFor([&] { return rowCount() == left - 1; }));
        }
        QCOMPARE(KelvuTest::api().requestCount(deletePath), 2);
        // Being the first notice, it also shows that the cancelled attempt gave none.
        QCOMPARE(app.notices().first(), QStringLiteral("已解除拉黑 晚风与你"));
        QVERIFY(app.waitForText(QStringLiteral("黑名单为空")));
        QVERIFY(!app.isShown(app.item(QStringLiteral("blacklistRetry"))));
    }

    // The service says yes but its list still lacks the member: the block failed.
    void aBlockTheReReadDisagreesWith()
    {
        QVERIFY(app.signIn());
        // Answers the add request with success but leaves the demo blacklist as it was, so reading
        // the list again does not find 10020.
        KelvuTest::api().setReply(addPath, FakeReply::envelope(Json()));
        // Declared before the running task and therefore destroyed after it, so the caller
        // outlives the task.
        QObject caller;
        KelvuTest::Running<bool> blocking(confirmSetUserBlocked(&caller, true, &app.controller(), 10020,
                                                                QStringLiteral("路人甲")));
        QVERIFY(app.waitForText(QStringLiteral("确定要拉黑“路人甲”吗？拉黑后可在设置的黑名单中解除。")));
        QVERIFY(app.tap(QStringLiteral("confirmButton")));
        QVERIFY(app.waitFor([&] { return blocking.done(); }));
        // The task's result follows the list that was read back, not the success reply to the add
        // request.
        QVERIFY(!blocking.value());
        QCOMPARE(app.notices(), QStringList{QStringLiteral("拉黑失败：黑名单状态校验失败，请刷新后重试")});
    }

    // A member id that names nobody is refused before the dialog would ask about them.
    void blockingNobodySaysSoWithoutADialog_data()
    {
        QTest::addColumn<bool>("blocked");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("notice");
        // The two rows cover zero and a negative id, and both directions, since the notice begins
        // with the action that failed.
        QTest::newRow("block 0") << true << qint64(0) << QStringLiteral("拉黑失败：用户 ID 无效");
        QTest::newRow("unblock a negative id") << false << qint64(-3) << QStringLiteral("解除拉黑失败：用户 ID 无效");
    }
    void blockingNobodySaysSoWithoutADialog()
    {
        QFETCH(bool, blocked);
        QFETCH(qint64, id);
        QFETCH(QString, notice);
        QVERIFY(app.signIn());
        // Drops the requests made by signing in, so the counts below cover the refused action
        // alone.
        KelvuTest::api().clearRequests();
        QObject caller;
        KelvuTest::Running<bool> blocking(confirmSetUserBlocked(&caller, blocked, &app.controller(), id,
                                                                QStringLiteral("无名氏")));
        QVERIFY(app.waitFor([&] { return blocking.done(); }));
        QVERIFY(!blocking.value());
        QCOMPARE(app.notices(), QStringList{notice});
        // Gives a dialog time to appear; checked at once, its absence would mean nothing.
        QVERIFY(app.settle());
        // The button may not exist at all or may exist hidden, and either means that no dialog is
        // open.
        QVERIFY(!app.item(QStringLiteral("confirmButton")) || !app.isShown(app.item(QStringLiteral("confirmButton"))));
        QCOMPARE(KelvuTest::api().requestCount(addPath), 0);
        QCOMPARE(KelvuTest::api().requestCount(QStringLiteral("/v1/blacklist/delete")), 0);
    }
};

KELVU_GUI_TEST_MAIN(TestBlacklistView)
#include "tst_blacklist_view.moc"
