/*
 * Drives the state behind a cast remote control through a real cast holder whose renderer only
 * records the commands it gets. A test fills the holder with connectRenderer, which writes its
 * fields and emits changed, then reads texts and slider values from the state or calls its
 * actions. Commands may reach the renderer only once the event loop has run, so tests wait for its
 * sent list to fill before comparing it.
 */
#include "core/media/dlna_cast_controller.h"
#include "core/widgets/dlna_remote_control_state.h"
#include "support/await_task.h"
#include "support/fakes/recording_dlna_renderer.h"
#include "support/test_main.h"

#include <QSignalSpy>
#include <memory>

using namespace std::chrono_literals;
using Ms = std::chrono::milliseconds;

// The remote control's state over a cast holder of the test's own.
class TestDlnaRemoteControl : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_cast = std::make_unique<DlnaCastController>(nullptr);
        m_renderer = std::make_shared<RecordingDlnaRenderer>();
        m_state = std::make_unique<DlnaRemoteControlState>();
        m_state->setCast(m_cast.get());
    }
    void cleanup()
    {
        // The state was given a bare pointer to the holder, so it has to go before the holder
        // does.
        m_state.reset();
        m_cast.reset();
    }

    void theTextsShowTheHoldersValues_data()
    {
        QTest::addColumn<qint64>("durationMs");
        QTest::addColumn<qint64>("positionMs");
        QTest::addColumn<QString>("positionText");
        QTest::addColumn<QString>("durationText");
        // 3,725 seconds are 1 hour, 2 minutes and 5 seconds. Hours appear unpadded and only when
        // there are any, so 65 seconds read 01:05.
        QTest::newRow("over an hour") << qint64(3'725'000) << qint64(65'000) << "01:05" << "1:02:05";
        // The position of 3,600 seconds lies past the 547-second duration, so both texts show 9
        // minutes 7 seconds.
        QTest::newRow("under an hour") << qint64(547'000) << qint64(3'600'000) << "09:07" << "09:07";
        // A duration of 0 means unknown, and the position then reads 00:00 too, although the
        // holder is at 12 seconds.
        QTest::newRow("duration unknown") << qint64(0) << qint64(12'000) << "00:00" << "00:00";
    }
    void theTextsShowTheHoldersValues()
    {
        QFETCH(qint64, durationMs);
        QFETCH(qint64, positionMs);
        QFETCH(QString, positionText);
        QFETCH(QString, durationText);
        connectRenderer(Ms(durationMs), Ms(positionMs));
        QCOMPARE(m_state->durationText(), durationText);
        QCOMPARE(m_state->positionText(), positionText);
        QCOMPARE(m_state->title(), QStringLiteral("投屏的视频"));
        QCOMPARE(m_state->deviceLine(), QStringLiteral("投屏设备：客厅电视"));
        QCOMPARE(m_state->volumeText(), QStringLiteral("70%"));
        QCOMPARE(m_state->volumeValue(), 0.7);
    }

    void withoutARendererTheLinesAreEmpty()
    {
        QCOMPARE(m_state->deviceLine(), QStringLiteral("投屏设备："));
        // The volume reads 70% before any renderer is connected, so it is a starting value and not
        // one taken from a device.
        QCOMPARE(m_state->volumeText(), QStringLiteral("70%"));
        QVERIFY(!m_state->sliderEnabled());
        QCOMPARE(m_state->sliderValue(), 0.0);
        // Without a duration the maximum is 1 and not 0, which keeps the slider's range from being
        // empty.
        QCOMPARE(m_state->sliderMaximum(), 1.0);
    }

    void theSliderFollowsThePositionUntilDragged()
    {
        connectRenderer(60s, 75s);
        QVERIFY(m_state->sliderEnabled());
        QCOMPARE(m_state->sliderMaximum(), 60000.0);
        // A position beyond the duration stands at the end.
        QCOMPARE(m_state->sliderValue(), 60000.0);

        m_state->drag(20000.4);
        // The holder moves on to 30 seconds during the drag. Slider and text must both stay with
        // the dragged 20000.4 ms, or the handle would jump away under the finger.
        m_cast->m_position = 30s;
        Q_EMIT m_cast->changed();
        QCOMPARE(m_state->sliderValue(), 20000.4);
        QCOMPARE(m_state->positionText(), QStringLiteral("00:20"));

        // Releasing ends the drag and seeks. 20000.6 ms rounds to 20001 in the holder, while the
        // command to the renderer carries whole seconds, so it says 20.
        m_state->release(20000.6);
        QVERIFY(!m_state->dragging());
        QVERIFY(KelvuTest::waitUntil([&] { return !m_renderer->sent.isEmpty(); }));
        QCOMPARE(m_renderer->sent, QStringList{QStringLiteral("seek 20")});
        QCOMPARE(m_cast->positionMs(), 20001);
    }

    void aDisabledSliderIgnoresDrags()
    {
        // A renderer is connected and has a position, but with a duration of 0 there is nothing to
        // scale a drag against, so the slider stays disabled.
        connectRenderer(0ms, 5s);
        m_state->drag(300);
        QVERIFY(!m_state->dragging());
        m_state->release(300);
        // For what must not happen, with nothing later to mark its moment; a late act would only pass here.
        QTest::qWait(10);
        QVERIFY(m_renderer->sent.isEmpty());
    }

    void theTenSecondButtonsSeekFromThePosition_data()
    {
        QTest::addColumn<qint64>("positionMs");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<QString>("sent");
        // Steps of ten seconds are held within the video: 5 - 10 becomes 0, and 55 + 10 becomes
        // 60, the duration.
        QTest::newRow("back past the start") << qint64(5000) << false << "seek 0";
        QTest::newRow("back") << qint64(25000) << false << "seek 15";
        QTest::newRow("forward past the end") << qint64(55000) << true << "seek 60";
        QTest::newRow("forward") << qint64(25000) << true << "seek 35";
    }
    void theTenSecondButtonsSeekFromThePosition()
    {
        QFETCH(qint64, positionMs);
        QFETCH(bool, forward);
        QFETCH(QString, sent);
        connectRenderer(60s, Ms(positionMs));
        forward ? m_state->seekForward() : m_state->seekBackward();
        QVERIFY(KelvuTest::waitUntil([&] { return !m_renderer->sent.isEmpty(); }));
        QCOMPARE(m_renderer->sent, QStringList{sent});
    }

    void exitingDisconnectsThenAsksToClose()
    {
        connectRenderer(60s, 0ms);
        QSignalSpy closing(m_state.get(), &DlnaRemoteControlState::closeRequested);
        m_state->exitCast();
        // The close request comes last. Once it is seen, the holder must already be disconnected
        // and the stop command sent.
        QTRY_COMPARE_WITH_TIMEOUT(closing.size(), 1, KelvuTest::defaultTimeoutMs);
        QVERIFY(!m_cast->isConnected());
        QCOMPARE(m_renderer->sent, QStringList{QStringLiteral("stop")});
    }

private:
    void connectRenderer(Ms duration, Ms position)
    {
        // The fields are written directly, with no discovery or playback. Plain assignments notify
        // nobody, so changed has to be emitted after the last of them.
        m_cast->m_device = m_renderer;
        m_cast->m_title = QStringLiteral("投屏的视频");
        m_cast->m_duration = duration;
        m_cast->m_position = position;
        Q_EMIT m_cast->changed();
    }

    std::unique_ptr<DlnaCastController> m_cast;
    std::shared_ptr<RecordingDlnaRenderer> m_renderer;
    std::unique_ptr<DlnaRemoteControlState> m_state;
};

KELVU_TEST_MAIN(TestDlnaRemoteControl)
#include "tst_dlna_remote_control.moc"
