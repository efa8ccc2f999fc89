/*
 * Checks what a media session is told while videos are attached, synced and detached. The handler
 * binds a controller through the coordinator and publishes an item and a state to a recording
 * backend; later syncs, run by its timer or by tick, publish what has changed or come due. Time is
 * read from a manual clock, so the 500 ms rule can be tried to the millisecond without waiting.
 * Where the set-up itself publishes, tests clear the backend first, so that they compare just the
 * step they are about.
 */
#include "core/common/clock.h"
#include "core/media/kelvu_audio_handler.h"
#include "core/media/kelvu_playback_coordinator.h"
#include "core/platform/platform_registry.h"
#include "support/await_task.h"
#include "support/fakes/fake_video_controller.h"
#include "support/fakes/recording_media_session_backend.h"
#include "support/playback_log_recorder.h"
#include "support/test_main.h"

#include <QTimer>
#include <memory>

using namespace std::chrono_literals;

namespace {
const QString cover = QStringLiteral("https://img.example/cover.jpg");
const QString stream = QStringLiteral("https://v.example/1.mp4");

// Only the title and duration vary; the cover is the constant above, so a test that compares with
// this item must attach with that same cover.
MediaItem itemOf(const QString &title, std::chrono::milliseconds duration)
{
    return MediaItem{QStringLiteral("kelvu-video"), title, QStringLiteral("Kelvu"), QStringLiteral("Kelvu"),
                     duration, QUrl(cover), true};
}

MediaPlaybackState readyState(bool playing, std::chrono::milliseconds position, double speed = 1.0)
{
    MediaPlaybackState state;
    state.controls = {MediaControl::SkipToPrevious, playing ? MediaControl::Pause : MediaControl::Play,
                      MediaControl::SkipToNext};
    state.systemActions = {MediaAction::Seek, MediaAction::Play, MediaAction::Pause, MediaAction::Stop};
    // These are positions in the controls list above, so they have to change along with it.
    state.compactActionIndices = {0, 1, 2};
    state.processingState = MediaProcessingState::Ready;
    state.playing = playing;
    state.position = position;
    state.speed = speed;
    return state;
}
} // namespace

// The handler over a coordinator, a recording media session and a manual clock of the test's own. Its
// timer is set far off, so ticks run only when the test calls tick().
class TestKelvuAudioHandler : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_clock = std::make_unique<ManualClock>(1'700'000'000'000);
        m_coordinator = std::make_unique<KelvuPlaybackCoordinator>();
        m_backend = std::make_unique<RecordingMediaSessionBackend>();
        m_handler = makeHandler(1h);
        m_a = readyController();
        m_b = readyController();
    }
    void cleanup()
    {
        // The handler goes first because it was given the coordinator, the backend and the clock,
        // and the coordinator goes before the controllers bound to it. The test object lives on
        // between tests, so without this init would replace the clock while the previous handler
        // still existed.
        m_handler.reset();
        m_coordinator.reset();
        m_a.reset();
        m_b.reset();
    }

    void attachPublishesTheItemThenAForcedState()
    {
        KELVU_AWAIT(m_a->seekTo(2000ms));
        KELVU_AWAIT(m_handler->attach(cover, 2, m_a.get(), QStringLiteral("标题"), stream));

        QVERIFY(m_handler->isAttached());
        QVERIFY(m_coordinator->phase() == KelvuPlaybackPhase::foregroundPaused);
        // The attach's own item, and the sync's, since the duration was never seen before.
        QCOMPARE(m_backend->items(), QList<MediaItem>({itemOf("标题", 10000ms), itemOf("标题", 10000ms)}));
        QCOMPARE(m_backend->states(), QList<MediaPlaybackState>{readyState(false, 2000ms)});
        QCOMPARE(m_handler->mediaItem(), std::optional(itemOf("标题", 10000ms)));

        // Attaching again with the duration already seen publishes the item once.
        m_backend->clear();
        KELVU_AWAIT(m_handler->attach(cover, 2, m_a.get(), QStringLiteral("标题"), stream));
        QCOMPARE(m_backend->items().size(), 1);
        // The clock has not moved and playing has not changed, so a plain tick would publish no
        // state here; an attach does so regardless.
        QCOMPARE(m_backend->states().size(), 1);
    }

    void ticksPublishOnAChangeOrAfter500ms_data()
    {
        QTest::addColumn<int>("elapsedMs");
        QTest::addColumn<bool>("playingChanges");
        QTest::addColumn<bool>("published");
        QTest::newRow("at once, unchanged") << 0 << false << false;
        QTest::newRow("499 ms, unchanged") << 499 << false << false;
        // The limit is inclusive: 499 ms is too early, 500 ms is enough.
        QTest::newRow("500 ms, unchanged") << 500 << false << true;
        QTest::newRow("two seconds, unchanged") << 2000 << false << true;
        QTest::newRow("at once, playing changed") << 0 << true << true;
        QTest::newRow("499 ms, playing changed") << 499 << true << true;
    }
    void ticksPublishOnAChangeOrAfter500ms()
    {
        QFETCH(int, elapsedMs);
        QFETCH(bool, playingChanges);
        QFETCH(bool, published);

        KELVU_AWAIT(m_handler->attach(cover, 1, m_a.get(), QStringLiteral("标题"), stream));
        m_backend->clear();

        m_clock->advance(elapsedMs);
        if (playingChanges)
            m_a->simulatePlaying(true);
        // The position moves in every row, yet the unchanged rows below 500 ms expect nothing: a
        // new position alone is no reason to publish.
        m_a->simulatePosition(3000ms);
        tick();

        if (!published) {
            QVERIFY(m_backend->states().isEmpty());
            return;
        }
        QCOMPARE(m_backend->states(), QList<MediaPlaybackState>{readyState(playingChanges, 3000ms)});
        // The publication starts the next 500 ms.
        m_clock->advance(499);
        // The wait counts from the last publication, not from the attach. In the 500 ms row this
        // tick comes 999 ms after the attach and still publishes nothing.
        tick();
        QCOMPARE(m_backend->states().size(), 1);
    }

    void aDurationChangeIsPublishedAsANewItemAtTheNextTick()
    {
        KELVU_AWAIT(m_handler->attach(cover, 1, m_a.get(), QStringLiteral("标题"), stream));
        m_backend->clear();

        m_a->simulateDuration(20000ms);
        tick();
        QCOMPARE(m_backend->items(), QList<MediaItem>{itemOf("标题", 20000ms)});
        tick();
        QCOMPARE(m_backend->items().size(), 1);
        // An item follows its own rule: the new duration went out with the clock standing still,
        // and no state came with it.
        QVERIFY(m_backend->states().isEmpty());
    }

    void theTimerFollowsWhateverIsBound()
    {
        KELVU_AWAIT(m_handler->attach(cover, 1, m_a.get(), QStringLiteral("标题"), stream));
        // B is bound past the handler, which was never asked to attach it.
        KELVU_AWAIT(m_coordinator->bindVideo(m_b.get(), 2, std::nullopt));
        m_backend->clear();

        // The clock stands still, so a state can go out only because playing turned true. A
        // handler still reading A, which is paused, would publish nothing.
        KELVU_AWAIT(m_b->play());
        tick();
        QCOMPARE(m_backend->states().size(), 1);
        QVERIFY(m_backend->states().first().playing);
    }

    void withNothingBoundTicksPublishNothing()
    {
        KELVU_AWAIT(m_handler->attach(cover, 1, m_a.get(), QStringLiteral("标题"), stream));
        const MediaPlaybackState last = m_handler->playbackState();
        QVERIFY(m_coordinator->unbindVideo(m_a.get()));
        m_backend->clear();

        // With a video bound, the elapsed time would bring out a state and the new duration an
        // item.
        m_clock->advance(5000);
        m_a->simulateDuration(30000ms);
        tick();
        QVERIFY(m_backend->states().isEmpty());
        QVERIFY(m_backend->items().isEmpty());
        // Losing the video leaves the last state standing; going idle is left to detach.
        QCOMPARE(m_handler->playbackState(), last);
    }

    // The real timer: a second attach cancels the first timer before its bind waits, and one timer runs after.
    void oneTimerAfterTwoAttaches()
    {
        m_handler = makeHandler(5ms);
        KELVU_AWAIT(m_a->play());
        KELVU_AWAIT(m_handler->attach(cover, 1, m_a.get(), QStringLiteral("第一"), stream));
        QCOMPARE(timers(), 1);

        m_a->holdCalls(true); // binding B waits for A's pause
        QCoro::Task<> second = m_handler->attach(cover, 2, m_b.get(), QStringLiteral("第二"), stream);
        // No event loop has run since the call, so attach got as far as A's pause on its own,
        // synchronously.
        QCOMPARE(m_a->heldCount(), 1);
        QVERIFY(!m_handler->isAttached());
        m_backend->clear();
        // This makes a state due. A first timer left running at 5 ms would have about six chances
        // to publish it during the 30 ms wait.
        m_clock->advance(1000);
        // For what must not happen, with nothing later to mark its moment; a late act would only pass here.
        QTest::qWait(30);
        QVERIFY(m_backend->states().isEmpty());

        m_a->releaseHeld();
        KELVU_AWAIT(std::move(second));
        QCOMPARE(timers(), 1);
        QCOMPARE(m_backend->items().last().title, QStringLiteral("第二"));

        // The timer drives the sync by itself.
        m_backend->clear();
        m_b->simulateDuration(42000ms);
        QVERIFY(KelvuTest::waitUntil([&] { return !m_backend->items().isEmpty(); }));
        QCOMPARE(m_backend->items().last().duration, std::optional(42000ms));
        QCOMPARE(timers(), 1);
    }

    void detachPublishesIdle_data()
    {
        QTest::addColumn<bool>("attachedBefore");
        QTest::newRow("after an attach") << true;
        QTest::newRow("without an attach") << false;
    }
    void detachPublishesIdle()
    {
        QFETCH(bool, attachedBefore);

        if (attachedBefore) {
            KELVU_AWAIT(m_a->play());
            KELVU_AWAIT(m_handler->attach(cover, 1, m_a.get(), QStringLiteral("标题"), stream));
        }
        const std::optional<MediaItem> item = m_handler->mediaItem();
        m_backend->clear();

        KELVU_AWAIT(m_handler->detach());
        QCOMPARE(m_backend->states(), QList<MediaPlaybackState>{MediaPlaybackState{}});
        QCOMPARE(m_handler->playbackState().processingState, MediaProcessingState::Idle);
        QVERIFY(!m_handler->isAttached());
        QCOMPARE(timers(), 0);
        QVERIFY(m_backend->items().isEmpty());
        // Detaching resets the state but keeps the last item, and sends no new one.
        QCOMPARE(m_handler->mediaItem(), item);
    }

    void failuresLeaveTheHandlerDetached_data()
    {
        QTest::addColumn<bool>("background");
        QTest::addColumn<QString>("cover");
        QTest::newRow("bind refused in the background") << true << cover;
        // The bracket of the IPv6 host is never closed, which makes the address invalid.
        QTest::newRow("unparsable cover address") << false << "http://[::1";
    }
    void failuresLeaveTheHandlerDetached()
    {
        QFETCH(bool, background);
        // Hides the constant of the same name, so the attach below uses the row's address.
        QFETCH(QString, cover);

        if (background) {
            KELVU_AWAIT(m_coordinator->onAppForegrounded());
            KELVU_AWAIT(m_coordinator->onAppBackgrounded(false));
        }
        // The await ends normally in both rows: a failed attach shows in isAttached and in the
        // silence of the backend, not as an exception.
        KELVU_AWAIT(m_handler->attach(cover, 1, m_a.get(), QStringLiteral("标题"), stream));
        QVERIFY(!m_handler->isAttached());
        QVERIFY(m_backend->items().isEmpty());
        QVERIFY(m_backend->states().isEmpty());
        // The coordinator took the controller either way.
        QVERIFY(m_coordinator->mediaSnapshot().has_value());
    }

    void anEmptyCoverPublishesNoArt()
    {
        // Unlike an address that cannot be parsed, an empty one does not stop the attach; the item
        // is published without art.
        KELVU_AWAIT(m_handler->attach(QString(), 1, m_a.get(), QStringLiteral("标题"), stream));
        QCOMPARE(m_handler->mediaItem()->artUri, std::nullopt);
    }

    void theProcessWideHandlerPublishesToTheRegisteredSession()
    {
        RecordingMediaSessionBackend registered;
        PlatformRegistry::registerService(MediaSessionBackend::serviceName(), &registered);
        // Detach publishes an idle state even without an earlier attach, so one call is enough to
        // see which session is reached. The session lives on the stack and has to leave the
        // registry before the test returns.
        KELVU_AWAIT(KelvuAudioHandler::instance().detach());
        QCOMPARE(registered.states(), QList<MediaPlaybackState>{MediaPlaybackState{}});
        PlatformRegistry::unregisterAll();
    }

private:
    // The interval is real time for the timer; the 500 ms rule still reads the manual clock.
    std::unique_ptr<KelvuAudioHandler> makeHandler(std::chrono::milliseconds interval)
    {
        return std::make_unique<KelvuAudioHandler>(*m_coordinator, m_backend.get(), *m_clock,
                                                   KelvuAudioHandler::Settings{interval});
    }
    static std::unique_ptr<FakeVideoController> readyController()
    {
        auto controller = std::make_unique<FakeVideoController>();
        KelvuTest::await(controller->initialize(1000ms));
        return controller;
    }
    void tick() { m_handler->sync(); }
    // Counts QTimer children whether running or stopped, so 0 after a detach means that the timer
    // is gone, not just halted. A timer with no parent would not be counted.
    int timers() const { return int(m_handler->findChildren<QTimer *>().size()); }

    PlaybackLogRecorder m_quiet;
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<KelvuPlaybackCoordinator> m_coordinator;
    std::unique_ptr<RecordingMediaSessionBackend> m_backend;
    std::unique_ptr<KelvuAudioHandler> m_handler;
    std::unique_ptr<FakeVideoController> m_a;
    std::unique_ptr<FakeVideoController> m_b;
};

KELVU_TEST_MAIN(TestKelvuAudioHandler)
#include "tst_kelvu_audio_handler.moc"
