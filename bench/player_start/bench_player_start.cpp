// Tap to first frame: from the tap, when each player starts being built, to the first decoded picture of a
// ranged clip of the fake service drawn, for the inline player (its state, the real video controller, the
// picture on its VideoOutput) beside a bare QMediaPlayer with a VideoOutput playing the same address,
// alternating in the same run. Both clocks start before the player's items are made and put in the window, and
// stop at the same frame; each player's QML is compiled before. Medians of the rounds, the ratio against the
// goal; of it, the time each took to be built is printed beside.
// It needs a display: xvfb-run -a build/bench/bench-bin/bench_player_start

#include "bench_figures.h"
#include "core/media/kelvu_playback_coordinator.h"
#include "core/platform/platform_registry.h"
#include "core/platform/qt_video_controller_factory.h"
#include "fake_service/fake_service.h"
#include "fake_service/range_reply.h"
#include "features/video/player/kelvu_video_player_state.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QMediaPlayer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>
#include <algorithm>
#include <cstdio>
#include <memory>

using bench::median;

namespace {

constexpr int rounds = 7;

QElapsedTimer benchClock;
double nowMs()
{
    return benchClock.nsecsElapsed() / 1e6;
}

constexpr double goalRatio = 1.3;

// Runs the event loop until the flag is set or the time is up.
bool runUntil(const bool &flag, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    while (!flag && waited.elapsed() < timeoutMs) {
        QEventLoop loop;
        QTimer::singleShot(2, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return flag;
}

// Lets the last player's teardown pass before the next one is timed.
void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The milliseconds from the play request (the time start() gives) to the first frame the window swaps after
// the sink got a picture; -1 when none came.
double timeToFirstFrame(QQuickView &view, const std::function<QVideoSink *()> &sink,
                        const std::function<double()> &start)
{
    bool pictured = false;
    bool drawn = false;
    double drawnAt = -1;
    QMetaObject::Connection swapped = QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] {
        if (pictured && !drawn) {
            drawn = true;
            drawnAt = nowMs();
        }
    });
    const double requestedAt = start();
    QMetaObject::Connection pictures;
    QElapsedTimer waited;
    waited.start();
    while (!pictures && waited.elapsed() < 10000) {
        if (QVideoSink *target = sink()) {
            pictures = QObject::connect(target, &QVideoSink::videoFrameChanged, &view, [&](const QVideoFrame &frame) {
                if (frame.isValid())
                    pictured = true;
            });
        } else {
            QEventLoop loop;
            QTimer::singleShot(1, &loop, &QEventLoop::quit);
            loop.exec();
        }
    }
    const bool ok = runUntil(drawn, 10000);
    QObject::disconnect(swapped);
    QObject::disconnect(pictures);
    return ok && requestedAt >= 0 ? drawnAt - requestedAt : -1;
}

} // namespace

int main(int argc, char *argv[])
{
    if (!qEnvironmentVariableIsSet("GST_PLUGIN_FEATURE_RANK"))
        qputenv("GST_PLUGIN_FEATURE_RANK", "fakeaudiosink:MAX,pulsesink:NONE,alsasink:NONE,openalsink:NONE");
    QGuiApplication application(argc, argv);
    benchClock.start();

    QFile clip(QStringLiteral(KELVU_BENCH_CLIP));
    if (!clip.open(QIODevice::ReadOnly))
        return 1;
    // The service answers from a thread of its own, as a real one would from elsewhere: on the GUI thread
    // the inline player's own work would hold back the answers to its requests.
    QThread serverThread;
    serverThread.start();
    QObject serverAnchor;
    serverAnchor.moveToThread(&serverThread);
    std::unique_ptr<FakeService> service;
    QString address;
    QMetaObject::invokeMethod(
        &serverAnchor,
        [&] {
            service = std::make_unique<FakeService>();
            if (!service->start())
                return;
            serveRanged(*service, QStringLiteral("/media/clip.mp4"), clip.readAll(), "video/mp4");
            address = service->baseUrl().toString() + QStringLiteral("/media/clip.mp4");
        },
        Qt::BlockingQueuedConnection);
    if (address.isEmpty()) {
        std::fprintf(stderr, "the fake service did not start\n");
        return 1;
    }
    const auto stopService = qScopeGuard([&] {
        QMetaObject::invokeMethod(&serverAnchor, [&] { service.reset(); }, Qt::BlockingQueuedConnection);
        serverThread.quit();
        serverThread.wait();
    });

    PlatformRegistry::registerService(VideoControllerFactory::serviceName(), new QtVideoControllerFactory(&application));

    QQuickView view;
    view.engine()->addImportPath(QStringLiteral(KELVU_DATA_DIR));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(640, 360);
    view.show();

    QList<double> bare;
    QList<double> inline_;
    QList<double> built;
    QList<double> bareBuilt;
    for (int round = 0; round < rounds; ++round) {
        {
            QQmlComponent component(view.engine());
            component.setData("import QtQuick\nimport QtMultimedia\n"
                              "Rectangle { color: 'black'; property alias player: player\n"
                              "  MediaPlayer { id: player; videoOutput: picture }\n"
                              "  VideoOutput { id: picture; objectName: 'picture'; anchors.fill: parent } }\n",
                              QUrl(QStringLiteral("qrc:/bench/bare.qml")));
            std::unique_ptr<QQuickItem> root;
            QMediaPlayer *player = nullptr;
            QObject *picture = nullptr;
            bare.append(timeToFirstFrame(
                view, [&] { return picture ? picture->property("videoSink").value<QVideoSink *>() : nullptr; },
                [&] {
                    const double requestedAt = nowMs();
                    root.reset(qobject_cast<QQuickItem *>(component.create()));
                    if (!root)
                        qFatal("%s", qPrintable(component.errorString()));
                    root->setParentItem(view.contentItem());
                    root->setSize(QSizeF(640, 360));
                    player = root->property("player").value<QMediaPlayer *>();
                    picture = root->findChild<QObject *>(QStringLiteral("picture"));
                    player->setSource(QUrl(address));
                    player->play();
                    bareBuilt.append(nowMs() - requestedAt);
                    return requestedAt;
                }));
            player->stop();
            root.reset();
            settle(100);
        }
        {
            KelvuVideoPlayerState::Dependencies deps = KelvuVideoPlayerState::defaultDependencies();
            deps.lifecycle = nullptr;
            KelvuVideoPlayerState::overrideDependencies(deps);
            QQmlComponent component(view.engine());
            component.setData("import Kelvu\nKelvuVideoPlayer {}\n", QUrl(QStringLiteral("qrc:/bench/inline.qml")));
            QVariantList qualities{QVariant::fromValue(VideoQuality(1, QStringLiteral("360P"), QString(), address))};
            std::unique_ptr<QQuickItem> root;
            inline_.append(timeToFirstFrame(
                view,
                [&]() -> QVideoSink * {
                    QObject *picture = root ? root->findChild<QObject *>(QStringLiteral("videoPicture")) : nullptr;
                    return picture ? picture->property("videoSink").value<QVideoSink *>() : nullptr;
                },
                [&] {
                    // It is in the window before it completes, as a page's items are, and asks for its source
                    // as soon as it is set up.
                    const double requestedAt = nowMs();
                    root.reset(qobject_cast<QQuickItem *>(component.beginCreate(view.engine()->rootContext())));
                    component.setInitialProperties(
                        root.get(), {{QStringLiteral("qualities"), qualities},
                                     {QStringLiteral("preview"), QVariant::fromValue(ContentPreview())}});
                    root->setParentItem(view.contentItem());
                    root->setSize(QSizeF(640, 360));
                    component.completeCreate();
                    built.append(nowMs() - requestedAt);
                    return requestedAt;
                }));
            KelvuVideoPlayerState::overrideDependencies(std::nullopt);
            root.reset();
            settle(100);
        }
    }

    if (bare.contains(-1) || inline_.contains(-1)) {
        std::fprintf(stderr, "a clip did not show a picture\n");
        return 1;
    }
    const double ratio = median(inline_) / std::max(1e-9, median(bare));
    std::printf("tap to first frame (median of %d): bare QMediaPlayer + VideoOutput %.1f ms (floor), inline player "
                "%.1f ms, ratio %.2f (goal <= %.1f); of it, building the bare player %.1f ms, the inline one %.1f ms\n",
                rounds, median(bare), median(inline_), ratio, goalRatio, median(bareBuilt), median(built));
    const bool passed = ratio <= goalRatio;
    std::printf("%s\n", passed ? "PASS" : "FAIL");
    return passed ? 0 : 1;
}
