/*
 * Converts the theme preferences between their types and the integers, doubles and strings of the
 * shared store. Each function goes straight to the store and caches nothing, so a load sees what
 * the store holds at that moment. The object exists to give QML access to these static functions.
 */
#include "core/theme/theme_settings.h"

#include "core/config/preference_store.h"
#include "core/theme/app_palette.h"
#include "core/common/value_converters.h"

#include <QJSEngine>
#include <algorithm>

namespace {
const QString seedKey = QStringLiteral("app_theme_seed");
const QString modeKey = QStringLiteral("app_theme_mode");
const QString imageKey = QStringLiteral("app_background_image");
const QString opacityKey = QStringLiteral("app_background_opacity");

PreferenceStore &store()
{
    return PreferenceStore::shared();
}
} // namespace

QColor ThemeSettings::load()
{
    const qint64 stored = store().readInt(seedKey).value_or(qint64(ColorMath::defaultSeed));
    // Saving widens the unsigned colour, so opaque black is stored as 4278190080. The mask also
    // accepts the signed form: -16777216 gives the same 0xFF000000.
    return QColor::fromRgba(QRgb(quint64(stored) & 0xFFFFFFFFu));
}

void ThemeSettings::save(const QColor &seed)
{
    store().writeInt(seedKey, qint64(seed.rgba()));
}

AppThemeMode ThemeSettings::loadMode()
{
    return AppThemeModes::fromIndex(store().readInt(modeKey).value_or(0));
}

void ThemeSettings::saveMode(AppThemeMode mode)
{
    // The enum's number is the stored form, so renumbering the modes would change what saved
    // settings mean.
    store().writeInt(modeKey, qint64(mode));
}

QString ThemeSettings::loadBackgroundImage()
{
    return trimmedText(store().readString(imageKey).value_or(QString()));
}

void ThemeSettings::saveBackgroundImage(const QString &path)
{
    const QString trimmed = trimmedText(path);
    if (trimmed.isEmpty())
        store().remove(imageKey);
    else
        store().writeString(imageKey, trimmed);
}

double ThemeSettings::loadBackgroundOpacity()
{
    // Clamped on reading as well as on saving: a stored 1.7 loads as 1.0.
    return std::clamp(store().readDouble(opacityKey).value_or(defaultBackgroundOpacity), 0.0, 1.0);
}

void ThemeSettings::saveBackgroundOpacity(double opacity)
{
    store().writeDouble(opacityKey, std::clamp(opacity, 0.0, 1.0));
}

ThemeSettings *ThemeSettings::instance()
{
    static ThemeSettings *settings = new ThemeSettings;
    return settings;
}

ThemeSettings *ThemeSettings::create(QQmlEngine *, QJSEngine *)
{
    ThemeSettings *settings = instance();
    QJSEngine::setObjectOwnership(settings, QJSEngine::CppOwnership);
    return settings;
}
