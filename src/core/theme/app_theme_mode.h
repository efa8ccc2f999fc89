#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The theme mode the user chose; stored as its index.
namespace AppThemeModes {
Q_NAMESPACE
QML_NAMED_ELEMENT(AppThemeMode)

enum class AppThemeMode { System = 0, Light = 1, Dark = 2 };
Q_ENUM_NS(AppThemeMode)

// Any integer names a mode: its value modulo 3, taken non-negative.
inline AppThemeMode fromIndex(qint64 index)
{
    const qint64 wrapped = ((index % 3) + 3) % 3;
    return static_cast<AppThemeMode>(wrapped);
}

} // namespace AppThemeModes

using AppThemeModes::AppThemeMode;
