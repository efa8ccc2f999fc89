/*
 * Checks entering and leaving full screen against real windows. No test hands its window to the
 * manager, which has to find it by itself, so each test keeps the window as a local that is gone
 * before the next test starts.
 */
#include "core/platform/desktop_window_manager.h"
#include "support/await_task.h"
#include "support/test_main.h"

#include <QQuickWindow>

class TestDesktopWindowManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void withoutAWindow()
    {
        // With no window to find, initialising must still succeed; only the setter and the getter
        // fail.
        DesktopWindowManager manager;
        KELVU_AWAIT(manager.ensureInitialized());
        const auto setError = KELVU_AWAIT_FAILURE(WindowManagerError, manager.setFullScreen(true));
        QCOMPARE(setError.message(), QStringLiteral("找不到应用窗口"));
        const auto readError = KELVU_AWAIT_FAILURE(WindowManagerError, manager.isFullScreen());
        QCOMPARE(readError.message(), QStringLiteral("找不到应用窗口"));
    }

    void fullScreenAndBack_data()
    {
        QTest::addColumn<bool>("maximised");
        QTest::addColumn<int>("enterRequests");
        QTest::newRow("normal") << false << 1;
        QTest::newRow("maximised") << true << 1;
        // A second request must not take full screen for the state to come back to.
        QTest::newRow("maximised, asked twice") << true << 2;
    }
    void fullScreenAndBack()
    {
        QFETCH(bool, maximised);
        QFETCH(int, enterRequests);
        QQuickWindow window;
        window.resize(320, 240);
        maximised ? window.showMaximized() : window.show();
        DesktopWindowManager manager;
        KELVU_AWAIT(manager.ensureInitialized());
        // A maximised window must not count as full screen.
        QVERIFY(!KELVU_AWAIT(manager.isFullScreen()));

        for (int i = 0; i < enterRequests; ++i)
            KELVU_AWAIT(manager.setFullScreen(true));
        QVERIFY(KELVU_AWAIT(manager.isFullScreen()));
        QVERIFY(window.windowStates().testFlag(Qt::WindowFullScreen));

        KELVU_AWAIT(manager.setFullScreen(false));
        QVERIFY(!KELVU_AWAIT(manager.isFullScreen()));
        // Compared with the row's flag, so the normal row also fails if leaving maximises the
        // window.
        QCOMPARE(window.windowStates().testFlag(Qt::WindowMaximized), maximised);
        QVERIFY(window.isVisible());
    }

    void leavingWhenNotFullScreenChangesNothing()
    {
        QQuickWindow window;
        window.showMaximized();
        DesktopWindowManager manager;
        // Called without ensureInitialized() first, unlike in the tests above.
        KELVU_AWAIT(manager.setFullScreen(false));
        // Compares the whole set of states, so an extra flag fails as well as a lost one.
        QCOMPARE(window.windowStates(), Qt::WindowStates(Qt::WindowMaximized));
    }
};

KELVU_GUI_TEST_MAIN(TestDesktopWindowManager)
#include "tst_desktop_window_manager.moc"
