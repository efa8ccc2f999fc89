/*
 * Drives the real KelvuApp QML root in a window against a fake controller and checks what the
 * shell shows and which operations it starts. Each test builds its own App, which puts the
 * controller into the QML context, creates the root and shows it; the test then taps items or
 * changes controller values and compares the shell state, the visible items or the call counters.
 * App::shown() has to succeed before the other helpers are used, because they dereference the
 * root. Theme and Navigator are process-wide singletons, so their state is shared between tests,
 * unlike the controller and the window.
 */
#include "app/shell/home_shell_state.h"
#include "app/shell/kelvu_app_state.h"
#include "app/shell/pattern_background_state.h"
#include "app/shell/refreshable_tab.h"
#include "core/navigation/navigator.h"
#include "core/network/link_router.h"
#include "core/network/content_preview.h"
#include "core/theme/theme.h"
#include "core/theme/theme_settings.h"
#include "support/await_task.h"
#include "support/item_tree.h"
#include "support/test_main.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <memory>

namespace {

// Stands in for the app controller: the values the shell reads and the operations it starts.
class FakeController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int unreadTotal MEMBER unreadTotal NOTIFY changed)
    Q_PROPERTY(int homeTab MEMBER homeTab NOTIFY homeTabChanged)

public:
    int unreadTotal = 0;
    int homeTab = 0;
    // These counters only record calls. They start at zero with each App, so tests can compare
    // exact numbers.
    int initializations = 0;
    int unreadRefreshes = 0;
    int homeRefreshes = 0;

    // Writing the member from C++ emits nothing, so the setter emits the notify signal itself;
    // without it, QML bindings on the value would keep the old total.
    void setUnreadTotal(int total)
    {
        unreadTotal = total;
        Q_EMIT changed();
    }
    void setHomeTab(int tab)
    {
        homeTab = tab;
        Q_EMIT homeTabChanged();
    }

    Q_INVOKABLE void startInitialize() { ++initializations; }
    Q_INVOKABLE void startRefreshUnreadCounts() { ++unreadRefreshes; }
    Q_INVOKABLE void startRefreshHome() { ++homeRefreshes; }

Q_SIGNALS:
    void changed();
    void homeTabChanged();
};

// The root view in a window of the given size, as the host shows it.
struct App
{
    // Declared before the view so that it is destroyed after it: the QML holds a pointer to this
    // controller until the view is gone.
    FakeController controller;
    QQuickView view;
    QQuickItem *root = nullptr;

    App(QSize size, int unread = 0, int requestedTab = 0)
    {
        // Plain writes without signals are enough here, since no QML exists yet; the first
        // evaluation of the bindings reads these values.
        controller.unreadTotal = unread;
        controller.homeTab = requestedTab;
        // Ties the root's size to the window's, so resizing the view is what turns the shell from
        // portrait to landscape.
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        // Must come before create(), which resolves the name fakeController in the inline QML
        // below.
        view.engine()->rootContext()->setContextProperty(QStringLiteral("fakeController"), &controller);
        QQmlComponent component(view.engine());
        component.setData("import Kelvu\nKelvuApp { controller: fakeController }\n",
                          QUrl(QStringLiteral("qrc:/test/app.qml")));
        root = qobject_cast<QQuickItem *>(component.create());
        // On a QML error root stays null and the window is never shown; shown() then returns
        // false, and the test stops at its first QVERIFY.
        if (!root) {
            qWarning().noquote() << component.errorString();
            return;
        }
        view.setContent(QUrl(), &component, root);
        view.resize(size);
        view.show();
    }

    bool shown() { return root && QTest::qWaitForWindowExposed(&view, KelvuTest::defaultTimeoutMs); }
    // The lookup needs both the object name and the type to match, and gives null otherwise.
    HomeShellState *shell() const { return root->findChild<HomeShellState *>(QStringLiteral("homeShellState")); }
    KelvuAppState *appState() const { return root->findChild<KelvuAppState *>(QStringLiteral("kelvuAppState")); }
    QQuickItem *item(const char *name) const { return root->findChild<QQuickItem *>(QLatin1String(name)); }

    // The dots a person sees: on visible items only.
    int visibleDots() const
    {
        int count = 0;
        for (QQuickItem *dot : KelvuTest::itemsBelow(root))
            count += dot->objectName() == u"unreadDot" && dot->isVisible() ? 1 : 0;
        return count;
    }
    void tap(QQuickItem *target)
    {
        // Mouse events take window coordinates, so the item's centre is mapped to the scene: an
        // unscaled 80 x 40 item at (100, 200) is clicked at (140, 220). The target must not be
        // null.
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(&view, Qt::LeftButton, {}, centre.toPoint());
    }
    // The navigation item with a given label in the strip that shows.
    QQuickItem *navItem(const QString &label) const
    {
        // Both strips can carry the same labels, so the search is limited to the one for the
        // current orientation.
        QQuickItem *strip = shell()->landscape() ? item("sideRail") : item("bottomNavigation");
        for (QQuickItem *candidate : KelvuTest::itemsBelow(strip)) {
            if (candidate->property("text").toString() == label && candidate->isVisible())
                return candidate;
        }
        // Callers either check for null or pass the result straight to tap(), which needs a real
        // item.
        return nullptr;
    }
};

} // namespace

class TestKelvuAppView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test function and every data row. The warning filter belongs here because
    // Qt Test drops such filters when a test function ends.
    void init()
    {
        KelvuTest::clearStandardFolders();
        // With no animation time, tests can compare state straight after a tap or a change.
        Theme::instance()->setAnimationDuration(0);
        // An icon or image of the module that cannot be found shows as a blank.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Cannot open file|Cannot open:|Error decoding")));
    }

    // The shell as a person sees it, in both orientations and both brightnesses, with the unread dot.
    void theShellShowsInEveryShape_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("rail");
        QTest::addColumn<QString>("shot");
        QTest::newRow("portrait light") << QSize(800, 900) << false << false << "shell_portrait_light";
        QTest::newRow("portrait dark") << QSize(800, 900) << true << false << "shell_portrait_dark";
        QTest::newRow("landscape light") << QSize(1280, 800) << false << true << "shell_landscape_light";
        QTest::newRow("landscape dark") << QSize(1280, 800) << true << true << "shell_landscape_dark";
        // These two rows pin the boundary: the rail needs a width strictly greater than the
        // height, so 800 x 800 keeps the bottom bar and 801 x 800 does not. Their empty shot name
        // skips the picture.
        QTest::newRow("square is portrait") << QSize(800, 800) << false << false << "";
        QTest::newRow("one pixel wider") << QSize(801, 800) << false << true << "";
    }
    void theShellShowsInEveryShape()
    {
        QFETCH(QSize, size);
        QFETCH(bool, dark);
        QFETCH(bool, rail);
        QFETCH(QString, shot);
        App app(size, 1);
        QVERIFY(app.shown());
        app.appState()->setMode(dark ? AppThemeMode::Dark : AppThemeMode::Light);
        // A window resize may arrive after the call returns, and the orientation depends on the
        // root's size, so the checks below wait for it.
        QVERIFY(KelvuTest::waitUntil([&] { return app.root->width() == size.width(); }));

        QCOMPARE(app.item("sideRail")->isVisible(), rail);
        QCOMPARE(app.item("bottomNavigation")->isVisible(), !rail);
        QCOMPARE(app.visibleDots(), 1);
        QCOMPARE(Theme::instance()->dark(), dark);
        QCOMPARE(app.root->property("title").toString(), QStringLiteral("Kelvu Client"));
        // The root's title property must not end up as the window's title.
        QVERIFY(app.view.title() != QStringLiteral("Kelvu Client"));
        QCOMPARE(app.controller.initializations, 1);
        for (const QString &label : QStringList{"首页", "动态", "消息", "我的"})
            QVERIFY2(app.navItem(label), qPrintable(label));

        if (shot.isEmpty())
            return;
        // The icons decode off the GUI thread; the grab draws what has arrived.
        QTRY_VERIFY2_WITH_TIMEOUT(KelvuTest::imagesLoading(app.root).isEmpty(),
                                  "the shell's icons to finish loading before the picture", KelvuTest::defaultTimeoutMs);
        const QImage image = app.view.grabWindow();
        // The grab is in device pixels: an 800 x 900 window at a ratio of 2 gives a 1600 x 1800
        // image.
        QCOMPARE(image.size(), size * app.view.devicePixelRatio());
        QVERIFY(image.save(QDir(KelvuTest::artifactsDir()).filePath(shot + QStringLiteral(".png"))));
    }

    void theDotFollowsTheUnreadTotal()
    {
        App app(QSize(800, 900));
        QVERIFY(app.shown());
        QCOMPARE(app.visibleDots(), 0);
        app.controller.setUnreadTotal(3);
        QCOMPARE(app.visibleDots(), 1);
        // Wider than high, so the rail replaces the bottom bar. The count stays at one because a
        // dot in the hidden strip is not visible.
        app.view.resize(1280, 800);
        QVERIFY(KelvuTest::waitUntil([&] { return app.item("sideRail")->isVisible(); }));
        QCOMPARE(app.visibleDots(), 1);
        app.controller.setUnreadTotal(0);
        QCOMPARE(app.visibleDots(), 0);
    }

    void tapsSwitchTabsAndTheMessagesTabRefreshesTheCounts()
    {
        App app(QSize(800, 900));
        QVERIFY(app.shown());
        app.tap(app.navItem(QStringLiteral("消息")));
        QCOMPARE(app.shell()->currentTab(), 2);
        // Tapping the tab that is already current refreshes again, so two taps make two refreshes.
        app.tap(app.navItem(QStringLiteral("消息")));
        QCOMPARE(app.controller.unreadRefreshes, 2);
        app.tap(app.navItem(QStringLiteral("我的")));
        QCOMPARE(app.shell()->currentTab(), 3);
        // Still 2: switching to the profile tab starts no refresh of the counts.
        QCOMPARE(app.controller.unreadRefreshes, 2);
        // Profile has no refresh of its own: the button refreshes the counts and the Discover tab, whose state
        // refreshes the recommendations through the real controller (the Discover page's own test).
        QVERIFY(qobject_cast<RefreshableTab *>(app.shell()->discoverState()));
        app.tap(app.item("refreshButton"));
        QCOMPARE(app.controller.unreadRefreshes, 3);
        QCOMPARE(app.controller.homeRefreshes, 0);
    }

    void aTabRequestedBeforeTheShellAppliesAfterItsFirstFrame()
    {
        // The tab is set before the QML exists and no homeTabChanged follows, so the shell has to
        // pick up the initial value by itself.
        App app(QSize(800, 900), 0, 2);
        QVERIFY(app.shown());
        QVERIFY(KelvuTest::waitUntil([&] { return app.shell()->currentTab() == 2; }));
        // Moves away by hand first, to show that a later request still overrides the user's
        // choice; that one applies at once, without a wait.
        app.tap(app.navItem(QStringLiteral("动态")));
        app.controller.setHomeTab(3);
        QCOMPARE(app.shell()->currentTab(), 3);
    }

    void theSearchButtonOpensTheSearchPage()
    {
        App app(QSize(800, 900));
        QVERIFY(app.shown());
        QVERIFY(Navigator::instance()->ready());
        app.tap(app.item("searchButton"));
        // The home shell counts as the first entry, so one opened page makes a depth of 2.
        QCOMPARE(Navigator::instance()->depth(), 2);
        QObject *page = Navigator::instance()->topPage();
        QVERIFY(page->property("pageState").value<QObject *>()->inherits("SearchPageState"));
        QCOMPARE(page->property("controller").value<QObject *>(), &app.controller);
        // The navigator outlives this App, so the test brings it back to the root before it ends.
        Navigator::instance()->popToRoot();
        QCOMPARE(Navigator::instance()->depth(), 1);
    }

    // A link that comes in while the shell shows opens its page after the next frame, on the real stack.
    void anIncomingLinkOpensItsPageOnTheShownStack()
    {
        App app(QSize(800, 900));
        QVERIFY(app.shown());
        // Declared after app, so it is destroyed first, while the controller it points to still
        // exists.
        LinkRouter router(&app.controller, Navigator::instance());
        router.route(QStringLiteral("kelvu://kx5"));
        QVERIFY(KelvuTest::waitUntil([] { return Navigator::instance()->depth() == 2; }));
        // A video's link: the content page dispatches to the video page.
        QCOMPARE(Navigator::instance()->topRoute()->name(), QStringLiteral("VideoDetailPage"));
        const QVariantMap arguments = Navigator::instance()->topRoute()->arguments();
        QCOMPARE(arguments.value(QStringLiteral("controller")).value<QObject *>(), &app.controller);
        const auto preview = arguments.value(QStringLiteral("preview")).value<ContentPreview>();
        // The link's kx5 arrives as id 5 with type 1, the type opened on the video page.
        QCOMPARE(preview.id(), 5);
        QCOMPARE(preview.type(), 1);
        Navigator::instance()->popToRoot();
    }

    // A stored background whose file was deleted shows the pattern, and no message.
    void aStoredBackgroundThatIsGoneShowsThePattern()
    {
        const QString gone = QDir(KelvuTest::artifactsDir()).filePath(QStringLiteral("deleted_background.png"));
        // The result is ignored: whether the file was removed or never existed, nothing is left at
        // that path.
        QFile::remove(gone);
        // Saved before the App is built, so that its state finds the path when it starts.
        ThemeSettings::saveBackgroundImage(gone);
        App app(QSize(800, 900));
        QVERIFY(app.shown());
        // The stored path is kept although its file is missing; only the display falls back.
        QCOMPARE(app.appState()->backgroundImage(), gone);
        const QList<PatternBackgroundState *> layers = app.root->findChildren<PatternBackgroundState *>();
        // Without this check an empty list would skip the loop and the test would pass having
        // checked nothing.
        QVERIFY(!layers.isEmpty());
        for (const PatternBackgroundState *layer : layers)
            QVERIFY(layer->showPattern());
    }
};

KELVU_GUI_TEST_MAIN(TestKelvuAppView)
#include "tst_kelvu_app_view.moc"
