/*
 * Turns a seed colour into the scheme's eighteen roles. fromSeed takes the seed and the error
 * colour apart into lightness, chroma and hue, builds five tonal palettes from them, and reads
 * each role at a fixed lightness. Each such read goes through ColorMath::tone, which converts back
 * to sRGB and lowers the chroma until the colour fits. lerp works on two finished schemes and does
 * not go back to the seed.
 */
#include "core/theme/app_color_scheme.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The D65 white point scaled to Y = 1, which is why y is never divided or multiplied by a white
// value. toLch divides by these and fromLch multiplies, so both must use the same numbers.
constexpr double whiteX = 0.95047;
constexpr double whiteZ = 1.08883;
// Where the cube root gives way to a straight line near black. labF compares its input with the
// cube of this, labFInverse with the value itself, so the two stay inverse to each other.
constexpr double epsilon = 6.0 / 29.0;

// Material's baseline error colour: its hue and chroma stay the same whatever the seed.
constexpr QRgb baselineError = 0xFFB3261E;

double toLinear(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// A negative input, which a colour outside sRGB produces, takes the linear branch. It therefore
// stays negative for inGamut to notice, and pow never gets a negative base.
double toGamma(double c)
{
    return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
}

double labF(double t)
{
    return t > epsilon * epsilon * epsilon ? std::cbrt(t) : t / (3.0 * epsilon * epsilon) + 4.0 / 29.0;
}

double labFInverse(double t)
{
    return t > epsilon ? t * t * t : 3.0 * epsilon * epsilon * (t - 4.0 / 29.0);
}

struct Rgb
{
    double r, g, b;
    bool inGamut() const
    {
        // Absorbs floating-point noise at the edges of the range; channel() clamps what is left
        // over.
        constexpr double slack = 1e-9;
        return r >= -slack && r <= 1 + slack && g >= -slack && g <= 1 + slack && b >= -slack && b <= 1 + slack;
    }
};

// The inverse of toLch, without any clamping, so the result may lie outside 0..1. With lightness
// 40 and chroma 0, fy is 56 / 116 = 0.483, y is 0.1125, and each channel comes out near 0.37, the
// grey 94 of 255.
Rgb fromLch(double lightness, double chroma, double hue)
{
    const double radians = hue * std::numbers::pi / 180.0;
    const double fy = (lightness + 16.0) / 116.0;
    const double fx = fy + chroma * std::cos(radians) / 500.0;
    const double fz = fy - chroma * std::sin(radians) / 200.0;
    const double x = whiteX * labFInverse(fx);
    const double y = labFInverse(fy);
    const double z = whiteZ * labFInverse(fz);
    return {toGamma(3.2404542 * x - 1.5371385 * y - 0.4985314 * z),
            toGamma(-0.9692660 * x + 1.8760108 * y + 0.0415560 * z),
            toGamma(0.0556434 * x - 0.2040259 * y + 1.0572252 * z)};
}

int channel(double unit)
{
    return std::clamp(int(std::lround(unit * 255.0)), 0, 255);
}

// One family of the scheme: a hue and a chroma, read at the tones the roles ask for.
struct TonalPalette
{
    double hue;
    double chroma;
    QColor at(double lightness) const { return QColor::fromRgba(ColorMath::tone(hue, chroma, lightness)); }
};

} // namespace

namespace ColorMath {

Lch toLch(QRgb color)
{
    const double r = toLinear(qRed(color) / 255.0);
    const double g = toLinear(qGreen(color) / 255.0);
    const double b = toLinear(qBlue(color) / 255.0);
    const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / whiteX;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / whiteZ;
    const double a = 500.0 * (labF(x) - labF(y));
    const double bb = 200.0 * (labF(y) - labF(z));
    // atan2 gives -180..180 degrees; negative angles are moved up by a full turn. For a grey the
    // angle is mere rounding noise, but its chroma is then close to 0, so the hue hardly shows.
    double hue = std::atan2(bb, a) * 180.0 / std::numbers::pi;
    if (hue < 0)
        hue += 360.0;
    return {116.0 * labF(y) - 16.0, std::hypot(a, bb), hue};
}

QRgb tone(double hue, double chroma, double lightness)
{
    Rgb rgb = fromLch(lightness, chroma, hue);
    if (!rgb.inGamut()) {
        double low = 0.0;
        double high = chroma;
        // The grey of this lightness is the starting answer and stays so if no candidate fits. At
        // lightness 100 it is white, whatever the hue.
        rgb = fromLch(lightness, 0.0, hue);
        // Bisects the chroma: low is the largest value known to fit, high one that does not, and
        // rgb follows low. Forty halvings shrink a range of 100 to about 1e-10, far finer than an
        // 8-bit step.
        for (int step = 0; step < 40; ++step) {
            const double middle = (low + high) / 2.0;
            const Rgb candidate = fromLch(lightness, middle, hue);
            if (candidate.inGamut()) {
                low = middle;
                rgb = candidate;
            } else {
                high = middle;
            }
        }
    }
    return qRgb(channel(rgb.r), channel(rgb.g), channel(rgb.b));
}

} // namespace ColorMath

AppColorScheme AppColorScheme::fromSeed(QRgb seed, Brightness brightness)
{
    const ColorMath::Lch lch = ColorMath::toLch(seed);
    const ColorMath::Lch errorLch = ColorMath::toLch(baselineError);
    const TonalPalette primaryTones{lch.hue, lch.chroma};
    // min only caps the chroma and never raises it, so a dull seed gives dull families. A seed of
    // chroma 10 keeps 10 here, 4 for the neutral tones and 8 for the neutral variant.
    const TonalPalette secondaryTones{lch.hue, std::min(lch.chroma, 16.0)};
    const TonalPalette neutralTones{lch.hue, std::min(lch.chroma, 4.0)};
    const TonalPalette neutralVariantTones{lch.hue, std::min(lch.chroma, 8.0)};
    const TonalPalette errorTones{errorLch.hue, errorLch.chroma};

    AppColorScheme s;
    // In both branches a role and its "on" partner lie at least 50 lightness units apart, which
    // keeps text readable for any seed hue. Keep that distance when changing a tone.
    if (brightness == Brightness::Dark) {
        s.primary = primaryTones.at(80), s.onPrimary = primaryTones.at(20);
        s.primaryContainer = primaryTones.at(30), s.onPrimaryContainer = primaryTones.at(90);
        s.secondary = secondaryTones.at(80), s.onSecondary = secondaryTones.at(20);
        s.secondaryContainer = secondaryTones.at(30), s.onSecondaryContainer = secondaryTones.at(90);
        s.error = errorTones.at(80), s.onError = errorTones.at(20);
        s.errorContainer = errorTones.at(30), s.onErrorContainer = errorTones.at(90);
        s.surface = neutralTones.at(6), s.onSurface = neutralTones.at(90);
        s.surfaceVariant = neutralVariantTones.at(30), s.onSurfaceVariant = neutralVariantTones.at(80);
        s.outline = neutralVariantTones.at(60), s.outlineVariant = neutralVariantTones.at(30);
    } else {
        s.primary = primaryTones.at(40), s.onPrimary = primaryTones.at(100);
        s.primaryContainer = primaryTones.at(90), s.onPrimaryContainer = primaryTones.at(10);
        s.secondary = secondaryTones.at(40), s.onSecondary = secondaryTones.at(100);
        s.secondaryContainer = secondaryTones.at(90), s.onSecondaryContainer = secondaryTones.at(10);
        s.error = errorTones.at(40), s.onError = errorTones.at(100);
        s.errorContainer = errorTones.at(90), s.onErrorContainer = errorTones.at(10);
        s.surface = neutralTones.at(98), s.onSurface = neutralTones.at(10);
        s.surfaceVariant = neutralVariantTones.at(90), s.onSurfaceVariant = neutralVariantTones.at(30);
        s.outline = neutralVariantTones.at(50), s.outlineVariant = neutralVariantTones.at(80);
    }
    return s;
}

AppColorScheme AppColorScheme::lerp(const AppColorScheme &other, double t) const
{
    const auto mix = [t](const QColor &a, const QColor &b) {
        return QColor::fromRgba(ColorMath::lerp(a.rgba(), b.rgba(), t));
    };
    AppColorScheme s;
    // Every role must be listed here: one added to the struct but not to this table would stay an
    // invalid QColor in the blended scheme.
    QColor AppColorScheme::*const roles[] = {
        &AppColorScheme::primary,          &AppColorScheme::onPrimary,
        &AppColorScheme::primaryContainer, &AppColorScheme::onPrimaryContainer,
        &AppColorScheme::secondary,        &AppColorScheme::onSecondary,
        &AppColorScheme::secondaryContainer, &AppColorScheme::onSecondaryContainer,
        &AppColorScheme::error,            &AppColorScheme::onError,
        &AppColorScheme::errorContainer,   &AppColorScheme::onErrorContainer,
        &AppColorScheme::surface,          &AppColorScheme::onSurface,
        &AppColorScheme::surfaceVariant,   &AppColorScheme::onSurfaceVariant,
        &AppColorScheme::outline,          &AppColorScheme::outlineVariant,
    };
    for (QColor AppColorScheme::*role : roles)
        s.*role = mix(this->*role, other.*role);
    return s;
}
