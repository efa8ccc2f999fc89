/*
 * Holds the state behind an author row: whose item it shows, whether the signed-in member follows
 * the author, and the change of that. Controller and preview have to be in place before start()
 * takes effect; it then asks once for the follow status. changeFollow() reverses the known status
 * and records the new one only after the request succeeds. Both coroutines check that the row
 * still exists after their wait.
 */
#include "features/video/actions/author_bar_state.h"

#include "app/controller/app_controller.h"
#include "app/controller/pending_result.h"
#include "app/shell/notice_host.h"
#include "core/common/detached_task.h"
#include "core/navigation/navigator.h"

AuthorBarState::AuthorBarState(QObject *parent) : QObject(parent)
{
}

void AuthorBarState::setController(QObject *controller)
{
    if (controller == m_controllerObject)
        return;
    // Cuts every connection from the previous controller to this row, so its later changes no
    // longer signal here.
    if (m_controller)
        disconnect(m_controller, nullptr, this, nullptr);
    m_controllerObject = controller;
    m_controller = qobject_cast<AppController *>(controller);
    // Signing in or out changes whose item this is.
    if (m_controller)
        connect(m_controller, &AppController::changed, this, &AuthorBarState::previewChanged);
    Q_EMIT controllerChanged();
    Q_EMIT previewChanged();
}

void AuthorBarState::setPreview(const ContentPreview &preview)
{
    m_preview = preview;
    Q_EMIT previewChanged();
}

bool AuthorBarState::isOwnProfile() const
{
    // An item without an author id is nobody's own.
    if (!m_controller || !m_controller->session() || !m_preview.authorId())
        return false;
    return m_controller->session()->userId == m_preview.authorId();
}

QString AuthorBarState::displayName() const
{
    return m_preview.authorName().isEmpty() ? QStringLiteral("Kelvu 用户") : m_preview.authorName();
}

QString AuthorBarState::initial() const
{
    return m_preview.authorName().isEmpty() ? QStringLiteral("?") : m_preview.authorName().left(1);
}

void AuthorBarState::start()
{
    // A row made before its item is known starts once it has both.
    if (m_started || !m_controller || m_preview.id() == 0)
        return;
    m_started = true;
    startTask(loadStatus());
}

void AuthorBarState::startTask(QCoro::Task<> task)
{
    startDetached(std::move(task));
}

QCoro::Task<> AuthorBarState::loadStatus()
{
    QPointer<AuthorBarState> self(this);
    QPointer<AppController> controller = m_controller;
    // hasAuthor() comes before the author id is dereferenced below. Signed out or on one's own
    // item, the status stays unknown.
    if (!controller || !controller->session() || !hasAuthor() || isOwnProfile())
        co_return;
    // A failed request is passed over silently; m_following remains unset, which changeFollow()
    // takes as not following.
    try {
        const bool following = co_await controller->followStatus(*m_preview.authorId());
        if (!self)
            co_return;
        m_following = following;
        Q_EMIT followChanged();
    } catch (...) {
    }
}

QCoro::Task<> AuthorBarState::changeFollow()
{
    QPointer<AuthorBarState> self(this);
    QPointer<AppController> controller = m_controller;
    // m_busy makes a second tap during a running request do nothing, so two opposite requests
    // cannot overlap.
    if (!controller || !hasAuthor() || m_busy || isOwnProfile())
        co_return;
    if (!controller->session()) {
        NoticeHost::instance()->show(QStringLiteral("请先在“我的”页面登录后再关注"));
        co_return;
    }
    const bool next = !m_following.value_or(false);
    m_busy = true;
    Q_EMIT followChanged();
    try {
        co_await controller->setFollow(next, *m_preview.authorId());
        // Set only once the request has succeeded, so a failure needs no rollback.
        if (self)
            m_following = next;
    } catch (...) {
        if (self)
            NoticeHost::instance()->show(QStringLiteral("操作失败：") + PendingResult::messageOf(std::current_exception()));
    }
    if (!self)
        co_return;
    // Reached after success and failure alike, since the exception ends in the catch above; the
    // row accepts taps again.
    m_busy = false;
    Q_EMIT followChanged();
}

void AuthorBarState::openProfile()
{
    // An author id can be present and still be 0, which opens no profile.
    if (!hasAuthor() || *m_preview.authorId() == 0)
        return;
    Navigator::instance()->push(QStringLiteral("UserProfilePage"),
                                {{QStringLiteral("controller"), QVariant::fromValue(m_controllerObject.data())},
                                 {QStringLiteral("userId"), *m_preview.authorId()}});
}
