/*
 * Works out the account page's values from the controller at the time they are read and runs its
 * switch, delete and log-out actions. The controller's changed signal goes out again as
 * accountsChanged, which has the bindings read anew, so no account data is kept here. An action is
 * a coroutine that holds guarded pointers to the controller and to this object, waits for a dialog
 * or the controller, and reports by notice if this object is still there. The start methods run
 * these coroutines detached.
 */
#include "features/auth/account_manage_state.h"

#include "app/controller/app_controller.h"
#include "app/controller/pending_result.h"
#include "app/shell/dialogs.h"
#include "app/shell/notice_host.h"
#include "core/common/detached_task.h"
#include "features/auth/account_rows.h"
#include "features/auth/login_sheet_state.h"
#include "shared_ui/safe_address.h"

#include <algorithm>

namespace {

void notice(const QString &text)
{
    NoticeHost::instance()->show(text);
}

// Gives a copy, because the callers use the account after waits during which the controller's list
// may change. None for an unknown key.
std::optional<StoredAccount> accountWithKey(const AppController &controller, const QString &key)
{
    const QList<StoredAccount> &accounts = controller.savedAccounts();
    const auto found = std::find_if(accounts.cbegin(), accounts.cend(),
                                    [&](const StoredAccount &account) { return account.key() == key; });
    return found == accounts.cend() ? std::nullopt : std::optional<StoredAccount>(*found);
}

} // namespace

AccountManageState::AccountManageState(QObject *parent)
    : QObject(parent)
{
}

void AccountManageState::setController(QObject *controller)
{
    if (controller == m_controllerObject)
        return;
    // Without this the former controller's changes would still raise accountsChanged here.
    if (m_controller)
        disconnect(m_controller, nullptr, this, nullptr);
    m_controllerObject = controller;
    // An object of another type leaves m_controller null although controller() returns it; the
    // page then reads as signed out, without rows.
    m_controller = qobject_cast<AppController *>(controller);
    if (m_controller)
        connect(m_controller, &AppController::changed, this, &AccountManageState::accountsChanged);
    Q_EMIT controllerChanged();
    Q_EMIT accountsChanged();
}

bool AccountManageState::signedIn() const
{
    return m_controller && m_controller->signedIn();
}

QString AccountManageState::currentName() const
{
    // signedIn() comes first because it covers both a missing controller and a missing session.
    return signedIn() ? m_controller->session()->name : QString();
}

QString AccountManageState::currentInitial() const
{
    return AccountRows::initialOf(currentName());
}

QString AccountManageState::currentAvatar() const
{
    return signedIn() ? SafeAddress::http(m_controller->session()->avatarUrl).toString() : QString();
}

QString AccountManageState::currentSubtitle() const
{
    if (!signedIn())
        return QString();
    const std::optional<qint64> userId = m_controller->session()->userId;
    // User id 42 gives "当前账号 · UID 42"; without an id the UID part is dropped.
    return userId ? QStringLiteral("当前账号 · UID %1").arg(*userId) : QStringLiteral("当前账号");
}

QVariantList AccountManageState::rows() const
{
    if (!m_controller)
        return {};
    // With no active account the key is empty, which rowsOf() takes as leaving nobody out.
    return AccountRows::rowsOf(*m_controller, AccountRows::Subtitle::AccountPage,
                               m_controller->activeAccountKey().value_or(QString()));
}

QString AccountManageState::emptyText() const
{
    return signedIn() ? QStringLiteral("当前仅保存了这一个账号") : QStringLiteral("还没有保存的账号");
}

QString AccountManageState::addAccountText() const
{
    return signedIn() ? QStringLiteral("登录其他账号") : QStringLiteral("登录账号");
}

bool AccountManageState::switching() const
{
    return m_controller && m_controller->switchingAccount();
}

// The key is taken by value, as the coroutine may run on after the caller's string is gone. An
// unknown key ends it without a notice.
QCoro::Task<> AccountManageState::switchTo(QString accountKey)
{
    QPointer<AppController> controller = m_controller;
    if (!controller)
        co_return;
    QPointer<AccountManageState> self(this);
    const std::optional<StoredAccount> account = accountWithKey(*controller, accountKey);
    if (!account)
        co_return;
    std::optional<QString> message;
    try {
        // A text that comes back is shown as it is, and none means the switch was made. An
        // exception is turned into a text too, so both kinds of failure end in the same notice.
        message = co_await controller->switchToAccount(*account);
    } catch (...) {
        message = PendingResult::messageOf(std::current_exception());
    }
    if (!self)
        co_return;
    notice(message ? *message : QStringLiteral("已切换至 ") + account->name);
}

QCoro::Task<> AccountManageState::confirmDelete(QString accountKey)
{
    QPointer<AppController> controller = m_controller;
    if (!controller)
        co_return;
    QPointer<AccountManageState> self(this);
    const std::optional<StoredAccount> account = accountWithKey(*controller, accountKey);
    if (!account)
        co_return;
    ConfirmRequest request;
    request.title = QStringLiteral("删除该账号");
    request.message = QStringLiteral("将从本机删除「") + account->name
        + QStringLiteral("」的登录凭证，删除后需要重新登录才能使用该账号。确定删除吗？");
    request.confirmText = QStringLiteral("删除");
    request.destructive = true;
    const bool confirmed = co_await Dialogs::confirm(request);
    // The dialog can stay open for long, so both pointers are tested again before the controller
    // is used.
    if (!confirmed || !self || !controller)
        co_return;
    try {
        co_await controller->removeSavedAccount(*account);
    } catch (...) {
        if (self)
            notice(QStringLiteral("删除失败：") + PendingResult::messageOf(std::current_exception()));
        // Ends the action even when this object is gone, so a failed removal never reaches the
        // success notice below.
        co_return;
    }
    if (self)
        notice(QStringLiteral("已删除「") + account->name + QStringLiteral("」的登录凭证"));
}

QCoro::Task<> AccountManageState::confirmLogout()
{
    QPointer<AppController> controller = m_controller;
    if (!controller)
        co_return;
    QPointer<AccountManageState> self(this);
    // The name is read before the dialog opens; the general wording stands in when there is no
    // session.
    const QString name = controller->session() ? controller->session()->name : QStringLiteral("当前账号");
    ConfirmRequest request;
    request.title = QStringLiteral("退出当前账号");
    request.message = QStringLiteral("将从本机删除「") + name
        + QStringLiteral("」的登录凭证。若保存了其他账号，将自动切换至最近使用的账号。确定退出吗？");
    request.confirmText = QStringLiteral("退出");
    request.destructive = true;
    const bool confirmed = co_await Dialogs::confirm(request);
    if (!confirmed || !self || !controller)
        co_return;
    std::optional<StoredAccount> current;
    try {
        // The result is the account signed in after the log-out, if there is one; the last notice
        // names it, or says just that the member has logged out.
        current = co_await controller->logoutCurrent();
    } catch (...) {
        if (self)
            notice(QStringLiteral("删除失败：") + PendingResult::messageOf(std::current_exception()));
        co_return;
    }
    if (!self)
        co_return;
    notice(current ? QStringLiteral("已退出，当前账号：") + current->name : QStringLiteral("已退出登录"));
}

void AccountManageState::startSwitchTo(const QString &accountKey)
{
    startDetached(switchTo(accountKey));
}

void AccountManageState::startConfirmDelete(const QString &accountKey)
{
    startDetached(confirmDelete(accountKey));
}

void AccountManageState::startConfirmLogout()
{
    startDetached(confirmLogout());
}

void AccountManageState::openLoginSheet()
{
    // Without a controller no sheet is opened.
    if (m_controller)
        startDetached(showLoginSheet(m_controller));
}
