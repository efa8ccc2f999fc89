/*
 * Posts a comment from a shared input field and computes the shape of the bar as it opens.
 * submit() checks the state and sets m_sending, then post() waits for the service as a detached
 * coroutine and reports the outcome. m_sending blocks a second submit until post() has finished.
 * The bar and the input are watched separately, as either may go during the wait.
 */
#include "features/video/comments/comment_composer_bar_state.h"

#include "app/controller/app_controller.h"
#include "app/controller/pending_result.h"
#include "app/controller/qml_values.h"
#include "app/shell/notice_host.h"
#include "core/common/detached_task.h"
#include "shared_ui/inline_emoji_input_state.h"

CommentComposerBarState::CommentComposerBarState(QObject *parent) : QObject(parent)
{
}

QObject *CommentComposerBarState::controllerObject() const
{
    return m_controller;
}

void CommentComposerBarState::setController(QObject *controller)
{
    m_controller = qobject_cast<AppController *>(controller);
    Q_EMIT changed();
}

QVariant CommentComposerBarState::commentAreaIdValue() const
{
    return m_areaId ? QVariant(*m_areaId) : QVariant();
}

void CommentComposerBarState::setCommentAreaId(const QVariant &id)
{
    m_areaId = QmlValues::optionalId(id);
    Q_EMIT changed();
}

QObject *CommentComposerBarState::input() const
{
    return m_input;
}

void CommentComposerBarState::setInput(QObject *input)
{
    m_input = qobject_cast<InlineEmojiInputState *>(input);
    Q_EMIT changed();
}

QRectF CommentComposerBarState::surfaceRect(qreal w, qreal h, qreal t, qreal barWidth)
{
    // Each value runs linearly from the round button at t = 0 to the full bar at t = 1. At 0 the
    // circle touches the right edge; at 1 the bar is centred, so w = 400 and barWidth = 360 give
    // left = 20. The bottom edge stays at h throughout.
    const qreal left = (w - circle) + ((w - barWidth) / 2 - (w - circle)) * t;
    const qreal width = circle + (barWidth - circle) * t;
    const qreal height = circle + (h - circle) * t;
    return QRectF(left, h - height, width, height);
}

void CommentComposerBarState::submit()
{
    // These cases end silently; the notice to sign in appears only when there is something to
    // send.
    if (!m_input || m_input->isEmpty() || m_sending || !m_areaId)
        return;
    if (!m_controller || !m_controller->session()) {
        NoticeHost::instance()->show(QStringLiteral("请先在“我的”页面登录后再发表评论"));
        return;
    }
    m_sending = true;
    Q_EMIT changed();
    // The area id goes by value, so a later setCommentAreaId() does not redirect this post.
    startDetached(post(*m_areaId));
}

QCoro::Task<> CommentComposerBarState::post(qint64 areaId)
{
    QPointer<CommentComposerBarState> self(this);
    QPointer<InlineEmojiInputState> input = m_input;
    try {
        co_await m_controller->createComment(areaId, input->spans(), input->images());
    } catch (...) {
        if (!self)
            co_return;
        NoticeHost::instance()->show(QStringLiteral("发布失败：") + PendingResult::messageOf(std::current_exception()));
        // The input is left uncleared here, so the text can be sent again.
        m_sending = false;
        Q_EMIT changed();
        co_return;
    }
    // Cleared before the check on self, so a sent draft does not linger in an input that outlives
    // the bar.
    if (input)
        input->clear();
    if (!self)
        co_return;
    Q_EMIT posted();
    NoticeHost::instance()->show(QStringLiteral("评论已发布"));
    m_sending = false;
    Q_EMIT changed();
}
