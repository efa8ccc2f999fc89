/*
 * Checks that log lines get their prefix, whether a recorder takes them or the debug console does,
 * and that durations are written as hours, minutes, seconds and six digits of microseconds.
 */
#include "core/media/playback_log.h"
#include "support/playback_log_recorder.h"
#include "support/test_main.h"

using namespace std::chrono_literals;

class TestPlaybackLog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void linesCarryThePrefix()
    {
        {
            // The inner scope ends the recorder, so the next line is logged without a sink.
            PlaybackLogRecorder recorder;
            PlaybackLog::d(QStringLiteral("play requested phase=stopped"));
            QCOMPARE(recorder.lines(), QStringList{"KelvuPlayback: play requested phase=stopped"});
        }
        // Without a sink the lines go to the debug console.
        QTest::ignoreMessage(QtDebugMsg, "KelvuPlayback: foreground enter phase=stopped");
        PlaybackLog::d(QStringLiteral("foreground enter phase=stopped"));
    }

    void durationText_data()
    {
        QTest::addColumn<qint64>("micros");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "0:00:00.000000";
        QTest::newRow("one microsecond") << qint64(1) << "0:00:00.000001";
        // 65,250,000 microseconds are 65.25 seconds, one minute and 5.25 seconds; hours are not
        // padded, minutes and seconds are.
        QTest::newRow("a clip") << qint64(65'250'000) << "0:01:05.250000";
        QTest::newRow("over an hour") << qint64(3'661'000'000) << "1:01:01.000000";
        // The hours simply grow to two digits.
        QTest::newRow("ten hours") << qint64(36'000'000'000) << "10:00:00.000000";
    }
    void durationText()
    {
        QFETCH(qint64, micros);
        QFETCH(QString, text);
        QCOMPARE(PlaybackLog::durationText(std::chrono::microseconds(micros)), text);
    }
};

KELVU_TEST_MAIN(TestPlaybackLog)
#include "tst_playback_log.moc"
