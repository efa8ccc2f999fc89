/*
 * Holds the list of download tasks and takes its changes along one path: a method looks up the
 * current task, builds a changed copy, and hands it to store(), which updates the list, awaits the
 * write and then emits the signals. initialize() has to finish before other changes are made,
 * because it replaces the whole list with what it loaded and repaired. Work on the files
 * themselves goes through the storage object. Coroutines that touch members after an await keep a
 * QPointer to this object, since it may be destroyed while they are suspended.
 */
#include "core/download/download_repository.h"

#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <algorithm>
#include <vector>

namespace {

// Stable, so records that share a part number keep their relative order.
void sortByPart(QList<DownloadPartTask> &parts)
{
    std::stable_sort(parts.begin(), parts.end(),
                     [](const DownloadPartTask &a, const DownloadPartTask &b) { return a.part < b.part; });
}

// The size on disk, or the fallback when the path is empty, missing or names something other than
// a file.
qint64 fileLength(const QString &path, qint64 fallback)
{
    const QFileInfo info(path);
    return !path.isEmpty() && info.isFile() ? info.size() : fallback;
}

} // namespace

// The store is owned, but the clock is kept by reference and must outlive the repository.
DownloadRepository::DownloadRepository(DownloadStorage storage, std::unique_ptr<DownloadTaskStore> store,
                                       const Clock &clock, QObject *parent)
    : QObject(parent), m_storage(std::move(storage)), m_store(std::move(store)), m_clock(clock)
{
}

DownloadRepository::~DownloadRepository() = default;

// The iterator points into m_tasks and is good only until the list next changes, so callers take
// what they need from it before they await anything. Non-const begin() also detaches the list from
// copies already handed out, so a write through the iterator does not alter those.
QList<DownloadTask>::iterator DownloadRepository::find(const QString &taskId)
{
    return std::find_if(m_tasks.begin(), m_tasks.end(),
                        [&taskId](const DownloadTask &task) { return task.taskId == taskId; });
}

std::optional<DownloadTask> DownloadRepository::task(const QString &taskId) const
{
    for (const DownloadTask &candidate : m_tasks) {
        if (candidate.taskId == taskId)
            return candidate;
    }
    return std::nullopt;
}

// Builds the identifier from quality and video just as DownloadRequest::taskId() does, so a
// request and a lookup for the same pair meet at one task.
std::optional<DownloadTask> DownloadRepository::findTask(const QString &quality, qint64 videoId) const
{
    return task(DownloadTask::buildTaskId(quality, videoId));
}

// A record marked completed is not enough: the file is checked on disk at each call, so one that
// was deleted or cut short in the meantime gives no path.
std::optional<QString> DownloadRepository::localFileFor(int part, const QString &quality, qint64 videoId) const
{
    const std::optional<DownloadTask> found = findTask(quality, videoId);
    if (!found)
        return std::nullopt;
    const DownloadPartTask *record = found->findPart(part);
    if (!record || record->status != DownloadStatus::completed || !m_storage.verifyCompletedFile(*record))
        return std::nullopt;
    return record->filePath;
}

// The task's byte counts are always the sums over the given parts and overwrite any counts in the
// passed changes. Parts at 100 of 400 and 50 of 50 bytes make a task at 150 of 450. A part whose
// total is still 0 adds nothing to the task's total, which then covers the other parts only.
DownloadTask DownloadRepository::withParts(const DownloadTask &task, QList<DownloadPartTask> parts,
                                           DownloadTask::Changes changes) const
{
    qint64 downloaded = 0;
    qint64 total = 0;
    for (const DownloadPartTask &part : parts) {
        downloaded += part.downloadedBytes;
        total += part.totalBytes;
    }
    changes.downloadedBytes = downloaded;
    changes.totalBytes = total;
    changes.parts = std::move(parts);
    return task.copyWith(m_clock.now(), changes);
}

QList<DownloadTask> DownloadRepository::sortedTasks() const
{
    const auto byCreation = [](const DownloadTask &a, const DownloadTask &b) { return a.createdAt < b.createdAt; };
    // Tasks are added in creation order, so the list usually is in order already and goes out shared, without a
    // copy of every task for each progress record.
    if (std::is_sorted(m_tasks.cbegin(), m_tasks.cend(), byCreation))
        return m_tasks;
    QList<DownloadTask> sorted = m_tasks;
    // Tasks created at the same instant stay in list order.
    std::stable_sort(sorted.begin(), sorted.end(), byCreation);
    return sorted;
}

// Callers build the record in a local before awaiting this: GCC 12 destroys some temporaries of a co_await
// operand twice (a brace-initialised Changes holding a list, for one).
QCoro::Task<> DownloadRepository::store(DownloadTask task)
{
    // The owner may delete this object during the write. The pointer is then null, and neither
    // members nor signals may be touched.
    QPointer<DownloadRepository> self(this);
    // The list changes before the first suspension, so an operation started while this write is
    // pending builds on the new record and does not undo it.
    if (const auto known = find(task.taskId); known != m_tasks.end())
        *known = task;
    else
        m_tasks.append(task);
    // A write that throws leaves the coroutine here, ahead of both signals.
    co_await m_store->upsert(std::move(task));
    if (!self)
        co_return;
    Q_EMIT tasksChanged(sortedTasks());
    Q_EMIT changed();
}

QCoro::Task<> DownloadRepository::initialize()
{
    // The flag is set at the very end, so a load that threw can be tried again, while a finished
    // one is not repeated.
    if (m_initialized)
        co_return;
    QPointer<DownloadRepository> self(this);
    co_await m_store->init();
    if (!self)
        co_return;
    const QList<DownloadTask> stored = m_store->getAll();

    QList<DownloadTask> kept;
    // The repairs are written together: each store call takes its change at once, and the store merges
    // the writes of a moment into one.
    std::vector<QCoro::Task<>> writes;
    for (const DownloadTask &storedTask : stored) {
        // Paths are put right before anything else, because the checks and deletions below act on
        // whatever paths the parts name.
        const DownloadTask task = m_storage.confined(storedTask);
        // With no parts there is nothing to fetch or play, so the record is dropped; its folder
        // goes only if it is empty.
        if (task.parts.isEmpty()) {
            m_storage.deleteVideoDirectory(task.videoId);
            writes.push_back(m_store->remove(task.taskId));
            continue;
        }
        // These three states are kept as they were stored. Corrected paths of such a task live in
        // memory and reach the store with its next change.
        switch (task.status) {
        case DownloadStatus::paused:
        case DownloadStatus::failed:
        case DownloadStatus::canceled:
            kept.append(task);
            break;
        // No run survives a restart, so a task stored as downloading is queued again like a
        // pending one. Completed parts are skipped, and the others are compared with the files on
        // disk.
        case DownloadStatus::pending:
        case DownloadStatus::downloading: {
            QList<DownloadPartTask> parts = task.parts;
            bool allDone = true;
            // Separates a task whose missing part was found finished on disk from one whose parts
            // were all recorded as completed already. Only the first becomes completed here; the
            // second stays pending.
            bool movedUnrecorded = false;
            for (DownloadPartTask &part : parts) {
                if (part.status == DownloadStatus::completed)
                    continue;
                if (m_storage.finishedFileInPlace(part)) {
                    // Moved to its name just before the run was cut off, ahead of the record that says so.
                    const qint64 length = fileLength(part.filePath, part.totalBytes);
                    part = part.copyWith({.downloadedBytes = length,
                                          .totalBytes = length,
                                          .status = DownloadStatus::completed,
                                          .errorMessage = QString()});
                    movedUnrecorded = true;
                    continue;
                }
                allDone = false;
                // The temporary file's size counts, not the recorded progress, which may lag
                // behind it: a record of 900 bytes with a file of 1000 goes on from 1000, and a
                // missing file from 0. The known total is kept.
                part = part.copyWith({.downloadedBytes = fileLength(part.tempFilePath, 0),
                                      .status = DownloadStatus::pending,
                                      .errorMessage = QString()});
            }
            // Its last part was the one cut off: the download is done, as the run would have recorded.
            const DownloadStatus status =
                allDone && movedUnrecorded ? DownloadStatus::completed : DownloadStatus::pending;
            const DownloadTask repaired = withParts(task, parts, {.status = status, .errorMessage = QString()});
            writes.push_back(m_store->upsert(repaired));
            kept.append(repaired);
            break;
        }
        case DownloadStatus::completed: {
            QList<DownloadPartTask> parts = task.parts;
            // Counts the parts whose file still verifies. With 2 of 3 the task becomes pending and
            // only the third part is reset; with 3 of 3 it stays completed; with 0 the record is
            // removed.
            int passed = 0;
            for (DownloadPartTask &part : parts) {
                if (m_storage.verifyCompletedFile(part)) {
                    ++passed;
                    continue;
                }
                // A finished file of the wrong length would otherwise pass for the part once its total is
                // forgotten below.
                m_storage.deleteFile(part.filePath);
                // Both counts return to 0, because the old total described a file that no longer
                // passes and must not be used to judge the new one.
                part = part.copyWith({.downloadedBytes = 0,
                                      .totalBytes = 0,
                                      .status = DownloadStatus::pending,
                                      .errorMessage = QString()});
            }
            // With no usable file left the task is forgotten instead of being queued for a
            // complete new download.
            if (passed == 0) {
                m_storage.deleteVideoDirectory(task.videoId);
                writes.push_back(m_store->remove(task.taskId));
                break;
            }
            const DownloadStatus status =
                passed == parts.size() ? DownloadStatus::completed : DownloadStatus::pending;
            const DownloadTask repaired = withParts(task, parts, {.status = status, .errorMessage = QString()});
            writes.push_back(m_store->upsert(repaired));
            kept.append(repaired);
            break;
        }
        }
    }

    // The writes are awaited in turn, and the object may vanish during any of them. One that
    // throws ends the load here, before m_tasks is set or an orphan file is deleted.
    for (QCoro::Task<> &write : writes) {
        co_await std::move(write);
        if (!self)
            co_return;
    }

    m_tasks = kept;
    // A list that was not read whole may not name every file that belongs to the user.
    if (m_store->loadedCleanly())
        m_storage.removeOrphanFiles(kept, m_store->setAsideLists());
    m_initialized = true;
    Q_EMIT tasksChanged(sortedTasks());
}

// Both paths are derived from the same video, part, quality and address, so they differ only in
// the temporary suffix. Asking the storage for them also creates the video's folder.
DownloadPartTask DownloadRepository::newPart(const DownloadRequest &request, const DownloadPartSource &source) const
{
    DownloadPartTask part;
    part.part = source.part;
    part.sourceUrl = source.url;
    part.filePath = m_storage.filePathFor(request.videoId, source.part, request.quality, source.url);
    part.tempFilePath = m_storage.tempFilePathFor(request.videoId, source.part, request.quality, source.url);
    return part;
}

// There are four outcomes: a new task, an existing one extended by new parts, a failed or canceled
// one queued again, or the existing task returned as it is. The first three are stored before the
// result is returned.
QCoro::Task<DownloadTask> DownloadRepository::createTask(DownloadRequest request)
{
    const QString taskId = request.taskId();
    const std::optional<DownloadTask> existing = task(taskId);

    // One part per part number; the first source of a number counts.
    QList<DownloadPartTask> added;
    // For a task that already has part 1, a request naming parts 1, 2, 2 and 3 adds part 2 from
    // its first source and part 3; the known part 1 keeps its old address.
    for (const DownloadPartSource &source : std::as_const(request.parts)) {
        const bool known = (existing && existing->findPart(source.part))
            || std::any_of(added.cbegin(), added.cend(),
                           [&source](const DownloadPartTask &part) { return part.part == source.part; });
        if (!known)
            added.append(newPart(request, source));
    }

    DownloadTask result;
    if (!existing) {
        const QDateTime now = m_clock.now();
        result.taskId = taskId;
        result.videoId = request.videoId;
        result.title = request.title;
        result.cover = request.cover;
        result.quality = request.quality;
        result.qualityLabel = request.qualityLabel;
        result.createdAt = now;
        result.updatedAt = now;
        sortByPart(added);
        result.parts = added;
    } else if (!added.isEmpty()) {
        // Earlier parts keep their status and progress. The task becomes pending whatever state it
        // was in, since it now has parts still to fetch.
        QList<DownloadPartTask> parts = existing->parts + added;
        sortByPart(parts);
        result = withParts(*existing, parts, {.status = DownloadStatus::pending, .errorMessage = QString()});
    } else if (existing->status == DownloadStatus::failed || existing->status == DownloadStatus::canceled) {
        // Completed parts stay completed, and the others keep their byte counts, so the progress
        // made before the failure or cancellation is not forgotten.
        QList<DownloadPartTask> parts = existing->parts;
        for (DownloadPartTask &part : parts) {
            if (part.status != DownloadStatus::completed)
                part = part.copyWith({.status = DownloadStatus::pending, .errorMessage = QString()});
        }
        result = withParts(*existing, parts, {.status = DownloadStatus::pending, .errorMessage = QString()});
    } else {
        // Pending, downloading, paused or completed with nothing new: no write is made and no
        // signal is sent.
        co_return *existing;
    }
    // The copy is given away to store(), while result is still needed for the return value.
    DownloadTask stored = result;
    co_await store(std::move(stored));
    co_return result;
}

// Replaces the whole part list and recomputes the sums, but leaves the task's own status alone; a
// part absent from the given list is lost from the record.
QCoro::Task<> DownloadRepository::updateParts(QString taskId, QList<DownloadPartTask> parts)
{
    const auto current = find(taskId);
    if (current == m_tasks.end())
        co_return;
    DownloadTask changed = withParts(*current, std::move(parts));
    co_await store(std::move(changed));
}

// Sets the counts of one part, while the speed belongs to the whole task. Each call goes through
// store(), so it makes a store write and sends both signals.
QCoro::Task<> DownloadRepository::updatePartProgress(QString taskId, int part, qint64 downloadedBytes,
                                                     qint64 totalBytes, double speed)
{
    const auto current = find(taskId);
    if (current == m_tasks.end() || !current->findPart(part))
        co_return;
    // The edit is made on a copy; m_tasks itself changes only inside store().
    QList<DownloadPartTask> parts = current->parts;
    for (DownloadPartTask &record : parts) {
        if (record.part == part)
            record = record.copyWith({.downloadedBytes = downloadedBytes, .totalBytes = totalBytes});
    }
    DownloadTask changed = withParts(*current, std::move(parts), {.speedBytesPerSecond = speed});
    co_await store(std::move(changed));
}

QCoro::Task<> DownloadRepository::setPartStatus(QString taskId, int part)
{
    const auto current = find(taskId);
    if (current == m_tasks.end() || !current->findPart(part))
        co_return;
    QList<DownloadPartTask> parts = current->parts;
    for (DownloadPartTask &record : parts) {
        if (record.part == part)
            record = record.copyWith({.status = DownloadStatus::downloading, .errorMessage = QString()});
    }
    // No byte count changes here, so the sums need not be computed again by withParts().
    DownloadTask changed = current->copyWith(m_clock.now(), {.parts = std::move(parts)});
    co_await store(std::move(changed));
}

// Touches only the task; its parts keep their own status. Leaving out the message clears an
// earlier error.
QCoro::Task<> DownloadRepository::setTaskStatus(QString taskId, DownloadStatus status, QString errorMessage)
{
    const auto current = find(taskId);
    if (current == m_tasks.end())
        co_return;
    DownloadTask changed = current->copyWith(m_clock.now(), {.status = status, .errorMessage = errorMessage});
    co_await store(std::move(changed));
}

// The file is moved first and the record changed afterwards. If the move throws, the record still
// says what is true on disk; if the program stops between the two, initialize() finds the finished
// file in place and marks the part completed.
QCoro::Task<std::optional<DownloadTask>> DownloadRepository::completePart(QString taskId, int part)
{
    const auto current = find(taskId);
    if (current == m_tasks.end())
        co_return std::nullopt;
    const DownloadPartTask *record = current->findPart(part);
    if (!record)
        co_return std::nullopt;
    m_storage.completeFile(*record);

    QList<DownloadPartTask> parts = current->parts;
    for (DownloadPartTask &candidate : parts) {
        if (candidate.part == part)
            candidate = candidate.copyWith({.status = DownloadStatus::completed});
    }
    const bool allDone = std::all_of(parts.cbegin(), parts.cend(), [](const DownloadPartTask &candidate) {
        return candidate.status == DownloadStatus::completed;
    });
    // The status stays unset unless the last part is done, so a task with parts remaining keeps
    // the state it has.
    DownloadTask::Changes changes{.errorMessage = QString(), .speedBytesPerSecond = 0.0};
    if (allDone) {
        // At the end the sizes on disk replace the counted bytes of each part.
        // verifyCompletedFile() later compares the file with this total, so a total that differed
        // would make a good file fail. A file that cannot be found falls back to its downloaded
        // count.
        for (DownloadPartTask &candidate : parts) {
            const qint64 length = fileLength(candidate.filePath, candidate.downloadedBytes);
            candidate = candidate.copyWith({.downloadedBytes = length, .totalBytes = length});
        }
        changes.status = DownloadStatus::completed;
    }
    const DownloadTask completed = withParts(*current, std::move(parts), changes);
    DownloadTask stored = completed;
    co_await store(std::move(stored));
    co_return completed;
}

// Sources are matched to parts by part number, and those for a part the task does not have are
// ignored.
QCoro::Task<bool> DownloadRepository::updatePartSources(QString taskId, QList<DownloadPartSource> sources)
{
    const auto current = find(taskId);
    if (current == m_tasks.end() || sources.isEmpty())
        co_return false;
    // A later source of a part replaces an earlier one.
    QHash<int, QString> addresses;
    for (const DownloadPartSource &source : std::as_const(sources))
        addresses.insert(source.part, source.url);
    bool changed = false;
    QList<DownloadPartTask> parts = current->parts;
    for (DownloadPartTask &part : parts) {
        // value() gives an empty string for a part without a new source, so the emptiness test
        // covers both that case and an empty address.
        const QString address = addresses.value(part.part);
        if (!address.isEmpty() && address != part.sourceUrl) {
            part = part.copyWith({.sourceUrl = address});
            changed = true;
        }
    }
    // With nothing changed there is no write and no signal.
    if (changed)
        co_await updateParts(taskId, std::move(parts));
    co_return changed;
}

// The files go first, because the folder can be removed only once it is empty.
void DownloadRepository::deleteFiles(const DownloadTask &task) const
{
    for (const DownloadPartTask &part : task.parts)
        m_storage.deletePartFiles(part);
    m_storage.deleteVideoDirectory(task.videoId);
}

// An unknown identifier is still removed from the store, and both signals are still sent.
QCoro::Task<> DownloadRepository::deleteTask(QString taskId, bool withFiles)
{
    QPointer<DownloadRepository> self(this);
    if (const auto current = find(taskId); current != m_tasks.end()) {
        // The files are deleted before the erase, which invalidates the iterator that names them.
        if (withFiles)
            deleteFiles(*current);
        // Erased before the await, so progress that arrives during the removal finds no task and
        // is dropped.
        m_tasks.erase(current);
    }
    co_await m_store->remove(taskId);
    if (!self)
        co_return;
    Q_EMIT tasksChanged(sortedTasks());
    Q_EMIT changed();
}

// Measured on disk at each call, not summed from the task records.
qint64 DownloadRepository::usedSpaceBytes() const
{
    return m_storage.usedSpaceBytes();
}
