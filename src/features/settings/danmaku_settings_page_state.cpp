/*
 * Holds the switch, opacity and size behind a settings page's controls. begin() fills the three
 * fields and only notifies bindings, while a change call stores its value, kept in range where it
 * is a number, writes it to the preferences and ends in report(), which hands all three values out
 * together.
 */
#include "features/settings/danmaku_settings_page_state.h"

#include "core/config/user_preferences.h"

#include <algorithm>
#include <cmath>

DanmakuSettingsPageState::DanmakuSettingsPageState(QObject *parent)
    : QObject(parent)
{
}

QString DanmakuSettingsPageState::opacityLabel() const
{
    // Rounded because 0.29 * 100 comes out just under 29 in binary, and a plain cast would show
    // 28.
    return QStringLiteral("弹幕透明度 ") + QString::number(std::lround(m_opacity * 100)) + u'%';
}

QString DanmakuSettingsPageState::sizeLabel() const
{
    return QStringLiteral("弹幕字号 ") + QString::number(std::lround(m_size));
}

void DanmakuSettingsPageState::begin(bool enabled, double opacity, double size)
{
    m_enabled = enabled;
    m_opacity = opacity;
    m_size = size;
    Q_EMIT changed();
}

void DanmakuSettingsPageState::changeEnabled(bool enabled)
{
    m_enabled = enabled;
    UserPreferences::saveDanmakuOn(enabled);
    report();
}

void DanmakuSettingsPageState::changeOpacity(double opacity)
{
    m_opacity = std::clamp(opacity, minOpacity, 1.0);
    UserPreferences::saveDanmakuOpacity(m_opacity);
    report();
}

void DanmakuSettingsPageState::changeSize(double size)
{
    // The slider steps in whole points; a value between steps is never stored.
    m_size = std::clamp(double(std::lround(size)), minSize, maxSize);
    UserPreferences::saveDanmakuSize(m_size);
    report();
}

void DanmakuSettingsPageState::report()
{
    Q_EMIT changed();
    Q_EMIT reported(m_enabled, m_opacity, m_size);
}
