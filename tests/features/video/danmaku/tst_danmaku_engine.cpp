#include "features/video/danmaku/danmaku_engine.h"
#include "support/test_main.h"

using namespace std::chrono_literals;
using Ms = DanmakuEngine::Ms;
using Anchor = DanmakuEngine::Placement::Anchor;

namespace {
DanmakuItem scrolling(const QString &text, Ms time = 0ms, int size = 25)
{
    return DanmakuItem(time, 1, 0xFFFFFF, text, size);
}
DanmakuItem fixed(int mode, const QString &text, Ms time = 0ms)
{
    return DanmakuItem(time, mode, 0xFFFFFF, text, 25);
}

QList<int> lanes(const DanmakuEngine &engine)
{
    QList<int> found;
    for (const auto &entry : engine.entries())
        found.append(entry.lane);
    return found;
}

// The y of each placement, as distance from the top or, for bottom entries, of the bottom edge from the bottom.
QList<double> stack(const QList<DanmakuEngine::Placement> &placements, double height)
{
    QList<double> found;
    for (const auto &placement : placements)
        found.append(placement.anchor == Anchor::BottomCentre ? height - placement.y : placement.y);
    return found;
}
} // namespace

class TestDanmakuEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void anEntryIsKeyedByTimeModeAndText()
    {
        QCOMPARE(DanmakuEngine::keyOf(DanmakuItem(1500ms, 5, 0xFF0000, QStringLiteral("前方高能"), 25)),
                 QStringLiteral("1500-5-前方高能"));
        QCOMPARE(DanmakuEngine::keyOf(DanmakuItem()), QStringLiteral("0-1-"));
    }

    // Scrolling entries cross 400 px plus their estimated width at 140 px/s; fixed ones stand 4 s.
    void durationsFollowTheEstimatedWidth_data()
    {
        QTest::addColumn<DanmakuItem>("item");
        QTest::addColumn<double>("fontSize");
        QTest::addColumn<double>("width");
        QTest::addColumn<qint64>("durationMs");
        // 10 × 20 × 1.05 = 210; (400 + 210) / 140 s = 4357.14 ms.
        QTest::newRow("ten characters") << scrolling(QStringLiteral("0123456789")) << 20.0 << 210.0 << qint64(4357);
        // The width follows the size setting, not the item's own size.
        QTest::newRow("size setting 30") << scrolling(QStringLiteral("0123456789"), 0ms, 48) << 30.0 << 315.0
                                         << qint64(5107);
        // UTF-16 code units: an emoji outside the basic plane counts twice.
        QTest::newRow("surrogate pair") << scrolling(QStringLiteral("😀")) << 20.0 << 42.0 << qint64(3157);
        QTest::newRow("empty text") << scrolling(QString()) << 20.0 << 0.0 << qint64(2857);
        QTest::newRow("top") << fixed(5, QStringLiteral("0123456789")) << 20.0 << 210.0 << qint64(4000);
        QTest::newRow("bottom") << fixed(4, QStringLiteral("x")) << 20.0 << 21.0 << qint64(4000);
    }
    void durationsFollowTheEstimatedWidth()
    {
        QFETCH(DanmakuItem, item);
        QFETCH(double, fontSize);
        QFETCH(double, width);
        QFETCH(qint64, durationMs);
        DanmakuEngine engine;
        engine.setDisplay(1, fontSize);
        QCOMPARE(engine.take({item}, 1000ms), 1);
        QCOMPARE(engine.entries().at(0).width, width);
        QCOMPARE(engine.entries().at(0).duration.count(), durationMs);
        QCOMPARE(engine.entries().at(0).start, 1000ms);
    }

    void sevenScrollingItemsShareTheFurthestLane()
    {
        DanmakuEngine engine;
        QList<DanmakuItem> items;
        for (int i = 0; i < 7; ++i)
            items.append(scrolling(QStringLiteral("弹幕%1").arg(i)));
        QCOMPARE(engine.take(items, 0ms), 7);
        // All at progress 0: the six lanes tie, the lowest wins.
        QCOMPARE(lanes(engine), (QList<int>{0, 1, 2, 3, 4, 5, 0}));
    }

    void aFullLaneSetGivesTheLaneWhoseLatestEntryTravelledFurthest()
    {
        DanmakuEngine engine;
        // Lane i gets its entry at i × 100 ms, so lane 0 has travelled furthest; then lane 0 gets a second one.
        for (int i = 0; i < 6; ++i)
            engine.take({scrolling(QStringLiteral("a%1").arg(i))}, Ms(i * 100));
        engine.take({scrolling(QStringLiteral("second in lane 0"))}, 600ms);
        QCOMPARE(engine.entries().last().lane, 0);
        // Lane 0's value is now its newest entry's progress (0), so lane 1 is the furthest.
        engine.take({scrolling(QStringLiteral("next"))}, 600ms);
        QCOMPARE(engine.entries().last().lane, 1);
    }

    void aFixedEntryHoldsALane()
    {
        DanmakuEngine engine;
        engine.take({fixed(5, QStringLiteral("顶部")), fixed(4, QStringLiteral("底部")), scrolling(QStringLiteral("滚动"))},
                    0ms);
        QCOMPARE(lanes(engine), (QList<int>{0, 1, 2}));
        // Though it holds lane 0, the top entry is drawn in its own stack.
        const auto placements = engine.layout(800, 450, 0ms);
        QCOMPARE(placements.at(0).anchor, Anchor::TopCentre);
        QCOMPARE(placements.at(2).y, 2 * 30.0 + 8);
    }

    void fixedStacksArePackedAgainAsEntriesFinish()
    {
        DanmakuEngine engine;
        const double height = 450;
        engine.take({fixed(4, QStringLiteral("first"))}, 0ms);
        engine.take({fixed(4, QStringLiteral("second")), fixed(4, QStringLiteral("third"))}, 1000ms);
        engine.take({fixed(5, QStringLiteral("top one")), fixed(5, QStringLiteral("top two"))}, 1000ms);

        QList<DanmakuEngine::Placement> placements = engine.layout(800, height, 2000ms);
        QCOMPARE(stack(placements, height), (QList<double>{8, 38, 68, 8, 38}));
        for (const auto &placement : placements)
            QCOMPARE(placement.x, 400.0);

        // The first bottom entry has stood its 4 s.
        placements = engine.layout(800, height, 4000ms);
        QCOMPARE(placements.size(), 4);
        QCOMPARE(stack(placements, height), (QList<double>{8, 38, 8, 38}));
        QCOMPARE(placements.at(0).anchor, Anchor::BottomCentre);
        QCOMPARE(placements.at(2).anchor, Anchor::TopCentre);
    }

    void fontSizesAreClampedThenScaled_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<double>("fontSize");
        QTest::addColumn<double>("px");
        QTest::newRow("12 at 20") << 12 << 20.0 << 16.0;
        QTest::newRow("48 at 20") << 48 << 20.0 << 36.0;
        QTest::newRow("12 at 30") << 12 << 30.0 << 24.0;
        QTest::newRow("48 at 30") << 48 << 30.0 << 54.0;
        QTest::newRow("25 at 20") << 25 << 20.0 << 25.0;
        // A stored setting that cannot be drawn falls back to the neutral size.
        QTest::newRow("25 at 0") << 25 << 0.0 << 25.0;
        QTest::newRow("25 at NaN") << 25 << qQNaN() << 25.0;
    }
    void fontSizesAreClampedThenScaled()
    {
        QFETCH(int, size);
        QFETCH(double, fontSize);
        QFETCH(double, px);
        DanmakuEngine engine;
        engine.setDisplay(1, fontSize);
        engine.take({scrolling(QStringLiteral("字"), 0ms, size)}, 0ms);
        QCOMPARE(engine.layout(800, 450, 100ms).at(0).fontPx, px);
    }

    void theColourIsOpaqueThenGivenTheOpacity_data()
    {
        QTest::addColumn<int>("color");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("white, full") << 0xFFFFFF << 1.0 << QColor(255, 255, 255, 255);
        QTest::newRow("red, half") << 0xFF0000 << 0.5 << QColor(255, 0, 0, 128);
        // Bits above the RGB part never make a comment translucent.
        QTest::newRow("stray alpha bits") << int(0x7F00FF00) << 1.0 << QColor(0, 255, 0, 255);
        QTest::newRow("opacity beyond 1") << 0x0000FF << 3.0 << QColor(0, 0, 255, 255);
        QTest::newRow("opacity 0") << 0x0000FF << 0.0 << QColor(0, 0, 255, 0);
    }
    void theColourIsOpaqueThenGivenTheOpacity()
    {
        QFETCH(int, color);
        QFETCH(double, opacity);
        QFETCH(QColor, expected);
        DanmakuEngine engine;
        engine.setDisplay(opacity, 20);
        engine.take({DanmakuItem(0ms, 1, color, QStringLiteral("色"), 25)}, 0ms);
        QCOMPARE(engine.layout(800, 450, 0ms).at(0).color.rgba(), expected.rgba());
    }

    void twoEqualItemsInOneListBothStart()
    {
        DanmakuEngine engine;
        const DanmakuItem item = scrolling(QStringLiteral("666"), 2000ms);
        QCOMPARE(engine.take({item, item}, 0ms), 2);
        QCOMPARE(lanes(engine), (QList<int>{0, 1}));
        // A later rebuild with the same item starts nothing while it runs.
        QCOMPARE(engine.take({item}, 1000ms), 0);
        QCOMPARE(engine.entries().size(), 2);
    }

    void anItemStillDueAfterItsFlightStartsAgain()
    {
        DanmakuEngine engine;
        const DanmakuItem item = scrolling(QStringLiteral("短"));
        engine.take({item}, 0ms);
        const Ms flight = engine.entries().at(0).duration;
        QCOMPARE(engine.take({item}, flight - 1ms), 0);
        QCOMPARE(engine.take({item}, flight), 1);
        QCOMPARE(engine.entries().size(), 1);
        QCOMPARE(engine.entries().at(0).start, flight);
    }

    void anEmptyListStartsNothingAndRunningEntriesFinish()
    {
        DanmakuEngine engine;
        engine.take({scrolling(QStringLiteral("飞行中"))}, 0ms);
        const Ms flight = engine.entries().at(0).duration;
        const double before = engine.layout(800, 450, 1000ms).at(0).x;
        QCOMPARE(engine.take({}, 1500ms), 0);
        const QList<DanmakuEngine::Placement> placements = engine.layout(800, 450, 2000ms);
        QCOMPARE(placements.size(), 1);
        QVERIFY(placements.at(0).x < before);
        QVERIFY(engine.layout(800, 450, flight).isEmpty());
        QVERIFY(engine.isEmpty());
    }

    // x = W − p × (width + W): the text enters at the right edge and leaves past the left one, whatever W is now.
    void scrollingEntriesFollowTheCurrentWidth_data()
    {
        QTest::addColumn<double>("canvasWidth");
        QTest::addColumn<qint64>("atMs");
        QTest::addColumn<double>("x");
        // "0123456789" at setting 20: width 210, flight 4357 ms.
        QTest::newRow("start, 800 wide") << 800.0 << qint64(0) << 800.0;
        QTest::newRow("start, 1280 wide") << 1280.0 << qint64(0) << 1280.0;
        QTest::newRow("half way, 800 wide") << 800.0 << qint64(2000) << 800 - 2000.0 / 4357 * 1010;
        QTest::newRow("half way, 400 wide") << 400.0 << qint64(2000) << 400 - 2000.0 / 4357 * 610;
        QTest::newRow("last moment, 800 wide") << 800.0 << qint64(4356) << 800 - 4356.0 / 4357 * 1010;
    }
    void scrollingEntriesFollowTheCurrentWidth()
    {
        QFETCH(double, canvasWidth);
        QFETCH(qint64, atMs);
        QFETCH(double, x);
        DanmakuEngine engine;
        engine.take({scrolling(QStringLiteral("0123456789"))}, 0ms);
        // The first layout happened at another width: only the width now counts.
        engine.layout(1000, 450, 0ms);
        const auto placement = engine.layout(canvasWidth, 450, Ms(atMs)).at(0);
        QCOMPARE(placement.anchor, Anchor::TopLeft);
        QVERIFY2(qAbs(placement.x - x) < 1e-9, qPrintable(QString::number(placement.x)));
        QCOMPARE(placement.y, 8.0);
    }
};

KELVU_TEST_MAIN(TestDanmakuEngine)
#include "tst_danmaku_engine.moc"
