/*
 * Runs the real home shell in a window through PageFixture and operates it by mouse, by wheel and
 * through the accessibility interface. Most tests resize the window or pick an input way from a
 * data row, press controls found by object name, and then compare the shell's current tab, the
 * navigator's top page or the requests the fake service has counted. The application is started
 * once and shared by the tests, with finishTest() run after each row. Layout matters to the
 * lookups, since the navigation strip in use depends on the window's shape.
 */
#include "app/shell/home_shell_state.h"
#include "core/navigation/navigator.h"
#include "core/theme/theme.h"
#include "fake_service/fake_service.h"
#include "support/page_fixture.h"
#include "support/test_main.h"

#include <QImage>
#include <algorithm>

namespace {

const QSize portrait(800, 900);
const QSize landscape(1280, 800);
// The position in the list is the tab's number, so the order must match navItem0 to navItem3.
const QStringList tabLabels = {QStringLiteral("首页"), QStringLiteral("动态"), QStringLiteral("消息"),
                               QStringLiteral("我的")};

} // namespace

// The home shell as a screen reader user meets it, on the real root view and controller: every control has a
// name, and pressing one through the accessibility interface does what a click does.
class TestHomeShellView : public QObject
{
    Q_OBJECT
    PageFixture app{portrait};

    // The navigation item of a tab in the strip that shows.
    QQuickItem *navItem(int tab) const
    {
        // An object name alone doesn't settle which item is meant, so the one inside the strip for
        // the present shape is taken, and only if it is shown. The result is null when there is
        // none. The strip is looked up on each call, so call this again after a resize.
        QQuickItem *strip = app.item(app.shell()->landscape() ? QStringLiteral("sideRail")
                                                              : QStringLiteral("bottomNavigation"));
        for (QQuickItem *item : app.items(QStringLiteral("navItem%1").arg(tab))) {
            if (strip->isAncestorOf(item) && app.isShown(item))
                return item;
        }
        return nullptr;
    }
    // Every list or scroll view of the tab shown has come to rest.
    bool tabAtRest() const
    {
        // Looks at all items without knowing their types: an item with no "moving" property yields
        // an invalid value, which reads as false. Hidden views are passed over, so one in another
        // tab can't hold up the wait.
        const QList<QQuickItem *> views = app.item(QStringLiteral("tabStack"))->findChildren<QQuickItem *>();
        return std::none_of(views.cbegin(), views.cend(), [](const QQuickItem *view) {
            return view->isVisible() && view->property("moving").toBool();
        });
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(app.start()); }
    void cleanup() { app.finishTest(); }

    void everyControlOfTheShellHasAName_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("portrait: the bottom bar") << portrait;
        QTest::newRow("landscape: the side rail") << landscape;
    }
    void everyControlOfTheShellHasAName()
    {
        QFETCH(QSize, size);
        QVERIFY(app.resize(size));
        QCOMPARE(app.accessibleName(app.item(QStringLiteral("searchButton"))), QStringLiteral("搜索"));
        QCOMPARE(app.accessibleName(app.item(QStringLiteral("refreshButton"))), QStringLiteral("刷新推荐"));
        for (int tab = 0; tab < tabLabels.size(); ++tab) {
            QQuickItem *item = navItem(tab);
            QVERIFY2(item, qPrintable(tabLabels.at(tab)));
            QCOMPARE(app.accessibleName(item), tabLabels.at(tab));
        }
    }

    // Both strips, by mouse and by the screen reader's press, in an order that leaves every tab once.
    void aPressSwitchesTheTabAsAClickDoes_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("accessible");
        QTest::newRow("bottom bar, mouse") << portrait << false;
        QTest::newRow("bottom bar, screen reader") << portrait << true;
        QTest::newRow("side rail, mouse") << landscape << false;
        QTest::newRow("side rail, screen reader") << landscape << true;
    }
    void aPressSwitchesTheTabAsAClickDoes()
    {
        QFETCH(QSize, size);
        QFETCH(bool, accessible);
        QVERIFY(app.resize(size));
        // Each press goes to a different tab than the one before, 3, 1, 2, then 0, so a press that
        // does nothing is caught by the comparison. The loop also ends on the home tab.
        for (int tab : {3, 1, 2, 0}) {
            QQuickItem *item = navItem(tab);
            QVERIFY(accessible ? app.accessiblePress(item) : app.tap(item));
            QCOMPARE(app.shell()->currentTab(), tab);
        }
    }

    // A tab scrolled far down stays inside its area: the masthead keeps its colour above it, and every entry
    // of the navigation (the bottom bar of the narrow window, the side rail of the wide one) takes its click.
    void aScrolledTabStaysInsideItsArea_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("tab");
        // Two sizes by four tabs make eight rows. 780 by 800 is higher than wide and gets the
        // bottom bar, 1300 by 820 gets the side rail.
        for (const QSize size : {QSize(780, 800), QSize(1300, 820)}) {
            for (int tab = 0; tab < tabLabels.size(); ++tab)
                QTest::addRow("%dx%d %s", size.width(), size.height(), qPrintable(tabLabels.at(tab))) << size << tab;
        }
    }
    void aScrolledTabStaysInsideItsArea()
    {
        QFETCH(QSize, size);
        QFETCH(int, tab);
        QVERIFY(app.signIn());
        QVERIFY(app.resize(size));
        QVERIFY(app.tap(navItem(tab)));
        QCOMPARE(app.shell()->currentTab(), tab);
        QVERIFY(app.waitForTransitions());
        for (int notch = 0; notch < 12; ++notch)
            QVERIFY(app.wheel(app.item(QStringLiteral("tabStack"))));
        // The wheel can leave a view still moving, so the picture and the pixel check wait until
        // the scrolling has ended.
        QVERIFY(app.waitFor([&] { return tabAtRest(); }));
        QVERIFY(app.screenshot(QStringLiteral("shell_tab%1_scrolled_%2x%3").arg(tab).arg(size.width()).arg(size.height())));

        const QQuickItem *masthead = app.item(QStringLiteral("mastheadLogo"))->parentItem();
        // The grabbed image is in device pixels and the mapped point in scene units, hence the
        // ratio: at a ratio of 2 the point (390, 20) is read at pixel (780, 40).
        const QPointF middle = masthead->mapToScene(QPointF(masthead->width() / 2, masthead->height() / 2));
        const QImage window = app.window().grabWindow();
        const qreal ratio = window.devicePixelRatio();
        QCOMPARE(window.pixelColor((middle * ratio).toPoint()), Theme::instance()->palette().brand());

        // Starts with the tab after the current one and wraps round, so tab 2 gives 3, 0, 1, 2.
        // All four entries are clicked and the last click returns to the starting tab.
        for (int step = 1; step <= tabLabels.size(); ++step) {
            const int next = (tab + step) % int(tabLabels.size());
            QVERIFY(app.tap(navItem(next)));
            // An empty name means no page lies on top of the shell. A click that reached scrolled
            // content instead of the strip could have opened one.
            QCOMPARE(app.topPageName(), QString());
            QCOMPARE(app.shell()->currentTab(), next);
        }
    }

    void theSearchButtonOpensTheSearchPageAndItsBackButtonCloses_data()
    {
        QTest::addColumn<bool>("accessible");
        QTest::newRow("mouse") << false;
        QTest::newRow("screen reader") << true;
    }
    void theSearchButtonOpensTheSearchPageAndItsBackButtonCloses()
    {
        QFETCH(bool, accessible);
        const auto press = [&](const QString &name) {
            return accessible ? app.accessiblePress(name) : app.tap(name);
        };
        QVERIFY(press(QStringLiteral("searchButton")));
        QCOMPARE(app.topPageName(), QStringLiteral("SearchPage"));
        // The page must be handed the very controller the shell runs on, so the pointers are
        // compared.
        QCOMPARE(app.topPageArguments().value(QStringLiteral("controller")).value<QObject *>(), &app.controller());
        QVERIFY(app.waitForTransitions());
        QQuickItem *back = app.item(QStringLiteral("backButton"));
        QCOMPARE(app.accessibleName(back), QStringLiteral("返回"));
        QVERIFY(press(QStringLiteral("backButton")));
        QCOMPARE(app.topPageName(), QString());
        // Depth 1 is the shell alone, so the search page has really left the stack and isn't just
        // hidden.
        QCOMPARE(Navigator::instance()->depth(), 1);
    }

    void theRefreshButtonRefreshesTheRecommendationsForAScreenReaderToo()
    {
        const QString recommendations = QStringLiteral("/v1/recommend/get");
        // The waits below compare with totals, 1 and then 2, so the count has to be zero at the
        // start.
        QCOMPARE(KelvuTest::api().requestCount(recommendations), 0);
        QVERIFY(app.accessiblePress(QStringLiteral("refreshButton")));
        QVERIFY(KelvuTest::api().waitForRequests(recommendations, 1));
        // A refresh while one runs is skipped; wait for the first to end.
        QVERIFY(app.waitFor([&] { return !app.controller().homeLoading(); }));
        QVERIFY(app.tap(QStringLiteral("refreshButton")));
        QVERIFY(KelvuTest::api().waitForRequests(recommendations, 2));
        QVERIFY(app.waitFor([&] { return !app.controller().homeLoading(); }));
    }

    void aSignedInMemberStaysOnlyForTheirTest_data()
    {
        QTest::addColumn<bool>("signIn");
        // The order of the rows matters: the first signs in, and the second then finds out whether
        // the cleanup between them removed the session and the saved account.
        QTest::newRow("signs in") << true;
        QTest::newRow("starts signed out") << false;
    }
    void aSignedInMemberStaysOnlyForTheirTest()
    {
        QFETCH(bool, signIn);
        QVERIFY(!app.controller().signedIn());
        QVERIFY(app.controller().savedAccounts().isEmpty());
        // For the second row the two checks above are the whole test.
        if (!signIn)
            return;
        QVERIFY(app.signIn());
        QCOMPARE(app.controller().session()->name, QStringLiteral("林晓雨"));
    }
};

KELVU_GUI_TEST_MAIN(TestHomeShellView)
#include "tst_home_shell_view.moc"
