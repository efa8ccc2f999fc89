/*
 * Runs the actions of one comment or reply entry: like, copy, delete and opening the author's
 * page. A call from QML checks what it can at once, then hands a coroutine to startDetached, so it
 * returns before the service or a dialog answers. The object may be destroyed during any of those
 * waits, so each coroutine holds a QPointer to it and reads members after a wait only once that
 * pointer has been tested. The like count and flag are copied from the record at construction and
 * from then on change here alone, while m_comment keeps its first values.
 */
#include "features/video/comments/comment_like_state.h"

#include "app/controller/app_controller.h"
#include "app/controller/pending_result.h"
#include "app/shell/dialogs.h"
#include "app/shell/notice_host.h"
#include "core/common/detached_task.h"
#include "core/navigation/navigator.h"
#include "core/platform/clipboard.h"
#include "core/platform/platform_registry.h"
#include "features/video/comments/comment_text.h"

namespace {

void notice(const QString &text)
{
    NoticeHost::instance()->show(text);
}

const QString copyChoice = QStringLiteral("copy");
const QString deleteChoice = QStringLiteral("delete");

} // namespace

// The like values are read from m_comment, not from the parameter, which has been moved from by
// then. This relies on m_comment being declared before m_likes and m_liked.
CommentLikeState::CommentLikeState(AppController *controller, CommunityComment comment, Words words,
                                   QObject *parent)
    : QObject(parent), m_controller(controller), m_comment(std::move(comment)), m_words(std::move(words)),
      m_likes(m_comment.likeCount()), m_liked(m_comment.liked()), m_confirm(&Dialogs::confirm),
      m_choose(&Dialogs::choose)
{
    // A sign-in or sign-out can change own(), so each change of the controller makes QML read it
    // again, even when the answer stays the same.
    if (m_controller)
        connect(m_controller, &AppController::changed, this, &CommentLikeState::ownChanged);
}

QObject *CommentLikeState::controllerObject() const
{
    return m_controller;
}

bool CommentLikeState::own() const
{
    if (!m_controller || !m_controller->session())
        return false;
    const std::optional<qint64> &member = m_controller->session()->userId;
    return member && *member == m_comment.userId();
}

QString CommentLikeState::date() const
{
    return formatDate(m_comment.createdAt());
}

void CommentLikeState::toggleLike()
{
    // One request at a time: a tap while one is in flight is dropped, so a failure has exactly one
    // step to take back.
    if (m_liking)
        return;
    if (!m_controller || !m_controller->session()) {
        notice(m_words.loginLike);
        return;
    }
    // With 5 likes and not liked, target is true and the card shows 6 before the service answers;
    // a failure in like() takes it back to 5 and not liked.
    const bool target = !m_liked;
    m_liking = true;
    m_liked = target;
    m_likes += target ? 1 : -1;
    Q_EMIT likeChanged();
    startDetached(like(target));
}

QCoro::Task<> CommentLikeState::like(bool target)
{
    QPointer<CommentLikeState> self(this);
    bool failed = false;
    try {
        co_await m_controller->setCommentReaction(m_comment.id(), target);
    } catch (...) {
        failed = true;
    }
    if (!self)
        co_return;
    if (failed) {
        // Undoes the step by its difference, the reverse of what toggleLike() added, and not from
        // a saved count.
        m_liked = !target;
        m_likes += target ? -1 : 1;
    }
    m_liking = false;
    Q_EMIT likeChanged();
}

void CommentLikeState::showActions()
{
    startDetached(actions());
}

QCoro::Task<> CommentLikeState::actions()
{
    QPointer<CommentLikeState> self(this);
    QList<Choice> choices{{QStringLiteral("复制") + m_words.noun, copyChoice}};
    // Ownership is judged when the sheet opens; confirmDelete() judges it again, as the session
    // may change while the sheet is up.
    if (own())
        choices.append({QStringLiteral("删除") + m_words.noun, deleteChoice});
    // Copied before the wait, so the text can still reach the clipboard when the card is gone by
    // the time a choice is made.
    const QString text = m_comment.text();
    auto chosen = m_choose(QString(), choices);
    const std::optional<QVariant> choice = co_await std::move(chosen);
    if (!choice)
        co_return;
    if (choice->toString() == copyChoice) {
        auto *clipboard = PlatformRegistry::service<Clipboard>(Clipboard::serviceName());
        if (!clipboard)
            co_return;
        const QString noun = m_words.noun;
        try {
            co_await clipboard->setText(text);
        } catch (...) {
            if (self)
                notice(QStringLiteral("复制失败：") + PendingResult::messageOf(std::current_exception()));
            co_return;
        }
        // The copy has succeeded either way; only the notice depends on the card still being
        // there.
        if (self)
            notice(noun + QStringLiteral("已复制"));
    } else if (self && choice->toString() == deleteChoice) {
        confirmDelete();
    }
}

void CommentLikeState::confirmDelete()
{
    if (!own()) {
        notice(QStringLiteral("只能删除自己的") + m_words.noun);
        return;
    }
    startDetached(removeConfirmed());
}

QCoro::Task<> CommentLikeState::removeConfirmed()
{
    QPointer<CommentLikeState> self(this);
    ConfirmRequest request;
    request.title = QStringLiteral("删除") + m_words.noun;
    request.message = QStringLiteral("删除后无法恢复，确定删除这条%1吗？").arg(m_words.noun);
    request.confirmText = QStringLiteral("删除");
    request.destructive = true;
    auto asked = m_confirm(request);
    const bool yes = co_await std::move(asked);
    // The dialog may outlast the card or the controller, so both are tested again before the
    // request.
    if (!yes || !self || !m_controller)
        co_return;
    try {
        co_await m_controller->deleteComment(m_comment.id());
    } catch (...) {
        if (self)
            notice(QStringLiteral("删除失败：") + PendingResult::messageOf(std::current_exception()));
        co_return;
    }
    if (!self)
        co_return;
    // Taken before the signal, so that the notice after it reads no member of an object that a
    // handler may have destroyed.
    const QString noun = m_words.noun;
    Q_EMIT deleted(); // may end this card: the section rebuilds
    notice(noun + QStringLiteral("已删除"));
}

void CommentLikeState::openAuthor() const
{
    // A user id of 0 opens no page.
    if (m_comment.userId() == 0 || !Navigator::instance())
        return;
    Navigator::instance()->push(QStringLiteral("UserProfilePage"),
                                {{QStringLiteral("controller"), QVariant::fromValue<QObject *>(m_controller.data())},
                                 {QStringLiteral("userId"), m_comment.userId()}});
}
