#pragma once

#include "core/theme/app_palette.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The tonal colour scheme of the controls, generated from the seed: each role is the seed's hue at a fixed
// perceptual lightness (CIE L*) with the chroma of its family, as in Material 3's tonal palettes.
struct AppColorScheme
{
    Q_GADGET
    QML_VALUE_TYPE(appColorScheme)
    Q_PROPERTY(QColor primary MEMBER primary CONSTANT)
    Q_PROPERTY(QColor onPrimary MEMBER onPrimary CONSTANT)
    Q_PROPERTY(QColor primaryContainer MEMBER primaryContainer CONSTANT)
    Q_PROPERTY(QColor onPrimaryContainer MEMBER onPrimaryContainer CONSTANT)
    Q_PROPERTY(QColor secondary MEMBER secondary CONSTANT)
    Q_PROPERTY(QColor onSecondary MEMBER onSecondary CONSTANT)
    Q_PROPERTY(QColor secondaryContainer MEMBER secondaryContainer CONSTANT)
    Q_PROPERTY(QColor onSecondaryContainer MEMBER onSecondaryContainer CONSTANT)
    Q_PROPERTY(QColor error MEMBER error CONSTANT)
    Q_PROPERTY(QColor onError MEMBER onError CONSTANT)
    Q_PROPERTY(QColor errorContainer MEMBER errorContainer CONSTANT)
    Q_PROPERTY(QColor onErrorContainer MEMBER onErrorContainer CONSTANT)
    Q_PROPERTY(QColor surface MEMBER surface CONSTANT)
    Q_PROPERTY(QColor onSurface MEMBER onSurface CONSTANT)
    Q_PROPERTY(QColor surfaceVariant MEMBER surfaceVariant CONSTANT)
    Q_PROPERTY(QColor onSurfaceVariant MEMBER onSurfaceVariant CONSTANT)
    Q_PROPERTY(QColor outline MEMBER outline CONSTANT)
    Q_PROPERTY(QColor outlineVariant MEMBER outlineVariant CONSTANT)

public:
    QColor primary, onPrimary, primaryContainer, onPrimaryContainer;
    QColor secondary, onSecondary, secondaryContainer, onSecondaryContainer;
    QColor error, onError, errorContainer, onErrorContainer;
    QColor surface, onSurface, surfaceVariant, onSurfaceVariant;
    QColor outline, outlineVariant;

    static AppColorScheme fromSeed(QRgb seed, Brightness brightness);
    AppColorScheme lerp(const AppColorScheme &other, double t) const;

    friend bool operator==(const AppColorScheme &, const AppColorScheme &) = default;
};

namespace ColorMath {

// CIE L*a*b* (D65) lightness, chroma and hue angle of an sRGB colour.
struct Lch
{
    double lightness;
    double chroma;
    double hue;
};
Lch toLch(QRgb color);
// The colour of that hue at the given L*, its chroma reduced as far as sRGB requires; opaque.
QRgb tone(double hue, double chroma, double lightness);

} // namespace ColorMath
