/*
 * Turns a seed, a mode and the desktop's brightness into one set of colours and fades the shown
 * set towards it. A changed input is stored, announced by its own signal and handed to retarget(),
 * which works out the target and either jumps there or starts the animation. Animation ticks write
 * m_shown, which the colour getters read; m_from and m_to are the two ends of the fade. The shared
 * instance also takes its brightness from a DesktopColorScheme.
 */
#include "core/theme/theme.h"

#include "core/theme/desktop_color_scheme.h"

#include <QJSEngine>
#include <algorithm>

Theme::Colors Theme::Colors::of(QRgb seed, Brightness brightness)
{
    const bool isDark = brightness == Brightness::Dark;
    return {AppPalette::fromSeed(seed, brightness), AppColorScheme::fromSeed(seed, brightness),
            isDark ? QRgb(0xFF121419) : QRgb(0xFFFAFAFF)};
}

Theme::Colors Theme::Colors::lerp(const Colors &other, double t) const
{
    return {palette.lerp(other.palette, t), scheme.lerp(other.scheme, t),
            ColorMath::lerp(pageBackground, other.pageBackground, t)};
}

Theme::Theme(QObject *parent) : QObject(parent), m_seed(ColorMath::defaultSeed)
{
    // All three sets start equal, so the light default theme counts as settled until an input
    // changes.
    m_to = m_from = m_shown = Colors::of(m_seed, Brightness::Light);
    // Linear, like the toolkit's own theme animation.
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &progress) {
        m_shown = m_from.lerp(m_to, progress.toDouble());
        Q_EMIT colorsChanged();
    });
    // Runs when the fade reaches its end, not when stop() cuts it short. It lands exactly on m_to
    // should the last mix differ by rounding, and signals only then.
    connect(&m_animation, &QVariantAnimation::finished, this, [this] {
        if (m_shown.palette == m_to.palette && m_shown.scheme == m_to.scheme
            && m_shown.pageBackground == m_to.pageBackground)
            return;
        m_shown = m_to;
        Q_EMIT colorsChanged();
    });
}

Theme *Theme::instance()
{
    static Theme *theme = [] {
        auto *created = new Theme(nullptr);
        auto *desktop = new DesktopColorScheme(created);
        created->setSystemDark(desktop->prefersDark());
        connect(desktop, &DesktopColorScheme::prefersDarkChanged, created,
                [created, desktop] { created->setSystemDark(desktop->prefersDark()); });
        // The first frame comes after the answer, in the desktop's appearance rather than a fade to it.
        connect(desktop, &DesktopColorScheme::readAnswered, created, &Theme::settle);
        return created;
    }();
    return theme;
}

Theme *Theme::create(QQmlEngine *, QJSEngine *)
{
    Theme *theme = instance();
    // The engine would otherwise take ownership and delete an object that instance() keeps handing
    // out.
    QJSEngine::setObjectOwnership(theme, QJSEngine::CppOwnership);
    return theme;
}

bool Theme::dark() const
{
    switch (m_mode) {
    case AppThemeMode::Dark:
        return true;
    case AppThemeMode::Light:
        return false;
    case AppThemeMode::System:
        break;
    }
    return m_systemDark;
}

void Theme::setSeed(const QColor &seed)
{
    const QRgb value = seed.rgba();
    if (value == m_seed)
        return;
    const bool wasDark = dark();
    m_seed = value;
    Q_EMIT seedChanged();
    retarget(wasDark);
}

void Theme::setMode(AppThemeMode mode)
{
    if (mode == m_mode)
        return;
    const bool wasDark = dark();
    m_mode = mode;
    Q_EMIT modeChanged();
    retarget(wasDark);
}

void Theme::setSystemDark(bool isDark)
{
    if (isDark == m_systemDark)
        return;
    // Read before the write, so that retarget() can compare. In Dark mode a desktop change leaves
    // dark() true, and darkChanged stays silent.
    const bool wasDark = dark();
    m_systemDark = isDark;
    Q_EMIT systemDarkChanged();
    retarget(wasDark);
}

// A negative duration counts as 0, which turns the fade off. A fade under way keeps the duration
// it started with.
void Theme::setAnimationDuration(int msecs)
{
    msecs = std::max(0, msecs);
    if (msecs == m_animationDuration)
        return;
    m_animationDuration = msecs;
    Q_EMIT animationDurationChanged();
}

void Theme::settle()
{
    if (!animating())
        return;
    m_animation.stop();
    m_shown = m_to;
    Q_EMIT colorsChanged();
}

void Theme::retarget(bool wasDark)
{
    if (dark() != wasDark)
        Q_EMIT darkChanged();
    const Colors target = Colors::of(m_seed, dark() ? Brightness::Dark : Brightness::Light);
    // start() does nothing on a running animation: without the stop, the old clock would run on
    // between the new ends, and a fade at 100 of 200 ms would jump to their middle.
    m_animation.stop();
    // A change in mid-flight starts from the colours on screen, so nothing jumps.
    m_from = m_shown;
    m_to = target;
    if (m_animationDuration == 0) {
        m_shown = m_to;
        Q_EMIT colorsChanged();
        return;
    }
    m_animation.setDuration(m_animationDuration);
    m_animation.start();
}
