/*
 * Drives the login sheet and the account page by taps, typed text and keys, then checks what is on
 * screen, what the controller holds and what the secure storage was given. One PageFixture and one
 * fake service are shared by the tests, so cleanup() undoes replies, holds and write failures that
 * a test may have set. Page work is asynchronous, so the tests wait for a text, a state or the end
 * of a transition before they go on. Holds and queued replies on the user-information route are
 * set after the sign-ins, which use that route too.
 */
#include "core/navigation/navigator.h"
#include "fake_service/fake_service.h"
#include "features/auth/login_sheet_state.h"
#include "features/auth/session_store.h"
#include "shared_ui/time_labels.h"
#include "support/await_task.h"
#include "support/page_fixture.h"
#include "support/test_main.h"

namespace {

const QString loginPath = QStringLiteral("/v1/auth/login");
const QString userInfoPath = QStringLiteral("/v1/user/info");

} // namespace

// The login sheet and the account page on the real root view and controller against the demo's members.
class TestAccountPagesView : public QObject
{
    Q_OBJECT
    PageFixture app;

    QVariantMap withController() { return {{QStringLiteral("controller"), QVariant::fromValue<QObject *>(&app.controller())}}; }
    // False if another page ended up on top or the push animation did not finish, so a caller's
    // QVERIFY stops before tapping a moving page.
    bool openAccountPage()
    {
        Navigator::instance()->push(QStringLiteral("AccountManagePage"), withController());
        return app.topPageName() == QStringLiteral("AccountManagePage") && app.waitForTransitions();
    }
    // Saved: 林晓雨 (oldest), 陈浩然, then 周梦琪 (newest, signed in).
    bool signInThree()
    {
        if (!app.signIn())
            return false;
        // The minute between sign-ins gives the three accounts different times of last use; with
        // equal times, which of them is newer would be undecided.
        app.clock().advance(60000);
        if (!app.signIn(QStringLiteral("chenhaoran"), QStringLiteral("haoran888")))
            return false;
        app.clock().advance(60000);
        return app.signIn(QStringLiteral("zhoumengqi"), QStringLiteral("mengqi0607"));
    }
    // Reads the stored text itself, so a test sees what was written and not what the controller
    // still has in memory.
    QStringList storedNames()
    {
        QStringList names;
        const QString text = app.secureStorage().values.value(SessionStore::accountsKey);
        for (const StoredAccount &account : SessionStore::accountsFromText(text))
            names.append(account.name);
        return names;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // With a tick of 5 ms the resend countdown runs out within a test's waiting time; it is
        // set before any sheet is opened.
        LoginSheetSettings::current().countdownTick = std::chrono::milliseconds(5);
        QVERIFY(app.start());
    }
    void cleanup()
    {
        // Qt Test calls this after a failed check too, so a test that stopped halfway does not
        // leave a reply, a hold or refused writes to the next one.
        KelvuTest::api().clearReply(userInfoPath);
        KelvuTest::api().stopHolding(loginPath);
        app.secureStorage().failWrites = false;
        app.finishTest();
    }

    // A push of "LoginSheet" opens the sheet and completes when it closes: here after a password login.
    void aPasswordLoginClosesTheSheet()
    {
        // The running push is kept so that the test can act on the sheet meanwhile; done() turns
        // true once the sheet has closed.
        KelvuTest::Running<QVariant> pushed(Navigator::instance()->pushForResult(QStringLiteral("LoginSheet"), withController()));
        QVERIFY(app.waitForText(QStringLiteral("登录 Kelvu")));
        QVERIFY(app.waitForTransitions());
        QVERIFY(app.screenshot(QStringLiteral("login_sheet_password")));
        QVERIFY(app.tap(QStringLiteral("loginButton")));
        QVERIFY(app.waitFor([&] { return app.notices() == QStringList{QStringLiteral("请输入账号")}; }));

        QVERIFY(app.typeInto(app.item(QStringLiteral("loginAccount")), QStringLiteral("linxiaoyu")));
        QVERIFY(app.typeInto(app.item(QStringLiteral("loginPassword")), QStringLiteral("xiaoyu2024")));
        QCOMPARE(app.item(QStringLiteral("loginPassword"))->property("echoMode").toInt(), 2); // Password
        // The button's accessible name tells what a press will do, so it offers to show the
        // password while that is hidden.
        QCOMPARE(app.accessibleName(app.item(QStringLiteral("togglePassword"))), QStringLiteral("显示密码"));
        QVERIFY(app.accessiblePress(QStringLiteral("togglePassword")));
        QVERIFY(app.waitFor([&] { return app.item(QStringLiteral("loginPassword"))->property("echoMode").toInt() == 0; }));

        // Enter twice while the service holds the reply: one request.
        KelvuTest::api().holdReplies(loginPath);
        app.item(QStringLiteral("loginPassword"))->forceActiveFocus();
        app.key(Qt::Key_Return);
        QVERIFY(KelvuTest::api().waitForRequests(loginPath, 1));
        app.key(Qt::Key_Return);
        // The reply is still held here, so this is the state during the request; after the release
        // the sheet would close.
        QVERIFY(!app.item(QStringLiteral("loginButton"))->isEnabled());
        KelvuTest::api().releaseAllHeld(loginPath);
        QVERIFY(app.waitFor([&] { return pushed.done(); }));
        // Counted only after the sheet has closed, so a request sent by the second Enter would
        // show.
        QCOMPARE(KelvuTest::api().requestCount(loginPath), 1);
        QVERIFY(app.controller().signedIn());
        QCOMPARE(app.controller().session()->name, QStringLiteral("林晓雨"));
        // An empty name means that no page is left over the root view.
        QCOMPARE(app.topPageName(), QString());
    }

    void theCodeModeCountsDownAndComesBackInPasswordMode()
    {
        KelvuTest::Running<QVariant> pushed(Navigator::instance()->pushForResult(QStringLiteral("LoginSheet"), withController()));
        QVERIFY(app.waitForText(QStringLiteral("登录 Kelvu")));
        QVERIFY(app.tap(QStringLiteral("smsMode")));
        QVERIFY(app.waitForItem(QStringLiteral("sms-login-phone")));
        // Digits only, eleven at most.
        QVERIFY(app.typeInto(app.item(QStringLiteral("sms-login-phone")), QStringLiteral("138a123456019")));
        // Without the letter the input has twelve digits, 138123456019; the last one is cut and
        // 13812345601 remains.
        QCOMPARE(app.item(QStringLiteral("sms-login-phone"))->property("text").toString(), QStringLiteral("13812345601"));
        QVERIFY(app.tap(QStringLiteral("sms-send-code")));
        QVERIFY(app.waitForText(QStringLiteral("验证码已发送")));
        QVERIFY(app.waitFor([&] { return !app.item(QStringLiteral("sms-send-code"))->isEnabled(); }));
        QVERIFY(app.typeInto(app.item(QStringLiteral("sms-login-code")), QStringLiteral("246810")));
        QVERIFY(app.screenshot(QStringLiteral("login_sheet_sms")));
        // Waits for the countdown to end, when the button offers a new code.
        QVERIFY(app.waitFor([&] { return app.item(QStringLiteral("sms-send-code"))->property("text").toString() == QStringLiteral("获取验证码"); }));
        app.key(Qt::Key_Escape);
        QVERIFY(app.waitFor([&] { return pushed.done(); }));
        QVERIFY(!app.controller().signedIn());

        KelvuTest::Running<QVariant> again(Navigator::instance()->pushForResult(QStringLiteral("LoginSheet"), withController()));
        QVERIFY(app.waitForText(QStringLiteral("登录 Kelvu")));
        QVERIFY(app.waitForTransitions());
        // The account field belongs to the password mode, so the sheet has not kept the code mode
        // it was closed in.
        QVERIFY(app.isShown(app.item(QStringLiteral("loginAccount"))));
        QCOMPARE(app.item(QStringLiteral("loginButton"))->property("text").toString(), QStringLiteral("登录"));
        app.key(Qt::Key_Escape);
        QVERIFY(app.waitFor([&] { return again.done(); }));
    }

    // Three saved members; of the two others the newer is refused by the service: logging out marks it
    // expired, activates the older one and names it; the stored list loses the logged-out entry.
    void logoutSkipsAnExpiredAccount()
    {
        QVERIFY(signInThree());
        QVERIFY(openAccountPage());
        QVERIFY(app.waitForText(QStringLiteral("当前账号 · UID 10003")));
        // Three accounts are saved but two rows are expected: the signed-in one is shown apart
        // from the list.
        QCOMPARE(app.items(QStringLiteral("accountRow")).size(), 2);
        const StoredAccount oldest = app.controller().savedAccounts().at(0);
        QVERIFY(app.itemWithText(QStringLiteral("UID 10001 · 最近使用 ") + TimeLabels::accountTimeLabel(oldest.lastUsedAt)));

        // Queued only now, since the sign-ins ask the same route. The one refusal meets the first
        // check, that of the newer account; the next check gets the seeded answer and succeeds.
        KelvuTest::api().enqueueReply(userInfoPath, FakeReply::failure(401, QStringLiteral("登录已失效，请重新登录"), 401));
        QVERIFY(app.tap(QStringLiteral("logoutButton")));
        QVERIFY(app.waitForText(QStringLiteral("退出当前账号")));
        QVERIFY(app.tap(QStringLiteral("confirmButton")));
        QVERIFY(app.waitForText(QStringLiteral("已退出，当前账号：林晓雨")));
        QCOMPARE(app.controller().session()->name, QStringLiteral("林晓雨"));
        // The refused account is marked, not removed: it stays in the store next to the one that
        // took over.
        QCOMPARE(storedNames(), (QStringList{QStringLiteral("林晓雨"), QStringLiteral("陈浩然")}));
        QVERIFY(app.waitForText(QStringLiteral("登录已失效，请重新登录")));
        QVERIFY(app.waitForTransitions());
        QVERIFY(app.screenshot(QStringLiteral("account_page_expired_row")));
        app.setDarkTheme(true);
        QVERIFY(app.screenshot(QStringLiteral("account_page_expired_row_dark")));
        // The fixture is shared, so the dark theme is switched off again for the tests that
        // follow.
        app.setDarkTheme(false);
    }

    // Forgetting asks first: dismissed, nothing changes; confirmed, the entry goes from the list and the store.
    void forgetAfterTheDialog()
    {
        QVERIFY(app.signIn());
        app.clock().advance(60000);
        QVERIFY(app.signIn(QStringLiteral("chenhaoran"), QStringLiteral("haoran888")));
        QVERIFY(openAccountPage());
        QVERIFY(app.tap(QStringLiteral("accountMore")));
        QVERIFY(app.waitForText(QStringLiteral("删除此账号")));
        QVERIFY(app.tap(app.itemWithText(QStringLiteral("删除此账号"))));
        QVERIFY(app.waitForText(QStringLiteral("删除该账号")));
        app.key(Qt::Key_Escape);
        // The dialog must be gone before the next tap, or that would land on it.
        QVERIFY(app.waitForTransitions());
        QCOMPARE(storedNames().size(), 2);
        // One row for two stored accounts, as the signed-in one has none.
        QCOMPARE(app.items(QStringLiteral("accountRow")).size(), 1);

        QVERIFY(app.tap(QStringLiteral("accountMore")));
        QVERIFY(app.waitForText(QStringLiteral("删除此账号")));
        QVERIFY(app.tap(app.itemWithText(QStringLiteral("删除此账号"))));
        QVERIFY(app.waitForText(QStringLiteral("删除该账号")));
        QVERIFY(app.tap(QStringLiteral("confirmButton")));
        QVERIFY(app.waitForText(QStringLiteral("已删除「林晓雨」的登录凭证")));
        QCOMPARE(storedNames(), QStringList{QStringLiteral("陈浩然")});
        QVERIFY(app.waitForText(QStringLiteral("当前仅保存了这一个账号")));
        QVERIFY(app.itemWithText(QStringLiteral("登录其他账号")));
    }

    // A store that refuses writes: neither action claims success, and the rows stay.
    void failedWritesShowTheFailure()
    {
        QVERIFY(app.signIn());
        app.clock().advance(60000);
        QVERIFY(app.signIn(QStringLiteral("chenhaoran"), QStringLiteral("haoran888")));
        QVERIFY(openAccountPage());
        // Switched on after the sign-ins, whose accounts have to be stored first.
        app.secureStorage().failWrites = true;

        QVERIFY(app.tap(QStringLiteral("accountMore")));
        QVERIFY(app.waitForText(QStringLiteral("删除此账号")));
        QVERIFY(app.tap(app.itemWithText(QStringLiteral("删除此账号"))));
        QVERIFY(app.waitForText(QStringLiteral("删除该账号")));
        QVERIFY(app.tap(QStringLiteral("confirmButton")));
        QVERIFY(app.waitFor([&] { return !app.notices().isEmpty(); }));
        QVERIFY(app.notices().last().startsWith(QStringLiteral("删除失败：")));
        QCOMPARE(app.items(QStringLiteral("accountRow")).size(), 1);

        QVERIFY(app.tap(QStringLiteral("logoutButton")));
        QVERIFY(app.waitForText(QStringLiteral("退出当前账号")));
        QVERIFY(app.tap(QStringLiteral("confirmButton")));
        // Exactly two notices, one for each action: a success text beside a failure would raise
        // the count.
        QVERIFY(app.waitFor([&] { return app.notices().size() == 2; }));
        QVERIFY(app.notices().last().startsWith(QStringLiteral("删除失败：")));
        for (const QString &text : app.notices())
            QVERIFY(!text.startsWith(QStringLiteral("已")));
        // The session of 陈浩然 ended (林晓雨 took over), but its account is still stored and listed.
        QCOMPARE(app.controller().session()->name, QStringLiteral("林晓雨"));
        // The rows may follow the session change with a delay, hence the wait for the former
        // account to appear among them.
        QVERIFY(app.waitFor([&] { return app.itemWithText(QStringLiteral("陈浩然")) != nullptr; }));
        QCOMPARE(app.controller().savedAccounts().size(), 2);
        app.secureStorage().failWrites = false;
    }

    void theTextsWithoutAccounts()
    {
        // Relies on the cleanup of the test before to have left no session and no saved account.
        QVERIFY(openAccountPage());
        QVERIFY(app.waitForText(QStringLiteral("当前未登录")));
        QVERIFY(app.itemWithText(QStringLiteral("还没有保存的账号")));
        QVERIFY(app.itemWithText(QStringLiteral("登录账号")));
        // "登录" opens the sheet over the page.
        QVERIFY(app.tap(QStringLiteral("loginButton")));
        QVERIFY(app.waitFor([&] { return app.topPageName() == QStringLiteral("LoginSheet"); }));
        app.key(Qt::Key_Escape);
        QVERIFY(app.waitFor([&] { return app.topPageName() == QStringLiteral("AccountManagePage"); }));
    }

    // While a switch waits for the service, every control of the page is off.
    void aRunningSwitchDisablesEverything()
    {
        QVERIFY(app.signIn());
        app.clock().advance(60000);
        QVERIFY(app.signIn(QStringLiteral("chenhaoran"), QStringLiteral("haoran888")));
        QVERIFY(openAccountPage());
        // Set after the sign-ins, which need this route; the check started by the tap then stays
        // open and the page can be examined mid-switch.
        KelvuTest::api().holdReplies(userInfoPath);
        QVERIFY(app.tap(QStringLiteral("accountRow")));
        QVERIFY(app.waitFor([&] { return app.controller().switchingAccount(); }));
        QVERIFY(app.waitFor([&] { return !app.item(QStringLiteral("addAccountButton"))->isEnabled(); }));
        QVERIFY(!app.item(QStringLiteral("logoutButton"))->isEnabled());
        QVERIFY(!app.item(QStringLiteral("accountRow"))->isEnabled());
        // The menu button is hidden during a switch, not merely disabled like the others.
        QVERIFY(!app.isShown(app.item(QStringLiteral("accountMore"))));
        // Releasing frees the reply already waiting; ending the hold lets later ones through at
        // once.
        KelvuTest::api().releaseAllHeld(userInfoPath);
        KelvuTest::api().stopHolding(userInfoPath);
        QVERIFY(app.waitForText(QStringLiteral("已切换至 林晓雨")));
        QCOMPARE(app.controller().session()->name, QStringLiteral("林晓雨"));
    }
};

KELVU_GUI_TEST_MAIN(TestAccountPagesView)
#include "tst_account_pages_view.moc"
