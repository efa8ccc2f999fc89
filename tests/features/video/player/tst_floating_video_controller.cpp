/*
 * Checks who may end a video's playback as its session is attached, detached, taken over or
 * closed. Two ready fake controllers stand for two players, and the tests write the holder's
 * m_floating and m_visible directly to reach the floating state. They then count the changed
 * signals and read the calls the fakes recorded. A session that does not float leaves its
 * controller to the player, while closing a floating one disposes it. init builds everything anew
 * for each test, so no session or recorded call carries over.
 */
#include "floating_fixture.h"
#include "support/await_task.h"
#include "support/test_main.h"

#include <QSignalSpy>
#include <memory>

using namespace std::chrono_literals;

namespace {
using Fixture = FloatingFixture;
const VideoQuality hd(1, QStringLiteral("高清"), QStringLiteral("720P"), QStringLiteral("https://v.example/1.mp4"));
} // namespace

// The holder over a coordinator and media-controls handler of the test's own.
class TestFloatingVideoController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // The raw pointers below are shortcuts into this fixture and are valid until cleanup
        // resets it.
        m_fixture = std::make_unique<Fixture>();
        m_coordinator = &m_fixture->coordinator;
        m_backend = &m_fixture->backend;
        m_holder = &m_fixture->holder;
        m_a = Fixture::readyController();
        m_b = Fixture::readyController();
    }
    void cleanup()
    {
        // The holder may still have one of the controllers attached, so it goes first and is not
        // around to hear them being deleted.
        m_fixture.reset();
        m_a.reset();
        m_b.reset();
    }

    // The inline player attaches after every load: the holder then has the session and shows nothing.
    void anAttachedSessionIsHeldButNotShown()
    {
        // Created before the attach, so that the attach's own signal is counted.
        QSignalSpy changes(m_holder, &FloatingVideoController::changed);
        m_holder->attach(FloatingVideoSession(m_a.get(), Fixture::videoCard(7), hd));
        QCOMPARE(changes.size(), 1);
        QVERIFY(m_holder->hasSession());
        QCOMPARE(m_holder->controller(), m_a.get());
        QCOMPARE(m_holder->preview().id(), 7);
        QCOMPARE(m_holder->session()->quality()->label(), QStringLiteral("720P"));
        QVERIFY(!m_holder->isVisible());
        QVERIFY(!m_holder->floats());
    }

    // Every change of the session's controller reaches the holder's listeners once, however often the same
    // controller was attached; a replaced controller is no longer heard.
    void theSessionsControllerIsHeardOnce()
    {
        // Attached twice with one controller: were the holder to connect again on the second
        // attach, a single position change below would count as two.
        m_holder->attach(FloatingVideoSession(m_a.get(), Fixture::videoCard(7), hd));
        m_holder->m_floating = true;
        m_holder->m_visible = true;
        m_holder->attach(FloatingVideoSession(m_a.get(), Fixture::videoCard(7, QStringLiteral("新标题")), std::nullopt));
        // Same controller: the card and quality are replaced, the flags stay.
        QCOMPARE(m_holder->preview().title(), QStringLiteral("新标题"));
        QVERIFY(!m_holder->session()->quality());
        QVERIFY(m_holder->floats());
        QVERIFY(m_holder->isVisible());

        QSignalSpy changes(m_holder, &FloatingVideoController::changed);
        m_a->simulatePosition(1500ms);
        QCOMPARE(changes.size(), 1);
        m_a->simulatePlaying(true);
        QCOMPARE(changes.size(), 2);

        // Another controller starts a new session, so both flags fall back to false, unlike in the
        // repeated attach above.
        m_holder->attach(FloatingVideoSession(m_b.get(), Fixture::videoCard(8), hd));
        QVERIFY(!m_holder->floats());
        QVERIFY(!m_holder->isVisible());
        QCOMPARE(m_holder->controller(), m_b.get());
        // Drops the signal of the attach itself. The silent m_a is then followed by an audible
        // m_b, which shows that the zero does not come from a holder gone deaf.
        changes.clear();
        m_a->simulatePosition(2500ms);
        QCOMPARE(changes.size(), 0);
        m_b->simulatePosition(2500ms);
        QCOMPARE(changes.size(), 1);
    }

    // Three cases in turn: a foreign or null controller is ignored, the session's own is ignored
    // while it floats, and the same call ends the session once it no longer floats.
    void detachReleasesOnlyItsOwnControllerUnlessItFloats()
    {
        m_holder->attach(FloatingVideoSession(m_a.get(), Fixture::videoCard(7), hd));
        QSignalSpy changes(m_holder, &FloatingVideoController::changed);

        m_holder->detach(m_b.get());
        m_holder->detach(nullptr);
        QCOMPARE(changes.size(), 0);
        QCOMPARE(m_holder->controller(), m_a.get());

        // A player that goes away detaches its controller; a floating session has to survive that,
        // so the call changes nothing and sends no signal.
        m_holder->m_floating = true;
        m_holder->detach(m_a.get());
        QCOMPARE(changes.size(), 0);
        QVERIFY(m_holder->isFloating(m_a.get()));
        QVERIFY(!m_holder->isFloating(m_b.get()));

        m_holder->m_floating = false;
        m_holder->detach(m_a.get());
        QCOMPARE(changes.size(), 1);
        QVERIFY(!m_holder->hasSession());
        QCOMPARE(m_holder->controller(), nullptr);
        // The fake still reports its position, but the count stays at 1 because the holder has
        // stopped listening.
        m_a->simulatePosition(900ms);
        QCOMPARE(changes.size(), 1);
    }

    void takeForHandsOverOnlyAFloatingSessionOfThatVideo_data()
    {
        // The rows cover each pairing of the flag with the attached id 7 or the foreign id 8; the
        // pairing of true and 7 is the one that hands over.
        QTest::addColumn<bool>("floating");
        QTest::addColumn<qint64>("askedFor");
        QTest::addColumn<bool>("handedOver");
        QTest::newRow("not floating, same video") << false << qint64(7) << false;
        QTest::newRow("not floating, other video") << false << qint64(8) << false;
        QTest::newRow("floating, other video") << true << qint64(8) << false;
        QTest::newRow("floating, same video") << true << qint64(7) << true;
    }
    void takeForHandsOverOnlyAFloatingSessionOfThatVideo()
    {
        QFETCH(bool, floating);
        QFETCH(qint64, askedFor);
        QFETCH(bool, handedOver);
        m_holder->attach(FloatingVideoSession(m_a.get(), Fixture::videoCard(7), hd));
        m_holder->m_floating = floating;
        m_holder->m_visible = floating;
        QSignalSpy changes(m_holder, &FloatingVideoController::changed);

        const std::optional<FloatingVideoSession> taken = m_holder->takeFor(askedFor);
        QCOMPARE(taken.has_value(), handedOver);
        // A handover signals once because the flags fall; a refusal leaves the state alone and
        // stays silent.
        QCOMPARE(changes.size(), handedOver ? 1 : 0);
        // The flags survive just where a floating session was refused: true with id 8 gives true,
        // true with id 7 gives false, and a session that did not float stays false.
        QCOMPARE(m_holder->floats(), floating && !handedOver);
        QCOMPARE(m_holder->isVisible(), floating && !handedOver);
        if (handedOver)
            QCOMPARE(taken->controller(), m_a.get());
        // The session stays attached either way; the player that takes it attaches it again.
        QCOMPARE(m_holder->controller(), m_a.get());
    }

    void takeForWithoutASessionGivesNone()
    {
        QVERIFY(!m_holder->takeFor(7));
    }

    void closingASessionThatDoesNotFloatLeavesItsControllerPlaying()
    {
        // Bound and playing first, so that an unwanted pause or unbinding by close() would show.
        KELVU_AWAIT(m_coordinator->bindVideo(m_a.get(), 1, hd.url()));
        KELVU_AWAIT(m_a->play());
        m_holder->attach(FloatingVideoSession(m_a.get(), Fixture::videoCard(7), hd));
        // Forgets the play call, so the empty list checked after close() means that the holder did
        // not touch the controller.
        m_a->clearCalls();
        QSignalSpy changes(m_holder, &FloatingVideoController::changed);

        KELVU_AWAIT(m_holder->close());
        QCOMPARE(changes.size(), 1);
        QVERIFY(!m_holder->hasSession());
        QVERIFY(m_a->isPlaying());
        QVERIFY(!m_a->isDisposed());
        QCOMPARE(m_a->calls(), QStringList());
        // The coordinator still has its media and the backend received no state, so the media
        // controls were not sent to idle either.
        QVERIFY(m_coordinator->mediaSnapshot().has_value());
        QVERIFY(m_backend->states().isEmpty());
    }

    // A floating session's controller is the holder's: closing it ends its playback for good.
    void closingAFloatingSessionDisposesItsController_data()
    {
        // Both rows expect the same outcome: a pause that fails must not keep the controller from
        // being disposed or the coordinator from letting go of it.
        QTest::addColumn<bool>("pauseFails");
        QTest::newRow("pause succeeds") << false;
        QTest::newRow("pause fails") << true;
    }
    void closingAFloatingSessionDisposesItsController()
    {
        QFETCH(bool, pauseFails);
        // Closing a floating session deletes its controller, so the unique_ptr has to give it up
        // first, or it would be deleted twice.
        FakeVideoController *owned = m_a.release();
        // Turns null when the controller is deleted, which the raw pointer cannot show.
        QPointer<FakeVideoController> guard(owned);
        KELVU_AWAIT(m_coordinator->bindVideo(owned, 1, hd.url()));
        KELVU_AWAIT(owned->play());
        owned->setFailing(QStringLiteral("pause"), pauseFails);
        m_holder->attach(FloatingVideoSession(owned, Fixture::videoCard(7), hd));
        m_holder->m_floating = true;
        m_holder->m_visible = true;
        owned->clearCalls();

        KELVU_AWAIT(m_holder->close());
        QVERIFY(!m_holder->hasSession());
        QVERIFY(!m_holder->floats());
        QVERIFY(!m_coordinator->mediaSnapshot().has_value());
        // The failed pause is recorded as well, so the list is the same in both rows, with the
        // pause ahead of the dispose.
        QCOMPARE(owned->calls(), (QStringList{QStringLiteral("pause"), QStringLiteral("dispose")}));
        QCOMPARE(owned->usesAfterDispose(), 0);
        // The media controls went idle.
        QVERIFY(!m_backend->states().isEmpty());
        QVERIFY(m_backend->states().last().processingState == MediaProcessingState::Idle);
        // Deletion may follow close() with a delay, hence the wait; owned must not be read after
        // it.
        QVERIFY(KelvuTest::waitUntil([&] { return guard.isNull(); }));
    }

    void closingWithoutASessionDoesNothing()
    {
        QSignalSpy changes(m_holder, &FloatingVideoController::changed);
        KELVU_AWAIT(m_holder->close());
        QCOMPARE(changes.size(), 0);
    }

    void aControllerDeletedWhileAttachedLeavesNoSession()
    {
        m_holder->attach(FloatingVideoSession(m_a.get(), Fixture::videoCard(7), hd));
        QSignalSpy changes(m_holder, &FloatingVideoController::changed);
        // Deletes the controller under the holder without a detach. The holder must notice by
        // itself, drop the session and signal once, or it would keep a dangling pointer.
        m_a.reset();
        QCOMPARE(changes.size(), 1);
        QVERIFY(!m_holder->hasSession());
        QVERIFY(!m_holder->takeFor(7));
    }

private:
    std::unique_ptr<Fixture> m_fixture;
    KelvuPlaybackCoordinator *m_coordinator = nullptr;
    RecordingMediaSessionBackend *m_backend = nullptr;
    FloatingVideoController *m_holder = nullptr;
    // The sessions get plain pointers from these two, so a controller stays the test's to delete
    // unless it is released to the holder.
    std::unique_ptr<FakeVideoController> m_a;
    std::unique_ptr<FakeVideoController> m_b;
};

KELVU_TEST_MAIN(TestFloatingVideoController)
#include "tst_floating_video_controller.moc"
