/*
 * Asks for confirmation, sends a block or unblock through the controller and shows the outcome as
 * a notice. The coroutine does the whole run, and the QML singleton only wraps it in a
 * PendingResult. An invalid id, a declined dialog, a vanished caller or controller, and a failed
 * request end in false.
 */
#include "features/user/block_action.h"

#include "app/controller/app_controller.h"
#include "app/controller/pending_result.h"
#include "app/shell/dialogs.h"
#include "app/shell/notice_host.h"

#include <QJSEngine>
#include <QPointer>

// userName is taken by value so that the coroutine's frame owns it across both waits; a reference
// could outlive the caller's string.
QCoro::Task<bool> confirmSetUserBlocked(QObject *context, bool blocked, AppController *controller, qint64 userId,
                                        QString userName)
{
    QPointer<QObject> caller(context);
    QPointer<AppController> guardedController(controller);
    const QString verb = blocked ? QStringLiteral("拉黑") : QStringLiteral("解除拉黑");
    // Asked about nobody, the dialog would name a member whose change can only be refused.
    if (userId <= 0) {
        NoticeHost::instance()->show(verb + QStringLiteral("失败：用户 ID 无效"));
        co_return false;
    }
    ConfirmRequest request;
    request.title = verb + QStringLiteral("用户");
    request.message = blocked
        ? QStringLiteral("确定要拉黑“") + userName + QStringLiteral("”吗？拉黑后可在设置的黑名单中解除。")
        : QStringLiteral("确定要将“") + userName + QStringLiteral("”移出黑名单吗？");
    request.confirmText = verb;
    request.destructive = blocked;
    const bool confirmed = co_await Dialogs::confirm(request);
    // The caller and the controller can both be destroyed while the dialog is open, so they are
    // tested again before the request.
    if (!confirmed || !caller || !guardedController)
        co_return false;
    try {
        co_await guardedController->setBlocked(blocked, userId);
    } catch (...) {
        if (caller)
            NoticeHost::instance()->show(verb + QStringLiteral("失败：") + PendingResult::messageOf(std::current_exception()));
        co_return false;
    }
    if (caller)
        NoticeHost::instance()->show((blocked ? QStringLiteral("已拉黑 ") : QStringLiteral("已解除拉黑 ")) + userName);
    // Also reached when the caller vanished during the request: the change was made, and only the
    // notice is left out.
    co_return true;
}

BlockAction::BlockAction(QObject *parent)
    : QObject(parent)
{
}

BlockAction *BlockAction::create(QQmlEngine *, QJSEngine *)
{
    static BlockAction *action = new BlockAction(nullptr);
    // The static pointer is handed out again on later calls, so a QML engine must not delete the
    // object.
    QJSEngine::setObjectOwnership(action, QJSEngine::CppOwnership);
    return action;
}

PendingResult *BlockAction::startConfirmSetUserBlocked(QObject *context, bool blocked, QObject *controller,
                                                       qint64 userId, const QString &userName)
{
    return PendingResult::track(confirmSetUserBlocked(context, blocked, qobject_cast<AppController *>(controller),
                                                      userId, userName),
                                [](bool changed) { return QVariant(changed); });
}
