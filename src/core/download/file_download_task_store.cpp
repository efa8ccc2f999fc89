#include "core/download/file_download_task_store.h"

#include "core/common/app_paths.h"
#include "core/common/json.h"
#include "core/common/kelvu_error.h"
#include "core/download/disk_space.h"
#include "core/download/download_exception.h"

#include "core/common/detached_task.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QRegularExpression>
#include <coroutine>
#include <memory>
#include <utility>
#include <vector>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <cstdio>
#include <unistd.h>
#endif

namespace {

QString temporaryPath(const QString &filePath)
{
    return filePath + QStringLiteral(".tmp");
}

QString keptCopyPath(const QString &filePath)
{
    return filePath + QStringLiteral(".previous");
}

QString corruptPrefix(const QString &filePath)
{
    return QFileInfo(filePath).fileName() + QStringLiteral(".corrupt-");
}

QString saveFailure(const QString &cause)
{
    return QStringLiteral("下载列表保存失败：") + cause;
}

std::optional<QByteArray> readWhole(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

bool holdsList(const QString &path)
{
    const std::optional<QByteArray> bytes = readWhole(path);
    const std::optional<Json> parsed = bytes ? JsonText::parse(*bytes) : std::nullopt;
    return parsed && parsed->is_array();
}

// Puts one file in the place of another in one step, as a rename over an existing file does.
bool replaceFile(const QString &from, const QString &to)
{
#ifdef Q_OS_WIN
    return MoveFileExW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(from).utf16()),
                       reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(to).utf16()),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
#else
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
#endif
}

// A second name for the file's bytes costs no space, which a full disk may not have for a copy.
bool keepCopy(const QString &from, const QString &to)
{
#ifdef Q_OS_WIN
    if (CreateHardLinkW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(to).utf16()),
                        reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(from).utf16()), nullptr))
        return true;
#else
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
#endif
    return QFile::copy(from, to);
}

// Runs on the writer thread: the text goes to a temporary file that replaces the list only once every byte
// of it is there, and the list is read back afterwards. Gives the error text, empty on success.
QString writeWhole(const QString &filePath, const QByteArray &text, const TaskFileWriter::Factory &openWriter)
{
    const QString folder = QFileInfo(filePath).absolutePath();
    if (!QDir().mkpath(folder))
        return saveFailure(QStringLiteral("无法创建文件夹 ") + QDir::toNativeSeparators(folder));
    const auto cause = [&](const TaskFileWriter &file, const QString &fallback = QStringLiteral("未知错误")) {
        return DiskSpace::explainWriteFailure(file.error(), file.errorString(), folder, text.size(),
                                              &DiskSpace::available, fallback)
            .cause;
    };

    const std::unique_ptr<TaskFileWriter> file = openWriter(filePath);
    if (!file->open())
        return saveFailure(cause(*file));
    qint64 written = 0;
    while (written < text.size()) {
        const qint64 step = file->write(QByteArrayView(text).sliced(written));
        if (step <= 0)
            break;
        written += step;
    }
    // Buffered bytes count only once flushed: Qt's commit() ignores a failing last flush and puts the
    // empty temporary in the list's place.
    if (written != text.size() || !file->flush() || file->size() != text.size()) {
        const QString failure = saveFailure(cause(*file));
        file->cancel();
        return failure;
    }

    const QString kept = keptCopyPath(filePath);
    QFile::remove(kept);
    const bool hadList = QFileInfo::exists(filePath);
    const bool keptList = hadList && keepCopy(filePath, kept);
    if (!file->commit()) {
        const QString failure = saveFailure(cause(*file));
        QFile::remove(kept);
        return failure;
    }
    if (readWhole(filePath) != text) {
        // The previous list goes back; without one, no list is better than a wrong one.
        if (keptList)
            replaceFile(kept, filePath);
        else if (!hadList)
            QFile::remove(filePath);
        return saveFailure(cause(*file, QStringLiteral("写入的内容不完整")));
    }
    QFile::remove(kept);
    // An older version's interrupted write must never be read once the list itself is current.
    if (QFileInfo::exists(temporaryPath(filePath)))
        QFile::remove(temporaryPath(filePath));
    return QString();
}

QByteArray serialized(const QList<DownloadTask> &tasks)
{
    Json maps = Json::array();
    for (const DownloadTask &task : tasks)
        maps.push_back(task.toMap());
    return JsonText::dumpUtf8(maps);
}

// What a write on the writer thread gives back.
struct Written
{
    QString error; // empty on success
    qint64 bytes = 0;
};

} // namespace

// The callers whose changes one write carries; they resume when it has finished.
struct FileDownloadTaskStore::WriteBatch
{
    bool done = false;
    QString error;
    std::vector<std::coroutine_handle<>> waiters;

    void finish(const QString &result)
    {
        error = result;
        done = true;
        for (std::coroutine_handle<> waiter : std::exchange(waiters, {}))
            waiter.resume();
    }

    auto operator co_await()
    {
        struct Awaiter
        {
            WriteBatch &batch;
            bool await_ready() const noexcept { return batch.done; }
            void await_suspend(std::coroutine_handle<> handle) { batch.waiters.push_back(handle); }
            QString await_resume() const { return batch.error; }
        };
        return Awaiter{*this};
    }
};

QString FileDownloadTaskStore::defaultFilePath()
{
    return QDir(AppPaths::supportDir()).filePath(QStringLiteral("kelvu_downloads.json"));
}

FileDownloadTaskStore::FileDownloadTaskStore(QString filePath, const Clock &clock,
                                             std::chrono::milliseconds minimumWriteInterval,
                                             TaskFileWriter::Factory writer)
    : m_filePath(std::move(filePath)),
      m_clock(clock),
      m_minimumWriteInterval(minimumWriteInterval),
      m_openWriter(std::move(writer))
{
    // One thread, so writes land in the order they were asked for.
    m_writer.setMaxThreadCount(1);
    // A pause or a delete in the last moment before the window closed would otherwise come back at the next
    // start.
    if (QCoreApplication *application = QCoreApplication::instance())
        m_quitting = QObject::connect(application, &QCoreApplication::aboutToQuit, application,
                                      [this] { writeWaitingNow(); });
}

FileDownloadTaskStore::~FileDownloadTaskStore()
{
    QObject::disconnect(m_quitting);
    *m_alive = false;
    writeWaitingNow();
}

void FileDownloadTaskStore::writeWaitingNow()
{
    m_writer.waitForDone();
    if (!m_next)
        return;
    const std::shared_ptr<WriteBatch> batch = std::exchange(m_next, {});
    const QByteArray text = snapshot();
    const QString error = writeWhole(m_filePath, text, m_openWriter);
    m_lastWrite.start();
    ++m_writeCount;
    m_writtenBytes += text.size();
    // Its callers may be going away together with this store: they resume later, from the event loop.
    if (QCoreApplication *application = QCoreApplication::instance())
        QMetaObject::invokeMethod(application, [batch, error] { batch->finish(error); }, Qt::QueuedConnection);
    else
        batch->finish(error);
}

QCoro::Task<> FileDownloadTaskStore::init()
{
    if (!m_loaded)
        read();
    co_return;
}

void FileDownloadTaskStore::removeLeftovers()
{
    const QFileInfo list(m_filePath);
    const QRegularExpression temporary(u'^' + QRegularExpression::escape(list.fileName())
                                       + QStringLiteral("\\.[A-Za-z]{6}$"));
    const QFileInfoList files = QDir(list.absolutePath()).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &file : files) {
        if (temporary.match(file.fileName()).hasMatch())
            QFile::remove(file.filePath());
    }

    // A write was cut off between keeping the previous list and checking the new one.
    const QString kept = keptCopyPath(m_filePath);
    if (!QFileInfo::exists(kept))
        return;
    if (!holdsList(m_filePath) && holdsList(kept))
        replaceFile(kept, m_filePath);
    else
        QFile::remove(kept);
}

void FileDownloadTaskStore::read()
{
    m_tasks.clear();
    m_loaded = true;
    m_readWhole = false;
    removeLeftovers();

    QString source = m_filePath;
    if (!QFileInfo::exists(source)) {
        source = temporaryPath(m_filePath);
        if (!QFileInfo::exists(source)) {
            m_readWhole = true;
            return;
        }
    }

    QFile file(source);
    if (!file.open(QIODevice::ReadOnly)) {
        setAside(source, false);
        return;
    }
    const QByteArray bytes = file.readAll();
    const bool readFailed = file.error() != QFileDevice::NoError;
    file.close();
    const std::optional<Json> parsed = readFailed ? std::nullopt : JsonText::parse(bytes);
    if (!parsed || !parsed->is_array()) {
        setAside(source, false);
        return;
    }

    bool skipped = false;
    for (const Json &entry : *parsed) {
        if (!entry.is_object()) {
            skipped = true;
            continue;
        }
        bool partsDamaged = false;
        DownloadTask task;
        try {
            task = DownloadTask::fromMap(entry, &partsDamaged);
        } catch (const KelvuError &) {
            skipped = true;
            continue;
        }
        skipped = skipped || partsDamaged;
        if (task.taskId.isEmpty()) {
            skipped = true;
            continue;
        }
        const auto same = std::find_if(m_tasks.begin(), m_tasks.end(),
                                       [&task](const DownloadTask &known) { return known.taskId == task.taskId; });
        if (same != m_tasks.end())
            *same = task;
        else
            m_tasks.append(task);
    }
    if (skipped)
        setAside(source, true);
    m_readWhole = !skipped;
}

void FileDownloadTaskStore::setAside(const QString &source, bool keepSource)
{
    const QString aside = QFileInfo(m_filePath).absolutePath() + u'/' + corruptPrefix(m_filePath)
        + m_clock.now().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    // Best effort: if even this fails, loadedCleanly() stays false and nothing is swept.
    if (keepSource)
        QFile::copy(source, aside);
    else
        QFile::rename(source, aside);
}

QList<QByteArray> FileDownloadTaskStore::setAsideLists() const
{
    QList<QByteArray> lists;
    const QDir folder(QFileInfo(m_filePath).absolutePath());
    const QStringList names =
        folder.entryList({corruptPrefix(m_filePath) + u'*'}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        if (std::optional<QByteArray> bytes = readWhole(folder.filePath(name)))
            lists.append(std::move(*bytes));
    }
    return lists;
}

bool FileDownloadTaskStore::loadedCleanly() const
{
    // A list set aside in an earlier run no longer stops the sweep, which spares what it names: until then,
    // files whose deletion failed once stayed for good.
    return m_loaded && m_readWhole;
}

QList<DownloadTask> FileDownloadTaskStore::getAll() const
{
    return m_tasks;
}

QCoro::Task<> FileDownloadTaskStore::upsert(DownloadTask task)
{
    if (!m_loaded)
        read();
    const auto same = std::find_if(m_tasks.begin(), m_tasks.end(),
                                   [&task](const DownloadTask &known) { return known.taskId == task.taskId; });
    if (same != m_tasks.end())
        *same = std::move(task);
    else
        m_tasks.append(std::move(task));
    co_await persist();
}

QCoro::Task<> FileDownloadTaskStore::remove(QString taskId)
{
    if (!m_loaded)
        read();
    m_tasks.removeIf([&taskId](const DownloadTask &task) { return task.taskId == taskId; });
    co_await persist();
}

QByteArray FileDownloadTaskStore::snapshot() const
{
    return serialized(m_tasks);
}

QCoro::Task<> FileDownloadTaskStore::persist()
{
    if (!m_next)
        m_next = std::make_shared<WriteBatch>();
    const std::shared_ptr<WriteBatch> batch = m_next;
    if (!m_draining)
        startDetached(drain());
    const QString error = co_await *batch;
    if (!error.isEmpty())
        throw DownloadFileError(error);
}

// Writes while writes are asked for, at most one per window. The snapshot is taken when a write starts, so it
// carries every change asked for until then and the file never goes back to an older state.
QCoro::Task<> FileDownloadTaskStore::drain()
{
    m_draining = true;
    const std::shared_ptr<bool> alive = m_alive;
    while (m_next) {
        if (m_lastWrite.isValid()) {
            const auto since = std::chrono::milliseconds(m_lastWrite.elapsed());
            if (since < m_minimumWriteInterval) {
                co_await QCoro::sleepFor(m_minimumWriteInterval - since);
                if (!*alive)
                    co_return;
                // Written meanwhile, as the application quit.
                if (!m_next)
                    break;
            }
        }
        const std::shared_ptr<WriteBatch> batch = std::exchange(m_next, {});
        // The records are values shared with the list: the writer thread turns them into text, which for
        // hundreds of tasks would otherwise hold up every window of the GUI thread.
        const QList<DownloadTask> tasks = m_tasks;
        m_lastWrite.start();
        ++m_writeCount;

        auto promise = std::make_shared<QPromise<Written>>();
        QFuture<Written> future = promise->future();
        promise->start();
        m_writer.start([promise, path = m_filePath, tasks, openWriter = m_openWriter] {
            const QByteArray text = serialized(tasks);
            promise->addResult(Written{writeWhole(path, text, openWriter), text.size()});
            promise->finish();
        });
        const Written written = co_await future;
        if (*alive)
            m_writtenBytes += written.bytes;
        batch->finish(written.error);
        if (!*alive)
            co_return;
    }
    m_draining = false;
}
