/*
 * Checks the palette and the colour scheme derived from a seed colour, in light and dark, and the
 * blending between two of them. Palette cases compare packed 0xAARRGGBB values exactly against
 * tables, while scheme cases measure lightness, hue and contrast within tolerances. Qt Test calls
 * a function once for each row that its _data partner adds, and QTEST looks the expected value up
 * by the name of its column.
 */
#include "core/theme/app_color_scheme.h"
#include "core/theme/app_palette.h"
#include "support/test_main.h"

namespace {

using Rgb = quint32;

// Packs a colour into one number, so that a comparison covers alpha too and ignores how the QColor
// stores its channels.
Rgb rgb(const QColor &color)
{
    return color.rgba();
}

// Contrast ratio of two colours as the accessibility guidelines define it.
double contrast(const QColor &a, const QColor &b)
{
    // Undoes the sRGB curve of each channel in 0..1, then weighs the three by how bright they
    // look; alpha plays no part.
    const auto luminance = [](const QColor &c) {
        const auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double la = luminance(a) + 0.05;
    const double lb = luminance(b) + 0.05;
    // The lighter colour goes on top, so the order of the arguments does not matter. White on
    // black gives 1.05 / 0.05 = 21, and equal colours give 1.
    return std::max(la, lb) / std::min(la, lb);
}

// Degrees between two hues the short way round the circle: for 350 and 10 the difference is 340,
// and 360 - 340 leaves 20.
double hueDistance(double a, double b)
{
    const double d = std::fmod(std::abs(a - b), 360.0);
    return std::min(d, 360.0 - d);
}

} // namespace

class TestAppPalette : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Reference values from an independent HSL implementation.
    void accentFromSeed_data()
    {
        QTest::addColumn<Rgb>("seed");
        QTest::addColumn<Rgb>("light");
        QTest::addColumn<Rgb>("dark");
        // The accent's hue lies 110 degrees past the seed's, at a saturation near 0.9 and a
        // lightness of about 0.55 in light and 0.62 in dark. This seed has hue 198.4, and 0xF425D7
        // lies at 308.4.
        QTest::newRow("default seed") << Rgb(0xFF5094B2) << Rgb(0xFFF425D7) << Rgb(0xFFF547DD);
        // Grey, black and white have no hue of their own and count as hue 0, so they share the
        // accent of pure red.
        QTest::newRow("grey: hue 0") << Rgb(0xFF808080) << Rgb(0xFF47F425) << Rgb(0xFF64F547);
        QTest::newRow("black") << Rgb(0xFF000000) << Rgb(0xFF47F425) << Rgb(0xFF64F547);
        QTest::newRow("white") << Rgb(0xFFFFFFFF) << Rgb(0xFF47F425) << Rgb(0xFF64F547);
        QTest::newRow("red") << Rgb(0xFFFF0000) << Rgb(0xFF47F425) << Rgb(0xFF64F547);
        QTest::newRow("green") << Rgb(0xFF00FF00) << Rgb(0xFF2547F4) << Rgb(0xFF4764F5);
        QTest::newRow("blue") << Rgb(0xFF0000FF) << Rgb(0xFFF42547) << Rgb(0xFFF54764);
        QTest::newRow("indigo") << Rgb(0xFF3F51B5) << Rgb(0xFFF42567) << Rgb(0xFFF5477F);
        // Hue 339.6 plus 110 is 449.6, which comes back into the circle as 89.6.
        QTest::newRow("pink wraps past 360") << Rgb(0xFFE91E63) << Rgb(0xFF8EF425) << Rgb(0xFF9FF547);
        QTest::newRow("alpha kept") << Rgb(0x805094B2) << Rgb(0x80F425D7) << Rgb(0x80F547DD);
        QTest::newRow("transparent") << Rgb(0x00123456) << Rgb(0x00F425AF) << Rgb(0x00F547BB);
    }
    void accentFromSeed()
    {
        QFETCH(Rgb, seed);
        const AppPalette light = appPaletteFromSeed(seed, Brightness::Light);
        const AppPalette dark = appPaletteFromSeed(seed, Brightness::Dark);
        QTEST(rgb(light.accent()), "light");
        QTEST(rgb(dark.accent()), "dark");
        QCOMPARE(rgb(light.brand()), seed);
        QCOMPARE(rgb(dark.brand()), seed);
    }

    void fixedColours_data()
    {
        QTest::addColumn<AppPalette>("palette");
        QTest::addColumn<Rgb>("card");
        QTest::addColumn<Rgb>("ink");
        QTest::addColumn<Rgb>("muted");
        QTest::addColumn<Rgb>("softFill");
        QTest::addColumn<Rgb>("canvas");
        QTest::addColumn<Rgb>("outline");
        QTest::newRow("light") << AppPalette::fromSeed(0xFF009688, Brightness::Light) << Rgb(0xFFFFFFFF)
                               << Rgb(0xFF607D8B) << Rgb(0xFF607D8B) << Rgb(0xFFF4F3F8) << Rgb(0xFFEFEFF7)
                               << Rgb(0xFFDEDDE7);
        QTest::newRow("dark") << AppPalette::fromSeed(0xFF009688, Brightness::Dark) << Rgb(0xFF1C1F26)
                              << Rgb(0xFFE7EBF0) << Rgb(0xFF9AA4AF) << Rgb(0xFF262A33) << Rgb(0xFF22252D)
                              << Rgb(0xFF2E323B);
        // The fallback has another brand than the light row's seed, yet these six colours are the
        // same.
        QTest::newRow("fallback") << AppPalette::fallback() << Rgb(0xFFFFFFFF) << Rgb(0xFF607D8B)
                                  << Rgb(0xFF607D8B) << Rgb(0xFFF4F3F8) << Rgb(0xFFEFEFF7) << Rgb(0xFFDEDDE7);
    }
    void fixedColours()
    {
        QFETCH(AppPalette, palette);
        QTEST(rgb(palette.card()), "card");
        QTEST(rgb(palette.ink()), "ink");
        QTEST(rgb(palette.muted()), "muted");
        QTEST(rgb(palette.softFill()), "softFill");
        QTEST(rgb(palette.canvas()), "canvas");
        QTEST(rgb(palette.outline()), "outline");
    }

    void fallbackIsTheDefaultLightPaletteWithAPinkAccent()
    {
        const AppPalette fallback = AppPalette::fallback();
        QCOMPARE(rgb(fallback.brand()), Rgb(0xFF5094B2));
        QCOMPARE(rgb(fallback.accent()), Rgb(0xFFE91E63));
        const AppPalette light = AppPalette::fromSeed(0xFF5094B2, Brightness::Light);
        // Rebuilds the fallback from the light palette with just the accent replaced. The
        // arguments are eight plain numbers, so a swapped pair would compile; their order has to
        // be kept by hand.
        QCOMPARE(AppPalette(rgb(light.brand()), 0xFFE91E63, rgb(light.card()), rgb(light.ink()), rgb(light.muted()),
                            rgb(light.softFill()), rgb(light.canvas()), rgb(light.outline())),
                 fallback);
    }

    void lerp_data()
    {
        QTest::addColumn<double>("t");
        QTest::addColumn<Rgb>("card");
        QTest::addColumn<Rgb>("brand");
        // Light card 0xFFFFFFFF to dark card 0xFF1C1F26; brand 0x805094B2 to 0xFF000000.
        QTest::newRow("start") << 0.0 << Rgb(0xFFFFFFFF) << Rgb(0x805094B2);
        QTest::newRow("end") << 1.0 << Rgb(0xFF1C1F26) << Rgb(0xFF000000);
        // Card red goes from 255 to 28, and 141.5 rounds up to 142, 0x8E. Brand alpha goes from
        // 128 to 255 and 191.5 becomes 192, 0xC0; brand red is half of 80, 0x28, so colours are
        // mixed without being multiplied by alpha.
        QTest::newRow("middle, rounded") << 0.5 << Rgb(0xFF8E8F93) << Rgb(0xC0284A59);
        QTest::newRow("a quarter") << 0.25 << Rgb(0xFFC6C7C9) << Rgb(0xA03C6F86);
    }
    void lerp()
    {
        QFETCH(double, t);
        const AppPalette from = AppPalette::fromSeed(0x805094B2, Brightness::Light);
        const AppPalette to = AppPalette::fromSeed(0xFF000000, Brightness::Dark);
        const AppPalette mixed = from.lerp(to, t);
        QTEST(rgb(mixed.card()), "card");
        QTEST(rgb(mixed.brand()), "brand");
    }

    void lerpWithoutAnotherPaletteIsItself()
    {
        const AppPalette palette = AppPalette::fromSeed(0xFF3F51B5, Brightness::Dark);
        // With null for the other palette there is nothing to move towards, so t has no effect.
        QCOMPARE(palette.lerp(nullptr, 0.7), palette);
    }

    void schemeRolesSitAtTheirTones_data()
    {
        QTest::addColumn<Rgb>("seed");
        QTest::newRow("default seed") << Rgb(0xFF5094B2);
        QTest::newRow("deep orange") << Rgb(0xFFFF5722);
        QTest::newRow("lime") << Rgb(0xFFCDDC39);
        QTest::newRow("blue grey") << Rgb(0xFF607D8B);
        QTest::newRow("saturated blue") << Rgb(0xFF0000FF);
    }
    void schemeRolesSitAtTheirTones()
    {
        QFETCH(Rgb, seed);
        const AppColorScheme light = AppColorScheme::fromSeed(seed, Brightness::Light);
        const AppColorScheme dark = AppColorScheme::fromSeed(seed, Brightness::Dark);
        const auto lightness = [](const QColor &c) { return ColorMath::toLch(c.rgba()).lightness; };
        // Rounding to 8 bits moves L* by well under one unit.
        QVERIFY(std::abs(lightness(light.primary) - 40) < 1);
        QVERIFY(std::abs(lightness(dark.primary) - 80) < 1);
        QVERIFY(std::abs(lightness(light.surface) - 98) < 1);
        QVERIFY(std::abs(lightness(dark.surface) - 6) < 1);
        // Compared round the circle, so that a hue just past 0 still counts as near a seed just
        // below 360.
        QVERIFY(hueDistance(ColorMath::toLch(light.primary.rgba()).hue, ColorMath::toLch(seed).hue) < 4);
        // Text on its role stays readable in both brightnesses.
        for (const AppColorScheme &s : {light, dark}) {
            // 4.5 to 1 is the WCAG AA minimum for text of normal size.
            QVERIFY2(contrast(s.primary, s.onPrimary) >= 4.5, qPrintable(s.primary.name()));
            QVERIFY(contrast(s.primaryContainer, s.onPrimaryContainer) >= 4.5);
            QVERIFY(contrast(s.error, s.onError) >= 4.5);
            QVERIFY(contrast(s.surface, s.onSurface) >= 4.5);
            QVERIFY(contrast(s.surfaceVariant, s.onSurfaceVariant) >= 4.5);
        }
        // The error role does not follow the seed.
        QCOMPARE(light.error, AppColorScheme::fromSeed(0xFF00FF00, Brightness::Light).error);
    }

    void greySeedGivesAGreyScheme()
    {
        const AppColorScheme scheme = AppColorScheme::fromSeed(0xFF808080, Brightness::Light);
        for (const QColor &c : {scheme.primary, scheme.secondaryContainer, scheme.surface, scheme.outline}) {
            // Rounding to 8 bits may part neighbouring channels by 1, so exact equality would be
            // too strict.
            QVERIFY2(std::abs(c.red() - c.green()) <= 1 && std::abs(c.green() - c.blue()) <= 1,
                     qPrintable(c.name()));
        }
    }

    void schemeLerpEnds()
    {
        const AppColorScheme a = AppColorScheme::fromSeed(0xFF5094B2, Brightness::Light);
        const AppColorScheme b = AppColorScheme::fromSeed(0xFFFF5722, Brightness::Dark);
        // Both ends have to come back exactly, without a rounding error, though the schemes differ
        // in seed and brightness.
        QCOMPARE(a.lerp(b, 0.0), a);
        QCOMPARE(a.lerp(b, 1.0), b);
    }
};

KELVU_TEST_MAIN(TestAppPalette)
#include "tst_app_palette.moc"
