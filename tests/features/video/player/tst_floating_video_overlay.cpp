/*
 * Tests where the mini player's window stands, how far it can be dragged, when its controls hide
 * and how it starts and pauses playback, all on the state object without a window on screen. The
 * state takes its session from the holder, its place from the view size and bottom inset, and
 * sends play and pause to the coordinator. Because the tests write the holder's m_visible
 * directly, they must emit changed() themselves before the state reacts. init sets an 800 by 600
 * view with a short hiding delay for each test.
 */
#include "features/video/player/floating_video_overlay_state.h"
#include "floating_fixture.h"
#include "support/await_task.h"
#include "support/test_main.h"

#include <QSignalSpy>
#include <memory>

using namespace std::chrono_literals;

// The mini player's window over a holder of the test's own, with a short hiding delay.
class TestFloatingVideoOverlay : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_fixture = std::make_unique<FloatingFixture>();
        m_coordinator = &m_fixture->coordinator;
        m_holder = &m_fixture->holder;
        m_controller = FloatingFixture::readyController();
        m_state = std::make_unique<FloatingVideoOverlayState>();
        m_state->setHolder(m_holder);
        m_state->setCoordinator(m_coordinator);
        m_state->setHideDelay(hideDelayMs);
        m_state->setViewWidth(800);
        m_state->setViewHeight(600);
    }
    void cleanup()
    {
        // The state points at the holder and coordinator, so it goes before the fixture that owns
        // them; the controller they may still refer to goes last.
        m_state.reset();
        m_fixture.reset();
        m_controller.reset();
    }

    // Nothing in this client sets the holder visible: an attached session alone shows no window.
    void theWindowShowsOnlyForAVisibleSessionWithAController()
    {
        QVERIFY(!m_state->shown());
        attach();
        QVERIFY(!m_state->shown());
        m_holder->m_visible = true;
        Q_EMIT m_holder->changed();
        QVERIFY(m_state->shown());
        QCOMPARE(m_state->controller(), m_controller.get());
        // The holder's flag is still true here. The window disappears because the deleted
        // controller takes the session with it.
        m_controller.reset();
        QVERIFY(!m_state->shown());
    }

    // Width 0.48 × the view clamped to 180..280, 16:9, 12 from the right edge and bottomInset from the bottom.
    void theWindowStandsInTheBottomRightCorner_data()
    {
        QTest::addColumn<double>("viewWidth");
        QTest::addColumn<double>("bottomInset");
        QTest::addColumn<QRectF>("window");
        // 0.48 × 300 is 144, raised to 180, and 180 × 9 / 16 gives the height of 101.25. The
        // window's left edge is then at 300 - 12 - 180 = 108.
        QTest::newRow("narrow view") << 300.0 << 12.0 << QRectF(300 - 12 - 180, 600 - 12 - 101.25, 180, 101.25);
        // 0.48 × 500 is 240, inside the limits, so this row shows the unclamped share.
        QTest::newRow("middle") << 500.0 << 12.0 << QRectF(500 - 12 - 240, 600 - 12 - 135, 240, 135);
        // 0.48 × 1280 is 614.4, cut to 280. The last row reaches the same width from 384 and
        // differs in the inset, which lifts the window by 74.
        QTest::newRow("wide view") << 1280.0 << 12.0 << QRectF(1280 - 12 - 280, 600 - 12 - 157.5, 280, 157.5);
        QTest::newRow("above the cast bar") << 800.0 << 86.0 << QRectF(800 - 12 - 280, 600 - 86 - 157.5, 280, 157.5);
    }
    void theWindowStandsInTheBottomRightCorner()
    {
        QFETCH(double, viewWidth);
        QFETCH(double, bottomInset);
        QFETCH(QRectF, window);
        // The view's height stays at the 600 from init, which the expected rectangles count on.
        m_state->setViewWidth(viewWidth);
        m_state->setBottomInset(bottomInset);
        QCOMPARE(QRectF(m_state->windowX(), m_state->windowY(), m_state->windowWidth(), m_state->windowHeight()),
                 window);
    }

    // The drag keeps the window 12 from both sides and within 40 of the top, whatever bottomInset is.
    void aDragStaysInsideTheView_data()
    {
        // Offsets count from the resting corner, negative to the left and up. At width 800 the
        // window is 280 wide, so the furthest left is -(800 - 280 - 24) = -496, which puts its
        // left edge at 12. In the tiny view the width is still 180, and 190 - 180 - 24 is below
        // zero: there is no room to move, so the offset stays 0.
        QTest::addColumn<QSizeF>("view");
        QTest::addColumn<double>("bottomInset");
        QTest::addColumn<QPointF>("drag");
        QTest::addColumn<QPointF>("offset");
        QTest::newRow("a little") << QSizeF(800, 600) << 12.0 << QPointF(-50, -30) << QPointF(-50, -30);
        QTest::newRow("far up and left") << QSizeF(800, 600) << 12.0 << QPointF(-5000, -5000)
                                         << QPointF(-(800 - 280 - 24), -(600 - 157.5 - 40));
        QTest::newRow("up, above the cast bar") << QSizeF(800, 600) << 86.0 << QPointF(0, -5000)
                                                << QPointF(0, -(600 - 157.5 - 40));
        // The corner is itself the limit to the right and down, so neither offset can become
        // positive.
        QTest::newRow("right and down") << QSizeF(800, 600) << 12.0 << QPointF(300, 300) << QPointF(0, 0);
        // Too small for the margins: the window keeps its corner.
        QTest::newRow("tiny view") << QSizeF(190, 120) << 12.0 << QPointF(-40, -40) << QPointF(0, 0);
    }
    void aDragStaysInsideTheView()
    {
        QFETCH(QSizeF, view);
        QFETCH(double, bottomInset);
        QFETCH(QPointF, drag);
        QFETCH(QPointF, offset);
        m_state->setViewWidth(view.width());
        m_state->setViewHeight(view.height());
        m_state->setBottomInset(bottomInset);
        m_state->dragStarted();
        // Sent in two halves to show that moves are steps that add up, not positions: -25 twice
        // makes -50.
        m_state->dragMoved(drag.x() / 2, drag.y() / 2);
        m_state->dragMoved(drag.x() / 2, drag.y() / 2);
        m_state->dragEnded();
        QCOMPARE(m_state->dragOffset(), offset);
        // A negative offset widens the right margin: at -50 it is 62, so the left edge is at 800 -
        // 62 - 280 = 458.
        QCOMPARE(m_state->windowX(), view.width() - (12 - offset.x()) - m_state->windowWidth());
    }

    void theControlsHideAfterTheDelayOnceShown()
    {
        attach();
        show();
        QVERIFY(m_state->controlsVisible());
        // Waits for the change instead of sleeping for a fixed time, so a slow machine does not
        // fail the test.
        QVERIFY(KelvuTest::waitUntil([&] { return !m_state->controlsVisible(); }));

        // A tap shows them for a while, a second tap hides them at once.
        m_state->tap();
        QVERIFY(m_state->controlsVisible());
        m_state->tap();
        QVERIFY(!m_state->controlsVisible());
        // Shows them once more, and the delay has to start afresh after the tap that cut it short.
        m_state->tap();
        QVERIFY(KelvuTest::waitUntil([&] { return !m_state->controlsVisible(); }));

        // While dragging they stay; the end of the drag starts the delay again.
        m_state->dragStarted();
        // They were hidden just before, so it is the start of the drag that brings them back.
        QVERIFY(m_state->controlsVisible());
        m_state->dragEnded();
        QVERIFY(KelvuTest::waitUntil([&] { return !m_state->controlsVisible(); }));
    }

    void theControlsComeBackWhenTheWindowHidesAndShowsAgain()
    {
        attach();
        show();
        // The controls must be gone first; otherwise their being visible after the window hides
        // would prove nothing.
        QVERIFY(KelvuTest::waitUntil([&] { return !m_state->controlsVisible(); }));
        m_holder->m_visible = false;
        Q_EMIT m_holder->changed();
        QVERIFY(!m_state->shown());
        // They return as the window hides, so that it comes back with them. The wait that follows
        // lasts 90 ms, three times the delay.
        QVERIFY(m_state->controlsVisible());
        // Hidden, the delay hides nothing.
        // The product's own timer would have fired by now; a late firing would only pass here.
        QTest::qWait(hideDelayMs * 3);
        QVERIFY(m_state->controlsVisible());
    }

    void playPauseGoesThroughTheCoordinator()
    {
        attach();
        // The coordinator has to know the controller before a toggle can start it. The window is
        // never shown in this test, so toggling depends on the attached session and not on
        // visibility.
        KELVU_AWAIT(m_coordinator->bindVideo(m_controller.get(), 1, QStringLiteral("https://v.example/1.mp4")));
        m_state->togglePlayback();
        // The toggle returns without a result to await, so the test polls the controller before it
        // reads the state and the phase.
        QVERIFY(KelvuTest::waitUntil([&] { return m_controller->isPlaying(); }));
        QVERIFY(m_state->playing());
        QVERIFY(m_coordinator->phase() == KelvuPlaybackPhase::foregroundPlaying);
        m_state->togglePlayback();
        QVERIFY(KelvuTest::waitUntil([&] { return !m_controller->isPlaying(); }));
        QVERIFY(m_coordinator->phase() == KelvuPlaybackPhase::foregroundPaused);
    }

private:
    // Short, since several tests wait for it to run out in real time.
    static constexpr int hideDelayMs = 30;

    // Leaves the holder's m_visible alone, so the window stays hidden until show() is called.
    void attach()
    {
        m_holder->attach(FloatingVideoSession(m_controller.get(), FloatingFixture::videoCard(7), std::nullopt));
    }
    void show()
    {
        // Needs attach() first, as the flag without a session shows no window.
        m_holder->m_visible = true;
        Q_EMIT m_holder->changed();
    }

    std::unique_ptr<FloatingFixture> m_fixture;
    // This pointer and the next lead into m_fixture and are set again by each init.
    KelvuPlaybackCoordinator *m_coordinator = nullptr;
    FloatingVideoController *m_holder = nullptr;
    std::unique_ptr<FakeVideoController> m_controller;
    std::unique_ptr<FloatingVideoOverlayState> m_state;
};

KELVU_TEST_MAIN(TestFloatingVideoOverlay)
#include "tst_floating_video_overlay.moc"
