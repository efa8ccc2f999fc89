// The download page with 500 tasks in a window, 5 of them downloading from the fake media server at a fast
// line's pace: row updates per second of each downloading task, model resets after the first load, frames
// drawn, and the GUI thread's busy share (its CPU time plus the time it waits while the scene is synced),
// beside the same page with nothing downloading, alternated in the same run. The server is a process of its
// own, so that its work does not count as the GUI thread's.
// It needs a display: xvfb-run -a build/bench/bench-bin/bench_download_page

#include "bench_figures.h"
#include "core/common/json.h"
#include "core/config/preference_store.h"
#include "core/download/connectivity_download_environment.h"
#include "core/download/download_manager.h"
#include "core/download/file_download_task_store.h"
#include "core/platform/wake_lock.h"
#include "features/download/download_controller.h"
#include "support/media_server.h"

#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <functional>

using bench::threadCpuMs;
using bench::median;
using bench::runFor;

namespace {

constexpr int taskCount = 500;
constexpr int downloadingCount = 5;
constexpr int pausedCount = 45; // besides the downloading ones, in "下载中"; the rest are finished
constexpr int rounds = 3;
constexpr int settleMs = 1000;
constexpr int measuredMs = 3000;
// 64 KB every 16 ms: about 4 MB/s for each download, 20 MB/s together.
constexpr int dripBytes = 64 * 1024;
constexpr int dripIntervalMs = 16;
constexpr qsizetype mediaSize = 128 * 1024 * 1024;
constexpr qint64 finishedFileSize = 4096;
constexpr double allowedRowUpdatesPerSecond = 4.0;
// The busy share the downloads may add to the idle page's: the engine's own work runs on this thread too.
constexpr double allowedBusyShareIncrease = 0.15;

bool runUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    while (!condition()) {
        if (waited.elapsed() > timeoutMs)
            return false;
        runFor(10);
    }
    return true;
}

template<typename T>
T awaitTask(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

QString mediaPath(int n)
{
    return QStringLiteral("/media/%1.mp4").arg(n);
}

// The fake media server's child: every downloading task's file, dripped at a fast line's pace.
int serve()
{
    MediaServer server;
    if (!server.start())
        qFatal("the media server could not listen on 127.0.0.1");
    QByteArray content(mediaSize, Qt::Uninitialized);
    for (qsizetype i = 0; i < content.size(); ++i)
        content[i] = char((i * 131 + i / 4096) & 0xff);
    for (int n = 1; n <= downloadingCount; ++n) {
        server.setFile(mediaPath(n), content);
        server.setReply(mediaPath(n), MediaReply().dripping(dripBytes, dripIntervalMs));
    }
    std::printf("%d\n", server.port());
    std::fflush(stdout);
    return QCoreApplication::exec();
}

class NoWakeLock final : public WakeLock
{
public:
    QCoro::Task<> toggle(bool) override { co_return; }
};

// Tasks 1 to 5 are the downloads (paused until a phase resumes them; oldest, so their cards are the top ones
// of "下载中"), 6 to 50 paused halfway, the rest finished with their file on disk.
QList<DownloadTask> seedTasks(const DownloadStorage &storage, const QUrl &media)
{
    QList<DownloadTask> tasks;
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-1);
    for (int n = 1; n <= taskCount; ++n) {
        DownloadTask task;
        task.videoId = n;
        task.title = QStringLiteral("压力测试视频 第%1个").arg(n);
        task.quality = QStringLiteral("1080p");
        task.qualityLabel = QStringLiteral("1080P");
        task.taskId = DownloadTask::buildTaskId(task.quality, n);
        task.createdAt = start.addSecs(n);
        task.updatedAt = task.createdAt;
        DownloadPartTask part;
        part.part = 1;
        if (n <= downloadingCount) {
            part.sourceUrl = media.resolved(QUrl(mediaPath(n))).toString();
            part.totalBytes = mediaSize;
            part.status = DownloadStatus::paused;
            task.status = DownloadStatus::paused;
        } else if (n <= downloadingCount + pausedCount) {
            part.sourceUrl = QStringLiteral("http://127.0.0.1:9/none/%1.mp4").arg(n);
            part.totalBytes = 2 * finishedFileSize;
            part.status = DownloadStatus::paused;
            task.status = DownloadStatus::paused;
        } else {
            part.sourceUrl = QStringLiteral("http://127.0.0.1:9/none/%1.mp4").arg(n);
            part.totalBytes = finishedFileSize;
            part.downloadedBytes = finishedFileSize;
            part.status = DownloadStatus::completed;
            task.status = DownloadStatus::completed;
        }
        part.filePath = storage.filePathFor(n, 1, task.quality, part.sourceUrl);
        part.tempFilePath = storage.tempFilePathFor(n, 1, task.quality, part.sourceUrl);
        if (part.status == DownloadStatus::completed) {
            QDir().mkpath(QFileInfo(part.filePath).absolutePath());
            QFile file(part.filePath);
            if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(finishedFileSize, 'x')) != finishedFileSize)
                qFatal("could not write a finished file");
        }
        task.downloadedBytes = part.downloadedBytes;
        task.totalBytes = part.totalBytes;
        task.parts = {part};
        tasks.append(task);
    }
    return tasks;
}

void writeTaskFile(const QString &path, const QList<DownloadTask> &tasks)
{
    Json list = Json::array();
    for (const DownloadTask &task : tasks)
        list.push_back(task.toMap());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(JsonText::dumpUtf8(list)) < 0)
        qFatal("could not write the task file");
}

// What the page's lists tell their views: dataChanged per downloading task's row (with its time), and every
// structural change.
class ModelWatch : public QObject
{
public:
    ModelWatch(QAbstractItemModel *model, QStringList downloading) : m_model(model), m_downloading(downloading)
    {
        m_clock.start();
        connect(model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &top, const QModelIndex &bottom) {
            for (int row = top.row(); row <= bottom.row(); ++row) {
                const QString taskId = m_model->index(row, 0).data(Qt::UserRole + 1).toString();
                if (m_downloading.contains(taskId))
                    m_updates[taskId].append(m_clock.elapsed());
                else
                    ++m_otherUpdates;
            }
        });
        connect(model, &QAbstractItemModel::modelReset, this, [this] { ++resets; });
        connect(model, &QAbstractItemModel::rowsInserted, this, [this] { ++structural; });
        connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { ++structural; });
        connect(model, &QAbstractItemModel::rowsMoved, this, [this] { ++structural; });
        connect(model, &QAbstractItemModel::layoutChanged, this, [this] { ++structural; });
    }

    void resetCounts()
    {
        m_updates.clear();
        m_otherUpdates = 0;
    }
    QList<qint64> updatesOf(const QString &taskId) const { return m_updates.value(taskId); }
    int otherUpdates() const { return m_otherUpdates; }

    int resets = 0;
    int structural = 0;

private:
    QAbstractItemModel *m_model;
    QStringList m_downloading;
    QElapsedTimer m_clock;
    QHash<QString, QList<qint64>> m_updates;
    int m_otherUpdates = 0;
};

// Updates a second from the times between them: a window of T seconds holds up to 1 + 4T updates that are a
// quarter of a second apart, so a count over the window overstates a throttled rate by one update.
double updateRate(QList<qint64> times, double windowSeconds)
{
    if (times.size() < 2)
        return times.size() / windowSeconds;
    std::sort(times.begin(), times.end());
    const double span = (times.last() - times.first()) / 1000.0;
    return span > 0 ? (times.size() - 1) / span : times.size() / windowSeconds;
}

struct Phase
{
    double busyShare = 0;
    double framesPerSecond = 0;
    double maxRowUpdatesPerSecond = 0;  // of the downloading task that changed most often
    double meanRowUpdatesPerSecond = 0; // over the downloading tasks
    double otherRowUpdatesPerSecond = 0;
    double megabytesPerSecond = 0; // all downloads together
};

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 1 && qstrcmp(argv[1], "--serve") == 0) {
        QCoreApplication application(argc, argv);
        return serve();
    }
    // The GUI thread's own time is what is measured: rendering goes to its thread.
    if (!qEnvironmentVariableIsSet("QSG_RENDER_LOOP"))
        qputenv("QSG_RENDER_LOOP", "threaded");
    if (!qEnvironmentVariableIsSet("QT_QUICK_CONTROLS_STYLE"))
        qputenv("QT_QUICK_CONTROLS_STYLE", "Material");
    QGuiApplication application(argc, argv);

    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--serve")});
    if (!server.waitForReadyRead(20000))
        qFatal("the media server did not start");
    const QUrl media(QStringLiteral("http://127.0.0.1:%1").arg(server.readLine().trimmed().toInt()));

    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("downloads"));
    const DownloadStorage storage([root] { return root; });
    const QList<DownloadTask> seeded = seedTasks(storage, media);
    const QString listPath = dir.filePath(QStringLiteral("kelvu_downloads.json"));
    writeTaskFile(listPath, seeded);
    QStringList downloading;
    for (int n = 1; n <= downloadingCount; ++n)
        downloading.append(seeded.at(n - 1).taskId);

    PreferenceStore preferences(dir.filePath(QStringLiteral("prefs.json")));
    NoWakeLock wakeLock;
    DownloadManager::Dependencies dependencies;
    dependencies.repository =
        std::make_unique<DownloadRepository>(storage, std::make_unique<FileDownloadTaskStore>(listPath));
    dependencies.environment = std::make_unique<ConnectivityDownloadEnvironment>(nullptr);
    dependencies.wakeLock = &wakeLock;
    dependencies.preferences = &preferences;
    DownloadManager manager(std::move(dependencies));
    awaitTask(manager.initialize());
    awaitTask(manager.updatePolicy(DownloadPolicy{.wifiOnly = false, .maxConcurrent = downloadingCount}));
    if (manager.getTasks().size() != taskCount)
        qFatal("the manager restored %d tasks of %d", int(manager.getTasks().size()), taskCount);

    QQuickView view;
    view.engine()->addImportPath(QStringLiteral(KELVU_DATA_DIR));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.engine()->rootContext()->setContextProperty(QStringLiteral("benchManager"), &manager);
    QQmlComponent component(view.engine());
    component.setData("import QtQuick\nimport Kelvu\nDownloadPage { manager: benchManager }\n",
                      QUrl(QStringLiteral("qrc:/bench/download_page.qml")));
    auto *page = qobject_cast<QQuickItem *>(component.create());
    if (!page) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    view.setContent(QUrl(), &component, page);
    view.resize(420, 860);
    view.show();

    QObject *pageState = page->findChild<QObject *>(QStringLiteral("downloadPageState"));
    auto *controller = pageState ? pageState->property("controller").value<DownloadController *>() : nullptr;
    if (!controller || !runUntil([controller] { return controller->initialized(); }, 20000))
        qFatal("the page did not load its tasks");
    // The downloads' tab, where their cards show.
    if (QObject *tabs = page->findChild<QObject *>(QStringLiteral("downloadTabs")))
        tabs->setProperty("currentIndex", 0);
    if (controller->activeCount() != downloadingCount + pausedCount
        || controller->completedCount() != taskCount - downloadingCount - pausedCount)
        qFatal("the page shows %d active and %d finished tasks", controller->activeCount(),
               controller->completedCount());

    ModelWatch active(controller->activeModel(), downloading);
    ModelWatch completed(controller->completedModel(), downloading);

    std::atomic<int> frames{0};
    QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&frames] { frames.fetch_add(1); },
                     Qt::DirectConnection);
    // While the render thread syncs the scene, the GUI thread waits for it: GUI-thread time too.
    std::atomic<qint64> syncNs{0};
    QElapsedTimer syncClock;
    syncClock.start();
    qint64 syncStart = 0;
    QThread *guiThread = QThread::currentThread();
    QObject::connect(&view, &QQuickWindow::beforeSynchronizing, &view, [&] { syncStart = syncClock.nsecsElapsed(); },
                     Qt::DirectConnection);
    QObject::connect(&view, &QQuickWindow::afterSynchronizing, &view, [&] {
        if (QThread::currentThread() != guiThread)
            syncNs.fetch_add(syncClock.nsecsElapsed() - syncStart);
    }, Qt::DirectConnection);

    const auto downloadedBytes = [&] {
        qint64 sum = 0;
        for (const DownloadTask &task : manager.getTasks()) {
            if (downloading.contains(task.taskId))
                sum += task.downloadedBytes;
        }
        return sum;
    };
    const auto measure = [&] {
        active.resetCounts();
        completed.resetCounts();
        const int startFrames = frames.load();
        const qint64 startSync = syncNs.load();
        const double startCpu = threadCpuMs();
        const qint64 startBytes = downloadedBytes();
        QElapsedTimer wall;
        wall.start();
        runFor(measuredMs);
        const double seconds = wall.elapsed() / 1000.0;
        Phase phase;
        phase.busyShare = (threadCpuMs() - startCpu + (syncNs.load() - startSync) / 1e6) / (seconds * 1000.0);
        phase.framesPerSecond = (frames.load() - startFrames) / seconds;
        double sum = 0;
        for (const QString &taskId : std::as_const(downloading)) {
            const double rate = updateRate(active.updatesOf(taskId) + completed.updatesOf(taskId), seconds);
            phase.maxRowUpdatesPerSecond = std::max(phase.maxRowUpdatesPerSecond, rate);
            sum += rate;
        }
        phase.meanRowUpdatesPerSecond = sum / downloadingCount;
        phase.otherRowUpdatesPerSecond = (active.otherUpdates() + completed.otherUpdates()) / seconds;
        phase.megabytesPerSecond = (downloadedBytes() - startBytes) / 1e6 / seconds;
        return phase;
    };
    const auto allHave = [&](DownloadStatus status) {
        for (const DownloadTask &task : manager.getTasks()) {
            if (downloading.contains(task.taskId) && task.status != status)
                return false;
        }
        return true;
    };

    runFor(settleMs);
    const int resetsAtLoad = active.resets + completed.resets;
    QList<double> idleBusy, busy, idleFrames, downloadFrames, maxUpdates, meanUpdates, otherUpdates, rates;
    for (int round = 0; round < rounds; ++round) {
        const Phase idle = measure();
        for (const QString &taskId : std::as_const(downloading))
            awaitTask(manager.resume(taskId));
        if (!runUntil([&] { return allHave(DownloadStatus::downloading) && downloadedBytes() > 0; }, 20000))
            qFatal("the downloads did not start");
        runFor(settleMs);
        const Phase running = measure();
        if (!allHave(DownloadStatus::downloading))
            qFatal("a download ended during the measurement");
        for (const QString &taskId : std::as_const(downloading))
            awaitTask(manager.pause(taskId));
        // The last list of the pause reaches the page, then the page is idle again.
        runFor(settleMs);
        idleBusy.append(idle.busyShare);
        idleFrames.append(idle.framesPerSecond);
        busy.append(running.busyShare);
        downloadFrames.append(running.framesPerSecond);
        maxUpdates.append(running.maxRowUpdatesPerSecond);
        meanUpdates.append(running.meanRowUpdatesPerSecond);
        otherUpdates.append(running.otherRowUpdatesPerSecond);
        rates.append(running.megabytesPerSecond);
    }
    const int resets = active.resets + completed.resets - resetsAtLoad;
    const int structural = active.structural + completed.structural;
    server.kill();
    server.waitForFinished();

    std::printf("%d tasks, %d downloading at %.1f MB/s together (median of %d rounds of %d ms)\n", taskCount,
                downloadingCount, median(rates), rounds, measuredMs);
    std::printf("row updates per second of a downloading task: most %.2f, mean %.2f (goal <= %.1f); rows of "
                "other tasks %.2f/s\n",
                median(maxUpdates), median(meanUpdates), allowedRowUpdatesPerSecond, median(otherUpdates));
    std::printf("model resets after the first load: %d (goal 0); rows inserted, removed or moved: %d\n", resets,
                structural);
    std::printf("GUI thread busy: nothing downloading %.1f%% (%.1f frames/s), downloading %.1f%% (%.1f frames/s); "
                "increase %.1f points (allowed %.0f)\n",
                100 * median(idleBusy), median(idleFrames), 100 * median(busy), median(downloadFrames),
                100 * (median(busy) - median(idleBusy)), 100 * allowedBusyShareIncrease);
    const bool passed = median(maxUpdates) <= allowedRowUpdatesPerSecond && resets == 0
        && median(busy) - median(idleBusy) <= allowedBusyShareIncrease;
    std::printf("%s\n", passed ? "PASS" : "FAIL");
    return passed ? 0 : 1;
}
