// Tap to first frame: from the play request on a ranged clip of the fake service to the first decoded picture
// drawn, for the inline player (its state, the real video controller, the picture on its VideoOutput) beside a
// bare QMediaPlayer with a VideoOutput playing the same address, alternating in the same run. Medians of the
// rounds, the ratio against the goal.
// It needs a display: xvfb-run -a build/bench/bench-bin/bench_player_start

#include "bench_figures.h"
#include "core/media/kelvu_playback_coordinator.h"
#include "core/platform/platform_registry.h"
#include "core/platform/qt_video_controller_factory.h"
#include "fake_service/fake_service.h"
#include "fake_service/range_reply.h"
#include "features/video/kelvu_video_player_state.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QMediaPlayer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>
#include <algorithm>
#include <cstdio>
#include <memory>

using bench::median;

namespace {

constexpr int rounds = 7;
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

// The milliseconds from start() to the first frame the window swaps after the sink got a picture; -1 when
// none came.
double timeToFirstFrame(QQuickView &view, const std::function<QVideoSink *()> &sink,
                        const std::function<void()> &start)
{
    bool pictured = false;
    bool drawn = false;
    QElapsedTimer clock;
    QMetaObject::Connection swapped = QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] {
        if (pictured)
            drawn = true;
    });
    clock.start();
    start();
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
    const double ms = clock.nsecsElapsed() / 1e6;
    QObject::disconnect(swapped);
    QObject::disconnect(pictures);
    return ok ? ms : -1;
}

} // namespace

int main(int argc, char *argv[])
{
    if (!qEnvironmentVariableIsSet("GST_PLUGIN_FEATURE_RANK"))
        qputenv("GST_PLUGIN_FEATURE_RANK", "fakeaudiosink:MAX,pulsesink:NONE,alsasink:NONE,openalsink:NONE");
    QGuiApplication application(argc, argv);

    FakeService service;
    if (!service.start()) {
        std::fprintf(stderr, "the fake service did not start\n");
        return 1;
    }
    QFile clip(QStringLiteral(KELVU_BENCH_CLIP));
    if (!clip.open(QIODevice::ReadOnly))
        return 1;
    serveRanged(service, QStringLiteral("/media/clip.mp4"), clip.readAll(), "video/mp4");
    const QString address = service.baseUrl().toString() + QStringLiteral("/media/clip.mp4");

    auto *factory = new QtVideoControllerFactory(&application);
    PlatformRegistry::registerService(VideoControllerFactory::serviceName(), factory);

    QQuickView view;
    view.engine()->addImportPath(QStringLiteral(KELVU_DATA_DIR));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(640, 360);
    view.show();

    QList<double> bare;
    QList<double> inline_;
    for (int round = 0; round < rounds; ++round) {
        {
            QQmlComponent component(view.engine());
            component.setData("import QtQuick\nimport QtMultimedia\n"
                              "Rectangle { color: 'black'; property alias player: player\n"
                              "  MediaPlayer { id: player; videoOutput: picture }\n"
                              "  VideoOutput { id: picture; objectName: 'picture'; anchors.fill: parent } }\n",
                              QUrl(QStringLiteral("qrc:/bench/bare.qml")));
            std::unique_ptr<QQuickItem> root(qobject_cast<QQuickItem *>(component.create()));
            if (!root) {
                std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
                return 1;
            }
            root->setParentItem(view.contentItem());
            root->setSize(QSizeF(640, 360));
            auto *player = root->property("player").value<QMediaPlayer *>();
            QObject *picture = root->findChild<QObject *>(QStringLiteral("picture"));
            bare.append(timeToFirstFrame(
                view, [&] { return picture->property("videoSink").value<QVideoSink *>(); },
                [&] {
                    player->setSource(QUrl(address));
                    player->play();
                }));
            player->stop();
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
                    // Made here, since the player asks for its source as soon as it is set up.
                    root.reset(qobject_cast<QQuickItem *>(component.createWithInitialProperties(
                        {{QStringLiteral("qualities"), qualities},
                         {QStringLiteral("preview"), QVariant::fromValue(ContentPreview())}})));
                    root->setParentItem(view.contentItem());
                    root->setSize(QSizeF(640, 360));
                }));
            KelvuVideoPlayerState::overrideDependencies(std::nullopt);
            root.reset();
            QEventLoop settle;
            QTimer::singleShot(100, &settle, &QEventLoop::quit);
            settle.exec();
        }
    }

    if (bare.contains(-1) || inline_.contains(-1)) {
        std::fprintf(stderr, "a clip did not show a picture\n");
        return 1;
    }
    const double ratio = median(inline_) / std::max(1e-9, median(bare));
    std::printf("tap to first frame (median of %d): bare QMediaPlayer + VideoOutput %.1f ms, inline player %.1f ms, "
                "ratio %.2f (goal <= %.1f)\n",
                rounds, median(bare), median(inline_), ratio, goalRatio);
    std::printf("%s\n", ratio <= goalRatio ? "PASS" : "FAIL");
    return 0;
}
