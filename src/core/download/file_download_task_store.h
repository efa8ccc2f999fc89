#pragma once

#include "core/common/clock.h"
#include "core/download/download_task_store.h"
#include "core/download/task_file_writer.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QThreadPool>
#include <chrono>
#include <memory>

// The task list as one JSON array in a file, by default "kelvu_downloads.json" in the application-support
// folder. Every change rewrites the file whole and atomically, on a writer thread of its own, one write
// after the other.
//
// Writes are cheap to ask for: at most one starts per window (minimumWriteInterval from the start of the one
// before), carrying every change asked for until it starts, and none starts while nothing changed. So a
// stream of progress records and part completions costs a few rewrites a second, and the file always ends
// in the latest state. Each caller completes when a write holding its change has finished, and sees that
// write's error.
//
// A write replaces the list only once every byte is known to be in the temporary, and the list is read back
// after the replacement; when it does not hold those bytes, the previous list, kept as a hard link
// "<name>.previous" meanwhile, is put back. A failed write leaves the previous list on disk, and the next
// change writes the whole state again.
//
// What was stored is never overwritten unread: a file that cannot be parsed is renamed aside with
// ".corrupt-<time>", and one whose entries could not all be read is copied aside before the first rewrite.
// A file "<name>.tmp" left by an interrupted write of older versions is read when the file itself is missing.
// At the first read, temporaries that an interrupted write left ("<name>.XXXXXX", six letters, as QSaveFile
// names them) are removed, and a kept previous list is put back when the list itself is unreadable.
class FileDownloadTaskStore final : public DownloadTaskStore
{
public:
    static QString defaultFilePath();

    explicit FileDownloadTaskStore(QString filePath = defaultFilePath(), const Clock &clock = Clock::system(),
                                   std::chrono::milliseconds minimumWriteInterval = std::chrono::milliseconds(250),
                                   TaskFileWriter::Factory writer = &TaskFileWriter::saveFile);
    // Writes what is still waiting before it goes, as it does when the application quits: the process-wide
    // manager, and so its store, is never destroyed.
    ~FileDownloadTaskStore() override;

    QString filePath() const { return m_filePath; }
    // How often the file was rewritten so far.
    int writeCount() const { return m_writeCount; }
    // The bytes of those rewrites.
    qint64 writtenBytes() const { return m_writtenBytes; }

    QCoro::Task<> init() override;
    QList<DownloadTask> getAll() const override;
    QCoro::Task<> upsert(DownloadTask task) override;
    QCoro::Task<> remove(QString taskId) override;
    bool loadedCleanly() const override;
    QList<QByteArray> setAsideLists() const override;

private:
    void read();
    void removeLeftovers();
    void setAside(const QString &source, bool keepSource);
    QCoro::Task<> persist();
    QCoro::Task<> drain();
    // The write that waits for its window, made now, once the one in flight has landed.
    void writeWaitingNow();
    QByteArray snapshot() const;

    struct WriteBatch;

    QString m_filePath;
    const Clock &m_clock;
    std::chrono::milliseconds m_minimumWriteInterval;
    TaskFileWriter::Factory m_openWriter;
    QList<DownloadTask> m_tasks;
    bool m_loaded = false;
    bool m_readWhole = false;
    QThreadPool m_writer;
    std::shared_ptr<WriteBatch> m_next; // the write that waits for the one in flight
    bool m_draining = false;
    QElapsedTimer m_lastWrite;
    int m_writeCount = 0;
    qint64 m_writtenBytes = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    QMetaObject::Connection m_quitting;
};
