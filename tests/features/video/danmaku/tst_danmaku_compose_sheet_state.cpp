/*
 * Checks the compose sheet against a scripted sender that stands in for the player. Each send
 * reaches the sender as a coroutine that records the text and then waits for the answer signal, so
 * a test can look at the sheet while a send is pending and again after the reply. The sheet's
 * sending flag, its message and its sent signal are what the tests compare.
 */
#include "features/video/danmaku/danmaku_compose_sheet_state.h"
#include "support/await_task.h"
#include "support/test_main.h"

#include <QSignalSpy>
#include <QCoroSignal>

using Outcome = DanmakuComposeSheetState::Outcome;

namespace {

// Holds each send until the test opens it, then answers with the scripted outcome.
class ScriptedPlayer : public QObject
{
    Q_OBJECT

public:
    QStringList received;
    Outcome outcome = Outcome::Sent;

    // The text is recorded before the first suspension, so a caller can check it without running
    // the event loop. The outcome is read only after the answer, so the value set at that moment
    // counts.
    QCoro::Task<Outcome> send(QString text)
    {
        received.append(text);
        // Taken before the wait: afterwards this object may be gone, and reading the outcome
        // through a bare this would touch freed memory.
        QPointer<ScriptedPlayer> self(this);
        co_await qCoro(this, &ScriptedPlayer::answer);
        co_return self ? self->outcome : Outcome::Failed;
    }

Q_SIGNALS:
    void answer();
};

} // namespace

// The compose sheet: what it sends, when it closes, and that a send which did not go out keeps it open.
class TestDanmakuComposeSheetState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aSendClosesOnlyOnceSent_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QString>("sentText");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("message");
        // The blanks around the typed text must not reach the sender.
        QTest::newRow("sent") << QStringLiteral("  前方高能  ") << Outcome::Sent << QStringLiteral("前方高能") << true
                              << QString();
        QTest::newRow("failed") << QStringLiteral("好") << Outcome::Failed << QStringLiteral("好") << false << QString();
        QTest::newRow("signed out") << QStringLiteral("好") << Outcome::SignedOut << QStringLiteral("好") << false
                                    << QString();
        // Of the four outcomes, this is the one row that expects the sheet itself to show a
        // message.
        QTest::newRow("player gone meanwhile")
            << QStringLiteral("好") << Outcome::NotReady << QStringLiteral("好") << false
            << QStringLiteral("播放器尚未准备完成");
    }
    void aSendClosesOnlyOnceSent()
    {
        QFETCH(QString, typed);
        QFETCH(Outcome, outcome);
        QFETCH(QString, sentText);
        QFETCH(bool, closes);
        QFETCH(QString, message);

        ScriptedPlayer player;
        player.outcome = outcome;
        DanmakuComposeSheetState sheet;
        // The lambda holds the player by reference, so the player is declared first and outlives
        // the sheet.
        sheet.setSender([&player](QString text) { return player.send(std::move(text)); });
        QSignalSpy sent(&sheet, &DanmakuComposeSheetState::sent);

        sheet.send(typed);
        QCOMPARE(player.received, QStringList{sentText});
        QVERIFY(sheet.sending());
        // One send at a time.
        sheet.send(QStringLiteral("再来一条"));
        // The second text is dropped, not queued: the retry further down brings the count to 2,
        // not 3.
        QCOMPARE(player.received.size(), 1);

        Q_EMIT player.answer();
        // Two ways to finish: success emits sent while sending stays true, and the other outcomes
        // only turn sending off.
        QVERIFY(KelvuTest::waitUntil([&] { return !sent.isEmpty() || !sheet.sending(); }));
        QCOMPARE(sent.size(), closes ? 1 : 0);
        QCOMPARE(sheet.message(), message);
        // A sheet that closes takes nothing more; one that stays can send again.
        QCOMPARE(sheet.sending(), closes);
        if (!closes) {
            sheet.send(typed);
            QCOMPARE(player.received.size(), 2);
        }
    }

    void blanksSendNothing_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("empty") << QString();
        // Includes a full-width space, so trimming ASCII blanks alone would not be enough.
        QTest::newRow("spaces and breaks") << QStringLiteral(" \t\n　 ");
    }
    void blanksSendNothing()
    {
        QFETCH(QString, typed);
        ScriptedPlayer player;
        DanmakuComposeSheetState sheet;
        sheet.setSender([&player](QString text) { return player.send(std::move(text)); });
        QSignalSpy sent(&sheet, &DanmakuComposeSheetState::sent);
        sheet.send(typed);
        QVERIFY(player.received.isEmpty());
        QVERIFY(!sheet.sending());
        QCOMPARE(sent.size(), 0);
        QVERIFY(sheet.message().isEmpty());
    }

    // Opened before the player exists (or after it went away): it says so and stays open.
    void withoutAPlayerItSaysSoAndStays()
    {
        DanmakuComposeSheetState sheet;
        QSignalSpy sent(&sheet, &DanmakuComposeSheetState::sent);
        sheet.send(QStringLiteral("第一"));
        // The message may arrive after send returns, hence the wait.
        QVERIFY(KelvuTest::waitUntil([&] { return !sheet.message().isEmpty(); }));
        QCOMPARE(sheet.message(), QStringLiteral("播放器尚未准备完成"));
        QVERIFY(!sheet.sending());
        QCOMPARE(sent.size(), 0);

        auto *other = new QObject;
        sheet.setPlayer(other);
        delete other;
        // The sheet must not keep a dangling pointer once its player is deleted elsewhere.
        QVERIFY(!sheet.player());
    }

    // The sheet dismissed while its send runs: the answer finds it gone and changes nothing.
    void aSheetClosedMidSendIsLeftAlone()
    {
        ScriptedPlayer player;
        // On the heap, so it can be destroyed while the player's coroutine is still suspended.
        auto *sheet = new DanmakuComposeSheetState;
        sheet->setSender([&player](QString text) { return player.send(std::move(text)); });
        sheet->send(QStringLiteral("好"));
        delete sheet;
        // Resumes the send with no sheet left to receive the result; touching the deleted one here
        // could crash the test.
        Q_EMIT player.answer();
        QCOMPARE(player.received.size(), 1);
    }
};

KELVU_TEST_MAIN(TestDanmakuComposeSheetState)
#include "tst_danmaku_compose_sheet_state.moc"
