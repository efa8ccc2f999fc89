// Runs the download manager over a folder until the download of one video has ended, for the test that kills
// it (SIGKILL, raised from inside at an exact point of its work or sent from outside) and starts it again:
//
//   download_kill_child <folder> <point> <part address>...
//
// The point is "none", "mid-body:<part>" (a progress record past half of the part), "after-rename:<part>"
// (the part moved to its name, its record not yet handed to the store) or "mid-list-write:<part>" (half of
// the first list write that shows the part finished). The first waits until the part's total is on disk.
// "unrecorded-rename:<part>" kills right after the part's move while the task file, held to one write a
// second, still holds the task as it was created; "until-killed" downloads with the client's own window
// until the test kills it from outside, at a moment that nothing in here chooses.
// "pause-then-quit" and "delete-then-quit" pause or delete the task once bytes have arrived and quit the
// application 10 ms later, leaving the manager alive as the client does; the task file keeps its window.
// Exit codes: 0 the task is completed (or the action taken), 3 it failed, 4 the point was never reached,
// 5 out of time.

#include "core/common/json.h"
#include "core/config/preference_store.h"
#include "core/download/connectivity_download_environment.h"
#include "core/download/download_manager.h"
#include "core/download/file_download_task_store.h"
#include "core/platform/wake_lock.h"

#include <QCoreApplication>
#include <QDir>
#include <QTimer>
#include <cstdio>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <csignal>
#include <unistd.h>
#endif

using namespace std::chrono_literals;

namespace {

enum class Point {
    none,
    midBody,
    afterRename,
    unrecordedRename,
    midListWrite,
    untilKilled,
    pauseThenQuit,
    deleteThenQuit,
};

[[noreturn]] void die()
{
    std::fflush(stdout);
#ifdef Q_OS_WIN
    TerminateProcess(GetCurrentProcess(), 9);
#else
    ::kill(::getpid(), SIGKILL);
#endif
    std::_Exit(9);
}

class NoWakeLock final : public WakeLock
{
public:
    QCoro::Task<> toggle(bool) override { co_return; }
};

// Hands everything to the file store, and kills the process at a record.
class KillingStore final : public DownloadTaskStore
{
public:
    KillingStore(std::unique_ptr<FileDownloadTaskStore> inner, Point point, int part)
        : m_inner(std::move(inner)), m_point(point), m_part(part)
    {
    }

    QCoro::Task<> init() override { return m_inner->init(); }
    QList<DownloadTask> getAll() const override { return m_inner->getAll(); }
    QCoro::Task<> remove(QString taskId) override { return m_inner->remove(std::move(taskId)); }
    bool loadedCleanly() const override { return m_inner->loadedCleanly(); }

    QCoro::Task<> upsert(DownloadTask task) override
    {
        const DownloadPartTask *watched = task.findPart(m_part);
        if (watched) {
            const bool pastHalf = watched->status == DownloadStatus::downloading && watched->totalBytes > 0
                && watched->downloadedBytes * 2 >= watched->totalBytes;
            if (m_point == Point::midBody && pastHalf && m_totalOnDisk)
                die();
            const bool renamed = watched->status == DownloadStatus::completed;
            if ((m_point == Point::afterRename || m_point == Point::unrecordedRename) && renamed)
                die();
        }
        const bool carriesTotal = watched && watched->totalBytes > 0;
        co_await m_inner->upsert(std::move(task));
        if (carriesTotal)
            m_totalOnDisk = true;
    }

private:
    std::unique_ptr<FileDownloadTaskStore> m_inner;
    Point m_point;
    int m_part;
    bool m_totalOnDisk = false;
};

// Writes the task file as ever, but dies halfway through the write that first shows the part finished.
class CuttingWriter final : public TaskFileWriter
{
public:
    CuttingWriter(const QString &filePath, int part) : m_inner(TaskFileWriter::saveFile(filePath)), m_part(part) {}

    bool open() override { return m_inner->open(); }
    qint64 write(QByteArrayView bytes) override
    {
        const std::optional<DownloadPartTask> part = watchedPart(bytes);
        if (part && part->status == DownloadStatus::completed) {
            m_inner->write(bytes.first(bytes.size() / 2));
            m_inner->flush();
            die();
        }
        return m_inner->write(bytes);
    }
    bool flush() override { return m_inner->flush(); }
    qint64 size() const override { return m_inner->size(); }
    bool commit() override { return m_inner->commit(); }
    void cancel() override { m_inner->cancel(); }
    QFileDevice::FileError error() const override { return m_inner->error(); }
    QString errorString() const override { return m_inner->errorString(); }

private:
    std::optional<DownloadPartTask> watchedPart(QByteArrayView bytes) const
    {
        const std::optional<Json> list = JsonText::parse(bytes.toByteArray());
        if (!list || !list->is_array() || list->empty())
            return std::nullopt;
        const DownloadTask task = DownloadTask::fromMap(list->front());
        const DownloadPartTask *part = task.findPart(m_part);
        return part ? std::optional<DownloadPartTask>(*part) : std::nullopt;
    }

    std::unique_ptr<TaskFileWriter> m_inner;
    int m_part;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 4) {
        std::fprintf(stderr, "usage: download_kill_child <folder> <point> <part address>...\n");
        return 2;
    }
    const QDir folder(arguments.at(1));
    const QStringList pointAndPart = arguments.at(2).split(u':');
    const QString pointName = pointAndPart.value(0);
    const Point point = pointName == u"mid-body"       ? Point::midBody
        : pointName == u"after-rename"                 ? Point::afterRename
        : pointName == u"unrecorded-rename"            ? Point::unrecordedRename
        : pointName == u"until-killed"                 ? Point::untilKilled
        : pointName == u"mid-list-write"               ? Point::midListWrite
        : pointName == u"pause-then-quit"              ? Point::pauseThenQuit
        : pointName == u"delete-then-quit"             ? Point::deleteThenQuit
                                                       : Point::none;
    const bool quits = point == Point::pauseThenQuit || point == Point::deleteThenQuit;
    const int watchedPart = pointAndPart.value(1).toInt();

    const QString listPath = folder.filePath(QStringLiteral("support/kelvu_downloads.json"));
    TaskFileWriter::Factory writer = &TaskFileWriter::saveFile;
    if (point == Point::midListWrite) {
        writer = [watchedPart](const QString &filePath) -> std::unique_ptr<TaskFileWriter> {
            return std::make_unique<CuttingWriter>(filePath, watchedPart);
        };
    }
    // The client's own window, in which a change waits for its write.
    const std::chrono::milliseconds window = point == Point::unrecordedRename ? 1000ms
        : quits || point == Point::untilKilled                               ? 250ms
                                                                             : 20ms;
    auto fileStore = std::make_unique<FileDownloadTaskStore>(listPath, Clock::system(), window, writer);
    std::unique_ptr<DownloadTaskStore> store;
    if (point == Point::midBody || point == Point::afterRename || point == Point::unrecordedRename)
        store = std::make_unique<KillingStore>(std::move(fileStore), point, watchedPart);
    else
        store = std::move(fileStore);

    PreferenceStore preferences(folder.filePath(QStringLiteral("support/prefs.json")));
    NoWakeLock wakeLock;
    const QString root = folder.filePath(QStringLiteral("downloads"));
    DownloadManager::Dependencies dependencies;
    dependencies.repository =
        std::make_unique<DownloadRepository>(DownloadStorage([root] { return root; }), std::move(store));
    dependencies.environment = std::make_unique<ConnectivityDownloadEnvironment>(nullptr);
    dependencies.wakeLock = &wakeLock;
    dependencies.preferences = &preferences;
    dependencies.settings.timings.retryDelay = 10ms;
    auto manager = std::make_unique<DownloadManager>(std::move(dependencies));

    DownloadRequest request;
    request.videoId = 1;
    request.title = QStringLiteral("断点");
    request.quality = QStringLiteral("1080p");
    for (qsizetype i = 3; i < arguments.size(); ++i)
        request.parts.append({int(i - 2), arguments.at(i)});

    int result = 5;
    QTimer poll;
    bool acted = false;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        const std::optional<DownloadTask> task = manager->findTask(request.quality, request.videoId);
        if (quits && !acted && task && task->downloadedBytes > 0) {
            acted = true;
            startDetached(point == Point::pauseThenQuit ? manager->pause(task->taskId) : manager->remove(task->taskId));
            QTimer::singleShot(10, &app, [&] {
                result = 0;
                app.quit();
            });
            return;
        }
        if (task && task->status == DownloadStatus::completed) {
            result = 0;
            app.quit();
        } else if (task && task->status == DownloadStatus::failed) {
            std::fprintf(stderr, "%s\n", qPrintable(task->toString()));
            result = 3;
            app.quit();
        }
    });
    QTimer::singleShot(20000, &app, [&] { app.quit(); });
    QTimer::singleShot(0, &app, [&] {
        startDetached([](DownloadManager &downloads, DownloadRequest asked) -> QCoro::Task<> {
            co_await downloads.enqueue(std::move(asked), true);
        }(*manager, request), [&](std::exception_ptr) {
            std::fprintf(stderr, "enqueue failed\n");
            result = 3;
            app.quit();
        });
        poll.start(2);
    });
    app.exec();
    if (quits) {
        // As the client ends: its manager is never destroyed.
        manager.release();
        return acted ? result : 4;
    }
    if (result == 0 && point != Point::none && point != Point::untilKilled)
        result = 4; // finished without reaching the point
    // What the store still holds back is written as it goes.
    manager.reset();
    return result;
}
