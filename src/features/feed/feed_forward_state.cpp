/*
 * Keeps what is being forwarded and the member's comment, derives the texts the page shows, and
 * sends the forward. The four resource properties share one change signal because the label, shown
 * title and cover address are computed from them on each read. Sending runs as a detached
 * coroutine guarded by a busy flag. Success closes the page with the result true, while failure
 * shows a notice and keeps the page open.
 */
#include "features/feed/feed_forward_state.h"

#include "app/controller/app_controller.h"
#include "app/controller/pending_result.h"
#include "app/shell/notice_host.h"
#include "core/common/detached_task.h"
#include "core/common/id_text.h"
#include "core/common/value_converters.h"
#include "features/feed/own_page.h"
#include "shared_ui/safe_address.h"

FeedForwardState::FeedForwardState(QObject *parent) : QObject(parent) {}

QString FeedForwardState::typeLabelOf(int resourceType)
{
    switch (resourceType) {
    case 0:
        return QStringLiteral("文章");
    case 1:
        return QStringLiteral("视频");
    // Takes in 3, the feed, and every other number as well.
    default:
        return QStringLiteral("动态");
    }
}

void FeedForwardState::setController(QObject *controller)
{
    if (controller == m_controllerObject)
        return;
    m_controllerObject = controller;
    m_controller = qobject_cast<AppController *>(controller);
    Q_EMIT controllerChanged();
}

void FeedForwardState::setResourceId(const QVariant &id)
{
    // A value that cannot be read becomes 0, which the property hands back as null.
    const qint64 resourceId = idFromValue(id).value_or(0);
    if (resourceId == m_resourceId)
        return;
    m_resourceId = resourceId;
    Q_EMIT resourceChanged();
}

void FeedForwardState::setResourceType(int type)
{
    if (type == m_resourceType)
        return;
    m_resourceType = type;
    // Also refreshes the type label and, for an untitled item, the shown title.
    Q_EMIT resourceChanged();
}

void FeedForwardState::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    Q_EMIT resourceChanged();
}

void FeedForwardState::setCover(const QString &cover)
{
    if (cover == m_cover)
        return;
    m_cover = cover;
    Q_EMIT resourceChanged();
}

void FeedForwardState::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    Q_EMIT textChanged();
}

QString FeedForwardState::shownTitle() const
{
    const QString trimmed = m_title.trimmed();
    // A title of blanks counts as none: with type 1 it shows as "未命名视频".
    return trimmed.isEmpty() ? QStringLiteral("未命名") + typeLabel() : trimmed;
}

QString FeedForwardState::coverAddress() const
{
    // A blank cover returns early and never reaches the address conversion.
    return m_cover.trimmed().isEmpty() ? QString() : SafeAddress::http(coverUrl(m_cover)).toString();
}

QCoro::Task<> FeedForwardState::publish()
{
    const QString comment = m_text.trimmed();
    if (comment.isEmpty()) {
        NoticeHost::instance()->show(QStringLiteral("说点什么吧"));
        co_return;
    }
    QPointer<AppController> controller = m_controller;
    // A second press during a send, or a missing controller, ends here without a notice.
    if (m_publishing || !controller)
        co_return;
    QPointer<FeedForwardState> self(this);
    m_publishing = true;
    Q_EMIT publishingChanged();
    try {
        co_await controller->forwardFeed(comment, m_resourceId, m_resourceType);
    } catch (...) {
        const QString message = PendingResult::messageOf(std::current_exception());
        // The page may have closed during the send; then neither the flag nor a notice is touched.
        if (!self)
            co_return;
        m_publishing = false;
        Q_EMIT publishingChanged();
        NoticeHost::instance()->show(QStringLiteral("转发失败：") + message);
        co_return;
    }
    if (!self)
        co_return;
    NoticeHost::instance()->show(QStringLiteral("已转发到动态"));
    // The busy flag stays set on success, so a press while the page closes sends nothing more.
    // This comes last because the pop may take this object with its page.
    popOwnPage(this, true);
}

void FeedForwardState::startPublish()
{
    startDetached(publish());
}
