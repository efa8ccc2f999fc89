/*
 * Runs the real ContentGrid QML item in a window and checks what depends on live delegates: the
 * remove button, the asks for more while scrolling, and how many cards and how much memory a long
 * list holds. GridView owns the model and the window, and one instance is built in initTestCase()
 * and shared by the cases, so init() puts the grid's properties and position back before each.
 * Covers come from the test's fake service, whose route has to be in place before the grid loads
 * any. Loader plays the part of the list's owner, answering the loadMore signal by setting
 * loadingMore.
 */
#include "app/controller/content_list_model.h"
#include "core/theme/theme.h"
#include "fake_service/fake_service.h"
#include "support/await_task.h"
#include "support/encoded_picture.h"
#include "support/item_tree.h"
#include "support/resident_memory.h"
#include "support/test_main.h"

#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <cmath>
#include <memory>

namespace {

constexpr int itemCount = 1000;
// At 4 bytes a pixel one cover decoded at this size takes about 10 MiB, so covers kept at full
// size soon show in the memory check.
const QSize served(1920, 1392);

// One large cover, the same bytes under every address, so each card still loads its own.
QByteArray largeCover()
{
    QImage image(served, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, served.width(), served.height());
    gradient.setColorAt(0, QColor(0x5E, 0x90, 0xDD));
    gradient.setColorAt(1, QColor(0xE6, 0x95, 0xB3));
    painter.fillRect(image.rect(), gradient);
    painter.end();
    return KelvuTest::encodedImage(image, "PNG");
}

// Ids run from 1 to 1000 and each has an address of its own under the base URL. Every third card,
// starting with id 1, has type 1, and the author names repeat after 17 cards.
QList<ContentPreview> manyCards(const QUrl &base)
{
    QList<ContentPreview> cards;
    for (int i = 0; i < itemCount; ++i) {
        ContentPreview::Fields fields;
        fields.id = i + 1;
        fields.type = i % 3 == 0 ? 1 : 0;
        fields.title = QStringLiteral("第 %1 张卡片").arg(i + 1);
        fields.authorName = QStringLiteral("作者%1").arg(i % 17);
        fields.cover = base.toString() + QStringLiteral("/big/cover/%1.png").arg(i + 1);
        fields.viewCount = 1000 + i;
        cards.append(ContentPreview(fields));
    }
    return cards;
}

// One grid of a thousand cards in a window, shared by the test's cases.
struct GridView
{
    // Declared before the view so that it is destroyed after it: the QML holds a reference to this
    // model through the context property.
    ContentListModel items;
    QQuickView view;
    // Neither pointer owns its item. Both stay null if the QML fails to load, which initTestCase()
    // checks through grid.
    QQuickItem *grid = nullptr;
    QQuickItem *list = nullptr;

    GridView()
    {
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        // The document below binds to gridItems as it is created, so the name must be known to the
        // engine's context first.
        view.engine()->rootContext()->setContextProperty(QStringLiteral("gridItems"), &items);
        QQmlComponent component(view.engine());
        component.setData("import QtQuick\nimport Kelvu\n"
                          "ContentGrid { items: gridItems; landscape: false; emptyText: \"空\" }\n",
                          QUrl(QStringLiteral("qrc:/test/grid.qml")));
        grid = qobject_cast<QQuickItem *>(component.create());
        if (!grid) {
            qWarning().noquote() << component.errorString();
            return;
        }
        // Hands the finished item to the view as its root. With the resize mode set above, the
        // grid then takes the window's 800 by 900.
        view.setContent(QUrl(), &component, grid);
        view.resize(800, 900);
        view.show();
        list = KelvuTest::itemsNamed(grid, QStringLiteral("contentGridList")).value(0);
    }

    // Counts the card items that exist under the list, which includes those laid out in the buffer
    // outside the view.
    int liveCards() const { return int(KelvuTest::itemsNamed(list, QStringLiteral("contentCard")).size()); }
    // Laid out at once, so the cards and the extent read next are the new list's, not the last one's.
    void show(const QList<ContentPreview> &cards)
    {
        items.setItems(cards);
        QMetaObject::invokeMethod(list, "forceLayout");
    }
    qreal contentY() const { return list->property("contentY").toReal(); }
    // Sets the position directly, with no flick or animation, and lays the list out at once, so
    // the caller can read the cards straight afterwards.
    void scrollTo(qreal y)
    {
        list->setProperty("contentY", y);
        QMetaObject::invokeMethod(list, "forceLayout");
    }
    // The furthest regular scroll position. A ListView's content need not start at 0 and its
    // height is estimated from the rows it has built, so both are read afresh: an origin of 0, a
    // height of 6000 and a list 900 high give 5100.
    qreal lastContentY() const
    {
        return list->property("originY").toReal() + list->property("contentHeight").toReal() - list->height();
    }
    // The covers of the cards in view, loaded or failed.
    bool coversInViewSettled() const
    {
        // Stays false when no cover is in view, so a wait on this cannot end before the first
        // cards appear.
        bool any = false;
        for (QQuickItem *image : KelvuTest::itemsNamed(list, QStringLiteral("coverImage"))) {
            // Positions are taken relative to the list, where 0 to its height is what can be seen.
            // Covers wholly above or below that belong to the buffer and are not waited for.
            const QPointF at = image->mapToItem(list, QPointF(0, 0));
            if (at.y() + image->height() < 0 || at.y() > list->height())
                continue;
            any = true;
            const int status = image->property("status").toInt();
            if (status != 1 && status != 3) // Ready, Error
                return false;
        }
        return any;
    }
};

// Stands in for a list's owner: each ask starts a load, which sets loadingMore as the controller does.
class Loader : public QObject
{
    Q_OBJECT

public:
    explicit Loader(QQuickItem *grid) : m_grid(grid)
    {
        // The signal is declared in QML and has no C++ member to point to, hence the connection by
        // name. It is a direct call, so asks is up to date as soon as a scroll returns.
        connect(grid, SIGNAL(loadMore()), this, SLOT(load()));
    }
    int asks = 0;
    // Ends the load without adding cards, so the list's end stays where the test measured it.
    void finish() { m_grid->setProperty("loadingMore", false); }

private Q_SLOTS:
    void load()
    {
        // Setting loadingMore from within the signal means the grid is already loading when the
        // next movement arrives, and so does not ask again.
        ++asks;
        m_grid->setProperty("loadingMore", true);
    }

private:
    // Not owned; the loader is local to a case, while the grid lasts until cleanupTestCase().
    QQuickItem *m_grid;
};

} // namespace

class TestContentGridView : public QObject
{
    Q_OBJECT

    std::unique_ptr<GridView> m_grid;

private Q_SLOTS:
    void initTestCase()
    {
        // With no animations, the theme's transitions cannot delay a state that a case checks
        // right after causing it.
        Theme::instance()->setAnimationDuration(0);
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        // The handler keeps its own copy of the bytes, as it is called long after this function
        // has returned. The wildcard lets it answer for each card's numbered address.
        const QByteArray cover = largeCover();
        KelvuTest::api().route("GET", QStringLiteral("/big/cover/*"), [cover](const FakeRequest &) {
            return FakeReply::raw(cover, 200, "image/png");
        });
        m_grid = std::make_unique<GridView>();
        QVERIFY(m_grid->grid);
        QVERIFY(QTest::qWaitForWindowExposed(&m_grid->view, KelvuTest::defaultTimeoutMs));
    }
    // Takes down the window, its engine and the model here instead of leaving them to the test
    // object's destructor.
    void cleanupTestCase() { m_grid.reset(); }

    // The cases share one grid, so each would otherwise start with the paging flags, error text
    // and position of the one before. The cards are not reset; each case shows its own.
    void init()
    {
        m_grid->grid->setProperty("pages", false);
        m_grid->grid->setProperty("loadingMore", false);
        m_grid->grid->setProperty("hasMore", false);
        m_grid->grid->setProperty("error", QString());
        m_grid->scrollTo(0);
    }

    // Only a grid that can remove shows the button on its cards, named for a screen reader; it hands the
    // card's item over.
    void theRemoveButtonShowsOnlyWhereCardsCanBeRemoved()
    {
        GridView &grid = *m_grid;
        grid.show(manyCards(KelvuTest::api().baseUrl()).mid(0, 6));
        QVERIFY(KelvuTest::waitUntil([&] { return grid.liveCards() > 0; }));
        // The buttons are looked up anew at each call and only visible ones count, so a button
        // that exists but is hidden is not taken for shown.
        const auto shownButtons = [&] {
            const QList<QQuickItem *> buttons = KelvuTest::itemsNamed(grid.list, QStringLiteral("cardRemove"));
            return int(std::count_if(buttons.cbegin(), buttons.cend(), [](QQuickItem *b) { return b->isVisible(); }));
        };
        QCOMPARE(shownButtons(), 0);

        grid.grid->setProperty("removable", true);
        // The property change runs through the QML bindings at once, so the count can be compared
        // without waiting.
        QCOMPARE(shownButtons(), grid.liveCards());
        QSignalSpy removed(grid.grid, SIGNAL(removeRequested(QVariant)));
        QQuickItem *button = KelvuTest::itemsNamed(grid.list, QStringLiteral("cardRemove")).value(0);
        QCOMPARE(button->property("toolTip").toString(), QStringLiteral("移出收藏夹"));
        // The click is sent to the window, so the button's centre is first mapped from its own
        // coordinates to the scene's.
        const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
        QTest::mouseClick(&grid.view, Qt::LeftButton, {}, centre.toPoint());
        QCOMPARE(removed.size(), 1);
        const auto preview = removed.first().first().value<ContentPreview>();
        // Which card comes first in the item tree is not fixed here, so any of the six ids shown
        // is accepted.
        QVERIFY(preview.id() >= 1 && preview.id() <= 6);
        // init() does not cover this property, so the case puts it back itself for those that
        // follow.
        grid.grid->setProperty("removable", false);
    }

    // Within 300 px of the end a move down asks once, a move up does not, a pull past the end does; after a
    // failure only the footer's retry asks.
    void scrollingNearTheEndAsksForMore()
    {
        GridView &grid = *m_grid;
        // Both flags are needed: with paging on and more to come, the footer is the one under
        // which scrolling may ask.
        grid.grid->setProperty("pages", true);
        grid.grid->setProperty("hasMore", true);
        grid.show(manyCards(KelvuTest::api().baseUrl()).mid(0, 30));
        Loader loader(grid.grid);
        QVERIFY(KelvuTest::waitUntil([&] { return grid.liveCards() > 0; }));
        // Measured once and used throughout, as no step below changes the cards.
        const qreal end = grid.lastContentY();

        // Still 400 px away, outside the grid's distance of 300, so this long move down asks for
        // nothing.
        grid.scrollTo(end - 400);
        QCOMPARE(loader.asks, 0);
        grid.scrollTo(end - 250);
        QCOMPARE(loader.asks, 1);
        // Closer and still moving down, but the load begun by the step before has not finished, so
        // the count stays at 1.
        grid.scrollTo(end - 200);
        QCOMPARE(loader.asks, 1);
        loader.finish();
        // 280 px from the end is within the distance and nothing is loading, but the move from 200
        // to 280 goes up.
        grid.scrollTo(end - 280);
        QCOMPARE(loader.asks, 1);

        // Dragging the last row up past the end.
        grid.scrollTo(end);
        QPoint at(400, 600);
        QTest::mousePress(&grid.view, Qt::LeftButton, {}, at);
        // Eight moves of 20 px take the pointer from 600 up to 440. Small timed steps are used
        // because the list starts a drag only once the pointer has passed a threshold.
        for (int step = 0; step < 8; ++step) {
            at.ry() -= 20;
            QTest::mouseMove(&grid.view, at, 16);
        }
        // Checked before the release, as the list springs back to its end once it is let go.
        QVERIFY(grid.contentY() > end);
        QTest::mouseRelease(&grid.view, Qt::LeftButton, {}, at, 16);
        // The move to the end and the drag together add one ask: the first sets loadingMore, and
        // until finish() nothing further is counted.
        QCOMPARE(loader.asks, 2);
        // Waits for the spring back to finish before the load is ended, so its movement cannot mix
        // with the steps that follow.
        QVERIFY(KelvuTest::waitUntil([&] { return !grid.list->property("moving").toBool(); }));
        loader.finish();

        // With an error set the footer turns to retry, so going up and then down to the very end
        // adds no ask.
        grid.grid->setProperty("error", QStringLiteral("加载失败"));
        grid.scrollTo(end - 250);
        grid.scrollTo(end);
        QCOMPARE(loader.asks, 2);
        QQuickItem *retry = KelvuTest::itemsNamed(grid.list, QStringLiteral("footerRetry")).value(0);
        QVERIFY(retry && retry->isVisible());
        // The button's text is the error itself followed by the invitation to retry.
        QCOMPARE(retry->property("text").toString(), QStringLiteral("加载失败，点击重试"));
        const QPointF centre = retry->mapToScene(QPointF(retry->width() / 2, retry->height() / 2));
        QTest::mouseClick(&grid.view, Qt::LeftButton, {}, centre.toPoint());
        QCOMPARE(loader.asks, 3);
    }

    // A thousand cards scrolled end to end: only the rows near the view exist, covers are decoded at the
    // tile's size, and memory after the last row is what it was on the first screen.
    void aLongGridKeepsOnlyWhatIsNearTheView()
    {
        GridView &grid = *m_grid;
        grid.show(manyCards(KelvuTest::api().baseUrl()));
        QVERIFY(KelvuTest::waitUntil([&] { return grid.liveCards() > 0; }));
        QVERIFY(KelvuTest::waitUntil([&] { return grid.coversInViewSettled(); }));
        // Read only once the covers in view have settled, so that the first screen's own pictures
        // belong to the baseline and not to the growth.
        const qint64 firstScreen = KelvuTest::residentKiB();

        const qreal tileHeight = grid.grid->property("gridState").value<QObject *>()->property("tileHeight").toReal();
        const qreal cacheBuffer = grid.list->property("cacheBuffer").toReal();
        // The rows the view and its buffer above and below hold, and one cut by each edge.
        const int rowsHeld = int(std::ceil((grid.list->height() + 2 * cacheBuffer) / (tileHeight + 12))) + 2;
        // Two cards to a row, as the grid is in portrait. For a list 900 high, a buffer of 300 and
        // rows of 386, 1500 / 386 rounds up to 4, the two cut rows make 6, and the bound is 12
        // cards.
        const int bound = rowsHeld * 2;
        int most = 0;
        // Steps of 0.8 of the height make neighbouring views overlap, so no row is skipped. The
        // end is read again on each round because the list refines its estimate as rows are built.
        for (qreal y = 0; y < grid.lastContentY(); y += grid.list->height() * 0.8) {
            grid.scrollTo(y);
            most = std::max(most, grid.liveCards());
        }
        // The loop stops short of the end, so this brings in the last row.
        grid.scrollTo(grid.lastContentY());
        QVERIFY2(most <= bound, qPrintable(QStringLiteral("%1 live cards, %2 allowed").arg(most).arg(bound)));
        // Finding the thousandth title shows that the scroll really reached the last card; a low
        // count of live cards alone would not.
        const QList<QQuickItem *> titles = KelvuTest::itemsNamed(grid.list, QStringLiteral("cardTitle"));
        QVERIFY(std::any_of(titles.cbegin(), titles.cend(), [](QQuickItem *title) {
            return title->property("text").toString() == QStringLiteral("第 1000 张卡片");
        }));

        // The second reading is taken under the same condition as the first, with the covers in
        // view settled.
        QVERIFY(KelvuTest::waitUntil([&] { return grid.coversInViewSettled(); }));
        const qint64 lastRow = KelvuTest::residentKiB();
        qInfo("at most %d live cards (%d allowed); resident memory %lld KiB on the first screen, %lld after the last row",
              most, bound, firstScreen, lastRow);
        // The allowance is 40 MiB. Four covers held at their full size of about 10.2 MiB would
        // already go beyond it, while allocator noise and small decoded tiles fit.
        QVERIFY2(lastRow - firstScreen < 40 * 1024,
                 qPrintable(QStringLiteral("%1 KiB more after the last row").arg(lastRow - firstScreen)));

        // Item sizes are in logical pixels, so the limit is scaled by the screen's ratio, with one
        // pixel for rounding: a box 383 wide at a ratio of 2 allows 767, far less than the 1920
        // served.
        const qreal dpr = grid.view.devicePixelRatio();
        int checked = 0;
        for (QQuickItem *image : KelvuTest::itemsNamed(grid.list, QStringLiteral("coverImage"))) {
            // Only a loaded cover has a decoded size to check; those still loading or failed are
            // passed over.
            if (image->property("status").toInt() != 1)
                continue;
            const QSizeF decoded(image->implicitWidth(), image->implicitHeight());
            QVERIFY2(decoded.width() <= std::ceil(image->width() * dpr) + 1
                         && decoded.height() <= std::ceil(image->height() * dpr) + 1,
                     qPrintable(QStringLiteral("decoded at %1x%2 for a %3x%4 box")
                                    .arg(decoded.width()).arg(decoded.height())
                                    .arg(image->width()).arg(image->height())));
            ++checked;
        }
        // Without this the loop would also pass when no cover had loaded at all.
        QVERIFY(checked > 0);
    }
};

// Loader and the test class are both declared with Q_OBJECT in a .cpp, so the generated moc code
// is included below, after their definitions.
KELVU_GUI_TEST_MAIN(TestContentGridView)
#include "tst_content_grid_view.moc"
