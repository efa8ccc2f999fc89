/*
 * Drives the local video player state without real media. init builds a fake controller factory
 * and a recording brightness service, open() configures and starts a player on them, and a test
 * then calls the gesture methods and checks both what the state reports and which calls the fake
 * controller recorded. Opening is asynchronous, so the tests that open a player go through
 * waitReady() before they read its controller. The helpers are members shared by the tests, and
 * cleanup destroys the player before the next init replaces the factory it points to.
 */
#include "core/platform/platform_registry.h"
#include "core/platform/screen_brightness.h"
#include "features/download/local_video_player_state.h"
#include "support/await_task.h"
#include "support/fakes/fake_video_controller_factory.h"
#include "support/fakes/recording_screen_brightness.h"
#include "support/test_main.h"

#include <QtTest>
#include <memory>

using namespace std::chrono_literals;

namespace {

// 600000 ms, the length init gives the fake media and so the point where a seek past the end must
// stop.
constexpr qint64 tenMinutes = 10 * 60 * 1000;

} // namespace

// The local player over fake file controllers: which part opens, how the gestures move position, volume
// and speed, when the controls hide, and what a missing or unreadable file shows.
class TestLocalVideoPlayerState : public QObject
{
    Q_OBJECT
    std::unique_ptr<FakeVideoControllerFactory> factory;
    std::unique_ptr<RecordingScreenBrightness> brightness;
    // Declared last and so destroyed first: it is given a plain pointer to the factory, which has
    // to outlive it.
    std::unique_ptr<LocalVideoPlayerState> player;

    // A page over parts 1 and 3 of ten minutes each, opened and playing.
    LocalVideoPlayerState &open(QMap<int, QString> files = {{3, QStringLiteral("/videos/p3.mp4")},
                                                            {1, QStringLiteral("/videos/p1.mp4")}},
                                int initialPart = 1)
    {
        // The reference returned at the end stays valid until cleanup or another open() replaces
        // this player.
        player = std::make_unique<LocalVideoPlayerState>();
        LocalVideoPlayerState::Settings settings;
        // Short delays keep the tests quick. The fixed waits of 150 ms further down are measured
        // against this 60 ms and must stay well above it.
        settings.hideDelay = 60ms;
        settings.doubleTapInterval = 20ms;
        player->setSettings(settings);
        player->setFactory(factory.get());
        player->setTitle(QStringLiteral("测试视频"));
        player->setFiles(std::move(files));
        player->setInitialPart(initialPart);
        // The window size turns pixels into shares: 250 px across is a quarter of the width, 120
        // px down is a fifth of the height, and x = 500 parts the left half from the right.
        player->setProperty("windowWidth", 1000.0);
        player->setProperty("windowHeight", 600.0);
        player->start();
        return *player;
    }

    // An error ends the wait as well as success does, so the failure tests need no timeout; a true
    // result alone does not say which of the two happened.
    bool waitReady() { return KelvuTest::waitUntil([this] { return player->ready() || player->hasError(); }); }

private Q_SLOTS:
    void init()
    {
        factory = std::make_unique<FakeVideoControllerFactory>();
        // Installed before open(), so a test that needs another outcome can replace the script
        // before its player starts.
        factory->setScript([](FakeVideoController &controller) {
            controller.setMedia(std::chrono::milliseconds(tenMinutes));
        });
        brightness = std::make_unique<RecordingScreenBrightness>();
        // The registry gets a plain pointer. cleanup empties the registry before the next init
        // destroys this object.
        PlatformRegistry::registerService(ScreenBrightness::serviceName(), brightness.get());
    }
    void cleanup()
    {
        // The clock test never opens a player, so the pointer can be null here.
        if (player)
            player->close();
        // The player goes before the services are unregistered, so it is not left running without
        // them.
        player.reset();
        PlatformRegistry::unregisterAll();
    }

    void thePartsAreOfferedInOrderAndTheCurrentOneIsInert()
    {
        LocalVideoPlayerState &state = open();
        QVERIFY(waitReady());
        QCOMPARE(state.partOrder(), (QList<int>{1, 3}));
        QVERIFY(state.showsPartMenu());
        QCOMPARE(state.currentPart(), 1);
        // One controller for two files: parts are opened when chosen, not ahead of time.
        QCOMPARE(factory->created().size(), 1);
        QCOMPARE(factory->last()->source(), QUrl::fromLocalFile(QStringLiteral("/videos/p1.mp4")));
        // The first recorded call is left out of the comparison; after it, the volume must be set
        // before playback starts.
        QCOMPARE(factory->last()->calls().mid(1), (QStringList{QStringLiteral("volume 0.7"), QStringLiteral("play")}));

        state.choosePart(1);
        // For what must not happen, with nothing later to mark its moment; a late act would only pass here.
        QTest::qWait(20);
        QCOMPARE(factory->created().size(), 1);

        FakeVideoController *first = factory->last();
        state.choosePart(3);
        // Both conditions are needed, because ready() is still true from part 1 at the moment part
        // 3 is chosen.
        QVERIFY(KelvuTest::waitUntil([&] { return state.currentPart() == 3 && state.ready(); }));
        QVERIFY(!first || first->isDisposed());
        QCOMPARE(factory->last()->source(), QUrl::fromLocalFile(QStringLiteral("/videos/p3.mp4")));
    }

    void aHorizontalDragSeeksByItsShareOfTheDuration_data()
    {
        QTest::addColumn<qint64>("startMs");
        QTest::addColumn<double>("dx");
        QTest::addColumn<qint64>("targetMs");
        QTest::addColumn<QString>("label");
        // 250 of 1000 px is a quarter of 600000 ms, so 150000 is added to 60000, giving 210000 ms
        // or 03:30.
        QTest::newRow("a quarter of the width") << qint64(60000) << 250.0 << qint64(210000)
                                                << QStringLiteral("03:30 / 10:00");
        // Half the width back is 300000 ms, which would give -240000; the target stops at 0.
        QTest::newRow("past the start") << qint64(60000) << -500.0 << qint64(0) << QStringLiteral("00:00 / 10:00");
        // 540000 + 150000 is 690000, beyond the duration, so the target stops at 600000.
        QTest::newRow("past the end") << qint64(540000) << 250.0 << tenMinutes << QStringLiteral("10:00 / 10:00");
    }
    void aHorizontalDragSeeksByItsShareOfTheDuration()
    {
        QFETCH(qint64, startMs);
        QFETCH(double, dx);
        QFETCH(qint64, targetMs);
        QFETCH(QString, label);
        LocalVideoPlayerState &state = open();
        QVERIFY(waitReady());
        FakeVideoController *controller = factory->last();
        controller->simulatePosition(std::chrono::milliseconds(startMs));
        // Drops the calls made while opening, so the exact comparison below sees the drag alone.
        controller->clearCalls();
        state.startDragSeek(400);
        QVERIFY(state.seeking());
        // The distance from the starting x of 400 is what counts, so a position outside the window
        // is valid too: with dx = -500 the pointer ends at -100.
        state.updateDragSeek(400 + dx);
        QVERIFY(KelvuTest::waitUntil([&] { return !controller->calls().isEmpty(); }));
        // The seek is sent while the finger is still down, before finishDragSeek() is called.
        QCOMPARE(controller->calls(), QStringList{QStringLiteral("seek %1").arg(targetMs)});
        QCOMPARE(state.seekLabel(), label);
        state.finishDragSeek();
        QVERIFY(!state.seeking());
        QCOMPARE(state.seekLabel(), label);
    }

    void aVerticalSlideChangesVolumeOrBrightness()
    {
        LocalVideoPlayerState &state = open();
        QVERIFY(waitReady());
        // The starting brightness is read asynchronously; a slide on the left before that would
        // have no known value to start from.
        QVERIFY(KelvuTest::waitUntil([&] { return brightness->reads == 1; }));
        FakeVideoController *controller = factory->last();
        controller->clearCalls();

        // Half the height upwards on the right: 70 % + 50 % stops at the top.
        state.handleVerticalSlide(-300, 800);
        QVERIFY(state.showsSlideFeedback());
        QVERIFY(!state.slideIsBrightness());
        QCOMPARE(state.slideText(), QStringLiteral("音量 100%"));
        QCOMPARE(state.volume(), 1.0);
        // The state's own volume changes at once, while the call to the controller may come later
        // and has to be waited for.
        QVERIFY(KelvuTest::waitUntil([&] { return controller->calls().contains(QStringLiteral("volume 1")); }));
        state.clearSlideFeedback();
        QVERIFY(!state.showsSlideFeedback());

        // A fifth of the height down on the left: the brightness, 0.5 to 0.3.
        state.handleVerticalSlide(120, 100);
        QVERIFY(state.slideIsBrightness());
        QCOMPARE(state.slideText(), QStringLiteral("亮度 30%"));
        QVERIFY(KelvuTest::waitUntil([&] { return brightness->sets == QList<double>{0.3}; }));

        // Once the brightness cannot be set, the left half slides the volume too.
        brightness->failSets = true;
        // This slide still counts as brightness; its failed set is what turns
        // brightnessAvailable() off.
        state.handleVerticalSlide(60, 100);
        QVERIFY(KelvuTest::waitUntil([&] { return !state.brightnessAvailable(); }));
        state.handleVerticalSlide(60, 100);
        QVERIFY(!state.slideIsBrightness());
        // Volume 100% less 60 of 600 px is 90%. Had the failed brightness slide moved the volume
        // as well, this would read 80%.
        QCOMPARE(state.slideText(), QStringLiteral("音量 90%"));
    }

    void theControlsHideOnlyWhilePlaying()
    {
        LocalVideoPlayerState &state = open();
        QVERIFY(waitReady());
        FakeVideoController *controller = factory->last();
        QVERIFY(controller->isPlaying());
        QVERIFY(KelvuTest::waitUntil([&] { return !state.controlsVisible(); }));

        state.tap();
        QVERIFY(state.controlsVisible());
        KELVU_AWAIT(state.togglePlaybackFlow());
        QVERIFY(!controller->isPlaying());
        // The product's own timer would have fired by now; a late firing would only pass here.
        QTest::qWait(150);
        QVERIFY(state.controlsVisible());

        // The settings panel keeps them, whatever plays.
        KELVU_AWAIT(state.togglePlaybackFlow());
        // Opened during playback, when the controls would otherwise hide after 60 ms.
        state.toggleOptions();
        // The product's own timer would have fired by now; a late firing would only pass here.
        QTest::qWait(150);
        QVERIFY(state.controlsVisible());
        state.toggleOptions();
        // Closing the panel lets the hiding start again without another tap.
        QVERIFY(KelvuTest::waitUntil([&] { return !state.controlsVisible(); }));
    }

    void releasingTheLongPressRestoresTheChosenSpeed()
    {
        LocalVideoPlayerState &state = open();
        QVERIFY(waitReady());
        FakeVideoController *controller = factory->last();
        state.setSpeed(1.5);
        state.setLongPressSpeed(true);
        QVERIFY(state.longPressFast());
        // A repeated press signal must change nothing; the list below would otherwise hold a
        // second "speed 2".
        state.setLongPressSpeed(true);
        state.setLongPressSpeed(false);
        QVERIFY(!state.longPressFast());
        QVERIFY(KelvuTest::waitUntil([&] { return controller->calls().endsWith(QStringLiteral("speed 1.5")); }));
        QCOMPARE(controller->calls().filter(QStringLiteral("speed")),
                 (QStringList{QStringLiteral("speed 1.5"), QStringLiteral("speed 2"), QStringLiteral("speed 1.5")}));
    }

    void theClockReadsMinutesUntilAnHour_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << QStringLiteral("00:00");
        // Part seconds are cut off, not rounded: 425999 ms is 425 whole seconds, 7 × 60 + 5.
        QTest::newRow("seven minutes") << qint64(425999) << QStringLiteral("07:05");
        QTest::newRow("59:59") << qint64(3599999) << QStringLiteral("59:59");
        QTest::newRow("an hour") << qint64(3600000) << QStringLiteral("01:00:00");
        // 3723 seconds are 3600 + 2 × 60 + 3.
        QTest::newRow("above an hour") << qint64(3723000) << QStringLiteral("01:02:03");
        QTest::newRow("negative") << qint64(-5) << QStringLiteral("00:00");
    }
    void theClockReadsMinutesUntilAnHour()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(PlayerGestures::clockText(ms), text);
    }

    void aFileThatWillNotOpenShowsWhy_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("error");
        // The map then holds part 2 alone while part 1 is asked for; the player must report the
        // gap and not fall back to part 2.
        QTest::newRow("no path for the part") << QString() << true << QStringLiteral("本地文件不存在：P1");
        QTest::newRow("the player refuses") << QStringLiteral("/videos/gone.mp4") << false
                                            << QStringLiteral("本地视频打开失败：");
    }
    void aFileThatWillNotOpenShowsWhy()
    {
        QFETCH(QString, path);
        QFETCH(bool, opens);
        QFETCH(QString, error);
        if (!opens) {
            // Replaces the script from init, so it has to come before open() creates a controller.
            factory->setScript([](FakeVideoController &controller) {
                controller.setOpening(FakeVideoController::Opening::Fails);
            });
        }
        QMap<int, QString> files;
        if (!path.isEmpty())
            files.insert(1, path);
        files.insert(2, QStringLiteral("/videos/p2.mp4"));
        LocalVideoPlayerState &state = open(files, 1);
        QVERIFY(waitReady());
        QVERIFY(state.hasError());
        // Compares the start alone, since the text after the colon in the second row depends on
        // the cause.
        QVERIFY2(state.error().startsWith(error), qPrintable(state.error()));
        QVERIFY(!state.ready());
        // A failed opening must also end the switching state, or the page would look busy for
        // good.
        QVERIFY(!state.switching());
        QCOMPARE(state.currentPart(), 1);
    }
};

// The class with Q_OBJECT sits in a source file, so its generated moc code has to be included
// after it.
KELVU_GUI_TEST_MAIN(TestLocalVideoPlayerState)
#include "tst_local_video_player_state.moc"
