/*
 * Plays real clips through the Qt video controller and judges the result by pixels grabbed from
 * the window, not by state alone. The clips come over HTTP from the fake service, which gets them
 * once for the whole run; each test builds its qualities from that service's base URL. Two tests
 * put the inline player in a window through a helper struct that swaps the real factory into the
 * rig's dependencies; the third builds the full-screen page around a controller it creates and
 * disposes itself. Conditions are polled, since opening, decoding and painting finish at their own
 * pace.
 */
#include "core/platform/qt_video_controller_factory.h"
#include "features/video/danmaku/danmaku_canvas.h"
#include "features/video/player/fullscreen_video_overlay_state.h"
#include "fake_service/range_reply.h"
#include "features/video/player/player_fixture.h"
#include "support/await_task.h"
#include "support/playback_log_recorder.h"
#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QVideoFrame>
#include <QVideoSink>

using namespace std::chrono_literals;

namespace {

// A clip that cannot be opened ends the whole run through qFatal, so callers need no check for
// that case. KELVU_CLIP_DIR has to be a string literal, because it is joined to "/" at compile
// time.
QByteArray clipBytes(const QString &name)
{
    QFile file(QStringLiteral(KELVU_CLIP_DIR "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing clip %s", qPrintable(name));
    return file.readAll();
}

// Decoded pictures are close to, not exactly, the colour they were made from.
bool near(const QColor &a, const QColor &b)
{
    // The tolerance is per channel: against pure red (255, 0, 0), a pixel of (210, 40, 30) passes
    // with differences of 45, 40 and 30, while (200, 0, 0) fails with 55. Red and blue differ by
    // 255 in two channels, so one cannot pass for the other.
    return qAbs(a.red() - b.red()) <= 48 && qAbs(a.green() - b.green()) <= 48 && qAbs(a.blue() - b.blue()) <= 48;
}

// Long: a loaded machine opens a clip slowly, and these tests are about what it shows.
constexpr auto openLimit = 20000ms;

// The inline player of the qualities in a window, playing through the real video controller.
struct InlinePlayerView
{
    explicit InlinePlayerView(const QList<VideoQuality> &qualities) : rig(qualities)
    {
        KelvuVideoPlayerState::Timings timings = PlayerRig::shortTimings();
        timings.openLimit = openLimit;
        timings.controlsHide = 100ms;
        KelvuVideoPlayerState::Dependencies deps = rig.dependencies(timings);
        deps.factory = &real;
        deps.navigator = nullptr;
        // The override is in place only while the component is created, which is when the QML-made
        // state has to pick it up; it is cleared straight afterwards so that later players do not
        // inherit pointers into this struct.
        KelvuVideoPlayerState::overrideDependencies(deps);
        window.resize(400, 225);
        QQmlComponent component(window.engine());
        component.setData("import Kelvu\nKelvuVideoPlayer {}\n", QUrl(QStringLiteral("qrc:/test/player.qml")));
        created.reset(component.createWithInitialProperties(
            {{QStringLiteral("qualities"), rig.player->qualitiesValue()},
             {QStringLiteral("preview"), QVariant::fromValue(ContentPreview())},
             {QStringLiteral("controller"), QVariant::fromValue<QObject *>(rig.app.controller.get())}}));
        KelvuVideoPlayerState::overrideDependencies(std::nullopt);
        // Kept before the early return below, so a component that failed to build leaves root and
        // state null and the reason in errors. Tests check root first, then state.
        errors = component.errorString();
        root = qobject_cast<QQuickItem *>(created.get());
        if (!root)
            return;
        // This sets the visual parent only, which puts the item in the window's scene; created
        // still owns it.
        root->setParentItem(window.contentItem());
        root->setSize(QSizeF(400, 225));
        window.show();
        state = root->findChild<KelvuVideoPlayerState *>(QStringLiteral("videoPlayerState"));
    }

    // The colour in the middle of the window, once it is the given one; the window is saved under the name.
    bool shows(const QColor &colour, const QString &artifact)
    {
        QImage shot;
        // Each poll grabs the window again. The last grab is saved even when the wait times out,
        // so a failed check leaves the picture that was actually shown.
        const bool shown = KelvuTest::waitUntil([&] {
            shot = window.grabWindow();
            return near(shot.pixelColor(shot.width() / 2, shot.height() / 2), colour);
        });
        shot.save(QDir(KelvuTest::artifactsDir()).filePath(artifact));
        return shown;
    }

    // Members are destroyed in reverse order: the player item goes first, then the window with its
    // engine, the factory and the rig. The item uses all of these, so created has to stay declared
    // after them.
    PlayerRig rig;
    QtVideoControllerFactory real;
    QQuickView window;
    std::unique_ptr<QObject> created;
    QString errors;
    QQuickItem *root = nullptr;
    KelvuVideoPlayerState *state = nullptr;
};

} // namespace

// The inline player with the real video controller under the test display: a red first part served with
// ranges ends, and the blue second part plays by itself, in the picture the page shows.
class TestKelvuVideoPlayerPlayback : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // GStreamer reads these ranks when it initialises, so they are set before any multimedia
        // object exists. The fake sink outranks the real audio outputs; a value already in the
        // environment is kept.
        if (!qEnvironmentVariableIsSet("GST_PLUGIN_FEATURE_RANK"))
            qputenv("GST_PLUGIN_FEATURE_RANK", "fakeaudiosink:MAX,pulsesink:NONE,alsasink:NONE,openalsink:NONE");
        // If this conversion fails, initTestCase fails and QtTest runs none of the tests.
        QVideoFrame warmUp(QVideoFrameFormat(QSize(16, 16), QVideoFrameFormat::Format_BGRA8888));
        QVERIFY(!warmUp.toImage().isNull());
        serveRanged(KelvuTest::api(), QStringLiteral("/media/red.mp4"), clipBytes(QStringLiteral("part1.mp4")),
                    "video/mp4");
        serveRanged(KelvuTest::api(), QStringLiteral("/media/blue.mp4"), clipBytes(QStringLiteral("part2.mp4")),
                    "video/mp4");
    }

    // QtTest calls this before each test but after initTestCase, so the tests count on the two
    // served clips outliving the reset.
    void init() { KelvuTest::api().reset(); }

    void thePartsFollowEachOtherInThePicture()
    {
        const QString base = KelvuTest::api().baseUrl().toString();
        InlinePlayerView inlinePlayer(
            {VideoQuality(1, QStringLiteral("360P"), QString(), base + QStringLiteral("/media/red.mp4")),
             VideoQuality(2, QStringLiteral("360P"), QString(), base + QStringLiteral("/media/blue.mp4"))});
        QVERIFY2(inlinePlayer.root, qPrintable(inlinePlayer.errors));
        QVERIFY(QTest::qWaitForWindowExposed(&inlinePlayer.window, KelvuTest::defaultTimeoutMs));
        KelvuVideoPlayerState *player = inlinePlayer.state;
        QVERIFY(player);

        QVERIFY(KelvuTest::waitUntil([&] { return player->playing(); }));
        QCOMPARE(player->selectedQuality()->part(), 1);
        QVERIFY(KelvuTest::api().requestsTo(QStringLiteral("/media/red.mp4")).size() >= 1);
        // Both conditions are polled together, because the part can change before the new
        // controller plays.
        QVERIFY(KelvuTest::waitUntil([&] { return player->selectedQuality()->part() == 2 && player->playing(); }));
        QVERIFY(inlinePlayer.shows(Qt::blue, QStringLiteral("inline_player_real_picture.png")));
        // The last part has nothing to follow it, so after it completes the selection must still
        // be part 2.
        QVERIFY(KelvuTest::waitUntil([&] { return player->player() && player->player()->isCompleted(); }));
        QCOMPARE(player->selectedQuality()->part(), 2);
    }

    // A first start that the platform fails (a busy machine's pipeline can give one up) is tried again, and
    // that start plays: here the first answer's picture data cannot be decoded, which fails the pipeline.
    void aFailedFirstStartRecoversAndShowsThePicture()
    {
        QByteArray undecodable = clipBytes(QStringLiteral("part1.mp4"));
        // Overwrites from just after the "mdat" box type to the end of the data: with the type at
        // index 40, writing starts at 44. The length and everything ahead of the payload stay as
        // they were, so the file still looks like an MP4 but its pictures do not decode.
        for (qsizetype i = undecodable.indexOf("mdat") + 4; i < undecodable.size(); ++i)
            undecodable[i] = char(0xAB);
        // Only one bad reply is queued; the retry has to reach the good clip served under the same
        // path.
        KelvuTest::api().enqueueReply(QStringLiteral("/media/red.mp4"), FakeReply::raw(undecodable, 200, "video/mp4"));
        PlaybackLogRecorder log;
        const QString base = KelvuTest::api().baseUrl().toString();
        InlinePlayerView inlinePlayer(
            {VideoQuality(1, QStringLiteral("360P"), QString(), base + QStringLiteral("/media/red.mp4"))});
        QVERIFY2(inlinePlayer.root, qPrintable(inlinePlayer.errors));
        QVERIFY(QTest::qWaitForWindowExposed(&inlinePlayer.window, KelvuTest::defaultTimeoutMs));
        KelvuVideoPlayerState *player = inlinePlayer.state;
        QVERIFY(player);

        QVERIFY(KelvuTest::waitUntil([&] { return player->surface() == KelvuVideoPlayerState::Surface::Ready; }));
        QVERIFY(KelvuTest::api().requestsTo(QStringLiteral("/media/red.mp4")).size() >= 2);
        // Two players created but only one initialised shows that the first attempt failed and
        // exactly one retry was made.
        QCOMPARE(log.lines().filter(QStringLiteral("create player")).size(), 2);
        QCOMPARE(log.lines().filter(QStringLiteral("initialize ok")).size(), 1);
        QCOMPARE(player->loadError(), QString());
        // The one automatic start went with the failed attempt: the picture plays when the user plays it.
        QVERIFY(!player->started());
        QVERIFY(!player->playing());
        auto *play = inlinePlayer.root->findChild<QQuickItem *>(QStringLiteral("playerPlayPause"));
        QVERIFY(play && play->isVisible());
        // The click goes to the window, so the button's centre is mapped from item to scene
        // coordinates.
        QTest::mouseClick(&inlinePlayer.window, Qt::LeftButton, {},
                          play->mapToScene(QPointF(play->width() / 2, play->height() / 2)).toPoint());
        QVERIFY(KelvuTest::waitUntil([&] { return player->playing(); }));
        QVERIFY(inlinePlayer.shows(Qt::red, QStringLiteral("inline_player_recovered_picture.png")));
    }

    // The full-screen page over a real decoded picture, with bullet comments flying over it.
    void theFullScreenPageShowsThePictureWithBulletComments()
    {
        const QString base = KelvuTest::api().baseUrl().toString();
        const VideoQuality red(1, QStringLiteral("360P"), QString(), base + QStringLiteral("/media/red.mp4"));
        QtVideoControllerFactory real;
        // Declared before the view and the page, so it outlives both even when a failed check
        // returns early; the page is handed only a plain pointer.
        std::unique_ptr<VideoController> controller = real.createForNetwork(QUrl(red.url()));
        KELVU_AWAIT(controller->initialize(openLimit));
        QVariantList danmaku;
        const QStringList texts{QStringLiteral("前方高能"), QStringLiteral("<b>弹幕</b>"), QStringLiteral("好看"),
                                QStringLiteral("这段讲得清楚"), QStringLiteral("第一次来"), QStringLiteral("打卡")};
        // Start times run from 0 to 750 ms in steps of 150, close enough together for several
        // comments to be on screen at once, as the wait for three running ones needs.
        for (int i = 0; i < texts.size(); ++i)
            danmaku.append(QVariant::fromValue(
                DanmakuItem(std::chrono::milliseconds(i * 150), i == 5 ? 5 : 1, i % 2 ? 0xFFD54F : 0xFFFFFF,
                            texts.at(i), 25)));

        QQuickView view;
        view.resize(640, 360);
        QQmlComponent component(view.engine());
        component.setData("import Kelvu\nFullscreenVideoOverlay {}\n", QUrl(QStringLiteral("qrc:/test/full.qml")));
        std::unique_ptr<QObject> created(component.createWithInitialProperties(
            {{QStringLiteral("controller"), QVariant::fromValue<QObject *>(controller.get())},
             {QStringLiteral("title"), QStringLiteral("用一台旧笔记本搭建家庭服务器，全过程")},
             {QStringLiteral("danmaku"), danmaku},
             {QStringLiteral("qualities"), QVariantList{QVariant::fromValue(red)}},
             {QStringLiteral("quality"), QVariant::fromValue(red)}}));
        auto *root = qobject_cast<QQuickItem *>(created.get());
        QVERIFY2(root, qPrintable(component.errorString()));
        root->setParentItem(view.contentItem());
        root->setSize(QSizeF(640, 360));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view, KelvuTest::defaultTimeoutMs));
        KELVU_AWAIT(controller->play());
        auto *canvas = root->findChild<DanmakuCanvas *>(QStringLiteral("fullscreenDanmaku"));
        QVERIFY(canvas);
        QVERIFY(KelvuTest::waitUntil([&] { return canvas->runningCount() >= 3; }));
        QImage shot;
        QVERIFY(KelvuTest::waitUntil([&] {
            shot = view.grabWindow();
            // Samples (320, 270) in a 640 by 360 grab. A white comment pixel there would fail the
            // match, so polling goes on until the video itself shows.
            return near(shot.pixelColor(shot.width() / 2, shot.height() * 3 / 4), Qt::red);
        }));
        shot.save(QDir(KelvuTest::artifactsDir()).filePath(QStringLiteral("fullscreen_player_real_picture.png")));
        // The page goes before the controller is disposed, so it never holds a disposed one.
        created.reset();
        KELVU_AWAIT(controller->dispose());
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in a source file.
KELVU_GUI_TEST_MAIN(TestKelvuVideoPlayerPlayback)
#include "tst_kelvu_video_player_playback.moc"
