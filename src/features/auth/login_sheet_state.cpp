/*
 * Runs the login sheet: it checks the typed inputs, passes them to the controller and then shows a
 * notice or asks for the sheet to be closed. The busy states are read from the controller, whose
 * changed signal goes out again as accountsChanged, while the mode, the inputs and the resend
 * countdown are kept here. setInputs() must run before login() or sendCode(), as both read the
 * stored texts. After their waits the actions go on only if this object exists and shown() holds.
 */
#include "features/auth/login_sheet_state.h"

#include "app/controller/app_controller.h"
#include "app/controller/pending_result.h"
#include "app/shell/notice_host.h"
#include "core/common/detached_task.h"
#include "core/navigation/navigator.h"
#include "features/auth/account_rows.h"

#include <QRegularExpression>
#include <algorithm>

// One instance for the whole run, made at the first call and given out for changing. A new
// countdownTick takes effect when the next countdown starts, since sendCode() reads it again.
LoginSheetSettings &LoginSheetSettings::current()
{
    static LoginSheetSettings settings;
    return settings;
}

namespace {

void notice(const QString &text)
{
    NoticeHost::instance()->show(text);
}

} // namespace

LoginSheetState::LoginSheetState(QObject *parent)
    : QObject(parent)
{
    m_countdownTimer.setInterval(LoginSheetSettings::current().countdownTick);
    connect(&m_countdownTimer, &QTimer::timeout, this, &LoginSheetState::tick);
}

void LoginSheetState::setController(QObject *controller)
{
    if (controller == m_controllerObject)
        return;
    if (m_controller)
        disconnect(m_controller, nullptr, this, nullptr);
    m_controllerObject = controller;
    // An object of another type leaves this null, and the sheet then has no rows and its actions
    // do nothing.
    m_controller = qobject_cast<AppController *>(controller);
    if (m_controller)
        connect(m_controller, &AppController::changed, this, &LoginSheetState::accountsChanged);
    Q_EMIT controllerChanged();
    Q_EMIT accountsChanged();
}

void LoginSheetState::setMode(Mode mode)
{
    // The mode stays as it is while a login runs.
    if (mode == m_mode || loggingIn())
        return;
    m_mode = mode;
    Q_EMIT modeChanged();
}

void LoginSheetState::setObscurePassword(bool obscure)
{
    if (obscure == m_obscurePassword)
        return;
    m_obscurePassword = obscure;
    Q_EMIT obscurePasswordChanged();
}

QString LoginSheetState::sendCodeText() const
{
    // A count of 60 reads "60s 后重发"; 0 brings back the plain label.
    if (m_countdown < 1)
        return QStringLiteral("获取验证码");
    return QString::number(m_countdown) + QStringLiteral("s 后重发");
}

QVariantList LoginSheetState::savedRows() const
{
    // Once signed in the list is empty, so a sheet opened to add another account offers just the
    // login forms.
    if (!m_controller || m_controller->signedIn())
        return {};
    return AccountRows::rowsOf(*m_controller, AccountRows::Subtitle::LoginSheet);
}

bool LoginSheetState::loggingIn() const
{
    return m_controller && m_controller->loggingIn();
}

bool LoginSheetState::sendingCode() const
{
    return m_controller && m_controller->sendingLoginCode();
}

bool LoginSheetState::switching() const
{
    return m_controller && m_controller->switchingAccount();
}

bool LoginSheetState::canSendCode() const
{
    // A code can be asked for only when no request for one and no login is running and the
    // countdown is over.
    return !sendingCode() && !loggingIn() && m_countdown <= 0;
}

void LoginSheetState::setInputs(const QString &account, const QString &password, const QString &phone,
                                const QString &code)
{
    // Kept as typed; login() and sendCode() trim where they need to.
    m_accountText = account;
    m_passwordText = password;
    m_phoneText = phone;
    m_codeText = code;
    Q_EMIT inputsChanged();
}

bool LoginSheetState::isPhone(const QString &text)
{
    // A 1 and ten more digits: "10000000000" passes, while a country code or blanks between the
    // digits fail.
    static const QRegularExpression phone(QStringLiteral("^1\\d{10}$"));
    return phone.match(text).hasMatch();
}

QCoro::Task<> LoginSheetState::login()
{
    QPointer<AppController> controller = m_controller;
    // Enter in a field while a login runs must not send a second one.
    if (!controller || controller->loggingIn())
        co_return;
    QPointer<LoginSheetState> self(this);

    // The two modes build different requests; holding the task here lets them share one wait and
    // one handling of the answer.
    std::optional<QCoro::Task<std::optional<QString>>> request;
    if (m_mode == Mode::Password) {
        // Trimmed for this test alone; the account is sent as typed.
        if (m_accountText.trimmed().isEmpty()) {
            notice(QStringLiteral("请输入账号"));
            co_return;
        }
        // Blanks are a password like any other: sent as typed.
        if (m_passwordText.isEmpty()) {
            notice(QStringLiteral("请输入密码"));
            co_return;
        }
        request.emplace(controller->login(m_accountText, m_passwordText));
    } else {
        // Unlike the account and password, these two are sent trimmed, so a blank picked up by
        // pasting does no harm.
        const QString phone = m_phoneText.trimmed();
        const QString code = m_codeText.trimmed();
        static const QRegularExpression sixDigits(QStringLiteral("^\\d{6}$"));
        if (!isPhone(phone)) {
            notice(QStringLiteral("请输入正确的 11 位手机号"));
            co_return;
        }
        if (!sixDigits.match(code).hasMatch()) {
            notice(QStringLiteral("请输入 6 位验证码"));
            co_return;
        }
        request.emplace(controller->loginBySms(phone, code));
    }

    std::optional<QString> message;
    try {
        message = co_await std::move(*request);
    } catch (...) {
        // Not the web interface's refusal: the controller gives no text for it, and the sheet stays open.
        co_return;
    }
    // The sheet may have closed during the request; a late answer then neither shows a notice nor
    // asks for closing.
    if (!self || !self->shown())
        co_return;
    // A text is the reason of a refusal and keeps the sheet open; none means the login succeeded.
    if (message)
        notice(*message);
    else
        Q_EMIT self->closeRequested();
}

QCoro::Task<> LoginSheetState::sendCode()
{
    QPointer<AppController> controller = m_controller;
    // Tested here too, so that a call during the countdown or a running request sends nothing.
    if (!controller || !canSendCode())
        co_return;
    QPointer<LoginSheetState> self(this);
    const QString phone = m_phoneText.trimmed();
    if (!isPhone(phone)) {
        notice(QStringLiteral("请输入正确的 11 位手机号"));
        co_return;
    }
    std::optional<QString> message;
    try {
        message = co_await controller->sendLoginCode(phone);
    } catch (...) {
        // No countdown is started, so the member can ask again at once.
        co_return;
    }
    if (!self || !self->shown())
        co_return;
    // A refusal likewise leaves the countdown alone.
    if (message) {
        notice(*message);
        co_return;
    }
    notice(QStringLiteral("验证码已发送"));
    // The count is set before the timer starts, so the first tick already finds 60 and takes it to
    // 59.
    self->m_countdownTimer.stop();
    self->m_countdown = 60;
    self->m_countdownTimer.setInterval(LoginSheetSettings::current().countdownTick);
    self->m_countdownTimer.start();
    Q_EMIT self->countdownChanged();
    // canSendCode() depends on the countdown as well as on the controller, so accountsChanged goes
    // out too.
    Q_EMIT self->accountsChanged();
}

void LoginSheetState::tick()
{
    // The tick that finds 1 ends the countdown: from 60, 59 ticks lead down to 1 and the sixtieth
    // sets 0. When the sheet is no longer shown, the timer stops and the count stays as it was.
    if (!shown() || m_countdown <= 1) {
        m_countdownTimer.stop();
        if (shown())
            m_countdown = 0;
    } else {
        --m_countdown;
    }
    Q_EMIT countdownChanged();
    Q_EMIT accountsChanged();
}

QCoro::Task<> LoginSheetState::switchTo(QString accountKey)
{
    QPointer<AppController> controller = m_controller;
    if (!controller)
        co_return;
    QPointer<LoginSheetState> self(this);
    // A copy of the list, since the iterator into it is used for the switch and the controller's
    // own list may change meanwhile.
    const QList<StoredAccount> accounts = controller->savedAccounts();
    const auto account = std::find_if(accounts.cbegin(), accounts.cend(),
                                      [&](const StoredAccount &saved) { return saved.key() == accountKey; });
    if (account == accounts.cend())
        co_return;
    std::optional<QString> message;
    try {
        message = co_await controller->switchToAccount(*account);
    } catch (...) {
        // Ends without a notice and leaves the sheet open, as in login().
        co_return;
    }
    if (!self || !self->shown())
        co_return;
    // As with a login, a text is shown and keeps the sheet open, and none asks for closing.
    if (message)
        notice(*message);
    else
        Q_EMIT self->closeRequested();
}

void LoginSheetState::startLogin()
{
    startDetached(login());
}

void LoginSheetState::startSendCode()
{
    startDetached(sendCode());
}

void LoginSheetState::startSwitchTo(const QString &accountKey)
{
    startDetached(switchTo(accountKey));
}

void LoginSheetState::sheetClosing()
{
    // Set before the timer is stopped, and never reset here: a closing sheet does not come back
    // into use.
    m_closing = true;
    m_countdownTimer.stop();
}

QCoro::Task<> showLoginSheet(AppController *controller)
{
    // Passed as a plain QObject pointer, the type setController() takes.
    QVariantMap properties{{QStringLiteral("controller"), QVariant::fromValue<QObject *>(controller)}};
    // The wait lasts until the navigator gives the sheet's result, which is dropped; callers who
    // need not wait start this detached.
    co_await Navigator::instance()->pushForResult(QStringLiteral("LoginSheet"), std::move(properties));
}
