/*
 * Tests the wake lock against a fake screen saver on the session bus. init skips a test when there
 * is no bus and otherwise makes a fresh fake; a test that wants it reachable calls serve, and the
 * lock's requests then arrive over D-Bus and are recorded. cleanup takes the service down again,
 * so the next test can register the name or rely on its absence.
 */
#include "core/platform/desktop_wake_lock.h"
#include "support/await_task.h"
#include "support/test_main.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

namespace {

const QString serviceName = QStringLiteral("org.freedesktop.ScreenSaver");

} // namespace

// The screen saver of a freedesktop session, as far as inhibitions go.
class FakeScreenSaver : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    QList<QPair<QString, QString>> inhibitions;
    QList<uint> released;
    QSet<uint> active;

public Q_SLOTS:
    uint Inhibit(const QString &application, const QString &reason)
    {
        inhibitions.append({application, reason});
        // Counted after the append, so the first cookie is 101 and the next 102; a released cookie
        // is not given out again.
        const uint cookie = 100 + uint(inhibitions.size());
        active.insert(cookie);
        return cookie;
    }
    void UnInhibit(uint cookie)
    {
        released.append(cookie);
        active.remove(cookie);
    }
};

class TestDesktopWakeLock : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FakeScreenSaver> m_screenSaver;
    std::optional<QDBusConnection> m_serving;

    bool serve()
    {
        // A connection of its own can be closed in cleanup without cutting off the shared
        // sessionBus().
        m_serving = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("screen-saver"));
        // Registering fails when another program, such as the desktop's real screen saver, owns
        // the name; serve then returns false.
        return m_serving->isConnected() && m_serving->registerService(serviceName)
            && m_serving->registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), m_screenSaver.get(),
                                         QDBusConnection::ExportAllSlots);
    }

private Q_SLOTS:
    void init()
    {
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("no session bus");
        m_screenSaver = std::make_unique<FakeScreenSaver>();
    }

    void cleanup()
    {
        // Tests that did not call serve have nothing to take down, and the reset keeps that true
        // for the next one.
        if (m_serving) {
            m_serving->unregisterObject(QStringLiteral("/org/freedesktop/ScreenSaver"));
            m_serving->unregisterService(serviceName);
            QDBusConnection::disconnectFromBus(QStringLiteral("screen-saver"));
            m_serving.reset();
        }
    }

    void inhibitsAndReleases()
    {
        QVERIFY(serve());
        DesktopWakeLock lock;
        KELVU_AWAIT(lock.toggle(true));
        QCOMPARE(m_screenSaver->inhibitions.size(), 1);
        QCOMPARE(m_screenSaver->inhibitions.first().first, QStringLiteral("Kelvu Client"));
        // Switching on twice must not inhibit twice, or a second cookie would need its own
        // release.
        KELVU_AWAIT(lock.toggle(true));
        QCOMPARE(m_screenSaver->inhibitions.size(), 1);
        KELVU_AWAIT(lock.toggle(false));
        // The release may reach the fake only after toggle has finished, so it is waited for.
        QVERIFY(KelvuTest::waitUntil([&] { return m_screenSaver->active.isEmpty(); }));
        QCOMPARE(m_screenSaver->released, QList<uint>{101});
    }

    // Toggles that come while a call runs: the last one wins and no inhibition is left behind.
    void quickTogglesSettleOnTheLast_data()
    {
        QTest::addColumn<QList<bool>>("toggles");
        QTest::addColumn<int>("activeAfter");
        QTest::newRow("on, off") << QList<bool>{true, false} << 0;
        QTest::newRow("on, off, on") << QList<bool>{true, false, true} << 1;
        QTest::newRow("off, on, off") << QList<bool>{false, true, false} << 0;
    }
    void quickTogglesSettleOnTheLast()
    {
        QFETCH(QList<bool>, toggles);
        QFETCH(int, activeAfter);
        QVERIFY(serve());
        DesktopWakeLock lock;
        // All toggles are started before the first is awaited, so the later ones arrive while an
        // earlier call may still be running.
        std::vector<QCoro::Task<>> calls;
        for (const bool enable : std::as_const(toggles))
            calls.push_back(lock.toggle(enable));
        for (QCoro::Task<> &call : calls)
            KELVU_AWAIT(std::move(call));
        QVERIFY(KelvuTest::waitUntil([&] { return m_screenSaver->active.size() == activeAfter; }));
        // For what must not happen, with nothing later to mark its moment; a late act would only pass here.
        QTest::qWait(50);
        QCOMPARE(m_screenSaver->active.size(), activeAfter);
    }

    void releasesWhenDestroyed()
    {
        QVERIFY(serve());
        {
            // The block ends the lock's life without toggle(false), so the release can only come
            // from its destruction.
            DesktopWakeLock lock;
            KELVU_AWAIT(lock.toggle(true));
        }
        QVERIFY(KelvuTest::waitUntil([&] { return m_screenSaver->active.isEmpty(); }));
    }

    void withoutAScreenSaverNothingHappens()
    {
        // The case needs a bus without a screen saver, so a session that runs a real one stops
        // here.
        QVERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(serviceName));
        DesktopWakeLock lock;
        KELVU_AWAIT(lock.toggle(true));
        KELVU_AWAIT(lock.toggle(false));
        // The fake exists but was not served; what counts is that both toggles finish without an
        // error.
        QVERIFY(m_screenSaver->inhibitions.isEmpty());
    }
};

KELVU_TEST_MAIN(TestDesktopWakeLock)
#include "tst_desktop_wake_lock.moc"
