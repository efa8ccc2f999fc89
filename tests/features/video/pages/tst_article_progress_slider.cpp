#include "features/video/pages/article_progress_slider_state.h"
#include "support/await_task.h"
#include "support/test_main.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <memory>

namespace Geometry = ArticleProgressGeometry;

namespace {

// A plain Flickable in a window of its own, as the article list is one.
struct ListFixture
{
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> list;

    bool make(double contentHeight, double height = 400)
    {
        QQmlComponent component(&engine);
        component.setData(QByteArrayLiteral("import QtQuick\nFlickable { width: 300 }"), QUrl());
        list.reset(qobject_cast<QQuickItem *>(component.create()));
        if (!list)
            return false;
        list->setHeight(height);
        list->setProperty("contentHeight", contentHeight);
        list->setParentItem(window.contentItem());
        window.resize(300, int(height));
        window.show();
        return QTest::qWaitForWindowExposed(&window, KelvuTest::defaultTimeoutMs);
    }

    // The slider hears scrolls from the frame after it met the list: what moves before is the first layout.
    // The frame is swapped on the render thread; both the slider and this wait hear of it through the event
    // loop, the slider first, as it connected first.
    bool attach(ArticleProgressSliderState &slider)
    {
        slider.setList(list.get());
        bool drawn = false;
        QObject heard;
        QObject::connect(&window, &QQuickWindow::frameSwapped, &heard, [&] { drawn = true; }, Qt::QueuedConnection);
        window.update();
        return KelvuTest::waitUntil([&] { return drawn; });
    }

    double contentY() const { return list->property("contentY").toDouble(); }
    void scrollTo(double y) { list->setProperty("contentY", y); }
};

} // namespace

class TestArticleProgressSlider : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { ArticleProgressSliderState::defaultHideDelayMs() = 80; }

    void geometry_data()
    {
        QTest::addColumn<double>("progress");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("thumbTop");
        QTest::addColumn<double>("labelTop");

        QTest::newRow("top") << 0.0 << 428.0 << 1.0 << 2.0;
        QTest::newRow("middle") << 0.5 << 428.0 << 201.0 << 196.0;
        QTest::newRow("end") << 1.0 << 428.0 << 401.0 << 390.0;
        QTest::newRow("shorter than the track") << 0.7 << 20.0 << 0.0 << 2.0;
        QTest::newRow("no height") << 1.0 << 0.0 << 0.0 << 2.0;
    }
    void geometry()
    {
        QFETCH(double, progress);
        QFETCH(double, height);
        QFETCH(double, thumbTop);
        QFETCH(double, labelTop);
        QCOMPARE(Geometry::thumbTop(progress, height), thumbTop);
        QCOMPARE(Geometry::labelTop(progress, height), labelTop);
    }

    void pressesAndDrags_data()
    {
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("pressed");
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("delta");
        QTest::addColumn<double>("dragged");

        // L = 400: a drag of exactly L goes from the top to the end.
        QTest::newRow("drag of exactly L") << 428.0 << 214.0 << 0.5 << 0.0 << 400.0 << 1.0;
        QTest::newRow("press above the track") << 428.0 << 3.0 << 0.0 << 0.2 << -400.0 << 0.0;
        QTest::newRow("press below the track") << 428.0 << 427.0 << 1.0 << 0.9 << 100.0 << 1.0;
        QTest::newRow("a quarter") << 428.0 << 114.0 << 0.25 << 0.25 << 100.0 << 0.5;
        QTest::newRow("body under 28 px") << 20.0 << 15.0 << 0.0 << 0.3 << 50.0 << 0.3;
        QTest::newRow("body of exactly 28 px") << 28.0 << 20.0 << 0.0 << 0.0 << 10.0 << 0.0;
    }
    void pressesAndDrags()
    {
        QFETCH(double, height);
        QFETCH(double, y);
        QFETCH(double, pressed);
        QFETCH(double, from);
        QFETCH(double, delta);
        QFETCH(double, dragged);
        QCOMPARE(Geometry::progressFromY(y, height), pressed);
        QCOMPARE(Geometry::draggedProgress(from, delta, height), dragged);
    }

    void percent()
    {
        QCOMPARE(Geometry::percentText(0), QStringLiteral("0%"));
        QCOMPARE(Geometry::percentText(0.4949), QStringLiteral("49%"));
        QCOMPARE(Geometry::percentText(0.995), QStringLiteral("100%"));
        QCOMPARE(Geometry::percentText(1), QStringLiteral("100%"));
    }

    void scrollingShowsItAndIdlenessHidesIt()
    {
        ListFixture fixture;
        QVERIFY(fixture.make(2400));
        ArticleProgressSliderState slider;
        slider.setHeight(428);
        QVERIFY(fixture.attach(slider));
        QVERIFY(!slider.shown());

        fixture.scrollTo(500);
        QVERIFY(slider.shown());
        QCOMPARE(slider.progress(), 0.25);
        QCOMPARE(slider.percentText(), QStringLiteral("25%"));
        QVERIFY(KelvuTest::waitUntil([&] { return !slider.shown(); }));
    }

    void aShortListNeverShowsIt()
    {
        ListFixture fixture;
        QVERIFY(fixture.make(300));
        ArticleProgressSliderState slider;
        slider.setHeight(428);
        QVERIFY(fixture.attach(slider));
        fixture.scrollTo(40);
        QVERIFY(!slider.shown());
        slider.seekTo(200);
        slider.startThumbDrag();
        QVERIFY(!slider.dragging());
        slider.updateThumbDrag(100);
        QCOMPARE(slider.progress(), 0.0);
        QCOMPARE(fixture.contentY(), 40.0);
    }

    void aPressOnTheTrackJumps()
    {
        ListFixture fixture;
        QVERIFY(fixture.make(2400));
        ArticleProgressSliderState slider;
        slider.setHeight(428);
        QVERIFY(fixture.attach(slider));
        slider.seekTo(314); // three quarters of the track
        QCOMPARE(slider.progress(), 0.75);
        QCOMPARE(fixture.contentY(), 1500.0);
        QVERIFY(slider.shown());
    }

    void aDragMovesTheListOncePerFrame()
    {
        ListFixture fixture;
        QVERIFY(fixture.make(2400));
        ArticleProgressSliderState slider;
        slider.setHeight(428);
        QVERIFY(fixture.attach(slider));
        fixture.scrollTo(1);
        QVERIFY(slider.shown());

        slider.startThumbDrag();
        QVERIFY(slider.dragging());
        QVERIFY(slider.shown());
        const double before = fixture.contentY();
        QSignalSpy moves(fixture.list.get(), SIGNAL(contentYChanged()));
        for (int i = 0; i < 10; ++i)
            slider.updateThumbDrag(10); // a quarter of the track in small steps, all before the next frame
        QCOMPARE(fixture.contentY(), before);
        QVERIFY(slider.jumpScheduled());
        QVERIFY(KelvuTest::waitUntil([&] { return !slider.jumpScheduled(); }));
        QCOMPARE(moves.size(), 1);
        // One jump, to where the thumb is now: progress 0.0005 + 0.25 of a 2000 px extent.
        QVERIFY(qAbs(fixture.contentY() - (slider.progress() * 2000)) < 0.5);
        QCOMPARE(slider.percentText(), QStringLiteral("25%"));

        // A move under half a pixel is not made.
        const double settled = fixture.contentY();
        slider.updateThumbDrag(0.05);
        QVERIFY(KelvuTest::waitUntil([&] { return !slider.jumpScheduled(); }));
        QCOMPARE(fixture.contentY(), settled);

        // Scrolls while dragging change nothing of the slider; the hide waits for the drag's end.
        // The product's own timer would have fired by now; a late firing would only pass here.
        QTest::qWait(150);
        QVERIFY(slider.shown());
    }

    void theDragsEndLandsOnTheLastPosition()
    {
        ListFixture fixture;
        QVERIFY(fixture.make(2400));
        ArticleProgressSliderState slider;
        slider.setHeight(428);
        QVERIFY(fixture.attach(slider));
        fixture.scrollTo(0.2);
        QVERIFY(slider.shown());
        slider.startThumbDrag();
        slider.updateThumbDrag(400);
        QVERIFY(slider.jumpScheduled());
        slider.endThumbDrag();
        QCOMPARE(fixture.contentY(), 2000.0);
        QVERIFY(!slider.dragging());
        QCOMPARE(slider.progress(), 1.0);
        QCOMPARE(slider.percentText(), QStringLiteral("100%"));
        QVERIFY(slider.shown());
        QVERIFY(KelvuTest::waitUntil([&] { return !slider.shown(); }));
        // The frame step that was still registered finds nothing left to do.
        QVERIFY(KelvuTest::waitUntil([&] { return !slider.jumpScheduled(); }));
        QCOMPARE(fixture.contentY(), 2000.0);
    }
};

KELVU_GUI_TEST_MAIN(TestArticleProgressSlider)
#include "tst_article_progress_slider.moc"
