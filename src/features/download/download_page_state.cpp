/*
 * Carries out what the buttons of the download page ask for. act() sorts a button's name into
 * short commands for the controller and the longer delete, play and export flows. The delete and
 * export flows are coroutines that suspend at dialogs and sheets, and after such a wait they check
 * a QPointer to the page before touching its state, since the page can be destroyed meanwhile. The
 * batch selection lives in m_selected and m_selectionMode, while m_deleting is shared by both
 * delete flows, so that only one of them runs at a time.
 */
#include "features/download/download_page_state.h"

#include "app/controller/pending_result.h"
#include "app/shell/dialogs.h"
#include "app/shell/notice_host.h"
#include "app/shell/share_notice.h"
#include "core/common/detached_task.h"
#include "core/download/download_manager.h"
#include "core/navigation/navigation_route.h"
#include "core/navigation/navigator.h"
#include "features/download/export_progress_text.h"
#include "features/download/mobile_data_confirmation.h"

#include <QSet>
#include <QVariantMap>
#include <memory>

namespace {

const QString deleteFailedPrefix = QStringLiteral("删除失败：");

void notice(const QString &text)
{
    NoticeHost::instance()->show(text);
}

// An ordinary failure a notice can name; anything else is a fault that must not be swallowed here.
std::optional<QString> recoverableMessage(const std::exception_ptr &error)
{
    try {
        // Rethrowing is the only standard way to learn the type behind an exception_ptr. A
        // std::exception yields its message; any other type falls through to the empty result.
        std::rethrow_exception(error);
    } catch (const std::exception &) {
        return PendingResult::messageOf(error);
    } catch (...) {
    }
    return std::nullopt;
}

// Closes one particular route, whatever has been opened above it. A null pointer or a route that
// is already done needs nothing.
void closeSheet(const QPointer<NavigationRoute> &route)
{
    if (!route || route->isDone())
        return;
    Navigator *navigator = Navigator::instance();
    // pop() takes whatever is on top, so it is right only while this route is the top one. Below
    // another route the page is asked by name to close itself, which needs an invokable "close" on
    // it.
    if (navigator->topRoute() == route)
        navigator->pop();
    else if (route->page())
        QMetaObject::invokeMethod(route->page(), "close");
}

} // namespace

DownloadPageState::DownloadPageState(QObject *parent) : QObject(parent), m_controller(new DownloadController(this))
{
    connect(m_controller, &DownloadController::changed, this, &DownloadPageState::countsChanged);
}

DownloadPageState::~DownloadPageState()
{
    // Runs while the page still exists. The controller is a child object, so its own deletion
    // follows later, in the QObject destructor.
    m_controller->dispose();
}

void DownloadPageState::setManagerObject(QObject *manager)
{
    if (manager == m_controller->managerObject())
        return;
    m_controller->setManagerObject(manager);
    Q_EMIT managerChanged();
}

QString DownloadPageState::deleteSelectedText() const
{
    return QStringLiteral("删除所选（%1）").arg(m_selected.size());
}

QString DownloadPageState::completedText() const
{
    return QStringLiteral("已下载 %1 个视频").arg(m_controller->completedCount());
}

QString DownloadPageState::usedText() const
{
    return QStringLiteral("占用 ") + m_controller->usedText();
}

QString DownloadPageState::activeTabText() const
{
    return QStringLiteral("下载中（%1）").arg(m_controller->activeCount());
}

QString DownloadPageState::completedTabText() const
{
    return QStringLiteral("已下载（%1）").arg(m_controller->completedCount());
}

void DownloadPageState::start()
{
    m_controller->start();
}

// The controller's commands and the delete need only the id. Play and export read the task's title
// and parts, so the task is looked up first, and an id that is no longer known does nothing.
// Deletes bypass runAction() because deleteOne() words its own failure notice.
void DownloadPageState::act(const QString &action, const QString &taskId)
{
    if (action == u"pause")
        runAction(m_controller->pause(taskId));
    else if (action == u"resume")
        runAction(resume(taskId));
    else if (action == u"retry")
        runAction(retry(taskId));
    else if (action == u"cancel")
        runAction(m_controller->cancel(taskId));
    else if (action == u"delete")
        startDetached(deleteOne(taskId));
    else if (const std::optional<DownloadTask> task = m_controller->task(taskId)) {
        if (action == u"play")
            play(*task);
        else if (action == u"export")
            startDetached(exportTask(*task));
    }
}

// The error handler captures nothing of the page, so it can still run after the page has gone.
void DownloadPageState::runAction(QCoro::Task<> action)
{
    // What an action changes arrives through the task list; only a failure to record it is told.
    startDetached(std::move(action), [](std::exception_ptr error) {
        if (const std::optional<QString> message = recoverableMessage(error))
            notice(QStringLiteral("操作失败：") + *message);
    });
}

// The controller is the page's own: the question runs the action only while the page is there.
QCoro::Task<> DownloadPageState::resume(QString taskId)
{
    // The id is captured by copy because the action is called only after the question may have
    // been answered. The bool it is called with goes on to the controller as force.
    MobileDataConfirmation::Action action = [controller = m_controller, taskId](bool force) {
        return controller->resume(taskId, force);
    };
    co_await MobileDataConfirmation::run(this, m_controller->manager(), std::move(action));
}

QCoro::Task<> DownloadPageState::retry(QString taskId)
{
    MobileDataConfirmation::Action action = [controller = m_controller, taskId](bool force) {
        return controller->retry(taskId, force);
    };
    co_await MobileDataConfirmation::run(this, m_controller->manager(), std::move(action));
}

void DownloadPageState::pressAndHold(const QString &taskId)
{
    // Without this a second long press would replace the tasks picked so far with a single one.
    if (m_selectionMode)
        return;
    m_selectionMode = true;
    m_selected = {taskId};
    Q_EMIT selectionChanged();
}

void DownloadPageState::toggleSelected(const QString &taskId)
{
    if (!m_selectionMode)
        return;
    // removeOne() reports whether the id was there, so one call decides between removing and
    // adding, and no id is held twice. From [a, b], toggling a gives [b], and toggling it again
    // gives [b, a].
    if (!m_selected.removeOne(taskId))
        m_selected.append(taskId);
    Q_EMIT selectionChanged();
}

void DownloadPageState::toggleSelectionMode()
{
    m_selectionMode = !m_selectionMode;
    // Cleared in both directions: entering this way starts with nothing picked, unlike
    // pressAndHold(), and leaving keeps no hidden selection.
    m_selected.clear();
    Q_EMIT selectionChanged();
}

void DownloadPageState::deleteSelected()
{
    startDetached(deleteSelection());
}

QCoro::Task<bool> DownloadPageState::confirmDelete(int count)
{
    ConfirmRequest request;
    // A batch of one gets the same wording as a single delete.
    if (count <= 1) {
        request.title = QStringLiteral("删除下载");
        request.message = QStringLiteral("将删除该下载任务与本地文件，确定删除吗？");
    } else {
        request.title = QStringLiteral("删除 %1 个下载").arg(count);
        request.message = QStringLiteral("将删除这些下载任务与本地文件，确定删除吗？");
    }
    request.confirmText = QStringLiteral("删除");
    request.cancelText = QStringLiteral("取消");
    request.destructive = true;
    co_return co_await Dialogs::confirm(request);
}

// The id is taken by value because the coroutine outlives the call that started it; a reference
// could dangle after the first wait.
QCoro::Task<> DownloadPageState::deleteOne(QString taskId)
{
    if (m_deleting)
        co_return;
    QPointer<DownloadPageState> self(this);
    // Set before the question is asked, so a second delete pressed while the dialog is open
    // returns at the check above.
    m_deleting = true;
    Q_EMIT selectionChanged();
    const bool confirmed = co_await confirmDelete(1);
    if (!self)
        co_return;
    if (confirmed) {
        try {
            co_await m_controller->remove(taskId);
        } catch (const std::exception &) {
            if (self)
                notice(deleteFailedPrefix + PendingResult::messageOf(std::current_exception()));
        }
        if (!self)
            co_return;
    }
    // Reached after a refusal, a success and a reported failure alike, so the next delete can
    // start.
    m_deleting = false;
    Q_EMIT selectionChanged();
}

QCoro::Task<> DownloadPageState::deleteSelection()
{
    if (m_selected.isEmpty() || m_deleting)
        co_return;
    QPointer<DownloadPageState> self(this);
    m_deleting = true;
    Q_EMIT selectionChanged();
    // A copy, because cards can still be toggled while the question is open. What is deleted is
    // then what the dialog counted.
    const QStringList ids = m_selected;
    const bool confirmed = co_await confirmDelete(int(ids.size()));
    if (!self)
        co_return;
    // Kept as text until the page is known to be alive, because both the selection and the notice
    // depend on that.
    std::optional<QString> failure;
    if (confirmed) {
        // The controller dies with the page; the manager goes on deleting what was asked before.
        DownloadManager &engine = m_controller->manager();
        try {
            co_await m_controller->deleteMany(ids);
        } catch (const std::exception &) {
            failure = PendingResult::messageOf(std::current_exception());
        }
        if (!self)
            co_return;
        if (failure) {
            // The batch stopped at the failing task; the selection keeps it and those after it.
            QSet<QString> remaining;
            for (const DownloadTask &task : engine.getTasks())
                remaining.insert(task.taskId);
            // With a, b and c picked and b failing, only a has left the task list, so b and c stay
            // picked and selection mode stays on for another try.
            m_selected.removeIf([&remaining](const QString &id) { return !remaining.contains(id); });
            notice(deleteFailedPrefix + *failure);
        } else {
            m_selectionMode = false;
            m_selected.clear();
        }
    }
    m_deleting = false;
    Q_EMIT selectionChanged();
}

// Both conditions count: a part marked completed without a recorded path is left out. The order of
// task.parts is kept.
QList<DownloadPartTask> DownloadPageState::finishedParts(const DownloadTask &task)
{
    QList<DownloadPartTask> parts;
    for (const DownloadPartTask &part : task.parts) {
        if (part.status == DownloadStatus::completed && !part.filePath.isEmpty())
            parts.append(part);
    }
    return parts;
}

void DownloadPageState::play(const DownloadTask &task)
{
    const QList<DownloadPartTask> parts = finishedParts(task);
    // Playing needs the whole task completed, while exportTask() also accepts the finished parts
    // of a task that is not.
    if (task.status != DownloadStatus::completed || parts.isEmpty()) {
        notice(QStringLiteral("本地文件不存在，请重新下载"));
        return;
    }
    QVariantList files;
    QSet<int> seen;
    for (const DownloadPartTask &part : parts) {
        // The first entry of a part number wins: parts 1, 1, 2 give files for 1 and 2. The very
        // first part is never skipped, so initialPart below is sure to be among the files.
        if (seen.contains(part.part))
            continue;
        seen.insert(part.part);
        files.append(QVariantMap{{QStringLiteral("part"), part.part}, {QStringLiteral("path"), part.filePath}});
    }
    Navigator::instance()->push(QStringLiteral("LocalVideoPlayer"),
                                {{QStringLiteral("title"), task.title},
                                 {QStringLiteral("files"), files},
                                 {QStringLiteral("initialPart"), parts.first().part}});
}

// The task is taken by value: act() holds it in a local variable that is gone once this coroutine
// suspends at the sheet.
QCoro::Task<> DownloadPageState::exportTask(DownloadTask task)
{
    const QList<DownloadPartTask> parts = finishedParts(task);
    if (parts.isEmpty()) {
        notice(QStringLiteral("没有可导出的分P，请重新下载"));
        co_return;
    }
    QVariantList numbers;
    for (const DownloadPartTask &part : parts)
        numbers.append(part.part);
    QPointer<DownloadPageState> self(this);
    QVariantMap arguments;
    arguments.insert(QStringLiteral("parts"), numbers);
    const QVariant answer =
        co_await Navigator::instance()->pushForResult(QStringLiteral("ExportPartPickerSheet"), arguments);
    // An invalid answer ends the export without a notice, and so does an empty choice below.
    if (!self || !answer.isValid())
        co_return;
    QSet<int> chosen;
    for (const QVariant &number : answer.toList())
        chosen.insert(number.toInt());
    if (chosen.isEmpty())
        co_return;
    QList<VideoExportItem> items;
    // Walks the offered parts rather than the answer, so part order is kept and numbers that were
    // not offered are ignored. For parts 1, 2, 3 and the answer [3, 1], parts 1 and 3 are
    // exported.
    for (const DownloadPartTask &part : parts) {
        if (!chosen.contains(part.part))
            continue;
        VideoExportItem item;
        item.part = part.part;
        item.filePath = part.filePath;
        item.title = task.title;
        item.qualityLabel = task.qualityLabel;
        items.append(item);
    }
    co_await runVideoExport(std::move(items));
}

QCoro::Task<> DownloadPageState::runVideoExport(QList<VideoExportItem> items)
{
    QPointer<DownloadPageState> self(this);
    // Owned by this run only. Deleted later: the dialog may still be fading out when the run ends.
    const auto deleteLater = [](QObject *object) { object->deleteLater(); };
    std::unique_ptr<ExportProgressText, decltype(deleteLater)> progress(new ExportProgressText, deleteLater);
    QVariantMap arguments;
    arguments.insert(QStringLiteral("text"), QStringLiteral("正在导出视频…"));
    // The dialog is handed the object and not a string, so texts set during the export can reach
    // it while it is open.
    arguments.insert(QStringLiteral("progress"), QVariant::fromValue<QObject *>(progress.get()));
    // Held weakly because the navigator, not this run, decides when the route is deleted;
    // closeSheet() accepts a null one.
    QPointer<NavigationRoute> dialog = Navigator::instance()->push(QStringLiteral("ExportProgressDialog"), arguments);
    ExportProgressText *holder = progress.get();

    QList<ExportResult> results;
    std::optional<QString> outcome;
    try {
        // The callback uses a raw pointer. That holds because progress stays in this coroutine's
        // frame until after persist() has finished.
        results = co_await VideoExporter::persist(std::move(items),
                                                  [holder](const QString &text) { holder->setText(text); });
        if (results.isEmpty())
            outcome = QStringLiteral("导出失败，请稍后重试");
    } catch (...) {
        const std::optional<QString> message = recoverableMessage(std::current_exception());
        if (!message) {
            // The dialog has to go before the rethrow, which skips the closing further down.
            closeSheet(dialog);
            throw;
        }
        outcome = QStringLiteral("导出失败：") + *message;
        results.clear();
    }
    // Nothing the user does closes it, so it is closed also when the page went meanwhile.
    closeSheet(dialog);
    if (!self)
        co_return;
    if (outcome) {
        notice(*outcome);
        co_return;
    }
    try {
        // The videos are already written here, so a failure to share is not a failed export: the
        // notice names the first file instead. That file exists in the list because empty results
        // have returned above with an outcome.
        const ShareService::Delivery delivery = co_await VideoExporter::share(results);
        if (self)
            notice(ShareNotice::after(delivery, QStringLiteral("已导出视频")));
    } catch (const std::exception &) {
        if (self)
            notice(QStringLiteral("已保存到本地：") + results.first().path());
    }
}
