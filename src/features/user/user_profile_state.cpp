/*
 * Runs a member's profile page as coroutines over shared page state: the profile request, the
 * block check and toggle, sharing and refresh. start() or a refresh raises m_generation and
 * launches requestProfile(); its latest run sets profile, header and status, then signals through
 * the notifier. Sharing and blocking wait for that in settledProfile(). Controller and uid must be
 * set before start(), which works once. A coroutine can outlast the page, so after a wait it finds
 * out whether the page is gone before it touches a member.
 */
#include "features/user/user_profile_state.h"

#include "app/controller/app_controller.h"
#include "app/controller/pending_result.h"
#include "app/shell/notice_host.h"
#include "app/shell/share_notice.h"
#include "core/common/detached_task.h"
#include "core/common/id_text.h"
#include "core/navigation/navigator.h"
#include "core/platform/clipboard.h"
#include "core/platform/platform_registry.h"
#include "core/platform/share_service.h"
#include "features/user/block_action.h"
#include "features/user/profile_header_state.h"
#include "features/user/profile_tab_state.h"
#include "features/user/profile_text.h"

#include <QCoroSignal>
#include <vector>

namespace {

QVariantMap entry(const QString &text, const QString &value, const QString &icon, bool enabled, bool busy = false)
{
    return {{QStringLiteral("text"), text},
            {QStringLiteral("value"), value},
            {QStringLiteral("icon"), icon},
            {QStringLiteral("enabled"), enabled},
            {QStringLiteral("busy"), busy}};
}

} // namespace

// The notifier gets no parent, since a child would be deleted together with the page.
UserProfileState::UserProfileState(QObject *parent) : QObject(parent), m_settled(new ProfileSettledNotifier) {}

UserProfileState::~UserProfileState()
{
    // Actions waiting for the profile wake up and find the page closed.
    m_closing = true;
    // The page object still exists here and a QPointer to it is not yet null, so a waiter resumed
    // by this signal can tell the closing only from m_closing. The flag therefore has to be set
    // first.
    Q_EMIT m_settled->settled();
    m_settled->deleteLater();
}

void UserProfileState::setController(QObject *controller)
{
    if (controller == m_controllerObject)
        return;
    m_controllerObject = controller;
    // Null when the object is not an AppController; the page then counts as signed out.
    m_controller = qobject_cast<AppController *>(controller);
    Q_EMIT controllerChanged();
    // ownProfile is notified by blockChanged and depends on the controller's session, as it does
    // on the uid in setUid().
    Q_EMIT blockChanged();
}

void UserProfileState::setUid(const QVariant &uid)
{
    // An id that cannot be read becomes 0, which the uid property shows as null.
    const qint64 id = idFromValue(uid).value_or(0);
    if (id == m_uid)
        return;
    m_uid = id;
    Q_EMIT uidChanged();
    Q_EMIT blockChanged();
}

bool UserProfileState::signedIn() const
{
    return m_controller && m_controller->session().has_value();
}

bool UserProfileState::isOwnProfile() const
{
    return signedIn() && m_controller->session()->userId == m_uid;
}

void UserProfileState::setFeedTab(ProfileTabState *tab)
{
    if (tab == m_feedTab)
        return;
    m_feedTab = tab;
    Q_EMIT tabsChanged();
}

void UserProfileState::setArticleTab(ProfileTabState *tab)
{
    if (tab == m_articleTab)
        return;
    m_articleTab = tab;
    Q_EMIT tabsChanged();
}

void UserProfileState::setVideoTab(ProfileTabState *tab)
{
    if (tab == m_videoTab)
        return;
    m_videoTab = tab;
    Q_EMIT tabsChanged();
}

QVariantList UserProfileState::moreEntries() const
{
    QVariantList entries{entry(QStringLiteral("刷新主页"), QStringLiteral("refresh"), QStringLiteral("refresh"), true)};
    // Nobody to share or block.
    if (m_uid <= 0)
        return entries;
    entries.append(entry(QStringLiteral("分享用户"), QStringLiteral("share"), QStringLiteral("share"), true));
    if (isOwnProfile())
        return entries;
    // The order lets one block entry through: signed out, checking, failed, then the toggle. A
    // failed retry thus hides the toggle even if an earlier check had answered. An unknown state
    // reads as not blocked, and a running change leaves the toggle visible but disabled.
    if (!signedIn())
        entries.append(entry(QStringLiteral("登录后可管理黑名单"), QString(), QStringLiteral("person_off"), false));
    else if (m_checkingBlocked)
        entries.append(entry(QStringLiteral("正在校验黑名单状态…"), QString(), QString(), false, true));
    else if (m_blockCheckFailed)
        entries.append(entry(QStringLiteral("重新校验黑名单状态"), QStringLiteral("retryBlockStatus"),
                             QStringLiteral("refresh"), true));
    else if (m_blocked.value_or(false))
        entries.append(entry(QStringLiteral("解除拉黑"), QStringLiteral("block"), QStringLiteral("person_add"), !m_blockBusy));
    else
        entries.append(entry(QStringLiteral("拉黑用户"), QStringLiteral("block"), QStringLiteral("person_off"), !m_blockBusy));
    return entries;
}

void UserProfileState::start()
{
    if (m_started)
        return;
    m_started = true;
    startDetached(requestProfile(++m_generation));
    startDetached(loadBlockStatus());
}

// Only the run holding the current generation may write. If run 3 starts while run 2 still waits,
// run 2 leaves at the check after its wait, whichever answers first.
QCoro::Task<> UserProfileState::requestProfile(quint64 generation)
{
    QPointer<UserProfileState> self(this);
    QPointer<AppController> controller = m_controller;
    if (!controller)
        co_return;
    // Going back to Pending makes later callers of settledProfile() wait for the new answer.
    // m_profile keeps the old member until then. The first run is Pending already and signals
    // nothing.
    if (m_status != Status::Pending) {
        m_status = Status::Pending;
        Q_EMIT profileChanged();
    }
    std::optional<UserProfile> profile;
    QString failure;
    try {
        profile = co_await controller->userProfile(m_uid);
    } catch (...) {
        failure = PendingResult::messageOf(std::current_exception());
    }
    if (!self || m_closing || generation != m_generation)
        co_return;
    // Deleted later, because the view may stay bound to the old header until profileChanged is
    // emitted below.
    if (m_header)
        m_header->deleteLater();
    if (profile) {
        m_profile = profile;
        m_status = Status::Loaded;
        m_error.clear();
        m_header = new ProfileHeaderState(controller, *profile, this);
        // Raised on success only; a failed request leaves the count as it was.
        ++m_loadedGeneration;
    } else {
        m_profile.reset();
        m_status = Status::Failed;
        m_error = QStringLiteral("加载用户资料失败：") + failure;
        m_header = nullptr;
    }
    Q_EMIT profileChanged();
    // Comes last because waiters read status and profile when they wake. A superseded run never
    // gets here, so they go on waiting for the current one.
    Q_EMIT m_settled->settled();
}

QCoro::Task<UserProfileState::Settled> UserProfileState::settledProfile()
{
    QPointer<UserProfileState> self(this);
    QPointer<ProfileSettledNotifier> settled(m_settled);
    // A loop, since a refresh may have set the status back to Pending before the waiter resumes.
    // self is tested first each time: the other members cannot be read once the page is gone. The
    // local pointer spares reading m_settled from a destroyed page.
    while (self && !m_closing && m_status == Status::Pending && settled)
        co_await qCoro(settled.data(), &ProfileSettledNotifier::settled);
    if (!self || m_closing)
        co_return Settled{true, std::nullopt};
    co_return Settled{false, m_status == Status::Loaded ? m_profile : std::nullopt};
}

QCoro::Task<> UserProfileState::refresh()
{
    QPointer<UserProfileState> self(this);
    // The tabs shown now: the view drops them while the profile loads, so their loads start first.
    QList<QPointer<ProfileTabState>> tabs{m_feedTab, m_articleTab, m_videoTab};
    // A QCoro task runs as soon as it is called, so the loads gathered here proceed side by side.
    // Awaiting them further down only holds back completion until the last has answered.
    std::vector<QCoro::Task<>> loads;
    for (const QPointer<ProfileTabState> &tab : tabs) {
        if (tab)
            loads.push_back(tab->load());
    }
    auto profile = requestProfile(++m_generation);
    co_await std::move(profile);
    for (QCoro::Task<> &load : loads)
        co_await std::move(load);
}

QCoro::Task<> UserProfileState::loadBlockStatus()
{
    QPointer<UserProfileState> self(this);
    QPointer<AppController> controller = m_controller;
    // Nothing to check for oneself, when signed out or without an id. The flag starts as true and
    // has to be cleared here as well, or the check would seem to run on. Past this point
    // signedIn() has proved that there is a controller.
    if (isOwnProfile() || !signedIn() || m_uid <= 0) {
        m_checkingBlocked = false;
        Q_EMIT blockChanged();
        co_return;
    }
    m_checkingBlocked = true;
    m_blockCheckFailed = false;
    Q_EMIT blockChanged();
    try {
        const bool blocked = co_await controller->isUserBlocked(m_uid);
        if (!self)
            co_return;
        m_blocked = blocked;
    } catch (...) {
        if (!self)
            co_return;
        // m_blocked keeps its earlier value; the failure flag alone turns the menu entry into a
        // retry.
        m_blockCheckFailed = true;
    }
    m_checkingBlocked = false;
    Q_EMIT blockChanged();
}

QCoro::Task<> UserProfileState::toggleBlocked()
{
    if (isOwnProfile() || m_blockBusy || m_uid <= 0)
        co_return;
    if (!signedIn()) {
        NoticeHost::instance()->show(QStringLiteral("请先登录后再拉黑用户"));
        co_return;
    }
    QPointer<UserProfileState> self(this);
    QPointer<AppController> controller = m_controller;
    // Busy from the start, dialog included, so a second tap while the profile loads starts nothing.
    m_blockBusy = true;
    Q_EMIT blockChanged();
    // The profile is needed only for the name in the dialog. If its request failed, blocking goes
    // on with a general name.
    const Settled settled = co_await settledProfile();
    if (settled.gone)
        co_return;
    const QString name = settled.profile ? settled.profile->name() : QStringLiteral("该用户");
    // Read after the wait, so a block check that finished meanwhile counts. With m_blocked true
    // the target is false, and m_blocked takes that value only if a change is reported.
    const bool target = !m_blocked.value_or(false);
    const bool changed = co_await confirmSetUserBlocked(this, target, controller, m_uid, name);
    if (!self)
        co_return;
    m_blockBusy = false;
    if (changed)
        m_blocked = target;
    Q_EMIT blockChanged();
}

QCoro::Task<> UserProfileState::shareProfile(QRectF anchor)
{
    QPointer<UserProfileState> self(this);
    // Copied so that the fallback text needs no member after the wait.
    const qint64 uid = m_uid;
    if (uid <= 0)
        co_return;
    const Settled settled = co_await settledProfile();
    if (settled.gone)
        co_return;
    QString text;
    if (settled.profile) {
        text = userProfileShareText(settled.profile->name(), settled.profile->id());
        const QString subject = settled.profile->name() + QStringLiteral("的个人空间 - Kelvu");
        auto *share = PlatformRegistry::service<ShareService>(ShareService::serviceName());
        try {
            // Thrown inside the try, so a missing service takes the same way as a failed share: on
            // to the clipboard.
            if (!share)
                throw ShareServiceError(QStringLiteral("系统分享不可用"));
            const ShareService::Delivery delivery = co_await share->shareText(text, subject, anchor.toAlignedRect());
            if (self)
                NoticeHost::instance()->show(ShareNotice::after(delivery));
            // A share that went through must not overwrite the clipboard too.
            co_return;
        } catch (...) {
        }
        if (!self)
            co_return;
    } else {
        // Without a profile the share sheet is skipped, and the copied text names the member by
        // id, such as "用户 42" for uid 42.
        text = userProfileShareText(QStringLiteral("用户 ") + QString::number(uid), uid);
    }
    auto *clipboard = PlatformRegistry::service<Clipboard>(Clipboard::serviceName());
    if (!clipboard)
        co_return;
    try {
        co_await clipboard->setText(text);
    } catch (...) {
        co_return;
    }
    if (self)
        NoticeHost::instance()->show(ShareNotice::copied());
}

void UserProfileState::handleMore(const QString &value, const QRectF &anchor)
{
    // The values are those moreEntries() hands out. An entry without action carries "", which
    // matches none of them.
    if (value == u"refresh")
        startDetached(refresh());
    else if (value == u"share")
        startDetached(shareProfile(anchor));
    else if (value == u"retryBlockStatus")
        startDetached(loadBlockStatus());
    else if (value == u"block")
        startDetached(toggleBlocked());
}

PendingResult *UserProfileState::startRefresh()
{
    return PendingResult::track(refresh());
}

void UserProfileState::openMessage() const
{
    if (!signedIn()) {
        NoticeHost::instance()->show(QStringLiteral("请先在“我的”页面登录后再发起私信"));
        return;
    }
    // While a refresh is pending the previous profile still serves; requestProfile() drops it only
    // when the request fails.
    if (!m_profile || !Navigator::instance())
        return;
    Navigator::instance()->push(QStringLiteral("MessageDetailPage"),
                                {{QStringLiteral("controller"), QVariant::fromValue(m_controllerObject.data())},
                                 {QStringLiteral("userId"), m_profile->id()},
                                 {QStringLiteral("userName"), m_profile->name()}});
}
