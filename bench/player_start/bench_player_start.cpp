// Tap to first frame: from the play request on a ranged clip of the fake service to the first decoded picture
// drawn, for the inline player (its state, the real video controller, the picture on its VideoOutput) beside a
// bare QMediaPlayer with a VideoOutput playing the same address, alternating in the same run. Medians of the
// rounds, the ratio against the goal. The play request is the bare player's setSource and the inline player's
// request for a controller; building the player, the page's cost, is printed beside.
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

// The real factory, stamping the moment the player asks it for a controller.
class StampingFactory final : public VideoControllerFactory
{
public:
    using VideoControllerFactory::VideoControllerFactory;
    double requestedAt = -1;

protected:
    std::unique_ptr<VideoController> createController(const QUrl &source) override
    {
        requestedAt = nowMs();
        return source.isLocalFile() ? m_real.createForFile(source.toLocalFile()) : m_real.createForNetwork(source);
    }

private:
    QtVideoControllerFactory m_real;
};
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

    auto *factory = new StampingFactory(&application);
    PlatformRegistry::registerService(VideoControllerFactory::serviceName(), factory);

    QQuickView view;
    view.engine()->addImportPath(QStringLiteral(KELVU_DATA_DIR));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(640, 360);
    view.show();

    QList<double> bare;
    QList<double> inline_;
    QList<double> built;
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
                    const double requestedAt = nowMs();
                    player->setSource(QUrl(address));
                    player->play();
                    return requestedAt;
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
                    // Made here, since the player asks for its source as soon as it is set up. It is in the
                    // window before it completes, as a page's items are: a picture entering a window costs
                    // the same for both players, and the bare one pays it before its clock starts.
                    factory->requestedAt = -1;
                    const double buildStart = nowMs();
                    root.reset(qobject_cast<QQuickItem *>(component.beginCreate(view.engine()->rootContext())));
                    component.setInitialProperties(
                        root.get(), {{QStringLiteral("qualities"), qualities},
                                     {QStringLiteral("preview"), QVariant::fromValue(ContentPreview())}});
                    root->setParentItem(view.contentItem());
                    root->setSize(QSizeF(640, 360));
                    component.completeCreate();
                    built.append(nowMs() - buildStart);
                    return factory->requestedAt;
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
                "ratio %.2f (goal <= %.1f); building the inline player %.1f ms, not counted\n",
                rounds, median(bare), median(inline_), ratio, goalRatio, median(built));
    std::printf("%s\n", ratio <= goalRatio ? "PASS" : "FAIL");
    return 0;
}
