#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

enum class Brightness { Light, Dark };

// The client's eight colours, derived from the theme seed. Every page reads them through Theme.palette.
class AppPalette
{
    Q_GADGET
    QML_VALUE_TYPE(appPalette)
    Q_PROPERTY(QColor brand READ brand CONSTANT)
    Q_PROPERTY(QColor accent READ accent CONSTANT)
    Q_PROPERTY(QColor card READ card CONSTANT)
    Q_PROPERTY(QColor ink READ ink CONSTANT)
    Q_PROPERTY(QColor muted READ muted CONSTANT)
    Q_PROPERTY(QColor softFill READ softFill CONSTANT)
    Q_PROPERTY(QColor canvas READ canvas CONSTANT)
    Q_PROPERTY(QColor outline READ outline CONSTANT)

public:
    // The fallback: the light palette of the default seed with a pink accent.
    AppPalette();
    AppPalette(QRgb brand, QRgb accent, QRgb card, QRgb ink, QRgb muted, QRgb softFill, QRgb canvas, QRgb outline);

    static AppPalette fallback() { return AppPalette(); }
    static AppPalette fromSeed(QRgb seed, Brightness brightness);

    QColor brand() const { return QColor::fromRgba(m_brand); }
    QColor accent() const { return QColor::fromRgba(m_accent); }
    QColor card() const { return QColor::fromRgba(m_card); }
    QColor ink() const { return QColor::fromRgba(m_ink); }
    QColor muted() const { return QColor::fromRgba(m_muted); }
    QColor softFill() const { return QColor::fromRgba(m_softFill); }
    QColor canvas() const { return QColor::fromRgba(m_canvas); }
    QColor outline() const { return QColor::fromRgba(m_outline); }

    // Each colour interpolated channel by channel; without another palette, this one unchanged.
    AppPalette lerp(const AppPalette *other, double t) const;
    AppPalette lerp(const AppPalette &other, double t) const { return lerp(&other, t); }

    friend bool operator==(const AppPalette &, const AppPalette &) = default;

private:
    QRgb m_brand;
    QRgb m_accent;
    QRgb m_card;
    QRgb m_ink;
    QRgb m_muted;
    QRgb m_softFill;
    QRgb m_canvas;
    QRgb m_outline;
};

inline AppPalette appPaletteFromSeed(QRgb seed, Brightness brightness)
{
    return AppPalette::fromSeed(seed, brightness);
}

namespace ColorMath {

// The seed of a fresh install.
inline constexpr QRgb defaultSeed = 0xFF5094B2;

// Hue in degrees 0..360; a grey has hue 0.
double hue(QRgb color);
// The standard HSL formula, channels rounded to the nearest 8-bit value; the alpha is taken as it is.
QRgb fromHsl(int alpha, double hue, double saturation, double lightness);
QRgb lerp(QRgb from, QRgb to, double t);

} // namespace ColorMath
