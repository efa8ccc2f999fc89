/*
 * Holds the root view's seed, mode, background image and opacity, and passes seed and mode on to
 * the theme. Both ways in, start() with the stored values and the public setters, go through the
 * keep functions, which signal a property only when it differs. Only the setters save, so loading
 * writes nothing back.
 */
#include "app/shell/kelvu_app_state.h"

#include "core/network/image_network.h"
#include "core/theme/app_palette.h"
#include "core/theme/theme.h"
#include "core/theme/theme_settings.h"

#include <QQmlEngine>
#include <algorithm>
#include <cmath>

KelvuAppState::KelvuAppState(QObject *parent)
    : QObject(parent), m_theme(Theme::instance()), m_seed(QColor::fromRgba(ColorMath::defaultSeed)),
      m_backgroundOpacity(ThemeSettings::defaultBackgroundOpacity)
{
}

void KelvuAppState::setTheme(Theme *theme)
{
    m_theme = theme;
    if (m_theme) {
        m_theme->setSeed(m_seed);
        m_theme->setMode(m_mode);
    }
}

void KelvuAppState::classBegin()
{
    // Before any image of the view asks for its picture.
    ImageNetwork::install(qmlEngine(this));
}

void KelvuAppState::start()
{
    if (m_started)
        return;
    // Set before loading, so a handler of the signals below that calls start() again returns at
    // once.
    m_started = true;
    keepSeed(ThemeSettings::load());
    keepMode(ThemeSettings::loadMode());
    keepBackgroundImage(ThemeSettings::loadBackgroundImage());
    keepBackgroundOpacity(ThemeSettings::loadBackgroundOpacity());
    // Comes after seed and mode, so that it covers both changes.
    if (m_theme)
        m_theme->settle();
}

void KelvuAppState::setSeed(const QColor &seed)
{
    keepSeed(seed);
    ThemeSettings::save(seed);
}

void KelvuAppState::setMode(AppThemeMode mode)
{
    keepMode(mode);
    ThemeSettings::saveMode(mode);
}

void KelvuAppState::setBackgroundImage(const QString &path)
{
    keepBackgroundImage(path);
    ThemeSettings::saveBackgroundImage(path);
}

void KelvuAppState::setBackgroundOpacity(double opacity)
{
    // A slider never gives NaN; should anything else, the shown value stays.
    if (std::isnan(opacity))
        return;
    // 1.4 becomes 1.0 here; NaN would pass through std::clamp unchanged.
    const double clamped = std::clamp(opacity, 0.0, 1.0);
    keepBackgroundOpacity(clamped);
    ThemeSettings::saveBackgroundOpacity(clamped);
}

void KelvuAppState::keepSeed(const QColor &seed)
{
    // The theme is told before the comparison: a stored seed equal to the default changes nothing
    // here, yet the constructor has not handed it to the theme.
    if (m_theme)
        m_theme->setSeed(seed);
    // Compared as 8-bit RGBA, since QColor's own equality also tells apart the same colour in
    // different specs.
    if (seed.rgba() == m_seed.rgba())
        return;
    m_seed = seed;
    Q_EMIT seedChanged();
}

void KelvuAppState::keepMode(AppThemeMode mode)
{
    if (m_theme)
        m_theme->setMode(mode);
    if (mode == m_mode)
        return;
    m_mode = mode;
    Q_EMIT modeChanged();
}

void KelvuAppState::keepBackgroundImage(const QString &path)
{
    if (path == m_backgroundImage)
        return;
    m_backgroundImage = path;
    Q_EMIT backgroundImageChanged();
}

void KelvuAppState::keepBackgroundOpacity(double opacity)
{
    if (opacity == m_backgroundOpacity)
        return;
    m_backgroundOpacity = opacity;
    Q_EMIT backgroundOpacityChanged();
}
