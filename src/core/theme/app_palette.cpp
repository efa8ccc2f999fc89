/*
 * Derives the client's palette from a seed and blends palettes. The brand is the seed itself, the
 * accent is its hue turned by 110 degrees, and the other six colours are fixed for each
 * brightness. ColorMath::hue and fromHsl serve that turn, while ColorMath::lerp does the channel
 * arithmetic for the blend.
 */
#include "core/theme/app_palette.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr QRgb materialPink500 = 0xFFE91E63;
constexpr QRgb materialBlueGrey500 = 0xFF607D8B;

int channel(double unit)
{
    return std::clamp(int(std::lround(unit * 255.0)), 0, 255);
}
} // namespace

namespace ColorMath {

double hue(QRgb color)
{
    const double r = qRed(color) / 255.0;
    const double g = qGreen(color) / 255.0;
    const double b = qBlue(color) / 255.0;
    const double max = std::max({r, g, b});
    const double delta = max - std::min({r, g, b});
    if (delta == 0.0)
        return 0.0;
    double h;
    // The strongest channel picks the third of the colour circle, and the other two shift the hue
    // by up to 60 degrees either way. For 0xFF5094B2 blue leads with delta 98 of 255: (80 - 148) /
    // 98 + 4 = 3.306, or 198.4 degrees. Only the red third can turn out negative.
    if (max == r)
        h = std::fmod((g - b) / delta, 6.0);
    else if (max == g)
        h = (b - r) / delta + 2.0;
    else
        h = (r - g) / delta + 4.0;
    h *= 60.0;
    return h < 0.0 ? h + 360.0 : h;
}

QRgb fromHsl(int alpha, double hue, double saturation, double lightness)
{
    // With saturation 0.9 and lightness 0.55, chroma is 0.9 * 0.9 = 0.81 and match 0.145, so the
    // channels span 0.145 to 0.955. At hue 308.4 the last branch applies and gives red 244, green
    // 37, blue 215.
    const double chroma = (1.0 - std::abs(2.0 * lightness - 1.0)) * saturation;
    const double sector = hue / 60.0;
    const double secondary = chroma * (1.0 - std::abs(std::fmod(sector, 2.0) - 1.0));
    const double match = lightness - chroma / 2.0;
    double r = 0, g = 0, b = 0;
    if (sector < 1)
        r = chroma, g = secondary;
    else if (sector < 2)
        r = secondary, g = chroma;
    else if (sector < 3)
        g = chroma, b = secondary;
    else if (sector < 4)
        g = secondary, b = chroma;
    else if (sector < 5)
        r = secondary, b = chroma;
    else
        r = chroma, b = secondary;
    return qRgba(channel(r + match), channel(g + match), channel(b + match), alpha);
}

QRgb lerp(QRgb from, QRgb to, double t)
{
    // A t outside 0..1 extrapolates and is then clamped to the channel's range.
    const auto mix = [t](int a, int b) { return std::clamp(int(std::lround(a + (b - a) * t)), 0, 255); };
    return qRgba(mix(qRed(from), qRed(to)), mix(qGreen(from), qGreen(to)), mix(qBlue(from), qBlue(to)),
                 mix(qAlpha(from), qAlpha(to)));
}

} // namespace ColorMath

// Apart from the accent, these are the values fromSeed gives for the default seed in light mode;
// change both together.
AppPalette::AppPalette()
    : AppPalette(ColorMath::defaultSeed, materialPink500, 0xFFFFFFFF, materialBlueGrey500, materialBlueGrey500,
                 0xFFF4F3F8, 0xFFEFEFF7, 0xFFDEDDE7)
{
}

AppPalette::AppPalette(QRgb brand, QRgb accent, QRgb card, QRgb ink, QRgb muted, QRgb softFill, QRgb canvas,
                       QRgb outline)
    : m_brand(brand), m_accent(accent), m_card(card), m_ink(ink), m_muted(muted), m_softFill(softFill),
      m_canvas(canvas), m_outline(outline)
{
}

AppPalette AppPalette::fromSeed(QRgb seed, Brightness brightness)
{
    // hue() is never negative, so neither is the turned hue.
    const double hue = std::fmod(ColorMath::hue(seed) + 110.0, 360.0);
    const bool dark = brightness == Brightness::Dark;
    // The accent inherits the seed's alpha and is lighter on dark pages.
    const QRgb accent = ColorMath::fromHsl(qAlpha(seed), hue, 0.9, dark ? 0.62 : 0.55);
    if (dark)
        return AppPalette(seed, accent, 0xFF1C1F26, 0xFFE7EBF0, 0xFF9AA4AF, 0xFF262A33, 0xFF22252D, 0xFF2E323B);
    return AppPalette(seed, accent, 0xFFFFFFFF, materialBlueGrey500, materialBlueGrey500, 0xFFF4F3F8, 0xFFEFEFF7,
                      0xFFDEDDE7);
}

AppPalette AppPalette::lerp(const AppPalette *other, double t) const
{
    if (!other)
        return *this;
    using ColorMath::lerp;
    // Without the using declaration the name lerp would find the member functions here, not the
    // channel blend.
    return AppPalette(lerp(m_brand, other->m_brand, t), lerp(m_accent, other->m_accent, t),
                      lerp(m_card, other->m_card, t), lerp(m_ink, other->m_ink, t), lerp(m_muted, other->m_muted, t),
                      lerp(m_softFill, other->m_softFill, t), lerp(m_canvas, other->m_canvas, t),
                      lerp(m_outline, other->m_outline, t));
}
