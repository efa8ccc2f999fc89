#pragma once

#include "core/common/clock.h"
#include "core/download/download_part_source.h"
#include "core/download/download_request.h"
#include "core/download/download_storage.h"
#include "core/download/download_task.h"
#include "core/download/download_task_store.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

// The download tasks in memory and the only writer of their store. Every change starts from the current
// record (a task identifier only names it), is in memory before it is written, and is published once the
// write succeeded; a failed write fails the caller and publishes nothing. An operation on a task that is
// gone does nothing, so a late record never brings a deleted task back.
class DownloadRepository : public QObject
{
    Q_OBJECT

public:
    DownloadRepository(DownloadStorage storage, std::unique_ptr<DownloadTaskStore> store,
                       const Clock &clock = Clock::system(), QObject *parent = nullptr);
    ~DownloadRepository() override;

    // Loads the list, repairs it against the files, deletes orphan part files (only when the stored list was
    // read whole) and publishes the list once, without changed().
    QCoro::Task<> initialize();

    // In map order: restored tasks in file order, new ones at the end.
    QList<DownloadTask> tasks() const { return m_tasks; }
    std::optional<DownloadTask> task(const QString &taskId) const;
    std::optional<DownloadTask> findTask(const QString &quality, qint64 videoId) const;
    // The file of a completed part that still verifies, whatever its task's state.
    std::optional<QString> localFileFor(int part, const QString &quality, qint64 videoId) const;

    // Creates the task of a request, or extends it with the parts it lacks; a failed or canceled task with
    // nothing new is made pending again. The request's title, cover and label never change a task.
    QCoro::Task<DownloadTask> createTask(DownloadRequest request);
    QCoro::Task<> updateParts(QString taskId, QList<DownloadPartTask> parts);
    QCoro::Task<> updatePartProgress(QString taskId, int part, qint64 downloadedBytes, qint64 totalBytes,
                                     double speed = 0);
    // Marks the part downloading and clears its error.
    QCoro::Task<> setPartStatus(QString taskId, int part);
    QCoro::Task<> setTaskStatus(QString taskId, DownloadStatus status, QString errorMessage = QString());
    // Moves the part's file to its final name (DownloadFileError when that fails) and marks it completed;
    // the task completes with its last part. None when the task or part is gone.
    QCoro::Task<std::optional<DownloadTask>> completePart(QString taskId, int part);
    // Takes the non-empty addresses that differ, the first source of a part counting; true when any part
    // changed.
    QCoro::Task<bool> updatePartSources(QString taskId, QList<DownloadPartSource> sources);
    // The record goes from memory at once; its files with it, unless the caller deletes them later (a run may
    // still hold one open).
    QCoro::Task<> deleteTask(QString taskId, bool withFiles = true);
    void deleteFiles(const DownloadTask &task) const;

    qint64 usedSpaceBytes() const;
    const DownloadStorage &storage() const { return m_storage; }

Q_SIGNALS:
    // The task stream: every list after a change, oldest first by creation time.
    void tasksChanged(const QList<DownloadTask> &tasks);
    // The change notifier.
    void changed();

private:
    QList<DownloadTask>::iterator find(const QString &taskId);
    DownloadPartTask newPart(const DownloadRequest &request, const DownloadPartSource &source) const;
    DownloadTask withParts(const DownloadTask &task, QList<DownloadPartTask> parts,
                           DownloadTask::Changes changes = {}) const;
    QCoro::Task<> store(DownloadTask task);
    QList<DownloadTask> sortedTasks() const;

    DownloadStorage m_storage;
    std::unique_ptr<DownloadTaskStore> m_store;
    const Clock &m_clock;
    QList<DownloadTask> m_tasks;
    bool m_initialized = false;
};
