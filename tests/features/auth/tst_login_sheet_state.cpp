/*
 * Drives the state object behind the login sheet against a fake API and checks what a user would
 * notice: the notices shown, the requests sent and the signal that closes the sheet. A test builds
 * its own Sheet, puts text in with setInputs, awaits or starts a task such as login, sendCode or
 * switchTo, then reads the notice history, the request counts and the spy on closeRequested. The
 * fake API and the notice history are shared by the whole process, so init resets them before
 * every test and data row, and the exact counts rely on that. A reply has to be set before the
 * call that uses it.
 */
#include "app/controller/controller_fixture.h"
#include "app/shell/notice_host.h"
#include "features/auth/account_rows.h"
#include "features/auth/login_sheet_state.h"

#include <QSignalSpy>

using namespace ControllerTest;

namespace {

const QString loginPath = QStringLiteral("/v1/auth/login");
const QString smsLoginPath = QStringLiteral("/v1/auth/login_by_sms");
const QString sendCodePath = QStringLiteral("/v1/auth/send_login_code");

FakeReply loginReply(const QString &token)
{
    // The token is the only field in the reply, so the member's id has to come from the token
    // check that follows the login.
    Json data = Json::object();
    data["access_token"] = JsonText::toStd(token);
    return FakeReply::envelope(data);
}

QStringList notices()
{
    // Holds everything since init cleared it, so comparing it with a list of one also shows that
    // no second notice came.
    return NoticeHost::instance()->history();
}

// The order of the members matters. The spy needs an existing state to listen to, and destruction
// runs backwards: spy, state, then the fixture with the controller that the state was given. With
// the fixture last, the state would outlive that controller.
struct Sheet
{
    Fixture fixture;
    std::unique_ptr<LoginSheetState> state = std::make_unique<LoginSheetState>();
    QSignalSpy closed{state.get(), &LoginSheetState::closeRequested};

    Sheet() { state->setController(fixture.controller.get()); }
};

int loginRequests()
{
    // Adds up both login paths, so a request sent to the wrong one for the mode is counted too.
    return KelvuTest::api().requestCount(loginPath) + KelvuTest::api().requestCount(smsLoginPath);
}

} // namespace

class TestLoginSheetState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Installed once for the whole run, while the tokens it takes are set by each test through
        // tokens().
        installTokenCheck(KelvuTest::api());
        // At 2 ms a tick the 60 steps of theCodeCountdown() take about 120 ms.
        LoginSheetSettings::current().countdownTick = std::chrono::milliseconds(2);
    }
    void init()
    {
        resetServices();
        NoticeHost::instance()->clearHistory();
    }

    void isPhone_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("phone");
        // The refused rows change one thing at a time: the first digit, the length by one either
        // way, then the kind of character.
        QTest::newRow("eleven digits from 1") << "13812345601" << true;
        QTest::newRow("eleven digits from 2") << "23812345601" << false;
        QTest::newRow("ten digits") << "1381234560" << false;
        QTest::newRow("twelve digits") << "138123456011" << false;
        QTest::newRow("a letter inside") << "1381234560a" << false;
        // Full-width digits are decimal digits to Unicode, and QChar::isDigit() takes them. This
        // row fails if the check is ever built on that instead of on ASCII 0 to 9.
        QTest::newRow("full-width digits") << "１３８１２３４５６０１" << false;
    }
    void isPhone()
    {
        QFETCH(QString, text);
        QFETCH(bool, phone);
        QCOMPARE(LoginSheetState::isPhone(text), phone);
    }

    // Refused input gives the first failing check's notice and sends nothing.
    void validation_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("inputs"); // account, password, phone, code
        QTest::addColumn<QString>("notice");

        const int password = int(LoginSheetState::Mode::Password);
        const int sms = int(LoginSheetState::Mode::Sms);
        // Each row leaves the other field of its mode valid, so the expected notice points at a
        // single check.
        QTest::newRow("no account") << password << QStringList{"", "secret", "", ""} << "请输入账号";
        // Blanks alone count as no account, while a password of blanks is let through (see
        // accepted_data).
        QTest::newRow("account of blanks") << password << QStringList{"   ", "secret", "", ""} << "请输入账号";
        QTest::newRow("no password") << password << QStringList{"linxiaoyu", "", "", ""} << "请输入密码";
        QTest::newRow("no phone") << sms << QStringList{"", "", "", "123456"} << "请输入正确的 11 位手机号";
        QTest::newRow("phone from 2") << sms << QStringList{"", "", "23812345601", "123456"}
                                      << "请输入正确的 11 位手机号";
        QTest::newRow("ten digits") << sms << QStringList{"", "", "1381234560", "123456"}
                                    << "请输入正确的 11 位手机号";
        QTest::newRow("five-digit code") << sms << QStringList{"", "", "13812345601", "12345"} << "请输入 6 位验证码";
        QTest::newRow("code with a letter") << sms << QStringList{"", "", "13812345601", "12345a"}
                                            << "请输入 6 位验证码";
    }
    void validation()
    {
        QFETCH(int, mode);
        QFETCH(QStringList, inputs);
        QFETCH(QString, notice);

        Sheet sheet;
        sheet.state->setMode(LoginSheetState::Mode(mode));
        sheet.state->setInputs(inputs.at(0), inputs.at(1), inputs.at(2), inputs.at(3));
        // login() runs to its end before anything is counted, so zero requests means none were
        // sent, not that none were sent yet.
        KELVU_AWAIT(sheet.state->login());

        QCOMPARE(notices(), QStringList{notice});
        QCOMPARE(loginRequests(), 0);
        QCOMPARE(sheet.closed.size(), 0);
    }

    // What passes the checks goes to the service: the account as typed (the controller trims it), blanks of
    // a password kept, phone and code trimmed.
    void accepted_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("sent"); // field=value

        QTest::newRow("password of blanks") << int(LoginSheetState::Mode::Password)
                                            << QStringList{" linxiaoyu ", "   ", "", ""} << loginPath
                                            << QStringList{"account=linxiaoyu", "password=   "};
        // With its blanks the code is eight characters long, yet it passes as six digits: the
        // length is judged after trimming.
        QTest::newRow("padded phone and code") << int(LoginSheetState::Mode::Sms)
                                               << QStringList{"", "", " 13812345601 ", " 123456 "} << smsLoginPath
                                               << QStringList{"phone=13812345601", "code=123456"};
    }
    void accepted()
    {
        QFETCH(int, mode);
        QFETCH(QStringList, inputs);
        QFETCH(QString, path);
        QFETCH(QStringList, sent);

        Sheet sheet;
        // The token in the reply and the one accepted on the next line must be the same: T7 leads
        // to user id 7, which the session has to hold at the end.
        KelvuTest::api().setReply(path, loginReply(QStringLiteral("T7")));
        tokens().accept(QStringLiteral("T7"), 7, QStringLiteral("新会员"));
        sheet.state->setMode(LoginSheetState::Mode(mode));
        sheet.state->setInputs(inputs.at(0), inputs.at(1), inputs.at(2), inputs.at(3));
        KELVU_AWAIT(sheet.state->login());

        const FakeRequest request = KelvuTest::api().lastRequest(path);
        QStringList fields;
        // JSON and form bodies both become name=value text, so one expected list fits either. A
        // JSON value that is not a string goes through dump(), so the number 123456 and the text
        // "123456" give the same entry.
        if (const auto body = request.jsonBody()) {
            for (const auto &[name, value] : body->items())
                fields.append(QString::fromStdString(name) + QLatin1Char('=')
                              + (value.is_string() ? QString::fromStdString(value.get<std::string>())
                                                   : QString::fromStdString(value.dump())));
        } else {
            for (const auto &[name, value] : request.formFields())
                fields.append(name + QLatin1Char('=') + value);
        }
        // The lists are compared in order and in full: an extra field or a changed order fails the
        // row as well.
        QCOMPARE(fields, sent);
        // Then the member is read with the new token, and the sheet closes without a notice.
        QCOMPARE(checkedTokens(KelvuTest::api()), QStringList{QStringLiteral("T7")});
        QCOMPARE(sheet.fixture.controller->session()->userId, std::optional<qint64>(7));
        QCOMPARE(sheet.closed.size(), 1);
        QCOMPARE(notices(), QStringList());
    }

    void aRefusedLoginShowsTheServiceTextAndKeepsTheInputs()
    {
        Sheet sheet;
        KelvuTest::api().setReply(loginPath, FakeReply::failure(1002, QStringLiteral("账号或密码错误")));
        // No setMode() here: a new state starts in password mode, so login() goes to loginPath.
        sheet.state->setInputs(QStringLiteral("linxiaoyu"), QStringLiteral("wrong"), QString(), QString());
        KELVU_AWAIT(sheet.state->login());

        QCOMPARE(notices(), QStringList{QStringLiteral("账号或密码错误")});
        QCOMPARE(sheet.closed.size(), 0);
        // Read by name through the property system. A renamed property would give an invalid
        // QVariant, hence an empty string, and fail here.
        QCOMPARE(sheet.state->property("accountText").toString(), QStringLiteral("linxiaoyu"));
        QCOMPARE(sheet.state->property("passwordText").toString(), QStringLiteral("wrong"));
        QVERIFY(!sheet.fixture.controller->signedIn());
    }

    // Enter pressed again while the reply is held sends nothing more.
    void aSecondLoginWhileOneRunsSendsNothing()
    {
        Sheet sheet;
        auto &api = KelvuTest::api();
        api.setReply(loginPath, loginReply(QStringLiteral("T7")));
        tokens().accept(QStringLiteral("T7"), 7);
        // Keeps the first login in flight until releaseAllHeld(), so the second press and the mode
        // change surely fall inside it.
        api.holdReplies(loginPath);
        sheet.state->setInputs(QStringLiteral("linxiaoyu"), QStringLiteral("xiaoyu2024"), QString(), QString());

        sheet.state->startLogin();
        // startLogin() is not awaited, so wait for the request to arrive before looking at
        // loggingIn().
        QVERIFY(api.waitForRequests(loginPath, 1));
        QVERIFY(sheet.state->loggingIn());
        sheet.state->startLogin();
        sheet.state->setMode(LoginSheetState::Mode::Sms); // the mode selector is off too
        QCOMPARE(sheet.state->mode(), LoginSheetState::Mode::Password);
        api.releaseAllHeld(loginPath);
        // Counting only after the sheet has closed also catches a second request that left late.
        QVERIFY(KelvuTest::waitUntil([&] { return sheet.closed.size() == 1; }));
        QCOMPARE(api.requestCount(loginPath), 1);
    }

    void theCodeCountdown()
    {
        Sheet sheet;
        auto &api = KelvuTest::api();
        api.setReply(sendCodePath, FakeReply::envelope(Json(), 1, QStringLiteral("ok")));
        sheet.state->setMode(LoginSheetState::Mode::Sms);
        // The leading blank shows that a padded phone is good enough for sending a code too.
        sheet.state->setInputs(QString(), QString(), QStringLiteral(" 13812345601"), QString());
        // Has to exist before sendCode(), or the first change, the jump to 60, would be missing
        // from the count.
        QSignalSpy ticks(sheet.state.get(), &LoginSheetState::countdownChanged);

        KELVU_AWAIT(sheet.state->sendCode());
        QCOMPARE(notices(), QStringList{QStringLiteral("验证码已发送")});
        // sendCode() ends with the countdown just started, not run out, and the button text is
        // built from the same number.
        QCOMPARE(sheet.state->countdown(), 60);
        QCOMPARE(sheet.state->sendCodeText(), QStringLiteral("60s 后重发"));
        QVERIFY(!sheet.state->canSendCode());
        // A press while it counts sends nothing.
        KELVU_AWAIT(sheet.state->sendCode());
        QCOMPARE(api.requestCount(sendCodePath), 1);

        QVERIFY(KelvuTest::waitUntil([&] { return sheet.state->countdown() == 0; }));
        // 60 (the start) and one change per tick: 59 down to 1, then 0.
        QCOMPARE(ticks.size(), 61);
        QCOMPARE(sheet.state->sendCodeText(), QStringLiteral("获取验证码"));
        QVERIFY(sheet.state->canSendCode());
    }

    void aRefusedCodeRequestStartsNoCountdown()
    {
        Sheet sheet;
        auto &api = KelvuTest::api();
        api.setReply(sendCodePath, FakeReply::failure(429, QStringLiteral("发送过于频繁")));
        // The mode stays on password, and sendCode() works all the same: it depends on the phone,
        // not on the mode.
        sheet.state->setInputs(QString(), QString(), QStringLiteral("13812345601"), QString());

        KELVU_AWAIT(sheet.state->sendCode());
        QCOMPARE(notices(), QStringList{QStringLiteral("发送过于频繁")});
        QCOMPARE(sheet.state->countdown(), 0);
        QVERIFY(sheet.state->canSendCode());
        // After a refusal the user may try again at once, so this press must reach the service and
        // make it two requests.
        KELVU_AWAIT(sheet.state->sendCode());
        QCOMPARE(api.requestCount(sendCodePath), 2);

        // Ten digits stop at the phone check, so the count stays at 2. Two refusals are in the
        // history by now, hence last().
        sheet.state->setInputs(QString(), QString(), QStringLiteral("1381234560"), QString());
        KELVU_AWAIT(sheet.state->sendCode());
        QCOMPARE(notices().last(), QStringLiteral("请输入正确的 11 位手机号"));
        QCOMPARE(api.requestCount(sendCodePath), 2);
    }

    // A reply that arrives after the sheet began closing neither notifies nor starts the countdown.
    void aCodeAnsweredAfterTheSheetClosedIsDropped()
    {
        Sheet sheet;
        auto &api = KelvuTest::api();
        api.setReply(sendCodePath, FakeReply::envelope(Json(), 1, QStringLiteral("ok")));
        api.holdReplies(sendCodePath);
        sheet.state->setInputs(QString(), QString(), QStringLiteral("13812345601"), QString());
        sheet.state->startSendCode();
        QVERIFY(api.waitForRequests(sendCodePath, 1));
        // Must fall between the arrival of the request and the release of its reply, or the late
        // answer would not be tested.
        sheet.state->sheetClosing();
        api.releaseAllHeld(sendCodePath);
        // The sheet should show nothing, so there is nothing on it to wait for. The controller's
        // flag tells when the reply has been dealt with.
        QVERIFY(KelvuTest::waitUntil([&] { return !sheet.fixture.controller->sendingLoginCode(); }));
        QCOMPARE(sheet.state->countdown(), 0);
        QCOMPARE(notices(), QStringList());
    }

    // Rows only while nobody is logged in; a refused switch marks its row, an accepted one closes the sheet.
    void savedAccounts()
    {
        Sheet sheet;
        Fixture &f = sheet.fixture;
        StoredAccount refused = savedAccount(QStringLiteral("R"), 5, at(12));
        StoredAccount other = savedAccount(QStringLiteral("N"), 6, at(11));
        f.seedAccounts({refused, other});
        // Only N is accepted, so R is refused when the start tries it. The saved accounts and this
        // token must be in place before initialize(), which uses both.
        tokens().accept(QStringLiteral("N"), 6);
        f.initialize();
        // The start tried R first and found it refused, then signed N in.
        QVERIFY(f.controller->signedIn());
        QCOMPARE(sheet.state->savedRows(), QVariantList());
        KELVU_AWAIT(f.controller->logoutCurrent());
        QVERIFY(!f.controller->signedIn());

        const QVariantList rows = sheet.state->savedRows();
        // Two accounts were seeded and one row is left: logging out took N away, and R stays with
        // the expired mark it got at the start.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.at(0).toMap().value("subtitle").toString(), QStringLiteral("登录已失效，请重新登录"));
        QVERIFY(rows.at(0).toMap().value("expired").toBool());

        // Both switches below use this key, so a refused switch must leave its account in the list
        // for the second one to find.
        const QString key = rows.at(0).toMap().value("key").toString();
        KELVU_AWAIT(sheet.state->switchTo(key));
        QCOMPARE(notices(), QStringList{QStringLiteral("该账号的登录状态已失效，请重新登录")});
        QCOMPARE(sheet.closed.size(), 0);

        // Now the service takes the token again: the switch goes through from the expired row.
        tokens().accept(QStringLiteral("R"), 5);
        KELVU_AWAIT(sheet.state->switchTo(key));
        QCOMPARE(sheet.closed.size(), 1);
        QCOMPARE(f.controller->session()->userId, std::optional<qint64>(5));
    }

    void subtitles_data()
    {
        QTest::addColumn<QVariant>("userId");
        QTest::addColumn<bool>("expired");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("with id") << QVariant(42) << false << "UID 42 · 点击切换到此账号";
        QTest::newRow("without id") << QVariant() << false << "点击切换到此账号";
        // This row has an id as well, which shows that the expired text replaces the UID line
        // instead of joining it.
        QTest::newRow("expired") << QVariant(42) << true << "登录已失效，请重新登录";
    }
    void subtitles()
    {
        QFETCH(QVariant, userId);
        QFETCH(bool, expired);
        QFETCH(QString, subtitle);
        // An invalid QVariant in the data row stands for an account without an id.
        StoredAccount account = savedAccount(QStringLiteral("X"), userId.isValid() ? std::optional<qint64>(userId.toLongLong()) : std::nullopt, at(9));
        QCOMPARE(AccountRows::subtitleOf(account, expired, AccountRows::Subtitle::LoginSheet), subtitle);
    }
};

// The moc output is included below because the Q_OBJECT class is defined in a .cpp; without it the
// meta object would be undefined at link time.
KELVU_TEST_MAIN(TestLoginSheetState)
#include "tst_login_sheet_state.moc"
