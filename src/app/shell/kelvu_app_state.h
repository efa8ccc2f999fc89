#pragma once

#include "core/theme/app_theme_mode.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

class Theme;

// The root view's theme: seed, mode, background image and its opacity. It shows the stored values once
// start() has loaded them (the defaults until then), applies seed and mode to the theme, and saves every
// change without waiting. Made with the root view, it also gives the view's engine the network access that
// every picture from the service comes through.
class KelvuAppState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QColor seed READ seed NOTIFY seedChanged)
    Q_PROPERTY(AppThemeModes::AppThemeMode mode READ mode NOTIFY modeChanged)
    Q_PROPERTY(QString backgroundImage READ backgroundImage NOTIFY backgroundImageChanged)
    Q_PROPERTY(double backgroundOpacity READ backgroundOpacity NOTIFY backgroundOpacityChanged)

public:
    explicit KelvuAppState(QObject *parent = nullptr);

    QColor seed() const { return m_seed; }
    AppThemeMode mode() const { return m_mode; }
    QString backgroundImage() const { return m_backgroundImage; }
    double backgroundOpacity() const { return m_backgroundOpacity; }

    // The theme it drives; the application's by default.
    void setTheme(Theme *theme);

    // Loads the four stored values and shows them at once, without the theme's fade, so that the first
    // frame already has them; later calls do nothing.
    Q_INVOKABLE void start();

    Q_INVOKABLE void setSeed(const QColor &seed);
    Q_INVOKABLE void setMode(AppThemeModes::AppThemeMode mode);
    // Kept as given; stored trimmed, and a blank path removes the stored one.
    Q_INVOKABLE void setBackgroundImage(const QString &path);
    // Clamped to 0..1 before it is kept and stored.
    Q_INVOKABLE void setBackgroundOpacity(double opacity);

    void classBegin() override;
    void componentComplete() override {}

Q_SIGNALS:
    void seedChanged();
    void modeChanged();
    void backgroundImageChanged();
    void backgroundOpacityChanged();

private:
    void keepSeed(const QColor &seed);
    void keepMode(AppThemeMode mode);
    void keepBackgroundImage(const QString &path);
    void keepBackgroundOpacity(double opacity);

    QPointer<Theme> m_theme;
    QColor m_seed;
    AppThemeMode m_mode = AppThemeMode::System;
    QString m_backgroundImage;
    double m_backgroundOpacity;
    bool m_started = false;
};
