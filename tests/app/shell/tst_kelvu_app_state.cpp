/*
 * Checks how KelvuAppState carries the theme settings between the preference store, its own
 * properties and a Theme object. Stored values come in through start(), while the setters change
 * the state at once and write to the store. Each test begins with empty folders and builds its own
 * state and theme, but the store is shared, so a test can prepare values before start() or read
 * them back after a setter.
 */
#include "app/shell/kelvu_app_state.h"
#include "core/config/preference_store.h"
#include "core/theme/theme.h"
#include "support/test_main.h"

#include <QSignalSpy>

namespace {

PreferenceStore &store()
{
    return PreferenceStore::shared();
}

// The theme is declared before the state that is given a pointer to it, so it is destroyed after
// it. The animation time of 0 lets tests compare the theme's values right after a call.
struct Fixture
{
    Theme theme{nullptr};
    KelvuAppState state;

    Fixture()
    {
        theme.setAnimationDuration(0);
        state.setTheme(&theme);
    }
};

} // namespace

class TestKelvuAppState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test and each data row. Without it, values stored by one test would replace
    // the defaults the next one expects.
    void init() { KelvuTest::clearStandardFolders(); }

    void theDefaultsShowUntilAndUnlessSomethingIsStored()
    {
        Fixture f;
        QCOMPARE(f.state.seed().rgba(), 0xFF5094B2u);
        QCOMPARE(f.state.mode(), AppThemeMode::System);
        QCOMPARE(f.state.backgroundImage(), QString());
        QCOMPARE(f.state.backgroundOpacity(), 0.35);
        f.state.start();
        QCOMPARE(f.state.seed().rgba(), 0xFF5094B2u);
        QCOMPARE(f.state.mode(), AppThemeMode::System);
        QCOMPARE(f.state.backgroundOpacity(), 0.35);
    }

    void startShowsTheStoredThemeOnce()
    {
        // The values must be in the store before start() reads them. The seed is one ARGB number
        // with alpha first, here FF.
        store().writeInt(QStringLiteral("app_theme_seed"), 0xFF112233);
        store().writeInt(QStringLiteral("app_theme_mode"), 2);
        store().writeString(QStringLiteral("app_background_image"), QStringLiteral(" /pictures/b.png "));
        store().writeDouble(QStringLiteral("app_background_opacity"), 0.8);
        Fixture f;
        QSignalSpy seed(&f.state, &KelvuAppState::seedChanged);
        f.state.start();
        QCOMPARE(seed.size(), 1);
        QCOMPARE(f.state.seed().rgba(), 0xFF112233u);
        QCOMPARE(f.state.mode(), AppThemeMode::Dark);
        QCOMPARE(f.state.backgroundImage(), QStringLiteral("/pictures/b.png"));
        QCOMPARE(f.state.backgroundOpacity(), 0.8);
        QCOMPARE(f.theme.seed().rgba(), 0xFF112233u);
        QVERIFY(f.theme.dark());

        // A second start() doesn't read the store again: the stored mode is now 1, yet the state
        // stays Dark.
        store().writeInt(QStringLiteral("app_theme_mode"), 1);
        f.state.start();
        QCOMPARE(f.state.mode(), AppThemeMode::Dark);
    }

    void changesShowAtOnceAndAreStored()
    {
        Fixture f;
        f.state.start();
        f.state.setSeed(QColor::fromRgba(0x80ABCDEF));
        f.state.setMode(AppThemeMode::Light);
        QCOMPARE(f.theme.seed().rgba(), 0x80ABCDEFu);
        QCOMPARE(f.theme.mode(), AppThemeMode::Light);
        // The seed is stored as a positive 64-bit number, 2158743023 here, although its top bit is
        // set. The alpha of 0x80 is kept as well.
        QCOMPARE(store().readInt(QStringLiteral("app_theme_seed")), std::optional<qint64>(0x80ABCDEF));
        QCOMPARE(store().readInt(QStringLiteral("app_theme_mode")), std::optional<qint64>(1));

        f.state.setMode(AppThemeMode::Dark);
        QVERIFY(f.theme.dark());
        QCOMPARE(store().readInt(QStringLiteral("app_theme_mode")), std::optional<qint64>(2));
    }

    // The same seed chosen again is stored again.
    void theSameSeedIsStoredAgain()
    {
        Fixture f;
        // The colour equals the default and the store starts empty, so finding the key proves that
        // the setter writes even when nothing changes.
        f.state.setSeed(QColor::fromRgba(0xFF5094B2));
        QCOMPARE(store().readInt(QStringLiteral("app_theme_seed")), std::optional<qint64>(0xFF5094B2));
    }

    void theBackgroundPathIsKeptAsGivenAndStoredTrimmed()
    {
        Fixture f;
        f.state.setBackgroundImage(QStringLiteral("  /pictures/b.png "));
        QCOMPARE(f.state.backgroundImage(), QStringLiteral("  /pictures/b.png "));
        QCOMPARE(store().readString(QStringLiteral("app_background_image")),
                 std::optional<QString>(QStringLiteral("/pictures/b.png")));
        // Trimming leaves nothing of a path made of spaces, and the key is then removed rather
        // than stored empty.
        f.state.setBackgroundImage(QStringLiteral("   "));
        QVERIFY(!store().contains(QStringLiteral("app_background_image")));
    }

    void theOpacityIsClamped_data()
    {
        QTest::addColumn<double>("given");
        QTest::addColumn<double>("kept");
        QTest::newRow("inside") << 0.5 << 0.5;
        // The limit applies before storing: 1.7 is both shown and stored as 1.0, and -0.3 as 0.0.
        QTest::newRow("above") << 1.7 << 1.0;
        QTest::newRow("below") << -0.3 << 0.0;
    }
    void theOpacityIsClamped()
    {
        QFETCH(double, given);
        QFETCH(double, kept);
        Fixture f;
        f.state.setBackgroundOpacity(given);
        QCOMPARE(f.state.backgroundOpacity(), kept);
        QCOMPARE(store().readDouble(QStringLiteral("app_background_opacity")), std::optional<double>(kept));
    }
};

KELVU_TEST_MAIN(TestKelvuAppState)
#include "tst_kelvu_app_state.moc"
