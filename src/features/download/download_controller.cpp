/*
 * Turns the engine's stream of task lists into two models, their counts and a measured size. A
 * published list waits in m_pending until scheduleApply() lets it through, and applyTasks() splits
 * it between the models. The user's actions skip that wait and read the engine's list directly.
 * None of this happens before initialize() has succeeded. A coroutine here can outlive the
 * controller, so those that use members after a co_await first check a QPointer to it.
 */
#include "features/download/download_controller.h"

#include "app/controller/pending_result.h"
#include "core/common/detached_task.h"
#include "core/download/download_manager.h"
#include "core/download/format_bytes.h"

#include <algorithm>

namespace {

bool isActive(DownloadStatus status)
{
    // Completed is the one status tested, so a status added later would land among the active
    // tasks.
    return status != DownloadStatus::completed;
}

// The engine's stream orders by creation time; its getter keeps the order of the task file.
QList<DownloadTask> byCreation(QList<DownloadTask> tasks)
{
    // Stable, so tasks with equal creation times keep the engine's order and their rows do not
    // swap between two applied lists.
    std::stable_sort(tasks.begin(), tasks.end(),
                     [](const DownloadTask &a, const DownloadTask &b) { return a.createdAt < b.createdAt; });
    return tasks;
}

} // namespace

DownloadController::DownloadController(QObject *parent) : DownloadController(nullptr, parent) {}

DownloadController::DownloadController(DownloadManager *manager, QObject *parent)
    : QObject(parent), m_manager(manager), m_active(new DownloadTaskListModel(this)),
      m_completed(new DownloadTaskListModel(this))
{
    m_active->setLoading(true);
    m_completed->setLoading(true);
    m_applyTimer.setSingleShot(true);
    connect(&m_applyTimer, &QTimer::timeout, this, &DownloadController::applyPending);
}

DownloadController::~DownloadController()
{
    dispose();
}

DownloadManager &DownloadController::manager() const
{
    // The QPointer turns null when the given manager is destroyed; calls after that reach the
    // process-wide one too.
    return m_manager ? *m_manager : DownloadManager::instance();
}

QObject *DownloadController::managerObject() const
{
    return m_manager;
}

void DownloadController::setManagerObject(QObject *manager)
{
    // Null or an object of another type both give null, which selects the process-wide manager. A
    // change is ignored while initialize() runs and after it succeeded, since the subscription and
    // the lists belong to the engine it took.
    auto *typed = qobject_cast<DownloadManager *>(manager);
    if (typed == m_manager || m_initialized || m_initializing)
        return;
    m_manager = typed;
    Q_EMIT managerChanged();
}

void DownloadController::setApplyIntervalMs(int msecs)
{
    if (msecs == m_applyInterval.count())
        return;
    // Negative values become 0, with which scheduleApply() never needs to start the timer. A timer
    // already running keeps its old delay.
    m_applyInterval = std::chrono::milliseconds(std::max(0, msecs));
    Q_EMIT managerChanged();
}

void DownloadController::start()
{
    startDetached(initialize());
}

QCoro::Task<> DownloadController::initialize()
{
    if (m_initialized || m_initializing || m_disposed)
        co_return;
    m_initializing = true;
    m_loading = true;
    m_error.reset();
    Q_EMIT changed();
    DownloadManager &engine = manager();
    if (!m_subscription)
        m_subscription = connect(&engine, &DownloadManager::tasksChanged, this, &DownloadController::onTasks);

    QPointer<DownloadController> self(this);
    std::exception_ptr failure;
    try {
        // Usually done long ago by the start-up; a page opened early waits for the restored list instead of
        // showing an empty one first.
        co_await engine.initialize();
    } catch (...) {
        // Kept instead of handled here, so that success and failure both pass the check below
        // before a member is touched.
        failure = std::current_exception();
    }
    if (!self || m_disposed)
        co_return;
    m_initializing = false;
    m_loading = false;
    if (failure) {
        m_error = QStringLiteral("下载列表读取失败：") + PendingResult::messageOf(failure);
        m_active->setLoading(false);
        m_completed->setLoading(false);
        m_active->setError(m_error);
        m_completed->setError(m_error);
        Q_EMIT changed();
        co_return;
    }
    m_initialized = true;
    // A list that came during the wait was only stored; it is dropped because getTasks() below
    // reads the engine's current one.
    m_pending.reset();
    for (DownloadTaskListModel *model : {m_active, m_completed}) {
        model->setLoading(false);
        model->setError(std::nullopt);
        model->setAtEnd(true);
    }
    applyTasks(byCreation(engine.getTasks()));
    m_sinceApply.start();
    Q_EMIT changed();
    refreshSpace();
}

std::optional<DownloadTask> DownloadController::task(const QString &taskId) const
{
    for (const DownloadTask &task : m_tasks) {
        if (task.taskId == taskId)
            return task;
    }
    return std::nullopt;
}

QString DownloadController::usedText() const
{
    return formatBytes(m_usedBytes);
}

void DownloadController::onTasks(const QList<DownloadTask> &tasks)
{
    if (m_disposed)
        return;
    // Replaces a list still waiting, so the ones in between are never shown. Each list is
    // complete, so nothing is lost by that.
    m_pending = tasks;
    if (m_initialized)
        scheduleApply();
}

void DownloadController::scheduleApply()
{
    if (m_applyTimer.isActive())
        return;
    // With an interval of 250 ms and the last list applied 100 ms ago, the timer runs 150 ms, and
    // lists arriving meanwhile only replace the waiting one. After 400 ms the list is applied at
    // once. A clock never started counts as a full interval.
    const qint64 since = m_sinceApply.isValid() ? m_sinceApply.elapsed() : m_applyInterval.count();
    if (since >= m_applyInterval.count())
        applyPending();
    else
        m_applyTimer.start(int(m_applyInterval.count() - since));
}

void DownloadController::applyPending()
{
    if (!m_pending || m_disposed)
        return;
    QList<DownloadTask> tasks = std::move(*m_pending);
    // Emptied before applying, so a list that arrives while handlers of changed() run is not
    // cleared with the old one.
    m_pending.reset();
    applyTasks(std::move(tasks));
    m_sinceApply.start();
    refreshSpace();
}

void DownloadController::applyTasks(QList<DownloadTask> tasks)
{
    QList<DownloadTask> active;
    QList<DownloadTask> completed;
    for (const DownloadTask &task : std::as_const(tasks))
        (isActive(task.status) ? active : completed).append(task);
    m_tasks = std::move(tasks);
    // The counts are read from the models, so the old ones must be taken before setItems(). A task
    // that finishes turns 3 and 1 into 2 and 2 and emits changed(); mere progress leaves both
    // counts alone and emits nothing here.
    const int activeBefore = activeCount();
    const int completedBefore = completedCount();
    m_active->setItems(std::move(active));
    m_completed->setItems(std::move(completed));
    if (activeBefore != activeCount() || completedBefore != completedCount())
        Q_EMIT changed();
}

void DownloadController::refreshSpace()
{
    // However many requests come during one count, they add up to a single further one.
    if (m_measuring) {
        m_measureAgain = true;
        return;
    }
    startDetached(measureSpace());
}

QCoro::Task<> DownloadController::measureSpace()
{
    QPointer<DownloadController> self(this);
    m_measuring = true;
    do {
        // Cleared before the count starts, so a request made during the wait is still seen by the
        // loop's condition.
        m_measureAgain = false;
        std::optional<qint64> bytes;
        try {
            bytes = co_await manager().usedSpaceBytes();
        } catch (...) {
            // The figure stays as it was; the next list measures again.
        }
        if (!self || m_disposed)
            co_return;
        if (bytes && *bytes != m_usedBytes) {
            m_usedBytes = *bytes;
            Q_EMIT changed();
        }
    } while (m_measureAgain);
    m_measuring = false;
}

QCoro::Task<> DownloadController::pause(QString taskId)
{
    return followed(manager().pause(std::move(taskId)));
}

QCoro::Task<> DownloadController::resume(QString taskId, bool force)
{
    return followed(manager().resume(std::move(taskId), force));
}

QCoro::Task<> DownloadController::retry(QString taskId, bool force)
{
    return followed(manager().retry(std::move(taskId), force));
}

QCoro::Task<> DownloadController::cancel(QString taskId)
{
    return followed(manager().cancel(std::move(taskId)));
}

QCoro::Task<> DownloadController::remove(QString taskId)
{
    return followed(manager().remove(std::move(taskId)));
}

// QCoro tasks start eagerly, so the action has already run to its first suspension when it is
// passed in here. The list is applied once before the wait and once after it; an action that
// throws skips the second and passes its exception to the caller.
QCoro::Task<> DownloadController::followed(QCoro::Task<> action)
{
    // The action has changed the engine's list in memory by now; its publication waits for the task file.
    applyLatest();
    QPointer<DownloadController> self(this);
    co_await std::move(action);
    if (self)
        applyLatest();
}

void DownloadController::applyLatest()
{
    if (!m_initialized || m_disposed)
        return;
    // A list left waiting could later overwrite the one read here, and a timer left running would
    // cut short the interval that starts anew below.
    m_pending.reset();
    m_applyTimer.stop();
    applyTasks(byCreation(manager().getTasks()));
    m_sinceApply.start();
    refreshSpace();
}

QCoro::Task<> DownloadController::deleteMany(QStringList taskIds)
{
    // The manager outlives every page; this controller may not, and is not touched here.
    DownloadManager &engine = manager();
    // The ids are taken by value, so the coroutine's own copy lives through the suspensions.
    // Removed rows leave the models through the engine's published lists, not through followed().
    for (const QString &taskId : std::as_const(taskIds))
        co_await engine.remove(taskId);
}

void DownloadController::dispose()
{
    if (m_disposed)
        return;
    // Set first, since coroutines still waiting test it when they resume. The destructor calls
    // this again after an explicit call, which then returns early.
    m_disposed = true;
    m_applyTimer.stop();
    disconnect(m_subscription);
}
