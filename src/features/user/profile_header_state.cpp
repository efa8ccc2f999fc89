/*
 * Tracks whether the signed-in member follows the shown one and flips that on request. The status
 * is asked for on construction and stays unset until that answer or a successful toggle arrives.
 * Both coroutines leave the object alone if it was destroyed while they waited, and neither sends
 * anything for the viewer's own profile or without a session.
 */
#include "features/user/profile_header_state.h"

#include "app/controller/app_controller.h"
#include "app/controller/pending_result.h"
#include "app/shell/notice_host.h"
#include "core/common/detached_task.h"
#include "core/navigation/navigator.h"

ProfileHeaderState::ProfileHeaderState(AppController *controller, UserProfile profile, QObject *parent)
    : QObject(parent), m_controller(controller), m_profile(std::move(profile))
{
    // A QCoro task runs at once up to its first suspension, so this has to follow the
    // initialisation of the controller and the profile it reads.
    startDetached(loadFollowStatus());
}

bool ProfileHeaderState::isOwnProfile() const
{
    // Id 0 stands for a profile that is not loaded, so it is never compared with the session's id.
    if (m_profile.id() == 0 || !m_controller || !m_controller->session())
        return false;
    return m_controller->session()->userId == m_profile.id();
}

QCoro::Task<> ProfileHeaderState::loadFollowStatus()
{
    QPointer<AppController> controller = m_controller;
    if (isOwnProfile() || !controller || !controller->session())
        co_return;
    QPointer<ProfileHeaderState> self(this);
    try {
        const bool following = co_await controller->followStatus(m_profile.id());
        if (!self)
            co_return;
        m_following = following;
        Q_EMIT changed();
    } catch (...) {
        // The button reads "关注" until the member follows.
    }
}

QCoro::Task<> ProfileHeaderState::toggleFollow()
{
    QPointer<AppController> controller = m_controller;
    if (isOwnProfile() || m_followBusy || !controller)
        co_return;
    if (!controller->session()) {
        NoticeHost::instance()->show(QStringLiteral("请先在“我的”页面登录后再关注"));
        co_return;
    }
    QPointer<ProfileHeaderState> self(this);
    // An unknown status counts as not following: unset or false sends true, and true sends false.
    const bool target = !m_following.value_or(false);
    m_followBusy = true;
    Q_EMIT changed();
    try {
        co_await controller->setFollow(target, m_profile.id());
        // Set only after the request succeeded, so a failure leaves the shown status as it was.
        if (self)
            m_following = target;
    } catch (...) {
        if (self)
            NoticeHost::instance()->show(QStringLiteral("操作失败：") + PendingResult::messageOf(std::current_exception()));
    }
    if (!self)
        co_return;
    // Reached after success and failure alike; otherwise one failed request would block later
    // toggles.
    m_followBusy = false;
    Q_EMIT changed();
}

void ProfileHeaderState::startToggleFollow()
{
    startDetached(toggleFollow());
}

void ProfileHeaderState::openFollowList(const QString &type) const
{
    if (!Navigator::instance())
        return;
    Navigator::instance()->push(QStringLiteral("FollowListPage"),
                                {{QStringLiteral("controller"), QVariant::fromValue<QObject *>(m_controller.data())},
                                 {QStringLiteral("uid"), m_profile.id()},
                                 {QStringLiteral("type"), type}});
}
