/*
 * Tests the object that holds the application's colours: a seed, a mode and the desktop's
 * brightness go in, and a palette, a colour scheme and a page background come out. A new seed or
 * brightness moves the palette over the animation's duration, so a test either sets the duration
 * to 0 and compares at once or runs the event loop and watches the frames. The C++ cases build a
 * Theme of their own, while the QML case goes through the shared instance.
 */
#include "core/config/user_preferences.h"
#include "core/theme/theme.h"
#include "core/theme/theme_settings.h"
#include "support/await_task.h"
#include "support/test_main.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>

namespace {

quint32 rgb(const QColor &color)
{
    return color.rgba();
}

// The expected palette comes from AppPalette itself, so these tests judge which palette the theme
// picks and not its colours.
AppPalette paletteOf(quint32 seed, bool dark)
{
    return AppPalette::fromSeed(seed, dark ? Brightness::Dark : Brightness::Light);
}

// Whether every channel of c lies between those of a and b.
bool between(QRgb c, QRgb a, QRgb b)
{
    // The ends may come in either order, as one channel can fall while another rises.
    const auto within = [](int v, int x, int y) { return v >= std::min(x, y) && v <= std::max(x, y); };
    return within(qRed(c), qRed(a), qRed(b)) && within(qGreen(c), qGreen(a), qGreen(b))
        && within(qBlue(c), qBlue(a), qBlue(b)) && within(qAlpha(c), qAlpha(a), qAlpha(b));
}

} // namespace

class TestTheme : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Empties the folders before each test, so that a preference saved by one does not reach the
    // next.
    void init() { KelvuTest::clearStandardFolders(); }

    void startsWithTheDefaultSeedInLight()
    {
        Theme theme(nullptr);
        QCOMPARE(rgb(theme.seed()), 0xFF5094B2u);
        QCOMPARE(theme.mode(), AppThemeMode::System);
        QVERIFY(!theme.dark());
        QCOMPARE(theme.palette(), paletteOf(0xFF5094B2, false));
        QCOMPARE(rgb(theme.pageBackground()), 0xFFFAFAFFu);
    }

    void brightnessFollowsTheMode_data()
    {
        QTest::addColumn<AppThemeMode>("mode");
        QTest::addColumn<bool>("systemDark");
        QTest::addColumn<bool>("dark");
        QTest::newRow("system, desktop light") << AppThemeMode::System << false << false;
        QTest::newRow("system, desktop dark") << AppThemeMode::System << true << true;
        QTest::newRow("light, desktop dark") << AppThemeMode::Light << true << false;
        QTest::newRow("dark, desktop light") << AppThemeMode::Dark << false << true;
    }
    void brightnessFollowsTheMode()
    {
        QFETCH(AppThemeMode, mode);
        QFETCH(bool, systemDark);
        QFETCH(bool, dark);
        Theme theme(nullptr);
        // With no duration the new colours stand as soon as the setter returns; no event loop runs
        // here.
        theme.setAnimationDuration(0);
        theme.setMode(mode);
        theme.setSystemDark(systemDark);
        QCOMPARE(theme.dark(), dark);
        QCOMPARE(theme.palette(), paletteOf(0xFF5094B2, dark));
        QCOMPARE(theme.colorScheme(), AppColorScheme::fromSeed(0xFF5094B2, dark ? Brightness::Dark : Brightness::Light));
        QCOMPARE(rgb(theme.pageBackground()), dark ? 0xFF121419u : 0xFFFAFAFFu);
    }

    void desktopChangesMatterOnlyInSystemMode()
    {
        Theme theme(nullptr);
        theme.setAnimationDuration(0);
        QSignalSpy darkChanged(&theme, &Theme::darkChanged);
        theme.setSystemDark(true);
        QCOMPARE(darkChanged.size(), 1);
        // The theme is dark already, so the new mode changes nothing that darkChanged reports.
        theme.setMode(AppThemeMode::Dark);
        QCOMPARE(darkChanged.size(), 1);
        // Dark mode hides this value but does not lose it: going back to System below turns the
        // theme light.
        theme.setSystemDark(false);
        QCOMPARE(darkChanged.size(), 1);
        QVERIFY(theme.dark());
        theme.setMode(AppThemeMode::System);
        QCOMPARE(darkChanged.size(), 2);
        QVERIFY(!theme.dark());
    }

    void aNewSeedAnimatesToItsPalette()
    {
        Theme theme(nullptr);
        theme.setAnimationDuration(150);
        const AppPalette from = theme.palette();
        const AppPalette to = paletteOf(0xFFFF5722, false);
        QList<AppPalette> frames;
        connect(&theme, &Theme::colorsChanged, this, [&] { frames.append(theme.palette()); });

        theme.setSeed(QColor::fromRgba(0xFFFF5722));
        // The seed reads as the new value at once, while the palette is still on its way.
        QCOMPARE(rgb(theme.seed()), 0xFFFF5722u);
        QVERIFY(theme.animating());
        QVERIFY(theme.palette() != to);

        QVERIFY(KelvuTest::waitUntil([&] { return !theme.animating(); }));
        QCOMPARE(theme.palette(), to);
        QVERIFY(frames.size() >= 3);
        bool sawInBetween = false;
        for (const AppPalette &frame : frames) {
            // Each channel moves one way, red from 0x50 up to 0xFF and green from 0x94 down to
            // 0x57, and must not overshoot.
            QVERIFY(between(frame.brand().rgba(), from.brand().rgba(), to.brand().rgba()));
            // A frame that is neither end proves a gradual change, which the number of signals
            // alone would not.
            sawInBetween = sawInBetween || (frame != from && frame != to);
        }
        QVERIFY(sawInBetween);
    }

    void aChangeInFlightStartsFromTheShownColours()
    {
        Theme theme(nullptr);
        // Ten seconds are far more than the waits below need, so the animation is still running
        // when the mode turns back.
        theme.setAnimationDuration(10000);
        theme.setMode(AppThemeMode::Dark);
        QVERIFY(KelvuTest::waitUntil([&] { return theme.palette() != paletteOf(0xFF5094B2, false); }));
        QTest::qWait(30);
        const AppPalette shown = theme.palette();

        theme.setMode(AppThemeMode::Light);
        // The way back begins where the colours stand, not at the dark end.
        QVERIFY(between(theme.palette().card().rgba(), shown.card().rgba(), 0xFFFFFFFF));
        QVERIFY(theme.palette().card().rgba() != 0xFF1C1F26);
        // A duration of 0 has to take the place of the running animation too, so the next palette
        // is there at once.
        theme.setAnimationDuration(0);
        theme.setSeed(QColor::fromRgba(0xFF009688));
        QCOMPARE(theme.palette(), paletteOf(0xFF009688, false));
    }

    void theDefaultAnimationLasts200ms()
    {
        Theme theme(nullptr);
        QCOMPARE(theme.animationDuration(), 200);
    }

    // Pages reach the theme, its modes and the preferences through the QML module.
    void qmlReadsTheSingletons()
    {
        // Saved before the component exists, since its bindings read the values while it is
        // created.
        UserPreferences::saveDanmakuSize(33.0);
        // Other tests do not touch the shared instance, and what is set on it outlasts this one.
        Theme::instance()->setAnimationDuration(0);
        Theme::instance()->setMode(AppThemeMode::Light);
        // Engine, component and probe are destroyed in reverse order, so the engine outlives what
        // it made.
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Kelvu\nQtObject {\n"
                          "  property color brand: Theme.palette.brand\n"
                          "  property color accent: Theme.palette.accent\n"
                          "  property color primary: Theme.colorScheme.primary\n"
                          "  property bool dark: Theme.dark\n"
                          "  property int darkMode: AppThemeMode.Dark\n"
                          "  property int cardLayout: ProfileEntryLayout.Card\n"
                          "  property real danmakuSize: UserPreferences.loadDanmakuSize()\n"
                          "  property real opacity: ThemeSettings.loadBackgroundOpacity()\n"
                          "  function darken() { Theme.mode = AppThemeMode.Dark; }\n"
                          "}\n",
                          QUrl(QStringLiteral("qrc:/theme_probe.qml")));
        std::unique_ptr<QObject> probe(component.create());
        QVERIFY2(probe, qPrintable(component.errorString()));
        QCOMPARE(rgb(probe->property("brand").value<QColor>()), 0xFF5094B2u);
        QCOMPARE(rgb(probe->property("accent").value<QColor>()), 0xFFF425D7u);
        QCOMPARE(probe->property("primary").value<QColor>(), Theme::instance()->colorScheme().primary);
        // Enumerators reach QML as plain numbers, so these two checks pin their values.
        QCOMPARE(probe->property("darkMode").toInt(), 2);
        QCOMPARE(probe->property("cardLayout").toInt(), 1);
        QCOMPARE(probe->property("danmakuSize").toDouble(), 33.0);
        // The folders were emptied and no opacity was saved, so this is the default.
        QCOMPARE(probe->property("opacity").toDouble(), 0.35);

        // The assignment in QML reaches the C++ instance, whose change makes the bindings on dark
        // and accent evaluate again.
        QVERIFY(QMetaObject::invokeMethod(probe.get(), "darken"));
        QCOMPARE(Theme::instance()->mode(), AppThemeMode::Dark);
        QCOMPARE(probe->property("dark").toBool(), true);
        QCOMPARE(rgb(probe->property("accent").value<QColor>()), 0xFFF547DDu);
    }
};

KELVU_GUI_TEST_MAIN(TestTheme)
#include "tst_theme.moc"
