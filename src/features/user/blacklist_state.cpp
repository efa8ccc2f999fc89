/*
 * Keeps the blacklisted members for a page and takes one out once an unblock has gone through.
 * load() replaces the list or records why it could not, unblock() marks its member as pending
 * while the dialog and the request run, and rows() joins both into maps for QML. The two
 * coroutines can outlive this object, so they hold a QPointer to it and test that after a co_await
 * before they touch a member.
 */
#include "features/user/blacklist_state.h"

#include "app/controller/app_controller.h"
#include "app/controller/pending_result.h"
#include "core/common/detached_task.h"
#include "core/common/id_text.h"
#include "features/user/block_action.h"
#include "shared_ui/safe_address.h"

#include <algorithm>

BlacklistState::BlacklistState(QObject *parent)
    : QObject(parent)
{
}

void BlacklistState::setController(QObject *controller)
{
    if (controller == m_controllerObject)
        return;
    m_controllerObject = controller;
    m_controller = qobject_cast<AppController *>(controller);
    Q_EMIT controllerChanged();
}

QVariantList BlacklistState::rows() const
{
    QVariantList rows;
    // value_or makes a temporary list, which the range-for keeps alive until the loop ends. Before
    // the first answer it is empty.
    for (const UserProfile &user : m_users.value_or(QList<UserProfile>())) {
        rows.append(QVariantMap{
            // As text: a JS number rounds an id past 2^53 into another member's.
            {QStringLiteral("id"), QString::number(user.id())},
            {QStringLiteral("name"), user.name()},
            {QStringLiteral("avatar"), SafeAddress::http(user.avatar()).toString()},
            {QStringLiteral("subtitle"), QStringLiteral("KV %1").arg(user.id())},
            {QStringLiteral("pending"), m_pendingIds.contains(user.id())},
        });
    }
    return rows;
}

QString BlacklistState::emptyText() const
{
    return m_error.value_or(QStringLiteral("黑名单为空"));
}

bool BlacklistState::canRetry() const
{
    // The login hint is kept in m_error as well, so the sign-in test is what tells it apart from a
    // failed load.
    return m_error.has_value() && m_controller && m_controller->signedIn();
}

QCoro::Task<> BlacklistState::load()
{
    QPointer<AppController> controller = m_controller;
    if (!controller)
        co_return;
    if (!controller->signedIn()) {
        // An empty list, not an unset one: loaded() turns true, and rows from an earlier signed-in
        // load disappear.
        m_users = QList<UserProfile>();
        m_error = QStringLiteral("请先登录后查看黑名单");
        Q_EMIT changed();
        co_return;
    }
    QPointer<BlacklistState> self(this);
    try {
        QList<UserProfile> users = co_await controller->blacklist();
        if (!self)
            co_return;
        m_users = std::move(users);
        m_error.reset();
    } catch (...) {
        const QString message = PendingResult::messageOf(std::current_exception());
        if (!self)
            co_return;
        // Only a failed first load gets an empty list. A failed reload keeps the rows it had and
        // sets the error beside them.
        if (!m_users)
            m_users = QList<UserProfile>();
        m_error = QStringLiteral("加载黑名单失败：") + message;
    }
    Q_EMIT changed();
}

QCoro::Task<> BlacklistState::unblock(qint64 userId)
{
    QPointer<AppController> controller = m_controller;
    if (!controller || m_pendingIds.contains(userId) || !m_users)
        co_return;
    const auto user = std::find_if(m_users->cbegin(), m_users->cend(),
                                   [userId](const UserProfile &entry) { return entry.id() == userId; });
    if (user == m_users->cend())
        co_return;
    // Copied before the co_await, because a load() that finishes while the dialog is open replaces
    // m_users and leaves the iterator dangling.
    const QString name = user->name();
    QPointer<BlacklistState> self(this);
    m_pendingIds.insert(userId);
    Q_EMIT changed();
    const bool changedOnService = co_await confirmSetUserBlocked(this, false, controller, userId, name);
    if (!self)
        co_return;
    m_pendingIds.remove(userId);
    // The list is searched afresh since it may have been replaced meanwhile. A declined or failed
    // unblock leaves the row and only clears its pending mark.
    if (changedOnService && m_users)
        m_users->removeIf([userId](const UserProfile &entry) { return entry.id() == userId; });
    Q_EMIT changed();
}

void BlacklistState::start()
{
    if (m_started)
        return;
    m_started = true;
    startDetached(load());
}

void BlacklistState::retry()
{
    startDetached(load());
}

PendingResult *BlacklistState::startRefresh()
{
    return PendingResult::track(load());
}

void BlacklistState::startUnblock(const QVariant &userId)
{
    // A value that holds no id becomes 0, and unblock() ends at its lookup when no row has that
    // id.
    startDetached(unblock(idFromValue(userId).value_or(0)));
}
