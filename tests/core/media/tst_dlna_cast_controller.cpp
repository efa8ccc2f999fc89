/*
 * Drives a cast controller against a renderer that records its commands, and checks what is sent,
 * what the controller reports afterwards and how often it signals a change. Each test starts with
 * a new, unconnected pair from init. connectRenderer then places the renderer directly in the
 * controller, so no device search is needed and the test picks the duration. The last test stands
 * apart and checks how durations are written as text.
 */
#include "core/media/dlna_cast_controller.h"
#include "core/media/duration_text.h"
#include "support/await_task.h"
#include "support/fakes/recording_dlna_renderer.h"
#include "support/test_main.h"

#include <QSignalSpy>
#include <memory>

using namespace std::chrono_literals;
using Ms = std::chrono::milliseconds;

class TestDlnaCast : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_cast = std::make_unique<DlnaCastController>(nullptr);
        m_renderer = std::make_shared<RecordingDlnaRenderer>();
    }

    void itStartsWithNothingConnected()
    {
        QVERIFY(m_cast->devices().isEmpty());
        QVERIFY(!m_cast->isConnected());
        QVERIFY(!m_cast->isPlaying());
        QCOMPARE(m_cast->title(), QString());
        QCOMPARE(m_cast->position(), 0ms);
        QCOMPARE(m_cast->duration(), 0ms);
        QCOMPARE(m_cast->volume(), 70);
    }

    // Without a renderer every command returns at once, changes nothing and tells no one; disconnect tells.
    void commandsWithoutARendererChangeNothing()
    {
        QSignalSpy changes(m_cast.get(), &DlnaCastController::changed);
        KELVU_AWAIT(m_cast->play());
        KELVU_AWAIT(m_cast->pause());
        // 30 s and 0.2 differ from the starting position of 0 and volume of 70, so a command that
        // took effect would show below.
        KELVU_AWAIT(m_cast->seek(30s));
        KELVU_AWAIT(m_cast->setVolume(0.2));
        QCOMPARE(changes.size(), 0);
        QVERIFY(!m_cast->isPlaying());
        QCOMPARE(m_cast->position(), 0ms);
        QCOMPARE(m_cast->volume(), 70);

        KELVU_AWAIT(m_cast->disconnect());
        QCOMPARE(changes.size(), 1);
    }

    void aSeekIsClampedAndSentInWholeSeconds_data()
    {
        QTest::addColumn<qint64>("durationMs");
        QTest::addColumn<qint64>("toMs");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<qint64>("positionMs");
        QTest::newRow("before the start") << qint64(60000) << qint64(-5000) << "seek 0" << qint64(0);
        QTest::newRow("beyond the end") << qint64(60000) << qint64(75000) << "seek 60" << qint64(60000);
        // The command drops the fraction, so 12500 ms goes out as 12, while the controller's own
        // position keeps all 12500 ms.
        QTest::newRow("inside") << qint64(60000) << qint64(12500) << "seek 12" << qint64(12500);
        // A duration of 0 means no upper limit is known; clamping to it would turn each seek into
        // a jump to the start.
        QTest::newRow("duration unknown") << qint64(0) << qint64(75000) << "seek 75" << qint64(75000);
    }
    void aSeekIsClampedAndSentInWholeSeconds()
    {
        QFETCH(qint64, durationMs);
        QFETCH(qint64, toMs);
        QFETCH(QString, sent);
        QFETCH(qint64, positionMs);
        connectRenderer(Ms(durationMs));
        QSignalSpy changes(m_cast.get(), &DlnaCastController::changed);
        KELVU_AWAIT(m_cast->seek(Ms(toMs)));
        QCOMPARE(m_renderer->sent, QStringList{sent});
        QCOMPARE(m_cast->positionMs(), positionMs);
        QCOMPARE(changes.size(), 1);
    }

    void theVolumeIsClampedAndSentInPercent_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("percent");
        // 45.6 percent is rounded to 46, not cut to 45.
        QTest::newRow("middle") << 0.456 << 46;
        QTest::newRow("below zero") << -0.5 << 0;
        QTest::newRow("above one") << 1.7 << 100;
        // NaN compares false with both bounds, so a plain clamp would let it through, and
        // converting it to an int is undefined. The expected result is 0.
        QTest::newRow("not a number") << qQNaN() << 0;
    }
    void theVolumeIsClampedAndSentInPercent()
    {
        QFETCH(double, value);
        QFETCH(int, percent);
        connectRenderer(60s);
        KELVU_AWAIT(m_cast->setVolume(value));
        QCOMPARE(m_renderer->sent, QStringList{QStringLiteral("volume %1").arg(percent)});
        QCOMPARE(m_cast->volume(), percent);
    }

    void playAndPauseFollowTheRenderer()
    {
        connectRenderer(60s);
        KELVU_AWAIT(m_cast->play());
        QVERIFY(m_cast->isPlaying());
        // The controller is playing, so this has to choose pause. The call is not awaited, hence
        // the polling on the next line.
        m_cast->startPlayOrPause();
        QVERIFY(KelvuTest::waitUntil([&] { return !m_cast->isPlaying(); }));
        QCOMPARE(m_renderer->sent, (QStringList{QStringLiteral("play"), QStringLiteral("pause")}));

        // A refused command changes nothing and reaches the caller.
        m_renderer->failing.insert(QStringLiteral("play"));
        // The controller is paused at this point, so a playing flag set before the renderer had
        // agreed would be caught below.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, KelvuTest::await(m_cast->play()));
        QVERIFY(!m_cast->isPlaying());
    }

    void disconnectForgetsTheRendererAndTellsEveryone_data()
    {
        QTest::addColumn<bool>("stopFails");
        QTest::newRow("renderer stops") << false;
        QTest::newRow("renderer refuses") << true;
    }
    void disconnectForgetsTheRendererAndTellsEveryone()
    {
        QFETCH(bool, stopFails);
        connectRenderer(60s);
        KELVU_AWAIT(m_cast->play());
        if (stopFails)
            m_renderer->failing.insert(QStringLiteral("stop"));
        QSignalSpy changes(m_cast.get(), &DlnaCastController::changed);
        // A refused stop must not throw here or keep the controller connected. The renderer
        // records the command even when it refuses it, so 'stop' is the last entry in both rows.
        KELVU_AWAIT(m_cast->disconnect());
        QCOMPARE(changes.size(), 1);
        QVERIFY(!m_cast->isConnected());
        QVERIFY(!m_cast->isPlaying());
        QCOMPARE(m_renderer->sent.last(), QStringLiteral("stop"));
    }

    void timesReadAsMinutesOrHours_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "00:00";
        QTest::newRow("59 s") << qint64(59'999) << "00:59";
        QTest::newRow("9 min 7 s") << qint64(547'000) << "09:07";
        QTest::newRow("59 min 59 s") << qint64(3'599'000) << "59:59";
        // 3725 s is 1 × 3600 + 2 × 60 + 5. From one hour on, the hours stand unpadded in front and
        // the minutes keep two digits.
        QTest::newRow("1 h 2 min 5 s") << qint64(3'725'000) << "1:02:05";
        QTest::newRow("61 min 5 s") << qint64(3'665'000) << "1:01:05";
        QTest::newRow("10 h") << qint64(36'000'000) << "10:00:00";
        QTest::newRow("negative") << qint64(-4000) << "00:00";
    }
    void timesReadAsMinutesOrHours()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(formatDuration(Ms(ms)), text);
    }

private:
    // Assigns the controller's members without going through its commands, so the renderer's
    // record is still empty when the test sends its first one.
    void connectRenderer(Ms duration)
    {
        m_cast->m_device = m_renderer;
        m_cast->m_title = QStringLiteral("投屏的视频");
        m_cast->m_duration = duration;
    }

    std::unique_ptr<DlnaCastController> m_cast;
    // The test keeps its own share, so the record can still be read after disconnect has let the
    // renderer go.
    std::shared_ptr<RecordingDlnaRenderer> m_renderer;
};

KELVU_TEST_MAIN(TestDlnaCast)
#include "tst_dlna_cast_controller.moc"
