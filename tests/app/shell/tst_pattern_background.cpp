#include "app/shell/app_background_scope.h"
#include "app/shell/diamond_pattern_painter.h"
#include "app/shell/pattern_background_state.h"
#include "support/await_task.h"
#include "support/item_tree.h"
#include "support/test_main.h"

#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <memory>

namespace {

// A holder with one page background inside it, built from the module's own QML.
struct Page
{
    QQmlEngine engine;
    std::unique_ptr<QObject> root;
    AppBackgroundScope *scope = nullptr;
    PatternBackgroundState *layer = nullptr;

    Page()
    {
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Kelvu\n"
                          "AppBackgroundScope { width: 200; height: 120\n"
                          "  Item { anchors.fill: parent\n"
                          "    PatternBackground { anchors.fill: parent } } }\n",
                          QUrl(QStringLiteral("qrc:/test/page.qml")));
        root.reset(component.create());
        if (!root)
            qWarning().noquote() << component.errorString();
        scope = qobject_cast<AppBackgroundScope *>(root.get());
        if (root)
            layer = root->findChild<PatternBackgroundState *>();
    }
};

QString writeImage(const QTemporaryDir &dir, const QString &name, const QColor &colour)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = dir.filePath(name);
    image.save(path, "PNG");
    return path;
}

} // namespace

class TestPatternBackground : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theLatticeCoversTheArea_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<int>("pairs");
        QTest::addColumn<qreal>("lastX");
        // x runs from -h in steps of 22 while x < w.
        QTest::newRow("wide") << QSizeF(44, 10) << 3 << 34.0;
        QTest::newRow("x reaching w exactly is left out") << QSizeF(22, 22) << 2 << 0.0;
        QTest::newRow("tall") << QSizeF(10, 100) << 5 << -12.0;
        QTest::newRow("empty") << QSizeF(0, 50) << 0 << 0.0;
    }
    void theLatticeCoversTheArea()
    {
        QFETCH(QSizeF, size);
        QFETCH(int, pairs);
        QFETCH(qreal, lastX);
        const QList<QLineF> lines = DiamondPatternPainter::lines(size);
        QCOMPARE(lines.size(), 2 * pairs);
        if (!pairs)
            return;
        const qreal h = size.height();
        QCOMPARE(lines.at(0), QLineF(-h, 0, 0, h));
        QCOMPARE(lines.at(1), QLineF(-h, h, 0, 0));
        QCOMPARE(lines.at(lines.size() - 2), QLineF(lastX, 0, lastX + h, h));
        QCOMPARE(lines.last(), QLineF(lastX, h, lastX + h, 0));
    }

    // The repeated tile draws what the lines drawn across the whole area draw, for any height's phase.
    void theRepeatedTileIsTheLattice_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("height a multiple of the spacing") << QSize(88, 66) << 1.0;
        QTest::newRow("height off the spacing") << QSize(100, 57) << 1.0;
        QTest::newRow("tall and narrow") << QSize(30, 131) << 1.0;
        QTest::newRow("double density") << QSize(70, 45) << 2.0;
    }
    void theRepeatedTileIsTheLattice()
    {
        QFETCH(QSize, size);
        QFETCH(qreal, ratio);
        const QColor colour(40, 90, 200);
        const QSize pixels = size * ratio;

        QImage direct(pixels, QImage::Format_ARGB32_Premultiplied);
        direct.fill(Qt::transparent);
        {
            QPainter painter(&direct);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.scale(ratio, ratio);
            painter.setPen(QPen(colour, DiamondPatternPainter::strokeWidth));
            painter.drawLines(DiamondPatternPainter::lines(size));
        }

        const int period = qRound(DiamondPatternPainter::spacing * ratio);
        const QImage tile = DiamondPatternPainter::tile(size.height(), period, colour);
        QCOMPARE(tile.size(), QSize(period, period));
        int worst = 0;
        // The lines drawn across the area end at its top and bottom edge, where the tile's run on: those two
        // rows of pixels are left out.
        for (int y = 1; y + 1 < pixels.height(); ++y) {
            for (int x = 0; x < pixels.width(); ++x)
                worst = qMax(worst, qAbs(qAlpha(direct.pixel(x, y)) - qAlpha(tile.pixel(x % period, y % period))));
        }
        // Coverage is worked out piece by piece on either side, so only rounding may differ.
        QVERIFY2(worst <= 8, qPrintable(QStringLiteral("alpha differs by %1").arg(worst)));
    }

    // Whatever is wrong with the stored image, the page shows the pattern and no message.
    void withoutAShowableImageThePatternShows_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("no image") << "";
        QTest::newRow("deleted file") << "deleted.png";
        QTest::newRow("a folder") << ".";
        QTest::newRow("not an image") << "broken.png";
    }
    void withoutAShowableImageThePatternShows()
    {
        QFETCH(QString, path);
        QTemporaryDir dir;
        QFile broken(dir.filePath(QStringLiteral("broken.png")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not a picture at all");
        broken.close();

        Page page;
        QVERIFY(page.layer);
        page.scope->setImagePath(path.isEmpty() ? QString() : dir.filePath(path));
        // An undecodable file fails off the GUI thread: until the loading image has its outcome.
        auto *background = qobject_cast<QQuickItem *>(page.root.get());
        QVERIFY(background);
        QTRY_VERIFY2_WITH_TIMEOUT(KelvuTest::imagesLoading(background).isEmpty(),
                                  "the background's image to load or fail", KelvuTest::defaultTimeoutMs);
        QVERIFY(page.layer->showPattern());
        QVERIFY(page.layer->shownSource().isEmpty());
    }

    void aDecodedImageShowsAtTheHoldersOpacity()
    {
        QTemporaryDir dir;
        const QString red = writeImage(dir, QStringLiteral("red.png"), Qt::red);
        Page page;
        page.scope->setImageOpacity(0.6);
        page.scope->setImagePath(red);
        QVERIFY(KelvuTest::waitUntil([&] { return !page.layer->showPattern(); }));
        QCOMPARE(page.layer->shownSource(), QUrl::fromLocalFile(red));
        QCOMPARE(page.layer->imageOpacity(), 0.6);
        page.scope->setImageOpacity(0.2);
        QCOMPARE(page.layer->imageOpacity(), 0.2);
    }

    // The previous image stays until the new one has decoded; a late outcome of an older file is ignored.
    void aNewImageReplacesTheOldOnlyOnceDecoded()
    {
        QTemporaryDir dir;
        const QUrl red = QUrl::fromLocalFile(writeImage(dir, QStringLiteral("red.png"), Qt::red));
        const QUrl blue = QUrl::fromLocalFile(writeImage(dir, QStringLiteral("blue.png"), Qt::blue));
        AppBackgroundScope scope;
        QQuickItem item(&scope);
        PatternBackgroundState layer;
        layer.setItem(&item);

        scope.setImagePath(red.toLocalFile());
        layer.imageLoaded(red, true);
        scope.setImagePath(blue.toLocalFile());
        QCOMPARE(layer.requestedSource(), blue);
        QCOMPARE(layer.shownSource(), red);
        QVERIFY(!layer.showPattern());

        layer.imageLoaded(red, false);
        QCOMPARE(layer.shownSource(), red);
        layer.imageLoaded(blue, true);
        QCOMPARE(layer.shownSource(), blue);

        scope.setImagePath(QString());
        QVERIFY(layer.showPattern());
    }

    // A popup's items hang outside the page tree; they find the holder through the window.
    void withoutAHolderAboveTheWindowsHolderApplies()
    {
        QQuickWindow window;
        AppBackgroundScope scope(window.contentItem());
        QQuickItem popupItem(window.contentItem());
        QCOMPARE(AppBackgroundScope::maybeOf(&popupItem), &scope);
        QQuickItem loose;
        QCOMPARE(AppBackgroundScope::maybeOf(&loose), nullptr);
    }
};

KELVU_GUI_TEST_MAIN(TestPatternBackground)
#include "tst_pattern_background.moc"
