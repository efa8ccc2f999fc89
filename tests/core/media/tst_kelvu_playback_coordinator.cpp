/*
 * Drives a coordinator that ties one video controller at a time to a playback phase, using two
 * fake controllers whose calls can be held or made to fail. The tests bind or claim a controller,
 * send play, pause, background and foreground requests, then compare the phase, the logged lines
 * and the state of the fakes. Tasks that are started but not yet awaited stop at a held controller
 * call, which lets a second request come in between. Those cases rely on the order hold, start,
 * interfere, release, await. Log text is compared literally, so a new wording in the coordinator
 * needs the same change here.
 */
#include "core/media/kelvu_playback_coordinator.h"
#include "core/media/playback_state_error.h"
#include "core/platform/video_controller_error.h"
#include "support/await_task.h"
#include "support/fakes/fake_video_controller.h"
#include "support/playback_log_recorder.h"
#include "support/test_main.h"

#include <memory>

using namespace std::chrono_literals;

namespace {
const QString prefix = QStringLiteral("KelvuPlayback: ");

// Builds the expected log from bare messages by putting the prefix before each one. It suits lines
// without a controller id; ids are known only at run time, so those lines are put together in the
// tests.
QStringList logged(std::initializer_list<const char *> messages)
{
    QStringList lines;
    for (const char *message : messages)
        lines.append(prefix + QString::fromUtf8(message));
    return lines;
}

// The controller has finished initializing before it is handed out, so a test can bind or play it
// straight away. The caller owns it.
std::unique_ptr<FakeVideoController> readyController()
{
    auto controller = std::make_unique<FakeVideoController>();
    KelvuTest::await(controller->initialize(1000ms));
    return controller;
}

// The log names a controller by its serial, not its address, since a later controller can be
// created at an address used before.
QString idOf(const VideoController &controller)
{
    return QStringLiteral("video#%1").arg(controller.serial());
}
} // namespace

// Two fake players, A and B, and a coordinator of the test's own; the log is read line by line.
class TestKelvuPlaybackCoordinator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function and each data row, so every row starts with a new
    // coordinator, two new controllers and an empty log. The recorder comes last and therefore
    // holds nothing from the setup.
    void init()
    {
        m_coordinator = std::make_unique<KelvuPlaybackCoordinator>();
        m_a = readyController();
        m_b = readyController();
        m_log = std::make_unique<PlaybackLogRecorder>();
    }
    void cleanup()
    {
        // The coordinator goes before the controllers because a test may end with one of them
        // still bound. Left to the members' own destruction, in reverse order of declaration, the
        // controllers would go first.
        m_log.reset();
        m_coordinator.reset();
        m_a.reset();
        m_b.reset();
    }

    void requestsOnlyLogWithNothingBoundOrInTheBackground_data()
    {
        QTest::addColumn<bool>("bound");
        QTest::addColumn<bool>("play");
        QTest::addColumn<QString>("line");
        QTest::newRow("play, nothing bound") << false << true << "play requested phase=stopped";
        QTest::newRow("pause, nothing bound") << false << false << "pause requested phase=stopped";
        QTest::newRow("play in the background") << true << true << "play requested phase=backgroundPaused";
        QTest::newRow("pause in the background") << true << false << "pause requested phase=backgroundPaused";
    }
    // In these states a request leaves one log line and nothing else: the phase stays and no call
    // reaches the controller.
    void requestsOnlyLogWithNothingBoundOrInTheBackground()
    {
        QFETCH(bool, bound);
        QFETCH(bool, play);
        QFETCH(QString, line);

        if (bound) {
            // A is not playing, so the bind gives foregroundPaused, and going to the background
            // turns that into backgroundPaused, the phase named in the last two rows.
            KELVU_AWAIT(m_coordinator->bindVideo(m_a.get(), 1, QStringLiteral("https://v/a.mp4")));
            KELVU_AWAIT(m_coordinator->onAppBackgrounded(false));
        }
        // Phase, log and call list are taken after the setup, so the checks below see the effects
        // of the request alone.
        const QString phaseBefore = m_coordinator->phase().name();
        m_log->take();
        m_a->clearCalls();

        KELVU_AWAIT(play ? m_coordinator->requestPlay() : m_coordinator->requestPause());
        QCOMPARE(m_log->lines(), QStringList{prefix + line});
        QCOMPARE(m_coordinator->phase().name(), phaseBefore);
        QVERIFY(m_a->calls().isEmpty());
    }

    void playAndPauseMoveBetweenForegroundPhases()
    {
        KELVU_AWAIT(m_coordinator->bindVideo(m_a.get(), 1, QStringLiteral("https://v/a.mp4")));
        m_log->take();
        const QString a = idOf(*m_a);

        // A play request claims the bound controller again before it plays, which is why a bind
        // line with the stored address and part stands between the request and the result. Each
        // line shows the phase at its own moment: foregroundPaused twice, then foregroundPlaying
        // once the controller has played.
        KELVU_AWAIT(m_coordinator->requestPlay());
        QCOMPARE(m_log->take(), QStringList({prefix + "play requested phase=foregroundPaused",
                                             prefix + "bind player " + a + " url=https://v/a.mp4 part=1 phase=foregroundPaused",
                                             prefix + "play actual (video " + a + ") phase=foregroundPlaying"}));
        QVERIFY(m_a->isPlaying());

        // The player's own changes (reaching the end) do not move the phase.
        m_a->simulateEnd();
        QVERIFY(m_coordinator->phase() == KelvuPlaybackPhase::foregroundPlaying);

        // Pausing has no such second claim, so only two lines appear. The request goes through
        // although the video has already reached its end, because the phase still says
        // foregroundPlaying.
        KELVU_AWAIT(m_coordinator->requestPause());
        QCOMPARE(m_log->take(), QStringList({prefix + "pause requested phase=foregroundPlaying",
                                             prefix + "pause actual (video " + a + ") phase=foregroundPaused"}));
    }

    void failedControllerCallsPropagateWithoutTheMove_data()
    {
        QTest::addColumn<bool>("play");
        QTest::addColumn<QString>("phase");
        // The re-claim of a play request has already read the controller's flag when its play fails.
        QTest::newRow("play") << true << "foregroundPaused";
        QTest::newRow("pause") << false << "foregroundPlaying";
    }
    // The controller's error reaches the caller of the request, and the phase stays where it was,
    // since it moves only after the controller call has succeeded.
    void failedControllerCallsPropagateWithoutTheMove()
    {
        QFETCH(bool, play);
        QFETCH(QString, phase);

        // For the pause row A has to be playing before the bind, because the bind takes the phase
        // from the controller and the row expects foregroundPlaying.
        if (!play)
            KELVU_AWAIT(m_a->play());
        KELVU_AWAIT(m_coordinator->bindVideo(m_a.get(), 1, std::nullopt));
        m_a->setFailing(play ? QStringLiteral("play") : QStringLiteral("pause"));
        const auto error = KELVU_AWAIT_FAILURE(VideoControllerError, play ? m_coordinator->requestPlay()
                                                                               : m_coordinator->requestPause());
        QCOMPARE(error.kind(), VideoControllerError::Kind::Failed);
        QCOMPARE(m_coordinator->phase().name(), phase);
    }

    void bindingWhileAnotherPlaysPausesItFirst_data()
    {
        QTest::addColumn<bool>("pauseFails");
        QTest::newRow("pause succeeds") << false;
        QTest::newRow("a failing pause is ignored") << true;
    }
    // Stops a bind halfway, at the pause of the player bound before, and checks both sides of that
    // point.
    void bindingWhileAnotherPlaysPausesItFirst()
    {
        QFETCH(bool, pauseFails);

        KELVU_AWAIT(m_a->play());
        KELVU_AWAIT(m_coordinator->bindVideo(m_a.get(), 1, QStringLiteral("https://v/a.mp4")));
        QVERIFY(m_coordinator->phase() == KelvuPlaybackPhase::foregroundPlaying);
        m_log->take();
        // The second argument switches the failure on or off, so in the first row the pause works
        // as usual.
        m_a->setFailing(QStringLiteral("pause"), pauseFails);
        m_a->holdCalls(true);

        // The task runs at once up to A's held pause and stops there. It is kept instead of
        // awaited, so that the state in between can be looked at.
        QCoro::Task<> binding = m_coordinator->bindVideo(m_b.get(), 2, QStringLiteral("https://v/b.mp4"));
        // A is being paused and is still the bound one.
        QCOMPARE(m_a->heldCount(), 1);
        QCOMPARE(m_log->lines(), QStringList{prefix + "pause other player " + idOf(*m_a) + " before bind"});
        // B is not playing, so a snapshot that says playing can only come from A.
        QCOMPARE(m_coordinator->mediaSnapshot()->playing, true);

        m_a->releaseHeld();
        KELVU_AWAIT(std::move(binding));
        // A failed pause leaves A playing, yet the bind goes on to B and raises nothing.
        QCOMPARE(m_a->isPlaying(), pauseFails);
        QCOMPARE(m_log->lines().last(),
                 prefix + "bind player " + idOf(*m_b) + " url=https://v/b.mp4 part=2 phase=foregroundPaused");
        // The phase follows B, which is paused.
        QVERIFY(m_coordinator->phase() == KelvuPlaybackPhase::foregroundPaused);
        // Unbinding returns true only for the bound controller, so this proves that B has taken
        // A's place.
        QVERIFY(m_coordinator->unbindVideo(m_b.get()));
    }

    void rebindingTheBoundControllerKeepsOrReplacesAddressAndPart_data()
    {
        QTest::addColumn<QString>("url"); // "-" for none
        QTest::addColumn<int>("part");    // 0 for none
        QTest::addColumn<QString>("line");
        QTest::newRow("both given") << "https://v/a2.mp4" << 2 << "url=https://v/a2.mp4 part=2";
        QTest::newRow("part only") << "-" << 3 << "url=https://v/a.mp4 part=3";
        QTest::newRow("address only") << "https://v/a2.mp4" << 0 << "url=https://v/a2.mp4 part=1";
        QTest::newRow("neither") << "-" << 0 << "url=https://v/a.mp4 part=1";
    }
    void rebindingTheBoundControllerKeepsOrReplacesAddressAndPart()
    {
        QFETCH(QString, url);
        QFETCH(int, part);
        QFETCH(QString, line);

        // A plays throughout, so if the second bind took it for another player, a pause would show
        // up in its calls and a further line in the log.
        KELVU_AWAIT(m_a->play());
        KELVU_AWAIT(m_coordinator->bindVideo(m_a.get(), 1, QStringLiteral("https://v/a.mp4")));
        m_log->take();
        m_a->clearCalls();

        // A fresh handle of the bound controller is the bound handle.
        KELVU_AWAIT(m_coordinator->bindHandle(VideoControllerHandle(m_a.get()),
                                                   url == QLatin1String("-") ? std::nullopt : std::optional(url),
                                                   part == 0 ? std::nullopt : std::optional(part)));
        QVERIFY(m_a->calls().isEmpty());
        QCOMPARE(m_log->lines(), QStringList{prefix + "bind player " + idOf(*m_a) + " " + line + " phase=foregroundPlaying"});
    }

    void claimingSetsAddressAndPartOrBindsAnotherController()
    {
        // With nothing bound yet, a claim takes the controller directly and logs "reclaim", not
        // "bind". The image address and the title do not appear in the line; the video address and
        // the part do.
        KELVU_AWAIT(m_coordinator->claimExistingVideo(m_a.get(), QStringLiteral("https://i/c.jpg"), 2,
                                                           QStringLiteral("标题"), QStringLiteral("https://v/a.mp4")));
        QCOMPARE(m_log->take(), QStringList{prefix + "reclaim player " + idOf(*m_a) + " url=https://v/a.mp4 part=2 phase=foregroundPaused"});

        // The same controller again: stored address and part are replaced, nothing is paused.
        KELVU_AWAIT(m_a->play());
        // Forgets the play made directly on A, so the empty call list below speaks for the claim
        // alone.
        m_a->clearCalls();
        KELVU_AWAIT(m_coordinator->claimExistingVideo(m_a.get(), QString(), 4, std::nullopt,
                                                           QStringLiteral("https://v/a4.mp4")));
        // A was started behind the coordinator's back, and the claim still ends in
        // foregroundPlaying, because it reads the controller's own flag.
        QCOMPARE(m_log->take(), QStringList{prefix + "reclaim player " + idOf(*m_a) + " url=https://v/a4.mp4 part=4 phase=foregroundPlaying"});
        QVERIFY(m_a->calls().isEmpty());

        // Another controller goes through a bind, which pauses the playing one first.
        KELVU_AWAIT(m_coordinator->claimExistingVideo(m_b.get(), QString(), 1, std::nullopt,
                                                           QStringLiteral("https://v/b.mp4")));
        QCOMPARE(m_log->take(), QStringList({prefix + "pause other player " + idOf(*m_a) + " before bind",
                                             prefix + "bind player " + idOf(*m_b) + " url=https://v/b.mp4 part=1 phase=foregroundPaused"}));
        QVERIFY(!m_a->isPlaying());
    }

    void unbindingAControllerThatIsNotBoundChangesNothing()
    {
        KELVU_AWAIT(m_coordinator->bindVideo(m_a.get(), 1, QStringLiteral("https://v/a.mp4")));
        m_log->take();

        // The return value tells whether the given controller was the bound one. For B it is
        // false, and phase, log and binding stay as they were.
        QVERIFY(!m_coordinator->unbindVideo(m_b.get()));
        QVERIFY(m_log->lines().isEmpty());
        QVERIFY(m_coordinator->phase() == KelvuPlaybackPhase::foregroundPaused);
        QVERIFY(m_coordinator->mediaSnapshot().has_value());

        QVERIFY(m_coordinator->unbindVideo(m_a.get()));
        QCOMPARE(m_log->take(), QStringList{prefix + "unbind player " + idOf(*m_a) + " phase=stopped"});
        QVERIFY(m_coordinator->phase() == KelvuPlaybackPhase::stopped);
        QVERIFY(!m_coordinator->mediaSnapshot().has_value());
        // A second unbind finds nothing bound and returns false.
        QVERIFY(!m_coordinator->unbindVideo(m_a.get()));
    }

    // A player that forgot to unbind and a new one made at the very same address are different players.
    void aNewControllerAtAReusedAddressIsNotTheBoundOne()
    {
        // One buffer with the size and alignment of a single controller. Placement new puts both
        // objects into it in turn, which guarantees the same address instead of hoping that the
        // heap reuses one.
        alignas(FakeVideoController) unsigned char storage[sizeof(FakeVideoController)];
        auto *first = new (storage) FakeVideoController;
        KELVU_AWAIT(first->initialize(1000ms));
        KELVU_AWAIT(m_coordinator->bindVideo(first, 1, std::nullopt));
        // Ends the first controller without freeing the buffer and without unbinding it, so the
        // coordinator still holds its binding when the second one appears.
        first->~FakeVideoController();

        auto *second = new (storage) FakeVideoController;
        // A comparison of addresses alone would return true here and drop the binding.
        QVERIFY(!m_coordinator->unbindVideo(second));
        QVERIFY(m_coordinator->mediaSnapshot().has_value());
        second->~FakeVideoController();
    }

    void backgroundWithNothingBoundThenABindFails()
    {
        // From stopped, going to the background is logged but moves nothing, as the second line
        // shows.
        KELVU_AWAIT(m_coordinator->onAppBackgrounded(false));
        QCOMPARE(m_log->take(), logged({"background enter (backgroundPlay=false) phase=stopped",
                                        "background enter no player phase=stopped"}));
        QVERIFY(m_coordinator->phase() == KelvuPlaybackPhase::stopped);

        // Coming to the foreground leaves stopped even with nothing bound. This step is needed:
        // only from a foreground phase does the next background call reach backgroundPaused.
        KELVU_AWAIT(m_coordinator->onAppForegrounded());
        QCOMPARE(m_log->take(), logged({"foreground enter phase=stopped",
                                        "foreground enter without handoff phase=foregroundPaused videoPlaying=false"}));

        KELVU_AWAIT(m_coordinator->onAppBackgrounded(true));
        QCOMPARE(m_log->take(), logged({"background enter (backgroundPlay=true) phase=foregroundPaused",
                                        "background enter no player phase=backgroundPaused"}));

        const auto error = KELVU_AWAIT_FAILURE(PlaybackStateError, 
            m_coordinator->bindVideo(m_a.get(), 1, QStringLiteral("https://v/a.mp4")));
        // The text is the refused move and the phase it was refused from.
        QCOMPARE(error.message(), QStringLiteral("claim from backgroundPaused"));
        // The steps before the claim stay done: A is the bound controller.
        QVERIFY(m_coordinator->phase() == KelvuPlaybackPhase::backgroundPaused);
        QVERIFY(m_coordinator->mediaSnapshot().has_value());
        // The refusal depends on the phase, not on the binding: A is already bound, and claiming
        // it again fails in the same way.
        QCOMPARE(KELVU_AWAIT_FAILURE(PlaybackStateError, 
                     m_coordinator->claimExistingVideo(m_a.get(), QString(), 1, std::nullopt, QString()))
                     .message(),
                 QStringLiteral("claim from backgroundPaused"));
    }

    void backgroundPausesAPlayingVideoWhateverTheFlag_data()
    {
        QTest::addColumn<bool>("backgroundPlay");
        QTest::addColumn<bool>("pauseFails");
        QTest::newRow("background play off") << false << false;
        QTest::newRow("background play on") << true << false;
        QTest::newRow("a failing pause is ignored") << false << true;
    }
    void backgroundPausesAPlayingVideoWhateverTheFlag()
    {
        QFETCH(bool, backgroundPlay);
        QFETCH(bool, pauseFails);

        // Playing before the bind makes the phase foregroundPlaying, the one named in the first
        // line expected below.
        KELVU_AWAIT(m_a->play());
        KELVU_AWAIT(m_coordinator->bindVideo(m_a.get(), 1, std::nullopt));
        m_a->setFailing(QStringLiteral("pause"), pauseFails);
        m_log->take();

        // The flag shows up in the log but changes nothing else: the video is paused in both
        // cases, and a pause that fails does not reach the caller.
        KELVU_AWAIT(m_coordinator->onAppBackgrounded(backgroundPlay));
        QCOMPARE(m_log->take(),
                 QStringList({prefix + "background enter (backgroundPlay=" + (backgroundPlay ? "true" : "false") +
                                  ") phase=foregroundPlaying",
                              prefix + "pause requested (background without handoff)",
                              prefix + "background enter paused phase=backgroundPaused"}));
        // In the failing row the controller plays on while the phase already says
        // backgroundPaused. The two agree again only when the app returns to the foreground.
        QCOMPARE(m_a->isPlaying(), pauseFails);

        // Coming back plays nothing: the phase follows the controller.
        m_a->setFailing(QStringLiteral("pause"), false);
        m_a->clearCalls();
        KELVU_AWAIT(m_coordinator->onAppForegrounded());
        // The phase comes from what the controller reports: after a failed pause it is
        // foregroundPlaying, otherwise foregroundPaused.
        QCOMPARE(m_log->take().last(), prefix + "foreground enter without handoff phase=" +
                                           (pauseFails ? "foregroundPlaying videoPlaying=true" : "foregroundPaused videoPlaying=false"));
        QVERIFY(m_a->calls().isEmpty());
    }

    void overlappingBackgroundCallsRaiseNothing()
    {
        KELVU_AWAIT(m_a->play());
        KELVU_AWAIT(m_coordinator->bindVideo(m_a.get(), 1, std::nullopt));
        // Holding the pause keeps the first call from moving the phase before the second one has
        // started.
        m_a->holdCalls(true);

        // Two players forward the same change; both see a playing video and wait for its pause.
        QCoro::Task<> first = m_coordinator->onAppBackgrounded(false);
        QCoro::Task<> second = m_coordinator->onAppBackgrounded(false);
        // Each call has asked for a pause of its own; the second does not join the first.
        QCOMPARE(m_a->heldCount(), 2);
        m_a->releaseHeld();
        KELVU_AWAIT(std::move(first));
        // By now the phase can already be backgroundPaused, from which the state machine refuses
        // backgroundEnter. That refusal must stay inside the coordinator, or this await would
        // fail.
        KELVU_AWAIT(std::move(second));
        QVERIFY(m_coordinator->phase() == KelvuPlaybackPhase::backgroundPaused);
    }

    void backgroundWhileAPlayRequestWaitsKeepsTheVideoPaused()
    {
        KELVU_AWAIT(m_coordinator->bindVideo(m_a.get(), 1, std::nullopt));
        m_a->holdCalls(true);
        QCoro::Task<> playing = m_coordinator->requestPlay();
        // The play is still held, so A is not playing and the coordinator has no pause to wait
        // for. This await can finish although calls are being held.
        KELVU_AWAIT(m_coordinator->onAppBackgrounded(false));
        // Holding ends before the release, so that a call made once the play resumes, such as a
        // pause, is not held in its turn and the await below can finish.
        m_a->holdCalls(false);
        m_a->releaseHeld();
        KELVU_AWAIT(std::move(playing));

        QVERIFY(m_coordinator->phase() == KelvuPlaybackPhase::backgroundPaused);
        QVERIFY(!m_a->isPlaying());
        // The request found the app in the background when it resumed, so it must not report a
        // play.
        QVERIFY(!m_log->lines().last().contains(QLatin1String("play actual")));
    }

    // The pause is still waiting when the binding goes. When it resumes, it must neither move the
    // phase away from stopped nor log "pause actual" after the unbind line.
    void unbindWhileAPauseRequestWaitsDropsTheMove()
    {
        KELVU_AWAIT(m_a->play());
        KELVU_AWAIT(m_coordinator->bindVideo(m_a.get(), 1, std::nullopt));
        m_a->holdCalls(true);
        QCoro::Task<> pausing = m_coordinator->requestPause();
        QVERIFY(m_coordinator->unbindVideo(m_a.get()));
        m_a->releaseHeld();
        KELVU_AWAIT(std::move(pausing));

        QVERIFY(m_coordinator->phase() == KelvuPlaybackPhase::stopped);
        QCOMPARE(m_log->lines().last(), prefix + "unbind player " + idOf(*m_a) + " phase=stopped");
    }

    // Position, speed and buffering are set before the bind, so the snapshot has to read them from
    // the controller, not from what passed through the coordinator. Buffering does not make it say
    // paused: its first value stays true.
    void snapshotOfTheBoundController()
    {
        QVERIFY(!m_coordinator->mediaSnapshot().has_value());

        KELVU_AWAIT(m_a->play());
        KELVU_AWAIT(m_a->seekTo(1500ms));
        KELVU_AWAIT(m_a->setPlaybackSpeed(1.5));
        m_a->simulateBuffering(true);
        KELVU_AWAIT(m_coordinator->bindVideo(m_a.get(), 1, std::nullopt));
        QCOMPARE(*m_coordinator->mediaSnapshot(), (MediaPlaybackSnapshot{true, 1500ms, 10000ms, 0ms, 1.5}));
    }

private:
    std::unique_ptr<KelvuPlaybackCoordinator> m_coordinator;
    std::unique_ptr<FakeVideoController> m_a;
    std::unique_ptr<FakeVideoController> m_b;
    std::unique_ptr<PlaybackLogRecorder> m_log;
};

KELVU_TEST_MAIN(TestKelvuPlaybackCoordinator)
#include "tst_kelvu_playback_coordinator.moc"
