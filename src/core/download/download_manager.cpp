#include "core/download/download_manager.h"

#include "core/common/detached_task.h"
#include "core/config/preference_store.h"
#include "core/download/connectivity_download_environment.h"
#include "core/download/download_exception.h"
#include "core/download/download_preferences.h"
#include "core/download/download_storage.h"
#include "core/download/file_download_task_store.h"
#include "core/platform/desktop_connectivity_service.h"
#include "core/platform/desktop_wake_lock.h"
#include "core/platform/platform_registry.h"
#include "core/platform/wake_lock.h"

#include <QCoroFuture>
#include <QPromise>
#include <QThreadPool>
#include <QUrl>
#include <coroutine>
#include <utility>
#include <vector>

namespace {

// Resumes every coroutine that waits for it, once it is set.
class Latch
{
public:
    void set()
    {
        m_set = true;
        for (std::coroutine_handle<> waiter : std::exchange(m_waiters, {}))
            waiter.resume();
    }

    auto operator co_await()
    {
        struct Awaiter
        {
            Latch &latch;
            bool await_ready() const noexcept { return latch.m_set; }
            void await_suspend(std::coroutine_handle<> handle) { latch.m_waiters.push_back(handle); }
            void await_resume() const noexcept {}
        };
        return Awaiter{*this};
    }

private:
    bool m_set = false;
    std::vector<std::coroutine_handle<>> m_waiters;
};

bool isActive(DownloadStatus status)
{
    return status == DownloadStatus::pending || status == DownloadStatus::downloading;
}

// What the task's error text says about an error that no download rule names.
QString describe(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const KelvuError &failure) {
        return failure.message();
    } catch (const std::exception &failure) {
        return QString::fromLocal8Bit(failure.what());
    } catch (...) {
    }
    return QStringLiteral("未知错误");
}

const QString mobileRefusal = QStringLiteral("当前为移动网络，请连接 Wi-Fi 或手动确认后继续下载");

} // namespace

struct DownloadManager::Run
{
    std::shared_ptr<DownloadTaskControl> control;
    Latch ended;
};

struct DownloadManager::Initialization
{
    Latch done;
    std::exception_ptr error;
};

DownloadManager &DownloadManager::instance()
{
    static DownloadManager *manager = new DownloadManager(Dependencies{});
    return *manager;
}

DownloadManager::DownloadManager(Dependencies dependencies, QObject *parent)
    : QObject(parent),
      m_clock(dependencies.clock ? *dependencies.clock : Clock::system()),
      m_preferences(dependencies.preferences ? *dependencies.preferences : PreferenceStore::shared()),
      m_settings(dependencies.settings),
      m_transport(std::move(dependencies.transport)),
      m_repository(std::move(dependencies.repository)),
      m_environment(std::move(dependencies.environment)),
      m_wakeLock(dependencies.wakeLock)
{
    if (!m_transport)
        m_transport = std::make_unique<HttpClientDownloadTransport>(m_settings.transport);
    if (!m_repository) {
        auto store = std::make_unique<FileDownloadTaskStore>(FileDownloadTaskStore::defaultFilePath(), m_clock);
        m_repository = std::make_unique<DownloadRepository>(DownloadStorage(), std::move(store), m_clock);
    }
    if (!m_environment) {
        ConnectivityService *connectivity =
            PlatformRegistry::service<ConnectivityService>(ConnectivityService::serviceName());
        std::unique_ptr<DesktopConnectivityService> desktop;
        if (!connectivity) {
            desktop = std::make_unique<DesktopConnectivityService>();
            connectivity = desktop.get();
        }
        auto environment = std::make_unique<ConnectivityDownloadEnvironment>(connectivity);
        if (desktop)
            desktop.release()->setParent(environment.get());
        m_environment = std::move(environment);
    }
    if (!dependencies.wakeLock) {
        m_wakeLock = PlatformRegistry::service<WakeLock>(WakeLock::serviceName());
        if (!m_wakeLock) {
            m_ownWakeLock = std::make_unique<DesktopWakeLock>();
            m_wakeLock = m_ownWakeLock.get();
        }
    }
    m_downloader = std::make_unique<DownloadPartDownloader>(
        *m_repository, *m_transport, m_clock, m_settings.timings, m_settings.limits,
        [this](QString taskId, std::shared_ptr<DownloadTaskControl> control) {
            return refreshPartSources(std::move(taskId), std::move(control));
        });
    connect(m_repository.get(), &DownloadRepository::tasksChanged, this, &DownloadManager::tasksChanged);
}

DownloadManager::~DownloadManager()
{
    // The runs resume later, find the manager gone and end without touching anything.
    for (const std::shared_ptr<DownloadTaskControl> &control : std::as_const(m_controls)) {
        control->cancelled = true;
        if (control->connection)
            control->connection->abort();
    }
}

QCoro::Task<> DownloadManager::initialize()
{
    if (m_initialized)
        co_return;
    if (m_initialization) {
        const std::shared_ptr<Initialization> running = m_initialization;
        co_await running->done;
        if (running->error)
            std::rethrow_exception(running->error);
        co_return;
    }

    QPointer<DownloadManager> self(this);
    const auto running = std::make_shared<Initialization>();
    m_initialization = running;
    DownloadNetworkType network = DownloadNetworkType::unknown;
    quint64 reportsBefore = 0;
    try {
        m_policy = DownloadPreferences::load(m_preferences);
        co_await m_repository->initialize();
        if (self) {
            subscribeNetwork();
            reportsBefore = m_networkReports;
            network = co_await m_environment->currentNetwork();
        }
    } catch (...) {
        running->error = std::current_exception();
    }
    if (!self) {
        running->done.set();
        co_return;
    }
    m_initialization.reset();
    if (running->error) {
        running->done.set();
        std::rethrow_exception(running->error);
    }

    // A change reported while the reading ran is newer than the reading.
    if (m_networkReports == reportsBefore)
        m_network = network;
    m_initialized = true;
    const QList<DownloadTask> tasks = m_repository->tasks();
    for (const DownloadTask &task : tasks) {
        if (isActive(task.status) && !m_queue.contains(task.taskId))
            m_queue.append(task.taskId);
    }
    pump();
    running->done.set();
}

QCoro::Task<QString> DownloadManager::enqueue(DownloadRequest request, bool force)
{
    QPointer<DownloadManager> self(this);
    if (!m_initialized) {
        co_await initialize();
        if (!self)
            throw DownloadCancelledException();
    }
    // Nothing to fetch must never end as a finished download.
    if (request.parts.isEmpty())
        throw DownloadException(QStringLiteral("没有可下载的分段"), DownloadErrorKind::notFound);
    if (!force && m_policy.wifiOnly) {
        const DownloadNetworkType network = co_await m_environment->currentNetwork();
        if (!self)
            throw DownloadCancelledException();
        if (network == DownloadNetworkType::mobile)
            throw DownloadException(mobileRefusal, DownloadErrorKind::network);
    }

    const DownloadTask task = co_await m_repository->createTask(std::move(request));
    if (!self)
        throw DownloadCancelledException();
    if (force)
        m_forced.insert(task.taskId);
    if (isActive(task.status) && !m_queue.contains(task.taskId)) {
        m_queue.append(task.taskId);
        pump();
    }
    co_return task.taskId;
}

std::optional<DownloadTask> DownloadManager::findTask(const QString &quality, qint64 videoId) const
{
    return m_repository->findTask(quality, videoId);
}

QList<DownloadTask> DownloadManager::getTasks() const
{
    return m_repository->tasks();
}

std::optional<QString> DownloadManager::localFileFor(int part, const QString &quality, qint64 videoId) const
{
    return m_repository->localFileFor(part, quality, videoId);
}

QCoro::Task<qint64> DownloadManager::usedSpaceBytes() const
{
    auto promise = std::make_shared<QPromise<qint64>>();
    QFuture<qint64> counted = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, storage = m_repository->storage()] {
        promise->addResult(storage.usedSpaceBytes());
        promise->finish();
    });
    co_return co_await counted;
}

std::shared_ptr<DownloadTaskControl> DownloadManager::controlFor(const QString &taskId)
{
    std::shared_ptr<DownloadTaskControl> &control = m_controls[taskId];
    if (!control)
        control = std::make_shared<DownloadTaskControl>();
    return control;
}

void DownloadManager::discardControl(const QString &taskId, const std::shared_ptr<DownloadTaskControl> &control)
{
    if (m_controls.value(taskId) == control)
        m_controls.remove(taskId);
}

bool DownloadManager::isHeld(const QString &taskId) const
{
    return m_policy.wifiOnly && m_network == DownloadNetworkType::mobile && !m_forced.contains(taskId);
}

void DownloadManager::pump()
{
    if (!m_initialized)
        return;
    qsizetype index = 0;
    while (m_running.size() < m_policy.maxConcurrent && index < m_queue.size()) {
        const QString taskId = m_queue.at(index);
        // Kept while its run ends or its files are deleted, so that a task queued again meanwhile is looked at
        // afterwards.
        if (m_running.contains(taskId) || m_removing.contains(taskId)) {
            ++index;
            continue;
        }
        const std::optional<DownloadTask> task = m_repository->task(taskId);
        if (!task || !isActive(task->status)) {
            m_queue.removeAt(index);
            continue;
        }
        if (isHeld(taskId)) {
            ++index;
            continue;
        }
        m_queue.removeAt(index);
        auto run = std::make_shared<Run>();
        m_running.insert(taskId, run);
        startDetached(runTask(taskId, run));
    }
    syncWakeLock();
}

void DownloadManager::syncWakeLock()
{
    // Tasks held back for Wi-Fi may wait for hours; they do not keep the screen on.
    const bool busy = !m_running.isEmpty()
        || std::any_of(m_queue.cbegin(), m_queue.cend(), [this](const QString &taskId) { return !isHeld(taskId); });
    if (busy == m_wakeLockHeld)
        return;
    m_wakeLockHeld = busy;
    if (m_wakeLock)
        startDetached(m_wakeLock->toggle(busy));
}

QCoro::Task<> DownloadManager::waitForRun(QString taskId)
{
    if (const std::shared_ptr<Run> run = m_running.value(taskId))
        co_await run->ended;
}

QCoro::Task<> DownloadManager::runTask(QString taskId, std::shared_ptr<Run> run)
{
    QPointer<DownloadManager> self(this);
    std::shared_ptr<DownloadTaskControl> control;
    std::exception_ptr error;
    try {
        if (m_repository->task(taskId)) {
            control = controlFor(taskId);
            run->control = control;
            // A service that does not answer holds up no pause or cancel meanwhile.
            co_await unlessStopped(refreshPartSources(taskId, control), control);
            if (!self || control->cancelled)
                throw DownloadCancelledException();
            // Not waited for either: the store's window would hold the first request back by up to a quarter
            // of a second after the queueing was written.
            recordBehind(m_repository->setTaskStatus(taskId, DownloadStatus::downloading), control);
            // Between the parts nothing waits for the task file: the store writes the changes of a moment
            // together, and a part moved to its name before its record was written is found again at start.
            for (;;) {
                const std::optional<DownloadTask> task = m_repository->task(taskId);
                if (control->cancelled || !task)
                    throw DownloadCancelledException();
                control->throwIfRecordFailed();
                const auto unfinished = [](const DownloadPartTask &part) {
                    return part.status != DownloadStatus::completed;
                };
                const auto next = std::find_if(task->parts.cbegin(), task->parts.cend(), unfinished);
                if (next == task->parts.cend()) {
                    co_await m_repository->setTaskStatus(taskId, DownloadStatus::completed);
                    break;
                }
                const int part = next->part;
                const bool last = std::count_if(task->parts.cbegin(), task->parts.cend(), unfinished) == 1;
                recordBehind(m_repository->setPartStatus(taskId, part), control);
                co_await m_downloader->downloadPartLoop(taskId, part, control);
                if (!self || !m_repository->task(taskId))
                    throw DownloadCancelledException();
                if (last) {
                    // The end of the download is reported only once it is on disk.
                    const std::optional<DownloadTask> after = co_await m_repository->completePart(taskId, part);
                    if (!self)
                        throw DownloadCancelledException();
                    if (after && after->status == DownloadStatus::completed)
                        break;
                    continue;
                }
                // The file is moved before completePart first waits, so a failed move is known at once.
                recordBehind(m_repository->completePart(taskId, part), control);
                control->throwIfRecordFailed();
            }
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (!self) {
        run->ended.set();
        co_return;
    }

    if (error && control) {
        std::optional<QString> failure;
        try {
            std::rethrow_exception(error);
        } catch (const DownloadCancelledException &) {
        } catch (const DownloadException &download) {
            failure = download.message();
        } catch (...) {
            failure = QStringLiteral("下载失败：") + describe(error);
        }
        try {
            if (control->cancelled || !failure)
                co_await markStopped(taskId, control);
            else
                co_await markTaskFailed(taskId, *failure);
        } catch (...) {
            // The record stays as it was; the next change writes the file again.
        }
        if (!self) {
            run->ended.set();
            co_return;
        }
    }

    if (m_running.value(taskId) == run)
        m_running.remove(taskId);
    if (control)
        discardControl(taskId, control);
    syncWakeLock();
    pump();
    run->ended.set();
}

QCoro::Task<> DownloadManager::markStopped(QString taskId, std::shared_ptr<DownloadTaskControl> control)
{
    // A delete: the task is gone, or a new task of the same name is not this run's to touch.
    if (!control->stopStatus)
        co_return;
    const std::optional<DownloadTask> task = m_repository->task(taskId);
    if (!task)
        co_return;
    co_await recordStop(taskId, *control->stopStatus);
    // Only now, once the run has closed the file (Windows deletes no open file), and once the task says so, so
    // that a failed write costs no bytes.
    if (*control->stopStatus != DownloadStatus::canceled)
        co_return;
    if (const std::optional<DownloadTask> canceled = m_repository->task(taskId)) {
        for (const DownloadPartTask &part : canceled->parts) {
            if (part.status != DownloadStatus::completed)
                m_repository->storage().deleteTemporaryFile(part);
        }
    }
}

// The stopped state of a task, in memory at once; a pause or cancel of a running task shows before its run has
// let go. Nothing is written when the task says so already.
QCoro::Task<> DownloadManager::recordStop(QString taskId, DownloadStatus status)
{
    const std::optional<DownloadTask> task = m_repository->task(taskId);
    if (!task)
        co_return;
    QList<DownloadPartTask> parts = task->parts;
    bool changed = task->status != status || !task->errorMessage.isEmpty();
    for (DownloadPartTask &part : parts) {
        const bool stops = status == DownloadStatus::canceled ? part.status != DownloadStatus::completed
                                                              : part.status == DownloadStatus::downloading;
        if (stops && part.status != status) {
            part = part.copyWith({.status = status});
            changed = true;
        }
    }
    if (changed)
        co_await upsertPartsAndStatus(taskId, std::move(parts), status);
}

QCoro::Task<> DownloadManager::upsertPartsAndStatus(QString taskId, QList<DownloadPartTask> parts,
                                                    DownloadStatus status)
{
    if (!m_repository->task(taskId))
        co_return;
    // Both changes are in memory before either is written, so they share one write of the task file.
    QCoro::Task<> partsWritten = m_repository->updateParts(taskId, std::move(parts));
    QCoro::Task<> statusWritten = m_repository->setTaskStatus(taskId, status);
    co_await std::move(partsWritten);
    co_await std::move(statusWritten);
}

QCoro::Task<> DownloadManager::markTaskFailed(QString taskId, QString message)
{
    const std::optional<DownloadTask> task = m_repository->task(taskId);
    if (!task)
        co_return;
    QList<DownloadPartTask> parts = task->parts;
    for (DownloadPartTask &part : parts) {
        if (part.status != DownloadStatus::completed)
            part = part.copyWith({.status = DownloadStatus::pending, .errorMessage = QString()});
    }
    QCoro::Task<> partsWritten = m_repository->updateParts(taskId, std::move(parts));
    QCoro::Task<> statusWritten = m_repository->setTaskStatus(taskId, DownloadStatus::failed, message);
    co_await std::move(partsWritten);
    co_await std::move(statusWritten);
}

QCoro::Task<bool> DownloadManager::refreshPartSources(QString taskId, std::shared_ptr<DownloadTaskControl> control)
{
    QPointer<DownloadManager> self(this);
    const PartSourceResolver resolver = partSourceResolver;
    const std::optional<DownloadTask> task = m_repository->task(taskId);
    if (!resolver || !task)
        co_return false;
    try {
        QList<DownloadPartSource> sources = co_await resolver(task->videoId, task->quality);
        // An answer that comes after the task was stopped changes nothing.
        if (!self || (control && control->cancelled))
            co_return false;
        co_return co_await m_repository->updatePartSources(taskId, std::move(sources));
    } catch (...) {
    }
    co_return false;
}

QCoro::Task<> DownloadManager::pause(QString taskId)
{
    QPointer<DownloadManager> self(this);
    const std::optional<DownloadTask> task = m_repository->task(taskId);
    if (!task || !(isActive(task->status) || task->status == DownloadStatus::paused))
        co_return;
    const std::shared_ptr<DownloadTaskControl> control = controlFor(taskId);
    if (control->cancelled)
        co_return; // a stop is under way
    control->stop(DownloadStatus::paused);

    if (!m_running.contains(taskId)) {
        m_queue.removeAll(taskId);
        std::exception_ptr error;
        try {
            const std::optional<DownloadTask> current = m_repository->task(taskId);
            if (current && isActive(current->status))
                co_await m_repository->setTaskStatus(taskId, DownloadStatus::paused);
        } catch (...) {
            error = std::current_exception();
        }
        if (!self)
            co_return;
        discardControl(taskId, control);
        if (error) {
            pump();
            std::rethrow_exception(error);
        }
        pump();
        co_return;
    }
    // Shown at once; the run lets go of its connection behind it and records its last bytes.
    QCoro::Task<> shown = recordStop(taskId, DownloadStatus::paused);
    pump();
    co_await waitForRun(taskId);
    if (self)
        co_await std::move(shown);
}

QCoro::Task<> DownloadManager::cancel(QString taskId)
{
    QPointer<DownloadManager> self(this);
    const std::optional<DownloadTask> task = m_repository->task(taskId);
    if (!task || !(isActive(task->status) || task->status == DownloadStatus::paused))
        co_return;
    const std::shared_ptr<DownloadTaskControl> control = controlFor(taskId);
    if (control->cancelled)
        co_return;
    control->stop(DownloadStatus::canceled);

    if (!m_running.contains(taskId)) {
        m_queue.removeAll(taskId);
        discardControl(taskId, control);
        std::exception_ptr error;
        try {
            if (m_repository->task(taskId)) {
                co_await m_repository->setTaskStatus(taskId, DownloadStatus::canceled);
                if (!self)
                    co_return;
                // Deleted only once the task says so, so that a failed write costs no bytes.
                if (const std::optional<DownloadTask> canceled = m_repository->task(taskId)) {
                    for (const DownloadPartTask &part : canceled->parts) {
                        if (part.status != DownloadStatus::completed)
                            m_repository->storage().deleteTemporaryFile(part);
                    }
                }
            }
        } catch (...) {
            error = std::current_exception();
        }
        if (!self)
            co_return;
        if (error) {
            pump();
            std::rethrow_exception(error);
        }
        pump();
        co_return;
    }
    // Shown at once; the run deletes the unfinished bytes once it has closed their file.
    QCoro::Task<> shown = recordStop(taskId, DownloadStatus::canceled);
    pump();
    co_await waitForRun(taskId);
    if (self)
        co_await std::move(shown);
}

QCoro::Task<> DownloadManager::refuseOnMobile(QString taskId, bool force)
{
    if (force) {
        m_forced.insert(taskId);
        co_return;
    }
    if (!m_policy.wifiOnly || m_forced.contains(taskId))
        co_return;
    QPointer<DownloadManager> self(this);
    const DownloadNetworkType network = co_await m_environment->currentNetwork();
    if (self && network == DownloadNetworkType::mobile)
        throw DownloadException(mobileRefusal, DownloadErrorKind::network);
}

QCoro::Task<> DownloadManager::resume(QString taskId, bool force)
{
    QPointer<DownloadManager> self(this);
    const auto resumable = [this, &taskId] {
        if (m_controls.contains(taskId))
            return false; // its run, or a stop of it, is still under way
        const std::optional<DownloadTask> task = m_repository->task(taskId);
        return task && (isActive(task->status) || task->status == DownloadStatus::paused
                        || task->status == DownloadStatus::failed);
    };
    if (!resumable())
        co_return;
    // Queued without the user's word, it would wait unseen until the network changes.
    co_await refuseOnMobile(taskId, force);
    if (!self || !resumable())
        co_return;
    co_await m_repository->setTaskStatus(taskId, DownloadStatus::pending);
    if (!self)
        co_return;
    if (!m_queue.contains(taskId))
        m_queue.append(taskId);
    pump();
}

QCoro::Task<> DownloadManager::retry(QString taskId, bool force)
{
    QPointer<DownloadManager> self(this);
    std::optional<DownloadTask> task = m_repository->task(taskId);
    if (!task || task->status == DownloadStatus::completed)
        co_return;
    if (isActive(task->status) || task->status == DownloadStatus::paused) {
        co_await resume(taskId, force);
        co_return;
    }
    // A run that is still recording its end would take the queue entry with it.
    if (m_running.contains(taskId)) {
        co_await waitForRun(taskId);
        if (!self)
            co_return;
    }
    co_await refuseOnMobile(taskId, force);
    if (!self)
        co_return;
    task = m_repository->task(taskId);
    if (!task || (task->status != DownloadStatus::failed && task->status != DownloadStatus::canceled))
        co_return;
    QList<DownloadPartTask> parts = task->parts;
    for (DownloadPartTask &part : parts) {
        if (part.status != DownloadStatus::completed)
            part = part.copyWith({.status = DownloadStatus::pending, .errorMessage = QString()});
    }
    QCoro::Task<> partsWritten = m_repository->updateParts(taskId, std::move(parts));
    QCoro::Task<> statusWritten = m_repository->setTaskStatus(taskId, DownloadStatus::pending);
    co_await std::move(partsWritten);
    co_await std::move(statusWritten);
    if (!self)
        co_return;
    if (!m_queue.contains(taskId))
        m_queue.append(taskId);
    pump();
}

QCoro::Task<> DownloadManager::remove(QString taskId)
{
    QPointer<DownloadManager> self(this);
    m_queue.removeAll(taskId);
    m_forced.remove(taskId);
    const std::optional<DownloadTask> task = m_repository->task(taskId);
    const std::shared_ptr<Run> run = m_running.value(taskId);
    // A pause or cancel that is settling finishes first; the delete then removes what it left.
    if (run && run->control && !run->control->cancelled)
        run->control->stop(std::nullopt);
    // Gone from the list at once. The files of a run go once it has closed them: Windows deletes no open file,
    // and a failed delete went unnoticed. Until then no task of the same name may start over them.
    m_removing.insert(taskId);
    QCoro::Task<> forgotten = m_repository->deleteTask(taskId, !run);
    while (const std::shared_ptr<Run> running = m_running.value(taskId)) {
        co_await running->ended;
        if (!self)
            co_return;
    }
    if (run && task)
        m_repository->deleteFiles(*task);
    std::exception_ptr error;
    try {
        co_await std::move(forgotten);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    m_removing.remove(taskId);
    syncWakeLock();
    pump();
    if (error)
        std::rethrow_exception(error);
}

void DownloadManager::subscribeNetwork()
{
    if (m_subscribed)
        return;
    m_subscribed = true;
    connect(m_environment.get(), &DownloadEnvironment::networkChanged, this,
            [this](DownloadNetworkType type) { startDetached(onNetworkChanged(type)); });
}

QCoro::Task<> DownloadManager::onNetworkChanged(DownloadNetworkType type)
{
    ++m_networkReports;
    const DownloadNetworkType previous = m_network;
    m_network = type;
    if (type == DownloadNetworkType::mobile) {
        // The same network reported again is no change: what runs now was allowed on it.
        if (m_policy.wifiOnly && previous != DownloadNetworkType::mobile)
            co_await pauseRunning();
        else
            syncWakeLock();
        co_return;
    }
    pump(); // tasks held back for Wi-Fi may start
}

QCoro::Task<> DownloadManager::pauseRunning()
{
    QPointer<DownloadManager> self(this);
    // All stopped at once, each shown as it is stopped; then their runs are waited for.
    std::vector<QCoro::Task<>> pauses;
    const QStringList running = m_running.keys();
    for (const QString &taskId : running)
        pauses.push_back(pause(taskId));
    for (QCoro::Task<> &paused : pauses) {
        co_await std::move(paused);
        if (!self)
            co_return;
    }
    syncWakeLock();
}

QCoro::Task<> DownloadManager::updatePolicy(DownloadPolicy policy)
{
    QPointer<DownloadManager> self(this);
    m_policy = policy;
    DownloadPreferences::save(policy, m_preferences);
    if (policy.wifiOnly) {
        const DownloadNetworkType network = co_await m_environment->currentNetwork();
        if (!self)
            co_return;
        m_network = network;
        if (network == DownloadNetworkType::mobile) {
            co_await pauseRunning();
            co_return;
        }
    }
    pump();
}

QCoro::Task<std::optional<qint64>> DownloadManager::probePartSize(DownloadPartSource source)
{
    try {
        const QUrl address(source.url);
        const DownloadHeaders headers = DownloadTransport::mediaHeaders();
        const std::unique_ptr<DownloadConnection> connection = co_await m_transport->connect(address, headers, 0);
        connection->abort();
        const std::optional<qint64> total = connection->contentRangeTotal();
        if (connection->statusCode() == 206 && total && *total > 0)
            co_return *total;
        if (connection->statusCode() == 200 && connection->contentLength() > 0)
            co_return connection->contentLength();
    } catch (...) {
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<qint64>> DownloadManager::probeVideoSize(DownloadRequest request)
{
    QPointer<DownloadManager> self(this);
    std::optional<qint64> sum;
    for (const DownloadPartSource &source : std::as_const(request.parts)) {
        const std::optional<qint64> size = co_await probePartSize(source);
        if (!self)
            co_return std::nullopt;
        if (size)
            sum = sum.value_or(0) + *size;
    }
    co_return sum;
}
