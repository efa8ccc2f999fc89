#pragma once

#include "core/common/clock.h"
#include "core/download/download_environment.h"
#include "core/download/download_part_downloader.h"
#include "core/download/download_part_source.h"
#include "core/download/download_policy.h"
#include "core/download/download_repository.h"
#include "core/download/download_request.h"
#include "core/download/download_task.h"
#include "core/download/download_task_control.h"
#include "core/download/download_transport.h"
#include "core/download/http_client_download_transport.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class PreferenceStore;
class WakeLock;

// The process-wide download engine and the only way into it. It keeps a first-in-first-out queue of tasks,
// runs at most policy().maxConcurrent of them at a time (the parts of one task one after the other), holds
// the wake lock while anything may run, and carries out pause, resume, cancel, retry and delete.
//
// Under Wi-Fi only on a mobile network, queued tasks wait unless they were queued with force in this run;
// they start once the network is no longer mobile. Running tasks pause when the network turns mobile. What the
// user queues there (enqueue, resume, retry) is refused unless forced, so that the caller asks first.
class DownloadManager : public QObject
{
    Q_OBJECT

public:
    // Finds a video's part addresses for a quality key; set by the entry point.
    using PartSourceResolver = std::function<QCoro::Task<QList<DownloadPartSource>>(qint64 videoId, QString quality)>;

    struct Settings
    {
        DownloadTimings timings;
        DownloadLimits limits;
        // For the manager's own transport: the 15-second connection limit and the 30-second silence limit.
        DownloadTransportSettings transport;
    };

    // What the manager works with. Whatever is left empty gets what the process-wide manager uses: the HTTP
    // transport, the task file in the support folder, the registered "connectivity" and "wake_lock" services
    // (else the desktop ones), the shared preference store and the system clock.
    struct Dependencies
    {
        std::unique_ptr<DownloadTransport> transport;
        std::unique_ptr<DownloadRepository> repository;
        std::unique_ptr<DownloadEnvironment> environment;
        WakeLock *wakeLock = nullptr; // not owned
        PreferenceStore *preferences = nullptr;
        const Clock *clock = nullptr;
        Settings settings;
    };

    // Created on first use and alive for the whole run.
    static DownloadManager &instance();

    explicit DownloadManager(Dependencies dependencies, QObject *parent = nullptr);
    // Stops every run where it stands, as the end of the process would; nothing more is written for them.
    ~DownloadManager() override;

    // Asked at the start of every run and once after a refused (403) or expired (404) address. An empty
    // list, a failure or no resolver leaves the addresses as they are.
    PartSourceResolver partSourceResolver;

    // Wi-Fi only and two at a time until initialize() has loaded the stored policy.
    DownloadPolicy policy() const { return m_policy; }

    // Loads the policy, restores the tasks, queues those that were pending or downloading, starts watching
    // the network and starts the queue. Once; a caller that comes while it runs waits for the same one, and
    // after a failure the next call tries again.
    QCoro::Task<> initialize();

    // Creates or extends the task of a request and queues it; gives the task's identifier, also when
    // nothing was queued. Refuses a request without parts, and under Wi-Fi only on a mobile network one
    // without force, creating nothing.
    QCoro::Task<QString> enqueue(DownloadRequest request, bool force = false);

    std::optional<DownloadTask> findTask(const QString &quality, qint64 videoId) const;
    // In the repository's order.
    QList<DownloadTask> getTasks() const;
    // The file of a finished part that still verifies.
    std::optional<QString> localFileFor(int part, const QString &quality, qint64 videoId) const;
    // Counted off the UI thread.
    QCoro::Task<qint64> usedSpaceBytes() const;

    // The actions do nothing, and do not fail, for an identifier of no task. pause and cancel complete
    // once the task's run has ended; remove once the run has closed the task's files and they are deleted.
    QCoro::Task<> pause(QString taskId);
    // Under Wi-Fi only on a mobile network, resume and retry without force refuse, as enqueue does, a task
    // that would wait there, leaving it as it was; with force (the user's confirmation) it runs on it.
    QCoro::Task<> resume(QString taskId, bool force = false);
    QCoro::Task<> cancel(QString taskId);
    QCoro::Task<> retry(QString taskId, bool force = false);
    QCoro::Task<> remove(QString taskId);

    // Takes effect at once and is saved; Wi-Fi only on a mobile network pauses the running tasks.
    QCoro::Task<> updatePolicy(DownloadPolicy policy);

    // The summed sizes the servers announce for the request's parts; none when no part announced one.
    QCoro::Task<std::optional<qint64>> probeVideoSize(DownloadRequest request);
    QCoro::Task<std::optional<qint64>> probePartSize(DownloadPartSource source);

Q_SIGNALS:
    // Every task list after a change, oldest first by creation time; there is no initial list.
    void tasksChanged(const QList<DownloadTask> &tasks);

private:
    struct Run;
    struct Initialization;

    std::shared_ptr<DownloadTaskControl> controlFor(const QString &taskId);
    void discardControl(const QString &taskId, const std::shared_ptr<DownloadTaskControl> &control);
    bool isHeld(const QString &taskId) const;
    void pump();
    void syncWakeLock();
    void subscribeNetwork();
    QCoro::Task<> waitForRun(QString taskId);
    // Refuses what the Wi-Fi-only rule would hold back on the network of now, as enqueue does, unless forced:
    // a forced task may run on a mobile network from then on.
    QCoro::Task<> refuseOnMobile(QString taskId, bool force);

    QCoro::Task<> runTask(QString taskId, std::shared_ptr<Run> run);
    QCoro::Task<> markStopped(QString taskId, std::shared_ptr<DownloadTaskControl> control);
    QCoro::Task<> recordStop(QString taskId, DownloadStatus status);
    QCoro::Task<> upsertPartsAndStatus(QString taskId, QList<DownloadPartTask> parts, DownloadStatus status);
    QCoro::Task<> markTaskFailed(QString taskId, QString message);
    QCoro::Task<bool> refreshPartSources(QString taskId, std::shared_ptr<DownloadTaskControl> control);
    QCoro::Task<> onNetworkChanged(DownloadNetworkType type);
    QCoro::Task<> pauseRunning();

    const Clock &m_clock;
    PreferenceStore &m_preferences;
    Settings m_settings;
    std::unique_ptr<DownloadTransport> m_transport;
    std::unique_ptr<DownloadRepository> m_repository;
    std::unique_ptr<DownloadEnvironment> m_environment;
    std::unique_ptr<WakeLock> m_ownWakeLock;
    QPointer<WakeLock> m_wakeLock;
    std::unique_ptr<DownloadPartDownloader> m_downloader;

    DownloadPolicy m_policy;
    QHash<QString, std::shared_ptr<DownloadTaskControl>> m_controls;
    QHash<QString, std::shared_ptr<Run>> m_running;
    QStringList m_queue;
    QSet<QString> m_forced; // queued with the user's confirmation in this run
    QSet<QString> m_removing; // being deleted: their runs end, then their files go
    DownloadNetworkType m_network = DownloadNetworkType::unknown;
    quint64 m_networkReports = 0;
    std::shared_ptr<Initialization> m_initialization; // while initialize() runs
    bool m_initialized = false;
    bool m_subscribed = false;
    bool m_wakeLockHeld = false;
};
