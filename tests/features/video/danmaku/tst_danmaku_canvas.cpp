#include "features/video/danmaku/danmaku_canvas.h"
#include "support/await_task.h"
#include "support/test_main.h"

#include <QDir>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <memory>

using namespace std::chrono_literals;

namespace {
const QColor backdrop(0x20, 0x40, 0x60);

// The columns where the picture differs from the backdrop within a band of rows, as [first, last].
std::pair<int, int> inkedColumns(const QImage &image, int top, int bottom)
{
    int first = -1;
    int last = -1;
    for (int y = std::max(0, top); y < std::min(image.height(), bottom); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - backdrop.red()) + qAbs(c.green() - backdrop.green()) + qAbs(c.blue() - backdrop.blue()) > 60) {
                first = first < 0 ? x : std::min(first, x);
                last = std::max(last, x);
            }
        }
    }
    return {first, last};
}

double advanceOf(const QString &text, double px)
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(int(px));
    return QFontMetricsF(font).horizontalAdvance(text);
}
} // namespace

// One window with a canvas over a plain backdrop, shared by every case.
class TestDanmakuCanvas : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        m_view.setResizeMode(QQuickView::SizeRootObjectToView);
        m_view.setColor(backdrop);
        QQmlComponent component(m_view.engine());
        component.setData("import QtQuick\nimport Kelvu\n"
                          "Rectangle { color: '#204060'\n"
                          "  MouseArea { objectName: 'below'; anchors.fill: parent\n"
                          "    property int presses: 0; onPressed: presses++ }\n"
                          "  DanmakuCanvas { objectName: 'canvas'; anchors.fill: parent } }\n",
                          QUrl(QStringLiteral("qrc:/test/canvas.qml")));
        auto *root = qobject_cast<QQuickItem *>(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        m_view.setContent(QUrl(), &component, root);
        m_view.resize(640, 360);
        m_view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_view, KelvuTest::defaultTimeoutMs));
        m_canvas = root->findChild<DanmakuCanvas *>(QStringLiteral("canvas"));
        QVERIFY(m_canvas);
        QDir().mkpath(KelvuTest::artifactsDir());
    }
    void cleanup()
    {
        m_canvas->setItems({});
        m_canvas->setFrozenTime(std::nullopt);
        m_canvas->setFontSize(20);
        m_canvas->setTextOpacity(1);
    }

    // Every mode at one moment of a frozen clock: six lanes and a shared seventh, two top and three bottom
    // entries, colours, sizes and a translucent one.
    void aFrozenMomentLaysOutEveryMode()
    {
        m_canvas->setFrozenTime(0ms);
        QList<DanmakuItem> items;
        for (int i = 0; i < 7; ++i)
            items.append(DanmakuItem(0ms, 1, i % 2 ? 0xFFD54F : 0xFFFFFF, QStringLiteral("第%1条滚动弹幕").arg(i + 1),
                                     i == 3 ? 12 : 25));
        items.append(DanmakuItem(0ms, 5, 0xFF5252, QStringLiteral("顶部弹幕 Top"), 25));
        items.append(DanmakuItem(0ms, 5, 0x40C4FF, QStringLiteral("第二条顶部"), 48));
        for (int i = 0; i < 3; ++i)
            items.append(DanmakuItem(0ms, 4, 0x69F0AE, QStringLiteral("底部 %1").arg(i + 1), 25));
        m_canvas->setItems(items);
        QCOMPARE(m_canvas->runningCount(), 12);
        m_canvas->setFrozenTime(1500ms);
        QCOMPARE(m_canvas->runningCount(), 12);

        const QImage shot = grab(QStringLiteral("danmaku_frozen_layout.png"));
        // Lane 0 at 8: its entry has travelled 1500 ms of its flight, so it stands left of the right edge.
        const auto lane0 = inkedColumns(shot, 10, 30);
        QVERIFY(lane0.first > 0 && lane0.first < 640);
        // The bottom stack: three rows of text above the bottom edge, the lowest ending 8 above it.
        QVERIFY(inkedColumns(shot, 360 - 20, 360 - 10).first >= 0);
        QVERIFY(inkedColumns(shot, 360 - 80, 360 - 70).first >= 0);
        QCOMPARE(inkedColumns(shot, 360 - 6, 360).first, -1);
    }

    // The service's text is never read as markup.
    void markupIsDrawnAsItsCharacters()
    {
        m_canvas->setFrozenTime(0ms);
        m_canvas->setItems({DanmakuItem(0ms, 5, 0xFFFFFF, QStringLiteral("<b>弹幕</b>"), 25)});
        const QImage shot = grab(QStringLiteral("danmaku_markup_literal.png"));
        const auto [first, last] = inkedColumns(shot, 8, 8 + 30);
        QVERIFY(first >= 0);
        const int drawn = last - first;
        const double literal = advanceOf(QStringLiteral("<b>弹幕</b>"), 25);
        const double rendered = advanceOf(QStringLiteral("弹幕"), 25);
        QVERIFY2(qAbs(drawn - literal) < 12, qPrintable(QStringLiteral("drawn %1, literal %2").arg(drawn).arg(literal)));
        QVERIFY(drawn > rendered * 2);
        // Centred.
        QVERIFY(qAbs((first + last) / 2.0 - 320) < 6);
    }

    // Once started, a comment flies on the window's clock with nothing more from its owner.
    void aRunningCommentMovesByItself()
    {
        m_canvas->setItems({DanmakuItem(0ms, 1, 0xFFFFFF, QStringLiteral("自己会动"), 25)});
        QCOMPARE(m_canvas->runningCount(), 1);
        QVERIFY(QTest::qWaitFor([&] { return inkedColumns(m_view.grabWindow(), 10, 30).first >= 0; }, KelvuTest::defaultTimeoutMs));
        const int firstSeen = inkedColumns(m_view.grabWindow(), 10, 30).first;
        QVERIFY(QTest::qWaitFor([&] { return inkedColumns(m_view.grabWindow(), 10, 30).first < firstSeen - 20; }, KelvuTest::defaultTimeoutMs));
        // An empty list from the owner lets it finish its flight.
        m_canvas->setItems({});
        QCOMPARE(m_canvas->runningCount(), 1);
        QVERIFY(KelvuTest::waitUntil([&] { return m_canvas->runningCount() == 0; }));
        QVERIFY(QTest::qWaitFor([&] { return inkedColumns(m_view.grabWindow(), 0, 360).first < 0; }, KelvuTest::defaultTimeoutMs));
    }

    void aChangedSizeOrOpacityRedrawsRunningComments()
    {
        m_canvas->setFrozenTime(0ms);
        m_canvas->setItems({DanmakuItem(0ms, 5, 0xFFFFFF, QStringLiteral("变大变淡"), 25)});
        const auto before = inkedColumns(grab(), 8, 40);
        m_canvas->setFontSize(40);
        const auto larger = inkedColumns(grab(), 8, 60);
        QVERIFY(larger.second - larger.first > (before.second - before.first) * 1.6);
        m_canvas->setTextOpacity(0);
        // Only the black shadow is left, darker than the backdrop.
        const QImage faded = grab(QStringLiteral("danmaku_opacity_zero.png"));
        const QColor centre = faded.pixelColor(320, 8 + 25);
        QVERIFY(centre.lightness() <= backdrop.lightness());
    }

    // Faded from above (the player's own opacity), the comments fade with it, though the layer draws its
    // pictures as they are while nothing fades it.
    void aFadedCanvasFadesItsComments()
    {
        m_canvas->setFrozenTime(0ms);
        m_canvas->setItems({DanmakuItem(0ms, 5, 0xFFFFFF, QStringLiteral("一起变淡"), 25)});
        const auto brightest = [&](const QImage &shot) {
            int most = 0;
            for (int y = 8; y < 8 + 30; ++y)
                for (int x = 0; x < shot.width(); ++x)
                    most = std::max(most, qRed(shot.pixel(x, y)));
            return most;
        };
        QCOMPARE(brightest(grab()), 255);
        m_canvas->setOpacity(0.5);
        const int faded = brightest(grab(QStringLiteral("danmaku_faded_canvas.png")));
        m_canvas->setOpacity(1);
        // Half of white over the backdrop's red, give or take the shadow beneath.
        QVERIFY2(faded > backdrop.red() + 60 && faded < 170, qPrintable(QString::number(faded)));
    }

    void itTakesNoPointerInput()
    {
        QCOMPARE(m_canvas->acceptedMouseButtons(), Qt::NoButton);
        QVERIFY(m_canvas->clip());
        auto *below = m_view.rootObject()->findChild<QObject *>(QStringLiteral("below"));
        QTest::mouseClick(&m_view, Qt::LeftButton, {}, QPoint(320, 180));
        QCOMPARE(below->property("presses").toInt(), 1);
    }

    // The value a canvas is created with is not a rebuild by its owner.
    void theFirstValueStartsNothing()
    {
        QQmlComponent component(m_view.engine());
        component.setData("import Kelvu\nDanmakuCanvas { width: 100; height: 100 }\n",
                          QUrl(QStringLiteral("qrc:/test/second.qml")));
        std::unique_ptr<QObject> created(component.beginCreate(m_view.engine()->rootContext()));
        auto *canvas = qobject_cast<DanmakuCanvas *>(created.get());
        QVERIFY(canvas);
        const QList<DanmakuItem> due{DanmakuItem(0ms, 1, 0xFFFFFF, QStringLiteral("首次"), 25)};
        canvas->setItems(due);
        component.completeCreate();
        QCOMPARE(canvas->runningCount(), 0);
        canvas->setItems(due);
        QCOMPARE(canvas->runningCount(), 1);
    }

    // A frame places what can show and nothing else: rows of a stack past the canvas's edge, lanes below a short
    // canvas, a canvas out of its window or hidden cost nothing, however many comments fly there.
    void aFrameWorksOnlyForWhatShows_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("top");
        QTest::addColumn<double>("height");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<int>("placed");
        QTest::addColumn<int>("drawn");
        QTest::addColumn<int>("pictures");
        // Rows stand 30 apart from 8: twelve reach into 360.
        QTest::newRow("top stack that fits") << 5 << 12 << 0.0 << 360.0 << true << 12 << 12 << 12;
        QTest::newRow("top stack past the bottom edge") << 5 << 200 << 0.0 << 360.0 << true << 12 << 12 << 12;
        QTest::newRow("bottom stack past the top edge") << 4 << 200 << 0.0 << 360.0 << true << 12 << 12 << 12;
        // Lanes 0 and 1 of six reach into 60; ten comments in each lane, each over the last: a strip a lane.
        QTest::newRow("lanes below a short canvas") << 1 << 60 << 0.0 << 60.0 << true << 20 << 20 << 2;
        QTest::newRow("canvas out of its window") << 1 << 60 << 1000.0 << 360.0 << true << 0 << 0 << 0;
        QTest::newRow("hidden canvas") << 1 << 60 << 0.0 << 360.0 << false << 0 << 0 << 0;
    }
    void aFrameWorksOnlyForWhatShows()
    {
        QFETCH(int, mode);
        QFETCH(int, count);
        QFETCH(double, top);
        QFETCH(double, height);
        QFETCH(bool, visible);
        QFETCH(int, placed);
        QFETCH(int, drawn);
        QFETCH(int, pictures);
        QQmlComponent component(m_view.engine());
        component.setData("import Kelvu\nDanmakuCanvas {}\n", QUrl(QStringLiteral("qrc:/test/sized.qml")));
        std::unique_ptr<DanmakuCanvas> canvas(qobject_cast<DanmakuCanvas *>(component.create()));
        QVERIFY(canvas);
        canvas->setParentItem(m_view.rootObject());
        canvas->setPosition(QPointF(0, top));
        canvas->setSize(QSizeF(640, height));
        canvas->setVisible(visible);
        // Six at a time, ten milliseconds apart, so each batch takes one comment into every lane.
        for (int i = 0; i < count; i += 6) {
            canvas->setFrozenTime(std::chrono::milliseconds(i / 6 * 10));
            QList<DanmakuItem> batch;
            for (int j = i; j < std::min(count, i + 6); ++j)
                batch.append(DanmakuItem(std::chrono::milliseconds(j), mode, 0xFFFFFF,
                                         QStringLiteral("第%1条").arg(j, 3, 10, QLatin1Char('0')), 25));
            canvas->setItems(batch);
        }
        canvas->setFrozenTime(100ms);
        QCOMPARE(canvas->runningCount(), count);
        grab();
        QCOMPARE(canvas->lastFrame().placed, placed);
        QCOMPARE(canvas->lastFrame().drawn, drawn);
        QCOMPARE(canvas->lastFrame().pictures, pictures);
    }

    // A crowded lane is drawn as one strip, and shows from its oldest comment's left edge to its newest one's
    // right edge, each where its flight puts it.
    void aCrowdedLaneShowsEveryCommentWhereItFlies()
    {
        const QString text = QStringLiteral("拥挤的弹幕");
        // Six at a time, a hundred milliseconds apart: one comment into every lane each time.
        for (int batch = 0; batch < 10; ++batch) {
            m_canvas->setFrozenTime(std::chrono::milliseconds(batch * 100));
            QList<DanmakuItem> due;
            for (int lane = 0; lane < 6; ++lane)
                due.append(DanmakuItem(std::chrono::milliseconds(batch * 6 + lane), 1, 0xFFFFFF, text, 25));
            m_canvas->setItems(due);
        }
        // Long enough for the newest to stand inside the canvas whole.
        m_canvas->setFrozenTime(2000ms);
        QCOMPARE(m_canvas->runningCount(), 60);
        const QImage shot = grab(QStringLiteral("danmaku_crowded_lanes.png"));
        QCOMPARE(m_canvas->lastFrame().drawn, 60);
        QCOMPARE(m_canvas->lastFrame().pictures, 6);

        // As the engine flies them: 21 pixels a character at the neutral size, over 400 pixels and its width at
        // 140 a second.
        const double width = m_canvas->width();
        const double estimate = text.size() * 21.0;
        const double duration = std::round((400 + estimate) / 140 * 1000);
        const auto leftAt = [&](int startMs) { return width - (2000 - startMs) / duration * (estimate + width); };
        const auto [first, last] = inkedColumns(shot, 12, 30);
        const double oldest = leftAt(0);
        const double newest = leftAt(900) + advanceOf(text, 25);
        QVERIFY2(qAbs(first - oldest) < 6 && qAbs(last - newest) < 6,
                 qPrintable(QStringLiteral("inked %1..%2, flying %3..%4").arg(first).arg(last).arg(oldest).arg(newest)));
    }

private:
    QImage grab(const QString &name = {})
    {
        // Grabbing syncs the scene first, so the picture holds the canvas's last change.
        const QImage shot = m_view.grabWindow();
        if (!name.isEmpty())
            shot.save(QDir(KelvuTest::artifactsDir()).filePath(name));
        return shot;
    }

    QQuickView m_view;
    DanmakuCanvas *m_canvas = nullptr;
};

KELVU_GUI_TEST_MAIN(TestDanmakuCanvas)
#include "tst_danmaku_canvas.moc"
