#pragma once

#include "core/download/download_task.h"
#include "features/download/download_task_list_model.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <optional>

class DownloadManager;

// The download page's and the download settings page's view of the engine: the task list split into the
// two tabs, the finished count and the space the downloads take, and the actions passed on to the manager.
//
// The engine publishes a list for every progress record, hundreds a second on a fast line. The controller
// keeps only the latest and applies it at most every applyInterval, row by row; the space is measured after
// an applied list, one count at a time, with one more queued when lists came meanwhile.
class DownloadController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("features/download/download_task_list_model.h")
    // The engine; the process-wide manager when unset. Set before start().
    Q_PROPERTY(QObject *manager READ managerObject WRITE setManagerObject NOTIFY managerChanged FINAL)
    // Pending, downloading and paused tasks, and those that failed or were cancelled, which the card offers
    // to retry or delete.
    Q_PROPERTY(DownloadTaskListModel *activeTasks READ activeModel CONSTANT FINAL)
    Q_PROPERTY(DownloadTaskListModel *completedTasks READ completedModel CONSTANT FINAL)
    Q_PROPERTY(int activeCount READ activeCount NOTIFY changed FINAL)
    Q_PROPERTY(int completedCount READ completedCount NOTIFY changed FINAL)
    Q_PROPERTY(qint64 usedBytes READ usedBytes NOTIFY changed FINAL)
    Q_PROPERTY(QString usedText READ usedText NOTIFY changed FINAL)
    // The list is being read for the first time.
    Q_PROPERTY(bool loading READ loading NOTIFY changed FINAL)
    Q_PROPERTY(QString error READ error NOTIFY changed FINAL)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed FINAL)
    Q_PROPERTY(int applyInterval READ applyIntervalMs WRITE setApplyIntervalMs NOTIFY managerChanged FINAL)

public:
    static constexpr std::chrono::milliseconds defaultApplyInterval{250};

    explicit DownloadController(QObject *parent = nullptr);
    explicit DownloadController(DownloadManager *manager, QObject *parent = nullptr);
    ~DownloadController() override;

    DownloadManager &manager() const;
    QObject *managerObject() const;
    void setManagerObject(QObject *manager);
    int applyIntervalMs() const { return int(m_applyInterval.count()); }
    void setApplyIntervalMs(int msecs);

    // Subscribes to the engine, waits until it has restored its list and takes that list; once. After a
    // failure, the next call tries again.
    QCoro::Task<> initialize();
    Q_INVOKABLE void start();
    // The error view's "重试".
    Q_INVOKABLE void reload() { start(); }

    // The list applied last, oldest first.
    const QList<DownloadTask> &tasks() const { return m_tasks; }
    QList<DownloadTask> activeTasks() const { return m_active->items(); }
    QList<DownloadTask> completedTasks() const { return m_completed->items(); }
    std::optional<DownloadTask> task(const QString &taskId) const;
    bool initialized() const { return m_initialized; }

    DownloadTaskListModel *activeModel() const { return m_active; }
    DownloadTaskListModel *completedModel() const { return m_completed; }
    int activeCount() const { return int(m_active->items().size()); }
    int completedCount() const { return int(m_completed->items().size()); }
    qint64 usedBytes() const { return m_usedBytes; }
    QString usedText() const;
    bool loading() const { return m_loading; }
    QString error() const { return m_error.value_or(QString()); }
    bool hasError() const { return m_error.has_value(); }

    // The manager's own actions. What an action changes shows at once, without the wait for the task file
    // and the coalescing of lists.
    QCoro::Task<> pause(QString taskId);
    QCoro::Task<> resume(QString taskId, bool force = false);
    QCoro::Task<> retry(QString taskId, bool force = false);
    QCoro::Task<> cancel(QString taskId);
    QCoro::Task<> remove(QString taskId);
    // Deletes one after the other in the given order; the first failure ends it and passes on.
    QCoro::Task<> deleteMany(QStringList taskIds);

    // Stops following the engine; nothing changes afterwards.
    void dispose();

Q_SIGNALS:
    void managerChanged();
    void changed();

private:
    void onTasks(const QList<DownloadTask> &tasks);
    void scheduleApply();
    void applyPending();
    void applyTasks(QList<DownloadTask> tasks);
    QCoro::Task<> followed(QCoro::Task<> action);
    void applyLatest();
    void refreshSpace();
    QCoro::Task<> measureSpace();

    QPointer<DownloadManager> m_manager;
    std::chrono::milliseconds m_applyInterval = defaultApplyInterval;
    DownloadTaskListModel *m_active;
    DownloadTaskListModel *m_completed;
    QList<DownloadTask> m_tasks;
    std::optional<QList<DownloadTask>> m_pending;
    QTimer m_applyTimer;
    QElapsedTimer m_sinceApply;
    QMetaObject::Connection m_subscription;
    qint64 m_usedBytes = 0;
    bool m_measuring = false;
    bool m_measureAgain = false;
    bool m_initialized = false;
    bool m_initializing = false;
    bool m_loading = true;
    bool m_disposed = false;
    std::optional<QString> m_error;
};
