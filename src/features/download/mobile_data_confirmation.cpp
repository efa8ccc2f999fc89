/*
 * Runs the action once and, when a mobile network refusal can be lifted by the user, asks and runs
 * it a second time with force.
 */
#include "features/download/mobile_data_confirmation.h"

#include "app/shell/dialogs.h"
#include "core/download/download_exception.h"
#include "core/download/download_manager.h"

#include <QPointer>

QCoro::Task<bool> MobileDataConfirmation::run(QObject *owner, DownloadManager &engine, Action action, bool force)
{
    QPointer<QObject> alive(owner);
    // Carries the refusal out of the handler, because C++ allows no co_await inside a catch block.
    bool refused = false;
    try {
        co_await action(force);
    } catch (const DownloadException &error) {
        // The manager's one network failure of an action: its refusal on a mobile network.
        if (force || error.kind() != DownloadErrorKind::network || !engine.policy().wifiOnly)
            throw;
        refused = true;
    }
    if (!refused)
        co_return true;
    if (!alive)
        co_return false;
    ConfirmRequest question;
    question.title = title;
    question.message = message;
    question.confirmText = QStringLiteral("仍然下载");
    question.cancelText = QStringLiteral("取消");
    const bool confirmed = co_await Dialogs::confirm(question);
    // The owner can go while the question is open, so it is checked again.
    if (!alive || !confirmed)
        co_return false;
    co_await action(true);
    co_return true;
}
