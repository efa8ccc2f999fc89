/*
 * Sends the reply held by the input to the comment of the card, and reports the outcome through
 * changed or finished. submit() does the checks and raises m_submitting before post() starts,
 * which keeps a second call out. After the wait, post() first tests whether the dialog still
 * exists, then updates the card and lets the dialog close.
 */
#include "features/video/comments/comment_reply_dialog_state.h"

#include "app/controller/app_controller.h"
#include "app/controller/pending_result.h"
#include "core/common/detached_task.h"
#include "features/video/comments/comment_card_state.h"
#include "shared_ui/inline_emoji_input_state.h"

CommentReplyDialogState::CommentReplyDialogState(QObject *parent) : QObject(parent)
{
}

QObject *CommentReplyDialogState::controllerObject() const
{
    return m_controller;
}

void CommentReplyDialogState::setController(QObject *controller)
{
    // An object of another type becomes null here, and submit() then does nothing.
    m_controller = qobject_cast<AppController *>(controller);
    Q_EMIT changed();
}

QObject *CommentReplyDialogState::card() const
{
    return m_card;
}

void CommentReplyDialogState::setCard(QObject *card)
{
    m_card = qobject_cast<CommentCardState *>(card);
    Q_EMIT changed();
}

QObject *CommentReplyDialogState::input() const
{
    return m_input;
}

void CommentReplyDialogState::setInput(QObject *input)
{
    m_input = qobject_cast<InlineEmojiInputState *>(input);
    Q_EMIT changed();
}

void CommentReplyDialogState::submit()
{
    if (!m_input || m_input->isEmpty() || m_submitting || !m_controller || !m_card)
        return;
    m_submitting = true;
    m_error.clear();
    Q_EMIT changed();
    startDetached(post(m_input->spans()));
}

QCoro::Task<> CommentReplyDialogState::post(CommentSpans spans)
{
    QPointer<CommentReplyDialogState> self(this);
    // Held apart from m_card, so a card set during the wait does not receive this reply; it turns
    // null if a section reload deletes the card meanwhile.
    QPointer<CommentCardState> card = m_card;
    try {
        co_await m_controller->createCommentReply(card->comment().id(), std::move(spans));
    } catch (...) {
        if (!self)
            co_return;
        // Only a failure lowers the flag, so the member can try again; after success it stays up
        // and further submits are ignored.
        m_submitting = false;
        m_error = QStringLiteral("回复失败：") + PendingResult::messageOf(std::current_exception());
        Q_EMIT changed();
        co_return;
    }
    // A dialog closed meanwhile leaves its card as it is.
    if (!self)
        co_return;
    if (card)
        card->replyPosted();
    Q_EMIT finished();
}
