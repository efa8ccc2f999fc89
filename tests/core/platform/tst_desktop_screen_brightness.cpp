/*
 * Checks the application's brightness value from its default through accepted and refused settings
 * to its change signal. Brightness runs from 0 to 1, and dimming mirrors it the other way round,
 * from maximumDimming down to 0. Each case builds its own object, so no setting carries over.
 */
#include "core/platform/desktop_screen_brightness.h"
#include "support/await_task.h"
#include "support/test_main.h"

#include <QSignalSpy>
#include <limits>

class TestDesktopScreenBrightness : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startsUndimmed()
    {
        DesktopScreenBrightness brightness;
        QCOMPARE(KELVU_AWAIT(brightness.applicationScreenBrightness()), 1.0);
        QCOMPARE(brightness.dimming(), 0.0);
    }

    void setValues_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<double>("dimming");
        QTest::newRow("darkest") << 0.0 << true << DesktopScreenBrightness::maximumDimming;
        // The accepted rows follow (1 - value) * maximumDimming: 0.5 gives half the maximum, and
        // 1.0 gives 0.
        QTest::newRow("half") << 0.5 << true << DesktopScreenBrightness::maximumDimming / 2;
        QTest::newRow("brightest, as it was") << 1.0 << true << 0.0;
        QTest::newRow("below 0") << -0.01 << false << 0.0;
        QTest::newRow("above 1") << 1.01 << false << 0.0;
        // NaN compares false with everything, so a check for below 0 or above 1 alone would let it
        // pass.
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << false << 0.0;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << false << 0.0;
    }
    void setValues()
    {
        QFETCH(double, value);
        QFETCH(bool, accepted);
        QFETCH(double, dimming);
        DesktopScreenBrightness brightness;
        QSignalSpy changes(&brightness, &DesktopScreenBrightness::brightnessChanged);
        if (accepted) {
            KELVU_AWAIT(brightness.setApplicationScreenBrightness(value));
            QCOMPARE(KELVU_AWAIT(brightness.applicationScreenBrightness()), value);
            // A new object already stands at 1.0, so setting 1.0 changes nothing and must not
            // emit.
            QCOMPARE(changes.count(), value == 1.0 ? 0 : 1);
        } else {
            const auto error =
                KELVU_AWAIT_FAILURE(ScreenBrightnessError, brightness.setApplicationScreenBrightness(value));
            QVERIFY(error.message().startsWith(QStringLiteral("亮度须在 0 到 1 之间")));
            // A refused value leaves the earlier brightness in place and emits no signal.
            QCOMPARE(brightness.brightness(), 1.0);
            QCOMPARE(changes.count(), 0);
        }
        QVERIFY(qAbs(brightness.dimming() - dimming) < 1e-9);
    }

    void aRepeatedValueNotifiesOnce()
    {
        DesktopScreenBrightness brightness;
        QSignalSpy changes(&brightness, &DesktopScreenBrightness::brightnessChanged);
        KELVU_AWAIT(brightness.setApplicationScreenBrightness(0.3));
        KELVU_AWAIT(brightness.setApplicationScreenBrightness(0.3));
        KELVU_AWAIT(brightness.setApplicationScreenBrightness(0.7));
        // The first 0.3 emits, its repeat does not, and 0.7 emits again, which makes two.
        QCOMPARE(changes.count(), 2);
        QCOMPARE(brightness.property("brightness").toDouble(), 0.7);
    }
};

KELVU_TEST_MAIN(TestDesktopScreenBrightness)
#include "tst_desktop_screen_brightness.moc"
