/*
 * Checks the playback state machine against a full table: eight moves, each tried from all six
 * phases, with the phase it leads to or a refusal. The table gives one data row per pair, and each
 * row starts a machine in the given phase, applies the move and compares the result. Further tests
 * cover which phases count as background and the phase a new machine starts in.
 */
#include "core/media/playback_state_error.h"
#include "core/media/playback_state_machine.h"
#include "support/test_main.h"

#include <functional>

namespace {
// The order matters: the outcomes in the move table are matched to these phases by position. A new
// phase needs an entry here, a further outcome in every move and a higher count in the loop that
// builds the rows.
const KelvuPlaybackPhase *const phases[] = {
    &KelvuPlaybackPhase::stopped,          &KelvuPlaybackPhase::foregroundPlaying,
    &KelvuPlaybackPhase::foregroundPaused, &KelvuPlaybackPhase::backgroundPlaying,
    &KelvuPlaybackPhase::backgroundPaused, &KelvuPlaybackPhase::switchingSource,
};

// Returns the shared constant itself, not a copy, so its address can be compared too. An unknown
// name ends the program, since it can only be a mistake in the tables.
const KelvuPlaybackPhase &phaseNamed(const QString &name)
{
    for (const KelvuPlaybackPhase *phase : phases) {
        if (phase->name() == name)
            return *phase;
    }
    qFatal("no phase %s", qPrintable(name));
}

// One row of the table. The label tells apart calls with different arguments, such as claim(true)
// and claim(false), while both are named "claim" in a refusal.
struct Move
{
    const char *label;
    const char *name; // as the refusal names it
    std::function<void(PlaybackStateMachine &)> apply;
    // The outcome from each phase, in the order of `phases`; "!" is a refusal.
    const char *outcomes[6];
};

// Built on the first call and then shared, so an index stored in a data row means the same move
// when the test runs.
const QList<Move> &moves()
{
    static const QList<Move> table = {
        {"claim(true)", "claim", [](PlaybackStateMachine &m) { m.claim(true); },
         {"foregroundPlaying", "foregroundPlaying", "foregroundPlaying", "!", "!", "foregroundPlaying"}},
        {"claim(false)", "claim", [](PlaybackStateMachine &m) { m.claim(false); },
         {"foregroundPaused", "foregroundPaused", "foregroundPaused", "!", "!", "foregroundPaused"}},
        {"play", "play", [](PlaybackStateMachine &m) { m.play(); },
         {"!", "foregroundPlaying", "foregroundPlaying", "backgroundPlaying", "backgroundPlaying", "!"}},
        {"pause", "pause", [](PlaybackStateMachine &m) { m.pause(); },
         {"!", "foregroundPaused", "foregroundPaused", "backgroundPaused", "backgroundPaused", "!"}},
        {"release", "release", [](PlaybackStateMachine &m) { m.release(); },
         {"stopped", "stopped", "stopped", "stopped", "stopped", "stopped"}},
        {"backgroundEnter", "backgroundEnter", [](PlaybackStateMachine &m) { m.backgroundEnter(); },
         {"!", "backgroundPaused", "backgroundPaused", "!", "!", "!"}},
        {"foregroundEnter(true)", "foregroundEnter", [](PlaybackStateMachine &m) { m.foregroundEnter(true); },
         {"foregroundPlaying", "foregroundPlaying", "foregroundPlaying", "foregroundPlaying", "foregroundPlaying",
          "foregroundPlaying"}},
        {"foregroundEnter(false)", "foregroundEnter", [](PlaybackStateMachine &m) { m.foregroundEnter(false); },
         {"foregroundPaused", "foregroundPaused", "foregroundPaused", "foregroundPaused", "foregroundPaused",
          "foregroundPaused"}},
    };
    return table;
}
} // namespace

class TestPlaybackStateMachine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyMoveFromEveryPhase_data()
    {
        QTest::addColumn<int>("move");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");    // empty for a refusal
        QTest::addColumn<QString>("error"); // empty when allowed
        for (int m = 0; m < moves().size(); ++m) {
            const Move &move = moves().at(m);
            for (int p = 0; p < 6; ++p) {
                const QString from = phases[p]->name();
                const QString outcome = QString::fromLatin1(move.outcomes[p]);
                const bool refused = outcome == QLatin1String("!");
                // The fourth outcome of claim(true) is "!", so the row "claim(true) from
                // backgroundPlaying" expects no new phase and the error "claim from
                // backgroundPlaying".
                QTest::addRow("%s from %s", move.label, qPrintable(from))
                    << m << from << (refused ? QString() : outcome)
                    << (refused ? QString::fromLatin1(move.name) + QStringLiteral(" from ") + from : QString());
            }
        }
    }
    void everyMoveFromEveryPhase()
    {
        QFETCH(int, move);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, error);

        PlaybackStateMachine machine(phaseNamed(from));
        try {
            moves().at(move).apply(machine);
            // Reached only if the move did not throw, so a row that expects a refusal fails here.
            QVERIFY2(error.isEmpty(), "the move was not refused");
            QCOMPARE(machine.phase().name(), to);
            // The machine must hand out the shared constant, not an equal copy.
            QVERIFY(&machine.phase() == &phaseNamed(to));
        } catch (const PlaybackStateError &refusal) {
            // A move that should be allowed but throws fails here, because its expected text is
            // empty.
            QCOMPARE(refusal.message(), error);
            // A refused move leaves the machine in the phase it had.
            QVERIFY(machine.phase() == phaseNamed(from));
        }
    }

    void backgroundPhases_data()
    {
        QTest::addColumn<QString>("phase");
        QTest::addColumn<bool>("background");
        QTest::newRow("stopped") << "stopped" << false;
        QTest::newRow("foregroundPlaying") << "foregroundPlaying" << false;
        QTest::newRow("foregroundPaused") << "foregroundPaused" << false;
        QTest::newRow("backgroundPlaying") << "backgroundPlaying" << true;
        QTest::newRow("backgroundPaused") << "backgroundPaused" << true;
        // Switching the source counts as neither playing nor paused here, and not as background
        // either.
        QTest::newRow("switchingSource") << "switchingSource" << false;
    }
    void backgroundPhases()
    {
        QFETCH(QString, phase);
        QFETCH(bool, background);
        QCOMPARE(PlaybackStateMachine(phaseNamed(phase)).isBackgroundPhase(), background);
    }

    void startsStopped() { QVERIFY(PlaybackStateMachine().phase() == KelvuPlaybackPhase::stopped); }
};

KELVU_TEST_MAIN(TestPlaybackStateMachine)
#include "tst_playback_state_machine.moc"
