/*
 * Tests how the desktop's light or dark preference is read from the settings portal over D-Bus.
 * The test process plays the portal itself: serve() puts an object on the session bus under a new
 * name, and a DesktopColorScheme given that name asks it for the value and then follows its change
 * signals. Answers come through the event loop, so the tests wait for readAnswered or for a state
 * before they check.
 */
#include "core/theme/desktop_color_scheme.h"
#include "support/await_task.h"
#include "support/test_main.h"

#include <QDBusConnection>
#include <QDBusVariant>
#include <QSignalSpy>
#include <memory>

namespace {
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");
} // namespace

// A portal of the first version: only Read, whose answer is wrapped in one variant more.
class OldPortal : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    uint colorScheme = 0;
    // Counts answered calls of either read method; a call to a method the object lacks leaves it
    // alone.
    int reads = 0;

public Q_SLOTS:
    QDBusVariant Read(const QString &group, const QString &key)
    {
        ++reads;
        const uint value = group == appearance && key == colorSchemeKey ? colorScheme : 0;
        // One variant inside another: the caller has to unwrap twice to reach the number.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(value)));
    }

Q_SIGNALS:
    void SettingChanged(const QString &group, const QString &key, const QDBusVariant &value);
};

// A newer portal: it adds ReadOne, whose answer has a single variant, and keeps the inherited
// Read.
class Portal : public OldPortal
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public Q_SLOTS:
    QDBusVariant ReadOne(const QString &group, const QString &key)
    {
        ++reads;
        return QDBusVariant(group == appearance && key == colorSchemeKey ? colorScheme : 0u);
    }
};

class TestDesktopColorScheme : public QObject
{
    Q_OBJECT

private:
    QDBusConnection bus() const { return QDBusConnection::sessionBus(); }

    // Puts the portal on the bus under a name of this test's own, so that nothing else answers.
    QString serve(OldPortal *portal)
    {
        // The process id and the counter keep names apart between processes and between calls, as
        // in Portal4711x1 and Portal4711x2.
        static int counter = 0;
        const QString name = QStringLiteral("org.kelvu.test.Portal%1x%2").arg(QCoreApplication::applicationPid()).arg(++counter);
        // An earlier portal may still hold the path, and registering on a taken path fails.
        bus().unregisterObject(portalPath);
        // The object goes up before the name, so whoever finds the name finds the object too.
        // QVERIFY cannot stand in a function that returns a string, so a failure ends the process.
        if (!bus().registerObject(portalPath, portal, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals)
            || !bus().registerService(name))
            qFatal("cannot put the stand-in portal on the session bus");
        return name;
    }

private Q_SLOTS:
    void init()
    {
        if (!bus().isConnected())
            QSKIP("no D-Bus session bus (scripts/test starts one)");
    }

    void readsTheColorScheme_data()
    {
        QTest::addColumn<bool>("oldPortal");
        QTest::addColumn<uint>("colorScheme");
        QTest::addColumn<bool>("dark");
        // Of the three values just 1 asks for dark; 0 and 2 both count as light.
        QTest::newRow("prefers dark") << false << 1u << true;
        QTest::newRow("no preference") << false << 0u << false;
        QTest::newRow("prefers light") << false << 2u << false;
        QTest::newRow("old portal, dark") << true << 1u << true;
        QTest::newRow("old portal, light") << true << 2u << false;
    }
    void readsTheColorScheme()
    {
        QFETCH(bool, oldPortal);
        QFETCH(uint, colorScheme);
        QFETCH(bool, dark);
        std::unique_ptr<OldPortal> portal(oldPortal ? new OldPortal : new Portal);
        portal->colorScheme = colorScheme;
        const QString name = serve(portal.get());

        DesktopColorScheme scheme(nullptr, name);
        QSignalSpy answered(&scheme, &DesktopColorScheme::readAnswered);
        QVERIFY2(answered.wait(KelvuTest::defaultTimeoutMs), "the answer to the colour scheme's read");
        // An old portal has no ReadOne, so its one counted read is Read; a newer one must not be
        // asked twice.
        QCOMPARE(portal->reads, 1);
        QCOMPARE(scheme.prefersDark(), dark);
        bus().unregisterService(name);
    }

    void followsTheDesktopsChanges()
    {
        Portal portal;
        const QString name = serve(&portal);
        DesktopColorScheme scheme(nullptr, name);
        // Lets the first read reach the portal, which answers 0, so that the turn to dark below
        // can come from the signal alone.
        QVERIFY(KelvuTest::waitUntil([&] { return portal.reads > 0; }));
        QSignalSpy changed(&scheme, &DesktopColorScheme::prefersDarkChanged);

        Q_EMIT portal.SettingChanged(appearance, colorSchemeKey, QDBusVariant(1u));
        QVERIFY(KelvuTest::waitUntil([&] { return scheme.prefersDark(); }));
        // Other settings leave the appearance alone; signals arrive in order, so the last one marks the end.
        Q_EMIT portal.SettingChanged(appearance, QStringLiteral("accent-color"), QDBusVariant(2u));
        Q_EMIT portal.SettingChanged(QStringLiteral("org.gnome.desktop.interface"), colorSchemeKey, QDBusVariant(2u));
        Q_EMIT portal.SettingChanged(appearance, colorSchemeKey, QDBusVariant(1u));
        Q_EMIT portal.SettingChanged(appearance, colorSchemeKey, QDBusVariant(2u));
        QVERIFY(KelvuTest::waitUntil([&] { return !scheme.prefersDark(); }));
        // Once to dark and once back to light. Had an unrelated setting with its 2 been taken for
        // the colour scheme, the following 1 and 2 would have switched twice more and made it 4.
        QCOMPARE(changed.size(), 2);
        bus().unregisterService(name);
    }

    void withoutAPortalTheDesktopIsLight()
    {
        DesktopColorScheme scheme(nullptr, QStringLiteral("org.kelvu.test.NobodyHere"));
        QSignalSpy answered(&scheme, &DesktopColorScheme::readAnswered);
        // Nobody owns the name, so the read fails, and readAnswered has to report that too.
        QVERIFY2(answered.wait(KelvuTest::defaultTimeoutMs), "the answer to the colour scheme's read");
        QVERIFY(!scheme.prefersDark());
    }
};

KELVU_TEST_MAIN(TestDesktopColorScheme)
#include "tst_desktop_color_scheme.moc"
