/*
 * Tests the settings pages' rules and the star map's formulas without a page or a service. Each
 * _data function fills the table for the test of the same name, which runs once per row. The parts
 * that depend on time, the logo's easter egg and the star map timeline, are given a ManualClock,
 * so the tests move time by hand and never wait. Nothing is shared between the tests: each builds
 * its own objects.
 */
#include "features/settings/about_logo_easter_egg.h"
#include "features/settings/settings_values.h"
#include "features/settings/star_map.h"
#include "features/settings/star_map_items.h"
#include "core/common/clock.h"
#include "support/test_main.h"

#include <QSignalSpy>
#include <QTest>

// The settings pages' rules and the star map's maths, as tables.
class TestSettingsValues : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sideRatioPosition_data()
    {
        QTest::addColumn<double>("stored");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("label");
        QTest::newRow("a fifth") << 0.2 << 0 << "1/5";
        QTest::newRow("a quarter") << 0.25 << 1 << "1/4";
        QTest::newRow("a third, rounded") << 0.34 << 2 << "1/3";
        QTest::newRow("a third, exactly") << 1.0 / 3.0 << 2 << "1/3";
        QTest::newRow("a half") << 0.5 << 3 << "1/2";
        // A stored ratio that fits no choice falls back to position 2.
        QTest::newRow("none matches") << 0.4 << 2 << "1/3";
        // The fallback isn't the nearest choice: 0.262 is only 0.012 away from a quarter, yet it
        // misses the tolerance and gives a third.
        QTest::newRow("just outside a quarter") << 0.262 << 2 << "1/3";
    }
    void sideRatioPosition()
    {
        QFETCH(double, stored);
        QFETCH(int, position);
        QFETCH(QString, label);
        QCOMPARE(SettingsValues::sideRatioPosition(stored), position);
        // Goes from the position to its ratio and on to the label, so the two functions have to
        // agree with each other.
        QCOMPARE(SettingsValues::sideRatioLabel(SettingsValues::sideRatioAt(position)), label);
    }

    void positionsStoreTheirRatio()
    {
        const QList<double> stored{0.2, 0.25, 1.0 / 3.0, 0.5};
        for (int position = 0; position < 4; ++position)
            QCOMPARE(SettingsValues::sideRatioAt(position), stored.at(position));
    }

    void danmakuSummary_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<double>("size");
        QTest::addColumn<QString>("summary");
        QTest::newRow("defaults") << true << 1.0 << 20.0 << "开启 · 透明度 100% · 字号 20";
        // Both numbers are rounded, not cut: 0.456 is 45.6% and shows as 46%, and 17.6 shows as
        // 18.
        QTest::newRow("off, rounded") << false << 0.456 << 17.6 << "关闭 · 透明度 46% · 字号 18";
        QTest::newRow("left end") << true << 0.2 << 14.0 << "开启 · 透明度 20% · 字号 14";
    }
    void danmakuSummary()
    {
        QFETCH(bool, enabled);
        QFETCH(double, opacity);
        QFETCH(double, size);
        QFETCH(QString, summary);
        QCOMPARE(SettingsValues::danmakuSummary(enabled, opacity, size), summary);
    }

    void genderCode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("code");
        // Each code has three accepted spellings: the English word, the Chinese one and the digit.
        // Everything else is 0, the code for unset.
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("male") << "male" << 1;
        QTest::newRow("男") << "男" << 1;
        QTest::newRow("1") << "1" << 1;
        QTest::newRow("female") << "female" << 2;
        QTest::newRow("女") << "女" << 2;
        QTest::newRow("2") << "2" << 2;
        QTest::newRow("other") << "other" << 3;
        QTest::newRow("其他") << "其他" << 3;
        QTest::newRow("3") << "3" << 3;
        // The text is matched exactly, with no trimming and no folding of case, so "Male" and " 1"
        // are both unknown.
        QTest::newRow("case counts") << "Male" << 0;
        QTest::newRow("spaces count") << " 1" << 0;
        QTest::newRow("unknown number") << "4" << 0;
        QTest::newRow("保密") << "保密" << 0;
    }
    void genderCode()
    {
        QFETCH(QString, text);
        QFETCH(int, code);
        QCOMPARE(SettingsValues::genderCode(text), code);
    }

    // ---- The logo's easter egg on a clock the test moves ----

    void easterEgg_data()
    {
        QTest::addColumn<QList<int>>("gapsMs"); // before each tap after the first
        QTest::addColumn<int>("fired");
        // Six gaps make seven taps, the number that fires.
        QTest::newRow("seven quick taps") << QList<int>{300, 300, 300, 300, 300, 300} << 1;
        // The limit is inclusive and runs from one tap to the next, not from the first: these taps
        // take 12 seconds in all and still fire.
        QTest::newRow("gaps of exactly 2 s") << QList<int>{2000, 2000, 2000, 2000, 2000, 2000} << 1;
        // One millisecond over the limit starts the count again, so the last tap is number one and
        // not number seven.
        QTest::newRow("six, a pause, one") << QList<int>{100, 100, 100, 100, 100, 2001} << 0;
        // The tap after the pause is the first of a new series, and the six gaps after it complete
        // the seven.
        QTest::newRow("six, a pause, seven more")
            << QList<int>{100, 100, 100, 100, 100, 2500, 100, 100, 100, 100, 100, 100} << 1;
        // Ten taps: the seventh fires and the three after it don't fire again.
        QTest::newRow("taps after it fired") << QList<int>{10, 10, 10, 10, 10, 10, 10, 10, 10} << 1;
        QTest::newRow("six") << QList<int>{100, 100, 100, 100, 100} << 0;
    }
    void easterEgg()
    {
        QFETCH(QList<int>, gapsMs);
        QFETCH(int, fired);
        // Declared before the egg, which keeps a pointer to it, so the clock is destroyed last.
        ManualClock clock(1'000'000);
        AboutLogoEasterEgg egg;
        egg.setClock(&clock);
        QSignalSpy spy(&egg, &AboutLogoEasterEgg::fired);
        // The first tap has no gap before it, which is why a row has one gap fewer than taps.
        egg.handleTap();
        for (int gap : gapsMs) {
            clock.advance(gap);
            egg.handleTap();
        }
        QCOMPARE(spy.count(), fired);
        QCOMPARE(egg.triggered(), fired > 0);
    }

    void easterEggCountClearsAfterThePause()
    {
        ManualClock clock(5000);
        AboutLogoEasterEgg egg;
        egg.setClock(&clock);
        for (int i = 0; i < 3; ++i)
            egg.handleTap();
        QCOMPARE(egg.tapCount(), 3);
        // Time alone clears the count. No further tap is needed for tapCount() to read 0.
        clock.advance(2001);
        QCOMPARE(egg.tapCount(), 0);
    }

    // ---- The star map ----

    void starsAreTheSameEveryTime()
    {
        const QList<StarMap::Star> first = StarMap::generateStars();
        // A second, separate run has to give the same sky, so the generator can't depend on time
        // or on a random seed.
        const QList<StarMap::Star> second = StarMap::generateStars();
        QCOMPARE(first.size(), StarMap::starCount);
        for (int i = 0; i < first.size(); ++i) {
            QCOMPARE(first[i].position, second[i].position);
            // The upper bounds are exclusive, here and below. For the position this means a star
            // never starts exactly on the far edge.
            QVERIFY(first[i].alpha >= 0.16 && first[i].alpha < 0.46);
            QVERIFY(first[i].radius >= 0.28 && first[i].radius < 1.0);
            QVERIFY(first[i].phase >= 0 && first[i].phase < 2 * M_PI);
            QVERIFY(first[i].position.x() >= 0 && first[i].position.x() < 1);
        }
        // Compares addresses, not contents: stars() hands out one list and doesn't build a new one
        // for each call.
        QCOMPARE(&StarMap::stars(), &StarMap::stars());
    }

    void wrap_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("size");
        QTest::addColumn<double>("wrapped");
        QTest::newRow("inside") << 12.5 << 100.0 << 12.5;
        QTest::newRow("negative drift") << -3.0 << 100.0 << 97.0;
        QTest::newRow("past the edge") << 101.0 << 100.0 << 1.0;
        // One added width isn't enough here: -250 needs three, giving 50. A plain fmod would leave
        // -50.
        QTest::newRow("far negative") << -250.0 << 100.0 << 50.0;
        // The result lies in a half-open range, so the far edge is the same place as 0.
        QTest::newRow("the edge itself") << 100.0 << 100.0 << 0.0;
    }
    void wrap()
    {
        QFETCH(double, value);
        QFETCH(double, size);
        QFETCH(double, wrapped);
        QCOMPARE(StarMap::wrap(value, size), wrapped);
    }

    // A star at the left edge drifts off it at a quarter loop (sin = 1) and shows at the right edge.
    void aStarAtTheEdgeReappearsOpposite()
    {
        // The position is a share of the screen: (0, 0.5) is the left edge at half height,
        // whatever the size.
        const StarMap::Star star{0.3, 0, QPointF(0, 0.5), 1.0};
        const QPointF point = StarMap::starPoint(star, QSizeF(400, 800), 0.25);
        // The drift is less than 5 pixels. A star moved to -3, for example, has to come out at
        // 397.
        QVERIFY2(point.x() > 395 && point.x() < 400, qPrintable(QString::number(point.x())));
        const double brightness = StarMap::starBrightness(star, 1.0, 0.25);
        // The twinkle moves between 62% and 100% of the star's alpha, here 0.186 to 0.3. The 1e-9
        // allows for rounding at the ends.
        QVERIFY(brightness >= 0.3 * 0.62 - 1e-9 && brightness <= 0.3 + 1e-9);
        QCOMPARE(StarMap::starBrightness(star, 0.0, 0.25), 0.0);
    }

    void constellationBox_data()
    {
        QTest::addColumn<QSizeF>("screen");
        QTest::addColumn<QRectF>("box");
        // The expected box is centred at half the width and 32% of the height. At 700 by 800 it
        // takes 72% of the width, 504, and 43% of the height, 344.
        QTest::newRow("narrow") << QSizeF(700, 800) << QRectF(350 - 252, 256 - 172, 504, 344);
        // 72% of 1000 would be 720, but the width stops at 560.
        QTest::newRow("wide") << QSizeF(1000, 800) << QRectF(500 - 280, 256 - 172, 560, 344);
        // 43% of 1000 would be 430, but the height stops at 390. The width still follows the
        // screen.
        QTest::newRow("tall") << QSizeF(700, 1000) << QRectF(350 - 252, 320 - 195, 504, 390);
    }
    void constellationBox()
    {
        QFETCH(QSizeF, screen);
        QFETCH(QRectF, box);
        const QRectF got = StarMap::constellationBox(screen);
        // The comparison is relative and would be useless against 0, but no expected edge or size
        // is 0.
        QVERIFY2(qFuzzyCompare(got.left(), box.left()) && qFuzzyCompare(got.top(), box.top())
                     && qFuzzyCompare(got.width(), box.width()) && qFuzzyCompare(got.height(), box.height()),
                 qPrintable(QStringLiteral("%1 %2 %3 %4").arg(got.left()).arg(got.top()).arg(got.width()).arg(got.height())));
    }

    void starsAndLinesComeOneAfterAnother()
    {
        QCOMPARE(StarMap::starLight(0, 0), 0.0);
        // Each star has a seventh of the progress to itself: star 0 is full at the moment star 1
        // begins, and star 6 is full at the very end.
        QCOMPARE(StarMap::starLight(0, 1.0 / 7), 1.0);
        QCOMPARE(StarMap::starLight(1, 1.0 / 7), 0.0);
        QCOMPARE(StarMap::starLight(6, 1.0), 1.0);
        QCOMPARE(StarMap::lineGrowth(2, 0.5), 1.0);
        QCOMPARE(StarMap::lineGrowth(3, 0.5), 0.0);
        QVERIFY(qFuzzyCompare(StarMap::lineGrowth(3, 0.5 + 1.0 / 12), 0.5));
    }

    void reveal_data()
    {
        QTest::addColumn<double>("t");
        // The row between the ends uses -1 as a mark, because only a range is checked there and
        // not an exact value.
        QTest::addColumn<double>("expected"); // negative: strictly between 0 and 1
        QTest::newRow("before") << 0.1 << 0.0;
        QTest::newRow("at begin") << 0.25 << 0.0;
        QTest::newRow("inside") << 0.375 << -1.0;
        QTest::newRow("at end") << 0.5 << 1.0;
        QTest::newRow("after") << 0.9 << 1.0;
    }
    void reveal()
    {
        QFETCH(double, t);
        QFETCH(double, expected);
        const double value = StarMap::reveal(t, 0.25, 0.5);
        if (expected < 0) {
            // Ease-out: ahead of the straight line in the middle.
            QVERIFY2(value > 0.5 && value < 1, qPrintable(QString::number(value)));
        } else {
            QCOMPARE(value, expected);
        }
    }

    // The timelines follow the clock, loop the ambient value, and stop together.
    void timelines()
    {
        // Starts at a value other than 0, so the timeline has to measure from its own start and
        // not from the clock's zero.
        ManualClock clock(10'000);
        StarMapTimeline timeline;
        timeline.setClock(&clock);
        timeline.start();
        QVERIFY(timeline.running());
        // Half of the opening run, which therefore takes 6200 ms.
        clock.advance(3100);
        timeline.advance();
        QCOMPARE(timeline.progress(), 0.5);
        // Brings the time since the start to 33000 ms, one and a half loops of 22000. The ambient
        // value has wrapped round to 0.5, while the progress stays at 1.
        clock.advance(22000 - 3100 + 11000);
        timeline.advance();
        QCOMPARE(timeline.progress(), 1.0);
        QCOMPARE(timeline.ambient(), 0.5);
        // Uses the timeline's own progress, which is past the end of this span, so the reveal is
        // complete.
        QCOMPARE(timeline.reveal(0.25, 0.5), 1.0);
        timeline.stop();
        QVERIFY(!timeline.running());
    }
};

KELVU_TEST_MAIN(TestSettingsValues)
#include "tst_settings_values.moc"
