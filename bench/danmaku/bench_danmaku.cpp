// Bullet comments over a playing video: frames per second and GUI-thread time per frame (its CPU time plus
// the time it waits while the scene is synced) with about 300 comments in flight, beside the same window and
// player with the comment layer empty, in the same run. A real clip plays through QtVideoController under a
// window; the comments' owner assigns the due items every 100 ms in both phases, an empty list in the empty
// one. The empty layer redraws only for new pictures, so its rate is the clip's.
// It needs a display: xvfb-run -a build/bench/bench-bin/bench_danmaku

#include "bench_figures.h"
#include "core/common/detached_task.h"
#include "core/platform/qt_video_controller_factory.h"
#include "core/platform/video_controller.h"
#include "features/video/danmaku_canvas.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>

using namespace std::chrono_literals;

using bench::threadCpuMs;
using bench::median;
using bench::runFor;

namespace {

constexpr int rounds = 3;
constexpr int measuredMs = 3000;
constexpr int feedIntervalMs = 100;
constexpr int concurrentGoal = 300;
constexpr double allowedFpsRatio = 0.9;
constexpr double allowedLayerMsPerFrame = 2.0;

struct Phase
{
    double fps = 0;
    double guiMsPerFrame = 0;
    double syncMsPerFrame = 0; // of it, waiting while the scene is synced
    double meanInFlight = 0;
};

// The owner of the layer: at each tick the items due now, about concurrentGoal in flight at a steady rate.
class Owner : public QObject
{
public:
    explicit Owner(DanmakuCanvas *canvas) : m_canvas(canvas)
    {
        m_timer.setInterval(feedIntervalMs);
        connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
        m_timer.start();
    }
    void setShowing(bool showing) { m_showing = showing; }
    void resetSamples()
    {
        m_samples = 0;
        m_inFlight = 0;
    }
    double meanInFlight() const { return m_samples ? double(m_inFlight) / m_samples : 0; }

private:
    void tick()
    {
        QList<DanmakuItem> due;
        if (m_showing) {
            // "弹幕压力测试 第nnnn条" flies 4.8 s at the neutral size, so this rate keeps ~300 aloft.
            m_owed += double(concurrentGoal) * feedIntervalMs / 4800;
            for (; m_owed >= 1; m_owed -= 1, ++m_serial) {
                const int mode = m_serial % 20 == 0 ? 5 : m_serial % 20 == 10 ? 4 : 1;
                due.append(DanmakuItem(std::chrono::milliseconds(m_serial), mode, m_serial % 3 ? 0xFFFFFF : 0xFFD54F,
                                       QStringLiteral("弹幕压力测试 第%1条").arg(m_serial), 25));
            }
        }
        m_canvas->setItems(due);
        m_inFlight += m_canvas->runningCount();
        ++m_samples;
    }

    DanmakuCanvas *m_canvas;
    QTimer m_timer;
    bool m_showing = false;
    int m_serial = 1000;
    double m_owed = 0;
    qint64 m_inFlight = 0;
    int m_samples = 0;
};

} // namespace

int main(int argc, char *argv[])
{
    // The GUI thread's own time is what is measured: rendering goes to its thread.
    if (!qEnvironmentVariableIsSet("QSG_RENDER_LOOP"))
        qputenv("QSG_RENDER_LOOP", "threaded");
    if (!qEnvironmentVariableIsSet("GST_PLUGIN_FEATURE_RANK"))
        qputenv("GST_PLUGIN_FEATURE_RANK", "fakeaudiosink:MAX,pulsesink:NONE,alsasink:NONE,openalsink:NONE");
    QGuiApplication application(argc, argv);

    QtVideoControllerFactory factory;
    std::unique_ptr<VideoController> player = factory.createForFile(QStringLiteral(KELVU_BENCH_CLIP));

    QQuickView view;
    view.engine()->addImportPath(QStringLiteral(KELVU_DATA_DIR));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.engine()->rootContext()->setContextProperty(QStringLiteral("benchPlayer"), player.get());
    QQmlComponent component(view.engine());
    component.setData("import QtQuick\nimport QtMultimedia\nimport Kelvu\n"
                      "Rectangle { color: 'black'\n"
                      "  VideoOutput { id: picture; anchors.fill: parent }\n"
                      "  VideoFrameRelay { controller: benchPlayer; videoSink: picture.videoSink }\n"
                      "  DanmakuCanvas { objectName: 'canvas'; anchors.fill: parent } }\n",
                      QUrl(QStringLiteral("qrc:/bench/danmaku.qml")));
    auto *root = qobject_cast<QQuickItem *>(component.create());
    if (!root) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    view.setContent(QUrl(), &component, root);
    view.resize(960, 540);
    view.show();
    auto *canvas = root->findChild<DanmakuCanvas *>(QStringLiteral("canvas"));

    std::atomic<int> frames{0};
    QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&frames] { frames.fetch_add(1); },
                     Qt::DirectConnection);
    // While the render thread syncs the scene (updatePaintNode), the GUI thread waits for it: that is GUI-thread
    // time too, though not its CPU time.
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

    bool opened = false;
    startDetached([](VideoController *controller, bool *done) -> QCoro::Task<> {
        co_await controller->initialize(10s);
        co_await controller->play();
        *done = true;
    }(player.get(), &opened));
    QElapsedTimer waited;
    waited.start();
    while (!opened && waited.elapsed() < 15000)
        runFor(20);
    if (!opened) {
        std::fprintf(stderr, "the clip did not play\n");
        return 1;
    }
    // The clip starts over when it ends, so the player plays through every round.
    QObject::connect(player.get(), &VideoController::completedChanged, player.get(), [&player] {
        if (player->isCompleted()) {
            startDetached([](VideoController *controller) -> QCoro::Task<> {
                co_await controller->seekTo(0ms);
                co_await controller->play();
            }(player.get()));
        }
    });

    Owner owner(canvas);
    const auto measure = [&] {
        owner.resetSamples();
        const int startFrames = frames.load();
        const qint64 startSync = syncNs.load();
        const double startCpu = threadCpuMs();
        QElapsedTimer wall;
        wall.start();
        runFor(measuredMs);
        const int count = frames.load() - startFrames;
        Phase phase;
        phase.fps = count * 1000.0 / wall.elapsed();
        const double busyMs = threadCpuMs() - startCpu + (syncNs.load() - startSync) / 1e6;
        phase.guiMsPerFrame = count ? busyMs / count : 0;
        phase.syncMsPerFrame = count ? (syncNs.load() - startSync) / 1e6 / count : 0;
        phase.meanInFlight = owner.meanInFlight();
        return phase;
    };

    runFor(1000);
    QList<double> emptyFps, fullFps, emptyGui, fullGui, emptySync, fullSync, inFlight;
    for (int round = 0; round < rounds; ++round) {
        owner.setShowing(false);
        // The last round's comments finish their flight first.
        while (canvas->runningCount() > 0)
            runFor(100);
        const Phase empty = measure();
        owner.setShowing(true);
        runFor(5000); // until the comments in flight settle near their goal
        const Phase full = measure();
        emptyFps.append(empty.fps);
        emptyGui.append(empty.guiMsPerFrame);
        fullFps.append(full.fps);
        fullGui.append(full.guiMsPerFrame);
        emptySync.append(empty.syncMsPerFrame);
        fullSync.append(full.syncMsPerFrame);
        inFlight.append(full.meanInFlight);
    }
    owner.setShowing(false);

    const double fpsRatio = median(fullFps) / std::max(1e-9, median(emptyFps));
    const double layerMs = median(fullGui) - median(emptyGui);
    std::printf("frames per second (median of %d): layer empty %.1f, %.0f comments in flight %.1f, ratio %.2f "
                "(goal >= %.2f)\n",
                rounds, median(emptyFps), median(inFlight), median(fullFps), fpsRatio, allowedFpsRatio);
    std::printf("GUI-thread time per frame (median of %d): layer empty %.3f ms (%.3f waiting for the sync), with "
                "comments %.3f ms (%.3f), the layer's share %.3f ms (goal <= %.1f)\n",
                rounds, median(emptyGui), median(emptySync), median(fullGui), median(fullSync), layerMs,
                allowedLayerMsPerFrame);
    const bool passed = fpsRatio >= allowedFpsRatio && layerMs <= allowedLayerMsPerFrame;
    std::printf("%s\n", passed ? "PASS" : "FAIL");
    return passed ? 0 : 1;
}
