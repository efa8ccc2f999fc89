#include "core/download/file_download_task_store.h"

#include "core/common/app_paths.h"
#include "core/common/json.h"
#include "core/common/kelvu_error.h"
#include "core/download/download_exception.h"

#include "core/common/detached_task.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QSaveFile>
#include <coroutine>
#include <memory>
#include <utility>
#include <vector>

namespace {

QString temporaryPath(const QString &filePath)
{
    return filePath + QStringLiteral(".tmp");
}

QString corruptPrefix(const QString &filePath)
{
    return QFileInfo(filePath).fileName() + QStringLiteral(".corrupt-");
}

// Runs on the writer thread: the text goes to a temporary file that replaces the list only once it is
// complete on disk. Gives the error text, empty on success.
QString writeWhole(const QString &filePath, const QByteArray &text)
{
    const QString folder = QFileInfo(filePath).absolutePath();
    if (!QDir().mkpath(folder))
        return QStringLiteral("下载列表保存失败：无法创建文件夹 ") + QDir::toNativeSeparators(folder);
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("下载列表保存失败：") + file.errorString();
    if (file.write(text) != text.size()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return QStringLiteral("下载列表保存失败：") + error;
    }
    if (!file.commit())
        return QStringLiteral("下载列表保存失败：") + file.errorString();
    // An older version's interrupted write must never be read once the list itself is current.
    if (QFileInfo::exists(temporaryPath(filePath)))
        QFile::remove(temporaryPath(filePath));
    return QString();
}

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
                                             std::chrono::milliseconds minimumWriteInterval)
    : m_filePath(std::move(filePath)), m_clock(clock), m_minimumWriteInterval(minimumWriteInterval)
{
    // One thread, so writes land in the order they were asked for.
    m_writer.setMaxThreadCount(1);
}

FileDownloadTaskStore::~FileDownloadTaskStore()
{
    *m_alive = false;
    m_writer.waitForDone();
    if (!m_next)
        return;
    const std::shared_ptr<WriteBatch> batch = std::exchange(m_next, {});
    const QString error = writeWhole(m_filePath, snapshot());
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

void FileDownloadTaskStore::read()
{
    m_tasks.clear();
    m_loaded = true;
    m_readWhole = false;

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

bool FileDownloadTaskStore::hasSetAsideFiles() const
{
    const QFileInfo info(m_filePath);
    return !QDir(info.absolutePath())
                .entryList({corruptPrefix(m_filePath) + u'*'}, QDir::Files | QDir::Hidden | QDir::System)
                .isEmpty();
}

bool FileDownloadTaskStore::loadedCleanly() const
{
    return m_loaded && m_readWhole && !hasSetAsideFiles();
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
    Json maps = Json::array();
    for (const DownloadTask &task : std::as_const(m_tasks))
        maps.push_back(task.toMap());
    return JsonText::dumpUtf8(maps);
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

// Writes while writes are asked for. The snapshot is taken when a write starts, so it carries every change
// asked for until then and the file never goes back to an older state.
QCoro::Task<> FileDownloadTaskStore::drain()
{
    m_draining = true;
    const std::shared_ptr<bool> alive = m_alive;
    while (m_next) {
        const std::shared_ptr<WriteBatch> batch = std::exchange(m_next, {});
        const QByteArray text = snapshot();
        m_lastWrite.start();
        ++m_writeCount;

        auto promise = std::make_shared<QPromise<QString>>();
        QFuture<QString> written = promise->future();
        promise->start();
        m_writer.start([promise, path = m_filePath, text] {
            promise->addResult(writeWhole(path, text));
            promise->finish();
        });
        const QString error = co_await written;
        if (!*alive) {
            batch->finish(error);
            co_return;
        }

        // Only writes asked for while this one ran are held back; a caller that waited for its write and
        // then asks for the next one gets it at once.
        const bool merged = bool(m_next);
        batch->finish(error);
        if (!*alive)
            co_return;
        const auto since = std::chrono::milliseconds(m_lastWrite.elapsed());
        if (merged && m_next && since < m_minimumWriteInterval) {
            co_await QCoro::sleepFor(m_minimumWriteInterval - since);
            if (!*alive)
                co_return;
        }
    }
    m_draining = false;
}
