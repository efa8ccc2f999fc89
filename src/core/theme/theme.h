#pragma once

#include "core/theme/app_color_scheme.h"
#include "core/theme/app_palette.h"
#include "core/theme/app_theme_mode.h"

#include <QColor>
#include <QObject>
#include <QVariantAnimation>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// The theme in effect: the seed, the mode and the colours QML reads (Theme.palette.brand and the rest).
// A change of seed, mode or desktop appearance moves the colours to their new values over a short animation.
// It stores nothing: the root view loads and saves the settings through ThemeSettings.
class Theme : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor seed READ seed WRITE setSeed NOTIFY seedChanged)
    Q_PROPERTY(AppThemeModes::AppThemeMode mode READ mode WRITE setMode NOTIFY modeChanged)
    Q_PROPERTY(bool systemDark READ systemDark NOTIFY systemDarkChanged)
    Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)
    Q_PROPERTY(AppPalette palette READ palette NOTIFY colorsChanged)
    Q_PROPERTY(AppColorScheme colorScheme READ colorScheme NOTIFY colorsChanged)
    Q_PROPERTY(QColor pageBackground READ pageBackground NOTIFY colorsChanged)
    Q_PROPERTY(int animationDuration READ animationDuration WRITE setAnimationDuration NOTIFY
                   animationDurationChanged)
    // The fixed parts of the component style.
    Q_PROPERTY(QColor appBarForeground READ appBarForeground CONSTANT)
    Q_PROPERTY(qreal inputRadius READ inputRadius CONSTANT)
    Q_PROPERTY(qreal dividerThickness READ dividerThickness CONSTANT)
    Q_PROPERTY(qreal dividerSpace READ dividerSpace CONSTANT)

public:
    static constexpr int defaultAnimationDuration = 200;

    // A theme of its own that follows only setSystemDark; the singleton also follows the desktop. No default
    // argument: a default-constructible type would make QML build its own instance instead of the singleton.
    explicit Theme(QObject *parent);

    static Theme *instance();
    static Theme *create(QQmlEngine *, QJSEngine *);

    QColor seed() const { return QColor::fromRgba(m_seed); }
    void setSeed(const QColor &seed);
    AppThemeMode mode() const { return m_mode; }
    void setMode(AppThemeMode mode);
    bool systemDark() const { return m_systemDark; }
    void setSystemDark(bool dark);
    // The brightness in effect: the chosen mode, or the desktop's for "system".
    bool dark() const;

    // The colours as shown now; while animating, on their way to the new theme.
    AppPalette palette() const { return m_shown.palette; }
    AppColorScheme colorScheme() const { return m_shown.scheme; }
    QColor pageBackground() const { return QColor::fromRgba(m_shown.pageBackground); }
    bool animating() const { return m_animation.state() == QAbstractAnimation::Running; }

    // Ends a change under way at its colours at once: the stored theme, applied at start, must be the one the
    // first frame shows, not a fade from the defaults.
    void settle();

    int animationDuration() const { return m_animationDuration; }
    void setAnimationDuration(int msecs);

    QColor appBarForeground() const { return Qt::white; }
    qreal inputRadius() const { return 14; }
    qreal dividerThickness() const { return 0.5; }
    qreal dividerSpace() const { return 1; }

Q_SIGNALS:
    void seedChanged();
    void modeChanged();
    void systemDarkChanged();
    void darkChanged();
    void colorsChanged();
    void animationDurationChanged();

private:
    struct Colors
    {
        AppPalette palette;
        AppColorScheme scheme;
        QRgb pageBackground = 0;

        static Colors of(QRgb seed, Brightness brightness);
        Colors lerp(const Colors &other, double t) const;
    };

    void retarget(bool wasDark);

    QRgb m_seed;
    AppThemeMode m_mode = AppThemeMode::System;
    bool m_systemDark = false;
    int m_animationDuration = defaultAnimationDuration;
    Colors m_from;
    Colors m_to;
    Colors m_shown;
    QVariantAnimation m_animation;
};
