// Bullet comments over a playing video: frames per second and GUI-thread time per frame (its CPU time plus
// the time it waits while the scene is synced) with 1,000 and with 3,000 comments in flight, each count in a
// process of its own, beside the same window and player with the comment layer empty, in the same run. In every
// phase a real clip plays through QtVideoController under the window, the comments' owner assigns the due
// items every 100 ms (an empty list while the layer is empty) and the layer is asked to redraw at every frame,
// so the phases draw their frames for the same reasons and differ only by the comments.
// The floor of the GUI time is the empty layer held to the frame rate the comments left: the player's and the
// timers' work comes per second, not per frame, and spread over the empty layer's many more frames it would
// count against the comments. The floor of the frame rate is the empty layer drawing as fast as it can.
// Goals: at 1,000 in flight the layer adds at most 2 ms of GUI time per frame; at 3,000 the window keeps at
// least 0.75 of the empty layer's frame rate.
// It needs a display: xvfb-run -a build/bench/bench-bin/bench_danmaku
#include "bench_figures.h"
#include "core/common/detached_task.h"
#include "core/platform/qt_video_controller_factory.h"
#include "core/platform/video_controller.h"
#include "features/video/danmaku/danmaku_canvas.h"

#include <QAbstractAnimation>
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
// The counts in flight the goals are set at, and the goals.
constexpr int msGoalInFlight = 1000;
constexpr double allowedLayerMsPerFrame = 2.0;
constexpr int fpsGoalInFlight = 3000;
constexpr double allowedFpsRatio = 0.75;
// Fewer in flight than this share of the count asked for, and the figures would not be the count's.
constexpr double leastInFlightShare = 0.9;

struct Phase
{
    double fps = 0;
    double guiMsPerFrame = 0;
    double syncMsPerFrame = 0; // of it, waiting while the scene is synced
    double meanInFlight = 0;
};

// The owner of the layer: at each tick the items due now, as many new ones as keep the count asked for in flight.
class Owner : public QObject
{
public:
    Owner(DanmakuCanvas *canvas, int inFlight) : m_canvas(canvas), m_goal(inFlight)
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
            // A quarter of what is in flight at most, so the comments start spread over the ticks, yet keep up
            // when a loaded machine lets ticks come late.
            const int wanted = std::min(m_goal - m_canvas->runningCount(), std::max(1, m_goal / 4));
            for (int i = 0; i < wanted; ++i, ++m_serial) {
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
    int m_goal;
    QTimer m_timer;
    bool m_showing = false;
    int m_serial = 10000;
    qint64 m_inFlight = 0;
    int m_samples = 0;
};

// Asks the layer to redraw at every frame of the window, whatever it holds.
class EveryFrame final : public QAbstractAnimation
{
public:
    explicit EveryFrame(QQuickItem *layer) : QAbstractAnimation(layer), m_layer(layer) {}
    int duration() const override { return -1; }

protected:
    void updateCurrentTime(int) override { m_layer->update(); }

private:
    QQuickItem *m_layer;
};

} // namespace

int measure(int inFlightGoal, int argc, char *argv[])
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
    // While set, the render thread waits after each frame until this much time has passed since the last one.
    std::atomic<qint64> paceNs{0};
    QElapsedTimer paceClock;
    paceClock.start();
    qint64 lastFrameEnd = 0;
    QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] {
        const qint64 interval = paceNs.load();
        qint64 now = paceClock.nsecsElapsed();
        if (interval > 0 && now < lastFrameEnd + interval) {
            QThread::usleep(quint64(lastFrameEnd + interval - now) / 1000);
            now = paceClock.nsecsElapsed();
        }
        lastFrameEnd = now;
    }, Qt::DirectConnection);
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

    Owner owner(canvas, inFlightGoal);
    EveryFrame everyFrame(canvas);
    everyFrame.start();
    const auto measurePhase = [&] {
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
    const auto untilLanded = [&] {
        owner.setShowing(false);
        while (canvas->runningCount() > 0)
            runFor(100);
    };
    QList<double> emptyFps, fullFps, pacedFps, pacedGui, fullGui, pacedSync, fullSync, inFlight;
    for (int round = 0; round < rounds; ++round) {
        untilLanded(); // the last round's comments
        const Phase empty = measurePhase();
        owner.setShowing(true);
        runFor(5000); // until the comments in flight settle near their goal
        const Phase full = measurePhase();
        untilLanded();
        paceNs.store(qint64(1e9 / std::max(1.0, full.fps)));
        runFor(1000);
        const Phase paced = measurePhase();
        paceNs.store(0);
        emptyFps.append(empty.fps);
        fullFps.append(full.fps);
        pacedFps.append(paced.fps);
        pacedGui.append(paced.guiMsPerFrame);
        fullGui.append(full.guiMsPerFrame);
        pacedSync.append(paced.syncMsPerFrame);
        fullSync.append(full.syncMsPerFrame);
        inFlight.append(full.meanInFlight);
    }
    owner.setShowing(false);

    const double fpsRatio = median(fullFps) / std::max(1e-9, median(emptyFps));
    const double layerMs = median(fullGui) - median(pacedGui);
    const bool heldCount = median(inFlight) >= leastInFlightShare * inFlightGoal;
    std::printf("%d comments asked in flight, %.0f held (median of %d rounds)\n", inFlightGoal, median(inFlight),
                rounds);
    std::printf("  frames per second: layer empty %.1f (floor), with comments %.1f, ratio %.2f%s\n", median(emptyFps),
                median(fullFps), fpsRatio,
                inFlightGoal == fpsGoalInFlight ? qPrintable(QStringLiteral(" (goal >= %1)").arg(allowedFpsRatio)) : "");
    std::printf("  GUI-thread time per frame: layer empty at %.1f frames per second %.3f ms (%.3f waiting for the sync) "
                "(floor), with comments %.3f ms (%.3f), the layer's share %.3f ms%s\n",
                median(pacedFps), median(pacedGui), median(pacedSync), median(fullGui), median(fullSync), layerMs,
                inFlightGoal == msGoalInFlight ? qPrintable(QStringLiteral(" (goal <= %1)").arg(allowedLayerMsPerFrame))
                                               : "");
    bool passed = heldCount;
    if (!heldCount)
        std::printf("  fewer than %.0f%% of the comments asked for were in flight\n", 100 * leastInFlightShare);
    if (inFlightGoal == msGoalInFlight)
        passed = passed && layerMs <= allowedLayerMsPerFrame;
    if (inFlightGoal == fpsGoalInFlight)
        passed = passed && fpsRatio >= allowedFpsRatio;
    std::printf("%s\n", passed ? "PASS" : "FAIL");
    return passed ? 0 : 1;
}

int main(int argc, char *argv[])
{
    const std::optional<QString> inFlight = bench::sizeArgument(argc, argv);
    if (!inFlight)
        return bench::eachSizeApart(argc, argv, {QString::number(msGoalInFlight), QString::number(fpsGoalInFlight)});
    return measure(inFlight->toInt(), argc, argv);
}
