#pragma once

#include "core/theme/app_theme_mode.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// The four theme preferences in the shared preference store. None of them ever fails: a load gives the
// default for a missing or unreadable value, a save that the store refuses is dropped.
class ThemeSettings : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static constexpr double defaultBackgroundOpacity = 0.35;

    // The seed colour; only the low 32 bits of the stored integer count.
    Q_INVOKABLE static QColor load();
    Q_INVOKABLE static void save(const QColor &seed);
    Q_INVOKABLE static AppThemeModes::AppThemeMode loadMode();
    Q_INVOKABLE static void saveMode(AppThemeModes::AppThemeMode mode);
    // The background image copy's absolute path; "" for none.
    Q_INVOKABLE static QString loadBackgroundImage();
    // Stores the path trimmed; a blank path removes the key.
    Q_INVOKABLE static void saveBackgroundImage(const QString &path);
    // Always within 0..1.
    Q_INVOKABLE static double loadBackgroundOpacity();
    Q_INVOKABLE static void saveBackgroundOpacity(double opacity);

    static ThemeSettings *instance();
    static ThemeSettings *create(QQmlEngine *, QJSEngine *);

private:
    ThemeSettings() = default;
};
