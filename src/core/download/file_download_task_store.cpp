#include "core/download/file_download_task_store.h"

#include "core/common/app_paths.h"
#include "core/common/json.h"
#include "core/common/kelvu_error.h"
#include "core/download/download_exception.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QSaveFile>
#include <memory>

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

QString FileDownloadTaskStore::defaultFilePath()
{
    return QDir(AppPaths::supportDir()).filePath(QStringLiteral("kelvu_downloads.json"));
}

FileDownloadTaskStore::FileDownloadTaskStore(QString filePath, const Clock &clock)
    : m_filePath(std::move(filePath)), m_clock(clock)
{
    // One thread, so writes land in the order they were asked for.
    m_writer.setMaxThreadCount(1);
}

FileDownloadTaskStore::~FileDownloadTaskStore()
{
    m_writer.waitForDone();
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

QCoro::Task<> FileDownloadTaskStore::persist()
{
    // The snapshot is taken now, so a write never carries a later or an earlier state than its own.
    Json maps = Json::array();
    for (const DownloadTask &task : std::as_const(m_tasks))
        maps.push_back(task.toMap());
    const QByteArray text = JsonText::dumpUtf8(maps);

    auto promise = std::make_shared<QPromise<QString>>();
    QFuture<QString> written = promise->future();
    promise->start();
    m_writer.start([promise, path = m_filePath, text] {
        promise->addResult(writeWhole(path, text));
        promise->finish();
    });
    const QString error = co_await written;
    if (!error.isEmpty())
        throw DownloadFileError(error);
}
