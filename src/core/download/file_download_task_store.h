#pragma once

#include "core/common/clock.h"
#include "core/download/download_task_store.h"

#include <QByteArray>
#include <QThreadPool>

// The task list as one JSON array in a file, by default "kelvu_downloads.json" in the application-support
// folder. Every change rewrites the file whole and atomically, on a writer thread of its own, one write
// after the other.
//
// What was stored is never overwritten unread: a file that cannot be parsed is renamed aside with
// ".corrupt-<time>", and one whose entries could not all be read is copied aside before the first rewrite.
// A file "<name>.tmp" left by an interrupted write of older versions is read when the file itself is missing.
class FileDownloadTaskStore final : public DownloadTaskStore
{
public:
    static QString defaultFilePath();

    explicit FileDownloadTaskStore(QString filePath = defaultFilePath(), const Clock &clock = Clock::system());
    ~FileDownloadTaskStore() override;

    QString filePath() const { return m_filePath; }

    QCoro::Task<> init() override;
    QList<DownloadTask> getAll() const override;
    QCoro::Task<> upsert(DownloadTask task) override;
    QCoro::Task<> remove(QString taskId) override;
    bool loadedCleanly() const override;

private:
    void read();
    void setAside(const QString &source, bool keepSource);
    bool hasSetAsideFiles() const;
    QCoro::Task<> persist();

    QString m_filePath;
    const Clock &m_clock;
    QList<DownloadTask> m_tasks;
    bool m_loaded = false;
    bool m_readWhole = false;
    QThreadPool m_writer;
};
