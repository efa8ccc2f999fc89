#include "core/media/kelvu_playback_coordinator.h"
#include "core/navigation/navigator.h"
#include "features/video/player/fullscreen_video_overlay_state.h"
#include "features/video/player/player_helpers.h"
#include "support/await_task.h"
#include "support/fakes/fake_video_controller.h"
#include "support/fakes/recording_page_stack.h"
#include "support/fakes/recording_screen_brightness.h"
#include "support/fakes/recording_window_manager.h"
#include "support/test_main.h"

#include <QKeyEvent>
#include <QSignalSpy>
#include <QCoroSignal>

using namespace std::chrono_literals;
using Update = FullscreenVideoOverlayState::Update;

namespace {

VideoQuality quality(int part, const QString &name)
{
    return VideoQuality(part, name, QString(), QStringLiteral("http://127.0.0.1:9/p%1/%2.mp4").arg(part).arg(name));
}

// Answers the page's switch requests as the test scripts them, each held until released.
class SwitchScript : public QObject
{
    Q_OBJECT

public:
    QList<VideoQuality> asked;
    std::function<std::optional<Update>(const VideoQuality &)> answer;

    QCoro::Task<std::optional<Update>> select(VideoQuality wanted)
    {
        asked.append(wanted);
        QPointer<SwitchScript> self(this);
        co_await qCoro(this, &SwitchScript::release);
        if (!self || !answer)
            co_return std::nullopt;
        co_return answer(wanted);
    }

Q_SIGNALS:
    void release();
};

} // namespace

// The full-screen player's state over fake controllers the test owns as the inline player would: the keys,
// seeking and volume, switching, the guard against a released controller, the automatic next part and the
// result.
class TestFullscreenVideoOverlayState : public QObject
{
    Q_OBJECT

    RecordingPageStack m_stack;
    KelvuPlaybackCoordinator m_coordinator;
    RecordingScreenBrightness m_brightness;
    RecordingWindowManager m_window;
    const QList<VideoQuality> m_qualities{quality(1, QStringLiteral("1080P")), quality(1, QStringLiteral("720P")),
                                          quality(2, QStringLiteral("1080P")), quality(2, QStringLiteral("720P"))};
    // The controllers the inline player made; `owned` is the one it still holds.
    std::vector<std::unique_ptr<FakeVideoController>> m_controllers;
    FakeVideoController *m_owned = nullptr;
    SwitchScript m_switches;
    QStringList m_sent;
    bool m_sendSucceeds = true;
    std::unique_ptr<FullscreenVideoOverlayState> m_page;

    FakeVideoController *makeController(std::chrono::milliseconds duration = 60s)
    {
        auto controller = std::make_unique<FakeVideoController>();
        controller->setMedia(duration);
        KelvuTest::await(controller->initialize(1s));
        m_controllers.push_back(std::move(controller));
        return m_controllers.back().get();
    }
    // The inline player's switch: the old controller is released at once, the new one bound.
    void answerWithNewController()
    {
        m_switches.answer = [this](const VideoQuality &wanted) -> std::optional<Update> {
            FakeVideoController *next = makeController();
            m_owned = next;
            KelvuTest::await(m_coordinator.bindVideo(next, wanted.part(), wanted.url()));
            return Update{next, wanted, {DanmakuItem(0ms, 1, 0xFFFFFF, QStringLiteral("新"), 25)}};
        };
    }
    void releaseOwned()
    {
        if (m_owned) {
            m_coordinator.unbindVideo(m_owned);
            KelvuTest::await(m_owned->dispose());
        }
    }

    FullscreenVideoOverlayState &open(int part = 1, double volume = 0.5, double speed = 1.0)
    {
        FakeVideoController *controller = makeController();
        m_owned = controller;
        const VideoQuality playing = part == 1 ? m_qualities.at(0) : m_qualities.at(2);
        KelvuTest::await(m_coordinator.bindVideo(controller, part, playing.url()));
        FullscreenVideoOverlayState::Dependencies deps;
        deps.coordinator = &m_coordinator;
        deps.brightness = &m_brightness;
        deps.windowManager = &m_window;
        deps.navigator = Navigator::instance();
        deps.timings.tick = 10ms;
        deps.timings.controlsHide = 60ms;
        deps.timings.doubleTap = 40ms;
        deps.timings.longPress = 80ms;
        m_page = std::make_unique<FullscreenVideoOverlayState>(deps, nullptr);
        m_page->setControllerInput(controller);
        m_page->setQualities(m_qualities);
        m_page->setQualityValue(QVariant::fromValue(playing));
        m_page->setDanmaku({DanmakuItem(0ms, 1, 0xFFFFFF, QStringLiteral("旧"), 25)});
        m_page->setInitialSettings(true, volume, speed, QString(), true);
        FullscreenVideoOverlayState::Host host;
        host.selectQuality = [this](VideoQuality wanted) { return m_switches.select(std::move(wanted)); };
        host.sendDanmaku = [this](QString text) -> QCoro::Task<bool> {
            m_sent.append(text);
            co_return m_sendSucceeds;
        };
        host.currentController = [this]() -> VideoController * { return m_owned; };
        m_page->setHost(std::move(host));
        m_page->start();
        return *m_page;
    }
    FakeVideoController *first() const { return m_controllers.front().get(); }

private Q_SLOTS:
    void initTestCase() { Navigator::instance()->attach(&m_stack, &m_stack.root); }
    void cleanupTestCase() { Navigator::instance()->detach(&m_stack); }
    void cleanup()
    {
        m_page.reset();
        for (auto &controller : m_controllers)
            m_coordinator.unbindVideo(controller.get());
        m_controllers.clear();
        m_owned = nullptr;
        m_switches.asked.clear();
        m_switches.answer = nullptr;
        m_sent.clear();
        m_sendSucceeds = true;
        m_window.fullScreenRequests.clear();
    }

    // key, auto-repeat, composer open, settings panel open → taken, and what changed.
    void theKeyboard_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("repeat");
        QTest::addColumn<QString>("panel");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("effect");
        QTest::newRow("space") << int(Qt::Key_Space) << false << "" << true << "play";
        QTest::newRow("space held") << int(Qt::Key_Space) << true << "" << true << "";
        QTest::newRow("media key") << int(Qt::Key_MediaTogglePlayPause) << false << "" << true << "play";
        QTest::newRow("left") << int(Qt::Key_Left) << false << "" << true << "seek 20000";
        QTest::newRow("left held") << int(Qt::Key_Left) << true << "" << true << "seek 20000";
        QTest::newRow("right") << int(Qt::Key_Right) << false << "" << true << "seek 40000";
        QTest::newRow("up") << int(Qt::Key_Up) << false << "" << true << "volume 0.55";
        QTest::newRow("down held") << int(Qt::Key_Down) << true << "" << true << "volume 0.45";
        QTest::newRow("m") << int(Qt::Key_M) << false << "" << true << "volume 0";
        QTest::newRow("m held") << int(Qt::Key_M) << true << "" << true << "";
        QTest::newRow("other key") << int(Qt::Key_A) << false << "" << false << "";
        QTest::newRow("space while typing") << int(Qt::Key_Space) << false << "composer" << false << "";
        QTest::newRow("m while typing") << int(Qt::Key_M) << false << "composer" << false << "";
        QTest::newRow("left while typing") << int(Qt::Key_Left) << false << "composer" << false << "";
        QTest::newRow("m over the panel") << int(Qt::Key_M) << false << "options" << true << "volume 0";
        QTest::newRow("escape closes the composer") << int(Qt::Key_Escape) << false << "composer" << true
                                                    << "panels closed";
        QTest::newRow("escape closes the panel") << int(Qt::Key_Escape) << true << "options" << true
                                                 << "panels closed";
        QTest::newRow("escape closes the page") << int(Qt::Key_Escape) << false << "" << true << "closed";
    }
    void theKeyboard()
    {
        QFETCH(int, key);
        QFETCH(bool, repeat);
        QFETCH(QString, panel);
        QFETCH(QString, effect);
        FullscreenVideoOverlayState &page = open();
        first()->simulatePosition(30s);
        if (panel == QLatin1String("composer"))
            page.toggleComposer();
        else if (panel == QLatin1String("options"))
            page.toggleOptions();
        first()->clearCalls();

        QTEST(page.handleKey(key, repeat), "taken");
        QVERIFY2(KelvuTest::waitUntil([&] {
            if (effect == QLatin1String("panels closed"))
                return !page.composerOpen() && !page.optionsOpen();
            if (effect == QLatin1String("closed"))
                return page.closed();
            const bool driven = effect.startsWith(QLatin1String("seek")) || effect.startsWith(QLatin1String("volume"));
            return !driven || first()->calls().contains(effect);
        }), qPrintable(QStringLiteral("the key's effect: ") + effect));
        // Nothing marks the end of what else a key might drive; a late extra call would only pass here.
        QTest::qWait(20);
        if (effect == QLatin1String("panels closed")) {
            QVERIFY(!page.composerOpen() && !page.optionsOpen());
            QVERIFY(!page.closed());
        } else if (effect == QLatin1String("closed")) {
            QVERIFY(page.closed());
        } else {
            QCOMPARE(first()->calls(), effect.isEmpty() ? QStringList{} : QStringList{effect});
        }
    }

    // The real key events reach the window's filter before the focused item; key-up is passed on.
    void theWindowFilterSeesKeyDownAndRepeat()
    {
        QObject window;
        m_page = std::make_unique<FullscreenVideoOverlayState>(FullscreenVideoOverlayState::Dependencies{}, nullptr);
        m_page->setInitialSettings(true, 0.5, 1.0, QString(), true);
        m_page->start(&window);
        QKeyEvent down(QEvent::KeyPress, Qt::Key_M, Qt::NoModifier);
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_M, Qt::NoModifier, QString(), true);
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_M, Qt::NoModifier);
        QKeyEvent typed(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QVERIFY(m_page->eventFilter(&window, &down));
        QCOMPARE(m_page->volume(), 0.0);
        QVERIFY(m_page->eventFilter(&window, &repeat));
        QCOMPARE(m_page->volume(), 0.0);
        QVERIFY(!m_page->eventFilter(&window, &up));
        QVERIFY(!m_page->eventFilter(&window, &typed));
        m_page->stop();
        QVERIFY(!m_page->eventFilter(&window, &down));
    }

    void volumeSteps_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<double>("volume");
        QTest::newRow("M at 0") << 0.0 << int(Qt::Key_M) << 0.7;
        QTest::newRow("M at 0.01") << 0.01 << int(Qt::Key_M) << 0.0;
        QTest::newRow("up at 0.98") << 0.98 << int(Qt::Key_Up) << 1.0;
        QTest::newRow("down at 0.02") << 0.02 << int(Qt::Key_Down) << 0.0;
    }
    void volumeSteps()
    {
        QFETCH(double, start);
        QFETCH(int, key);
        FullscreenVideoOverlayState &page = open(1, start);
        page.handleKey(key, false);
        QTEST(page.volume(), "volume");
        QVERIFY(page.slideShown());
        QVERIFY(!page.slideIsBrightness());
        QVERIFY(KelvuTest::waitUntil([&] { return !first()->calls().isEmpty(); }));
        QCOMPARE(first()->calls().last(), QStringLiteral("volume %1").arg(page.volume()));
    }

    // The label names the step, the seek stays within 0..duration.
    void seekingByTenSeconds_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("label");
        QTest::newRow("back near the start") << 4000 << -10 << "seek 0" << "-10 秒";
        QTest::newRow("on near the end") << 55000 << 10 << "seek 60000" << "+10 秒";
        QTest::newRow("in the middle") << 30000 << 10 << "seek 40000" << "+10 秒";
    }
    void seekingByTenSeconds()
    {
        QFETCH(int, from);
        QFETCH(int, step);
        FullscreenVideoOverlayState &page = open();
        first()->simulatePosition(std::chrono::milliseconds(from));
        first()->clearCalls();
        KELVU_AWAIT(page.seekBy(step));
        QTEST(first()->calls().value(0), "call");
        QTEST(page.seekLabel(), "label");
        QVERIFY(page.controlsVisible());
    }

    // One switch at a time; the quality playing is not asked for; the update brings its controller, quality
    // (a fallback here) and bullet comments, and receives the page's volume and speed.
    void switching()
    {
        FullscreenVideoOverlayState &page = open(1, 0.3, 1.25);
        FakeVideoController *old = first();
        KELVU_AWAIT(page.selectQuality(m_qualities.at(0)));
        QVERIFY(m_switches.asked.isEmpty());

        const VideoQuality fallback = m_qualities.at(3);
        m_switches.answer = [&](const VideoQuality &) -> std::optional<Update> {
            FakeVideoController *next = makeController();
            m_owned = next;
            return Update{next, fallback, {DanmakuItem(0ms, 1, 0xFFFFFF, QStringLiteral("新"), 25)}};
        };
        page.choosePart(2);
        QVERIFY(KelvuTest::waitUntil([&] { return m_switches.asked.size() == 1; }));
        QVERIFY(page.switching());
        QVERIFY(!page.usable());
        page.chooseQuality(1);
        // For what must not happen, with nothing later to mark its moment; a late act would only pass here.
        QTest::qWait(30);
        QCOMPARE(m_switches.asked.size(), 1);
        QCOMPARE(m_switches.asked.first().part(), 2);
        QCOMPARE(m_switches.asked.first().name(), QStringLiteral("1080P"));

        // Meanwhile the keys change the page's values only.
        releaseOwned();
        m_owned = nullptr;
        page.handleKey(Qt::Key_Up, false);
        page.chooseSpeed(1.5);
        page.handleKey(Qt::Key_Right, false);
        Q_EMIT m_switches.release();
        QVERIFY(KelvuTest::waitUntil([&] { return !page.switching(); }));
        QCOMPARE(old->usesAfterDispose(), 0);
        FakeVideoController *now = m_controllers.back().get();
        QCOMPARE(page.usable(), now);
        QCOMPARE(page.selectedQuality()->name(), QStringLiteral("720P"));
        QCOMPARE(page.partLine(), QStringLiteral("P2 · 720p"));
        QCOMPARE(page.danmakuWindow().value(0).text(), QStringLiteral("新"));
        QVERIFY(KelvuTest::waitUntil([&] { return now->calls().size() >= 2; }));
        QVERIFY(now->calls().contains(QStringLiteral("volume 0.35")));
        QVERIFY(now->calls().contains(QStringLiteral("speed 1.5")));
        QVERIFY(!page.closed());
    }

    // A switch answered with nothing closes the page with the settings; the released controller is never
    // driven again.
    void aSwitchWithoutAnUpdateClosesThePage()
    {
        KelvuTest::Running<QVariant> pushed(Navigator::instance()->pushForResult(QStringLiteral("FullscreenVideoOverlay"), {}));
        FullscreenVideoOverlayState &page = open(1, 0.6, 1.25);
        FakeVideoController *old = first();
        m_switches.answer = [](const VideoQuality &) { return std::optional<Update>(); };
        page.chooseQuality(1);
        QVERIFY(KelvuTest::waitUntil([&] { return m_switches.asked.size() == 1; }));
        releaseOwned();
        m_owned = nullptr;
        Q_EMIT m_switches.release();
        QVERIFY(KelvuTest::waitUntil([&] { return pushed.done(); }));
        QVERIFY(page.closed());
        const QVariantMap result = pushed.value().toMap();
        QCOMPARE(result, (QVariantMap{{QStringLiteral("showDanmaku"), true},
                                      {QStringLiteral("volume"), 0.6},
                                      {QStringLiteral("speed"), 1.25}}));
        QCOMPARE(m_window.fullScreenRequests, (QList<bool>{true, false}));
        QCOMPARE(old->usesAfterDispose(), 0);
    }

    // A controller the inline player let go is never driven: not by the tick, keys, drags, the slider, the
    // volume or a long press.
    void aReleasedControllerIsLeftAlone()
    {
        FullscreenVideoOverlayState &page = open();
        FakeVideoController *old = first();
        old->simulatePosition(60s);
        releaseOwned();
        m_owned = makeController();
        QVERIFY(!page.usable());
        // For what must not happen, with nothing later to mark its moment; a late act would only pass here.
        QTest::qWait(40); // ticks
        for (int key : {int(Qt::Key_Space), int(Qt::Key_Left), int(Qt::Key_Right), int(Qt::Key_Up), int(Qt::Key_M)})
            page.handleKey(key, false);
        page.pointerPressed(100, 100, 100);
        page.pointerMoved(200, 102, 200, 800, 450);
        page.pointerReleased();
        page.pointerPressed(600, 100, 600);
        page.pointerMoved(602, 40, 602, 800, 450);
        page.pointerReleased();
        page.pointerPressed(300, 300, 300);
        // The product's own timer would have fired by now; a late firing would only pass here.
        QTest::qWait(120);
        page.pointerReleased();
        page.sliderMoved(1000);
        page.setVolume(0.2);
        page.setPanelSpeed(2.0);
        // For what must not happen, with nothing later to mark its moment; a late act would only pass here.
        QTest::qWait(40);
        QCOMPARE(old->usesAfterDispose(), 0);
        QVERIFY(m_switches.asked.isEmpty());
    }

    // At the end of part n the page switches to part n+1 with the same name and plays; nothing at the last
    // part or in the background.
    void theAutomaticNextPart_data()
    {
        QTest::addColumn<int>("part");
        QTest::addColumn<bool>("background");
        QTest::addColumn<bool>("switches");
        QTest::newRow("part 1 ends") << 1 << false << true;
        QTest::newRow("the last part ends") << 2 << false << false;
        QTest::newRow("in the background") << 1 << true << false;
    }
    void theAutomaticNextPart()
    {
        QFETCH(int, part);
        QFETCH(bool, background);
        QFETCH(bool, switches);
        answerWithNewController();
        FullscreenVideoOverlayState &page = open(part);
        if (background)
            KELVU_AWAIT(m_coordinator.onAppBackgrounded(false));
        first()->simulateEnd();
        if (!switches) {
            // For what must not happen, with nothing later to mark its moment; a late act would only pass here.
            QTest::qWait(60);
            QVERIFY(m_switches.asked.isEmpty());
            if (background)
                KELVU_AWAIT(m_coordinator.onAppForegrounded());
            return;
        }
        QVERIFY(KelvuTest::waitUntil([&] { return m_switches.asked.size() == 1; }));
        QCOMPARE(m_switches.asked.first().part(), 2);
        QCOMPARE(m_switches.asked.first().name(), QStringLiteral("1080P"));
        releaseOwned();
        Q_EMIT m_switches.release();
        QVERIFY(KelvuTest::waitUntil([&] { return m_controllers.back()->calls().contains(QStringLiteral("play")); }));
        QCOMPARE(page.selectedQuality()->part(), 2);
    }

    // The composer: blanks send nothing; a sent comment clears the field, a failed one keeps it.
    void theComposer_data()
    {
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("sent") << true;
        QTest::newRow("failed") << false;
    }
    void theComposer()
    {
        QFETCH(bool, succeeds);
        m_sendSucceeds = succeeds;
        FullscreenVideoOverlayState &page = open();
        page.toggleComposer();
        QSignalSpy cleared(&page, &FullscreenVideoOverlayState::composerSent);
        KELVU_AWAIT(page.sendDanmakuText(QStringLiteral("  ")));
        QVERIFY(m_sent.isEmpty());
        KELVU_AWAIT(page.sendDanmakuText(QStringLiteral(" 好看 ")));
        QCOMPARE(m_sent, QStringList{QStringLiteral("好看")});
        QCOMPARE(cleared.size(), succeeds ? 1 : 0);
        QVERIFY(!page.sending());
        QVERIFY(page.composerOpen());
    }

    // Opening one panel closes the other; the controls stay while one is open and hide while playing.
    void panelsAndControls()
    {
        FullscreenVideoOverlayState &page = open();
        KELVU_AWAIT(first()->play());
        page.toggleOptions();
        page.toggleComposer();
        QVERIFY(page.composerOpen() && !page.optionsOpen());
        // The product's own timer would have fired by now; a late firing would only pass here.
        QTest::qWait(100);
        QVERIFY(page.controlsVisible());
        page.toggleComposer();
        QVERIFY(KelvuTest::waitUntil([&] { return !page.controlsVisible(); }));
        page.toggleControls();
        page.toggleOptions();
        page.toggleControls();
        QVERIFY(!page.optionsOpen());
    }

    // The result carries the bullet-comment visibility, volume and speed as last set, and no quality.
    void theResult()
    {
        KelvuTest::Running<QVariant> pushed(Navigator::instance()->pushForResult(QStringLiteral("FullscreenVideoOverlay"), {}));
        FullscreenVideoOverlayState &page = open(1, 0.5, 1.0);
        QCOMPARE(m_window.fullScreenRequests, QList<bool>{true});
        page.toggleDanmaku();
        QVERIFY(page.danmakuWindow().isEmpty());
        page.setVolume(0.8);
        page.chooseSpeed(0.75);
        page.handleKey(Qt::Key_Escape, false);
        QVERIFY(KelvuTest::waitUntil([&] { return pushed.done(); }));
        const QVariantMap result = pushed.value().toMap();
        QCOMPARE(result, (QVariantMap{{QStringLiteral("showDanmaku"), false},
                                      {QStringLiteral("volume"), 0.8},
                                      {QStringLiteral("speed"), 0.75}}));
        QVERIFY(!result.contains(QStringLiteral("quality")));
        QCOMPARE(m_window.fullScreenRequests, (QList<bool>{true, false}));
    }

    // Menus and texts: one part, no quality, the speed entries.
    void menusAndTexts()
    {
        FullscreenVideoOverlayState &page = open();
        QCOMPARE(page.partLine(), QStringLiteral("P1 · 1080p"));
        QVERIFY(page.hasPartMenu());
        QCOMPARE(page.qualityEntries().size(), 2);
        QStringList speeds;
        for (const QVariant &entry : page.speedEntries())
            speeds.append(entry.toMap().value(QStringLiteral("text")).toString());
        QCOMPARE(speeds, (QStringList{QStringLiteral("0.5x"), QStringLiteral("0.75x"), QStringLiteral("1.0x"),
                                      QStringLiteral("1.25x"), QStringLiteral("1.5x"), QStringLiteral("2.0x")}));
        QCOMPARE(page.qualityOptions(), (QStringList{QStringLiteral("1080p"), QStringLiteral("720p")}));
        page.setQualities({m_qualities.at(0)});
        page.setQualityValue(QVariant());
        FullscreenVideoOverlayState bare(FullscreenVideoOverlayState::Dependencies{}, nullptr);
        bare.start();
        QCOMPARE(bare.partLine(), QStringLiteral("P1 · 默认"));
        QVERIFY(bare.qualityEntries().isEmpty());
        QVERIFY(!bare.hasPartMenu());
        QCOMPARE(bare.sliderMaximum(), 1.0);
        QCOMPARE(bare.sliderValue(), 0.0);
    }
};

KELVU_TEST_MAIN(TestFullscreenVideoOverlayState)
#include "tst_fullscreen_video_overlay_state.moc"
