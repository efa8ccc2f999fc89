/*
 * Backs the player settings controls with stored preferences. start() reads the values once and
 * sets m_loaded; until then the setters and selectQuality() return without effect, so defaults
 * cannot overwrite what is stored. An accepted change updates the field, emits changed() and is
 * then saved. The quality choice waits for a sheet to return a result, and the page may be gone by
 * then.
 */
#include "features/settings/player_settings_page_state.h"

#include "core/common/detached_task.h"
#include "core/config/user_preferences.h"
#include "core/navigation/navigator.h"
#include "features/settings/settings_values.h"

#include <QPointer>
#include <algorithm>
#include <cmath>

PlayerSettingsPageState::PlayerSettingsPageState(QObject *parent)
    : QObject(parent)
{
}

QString PlayerSettingsPageState::qualitySubtitle() const
{
    return QStringLiteral("播放视频时优先使用：") + SettingsValues::qualityLabel(m_quality);
}

QString PlayerSettingsPageState::sideRatioLabel() const
{
    return SettingsValues::sideRatioLabel(SettingsValues::sideRatioAt(m_sidePosition));
}

void PlayerSettingsPageState::start()
{
    if (m_started)
        return;
    m_started = true;
    m_quality = UserPreferences::loadDefaultQuality();
    m_autoPlay = UserPreferences::loadAutoPlay();
    m_backgroundPlay = UserPreferences::loadBackgroundPlay();
    // A ratio that matches none of the four shows a third and stays stored until the slider moves.
    m_sidePosition = SettingsValues::sideRatioPosition(UserPreferences::loadLandscapeSideRatio());
    // Set after all the values are in and before the single signal, so bindings see the controls
    // come alive with the right contents.
    m_loaded = true;
    Q_EMIT changed();
}

void PlayerSettingsPageState::setAutoPlay(bool value)
{
    if (!m_loaded)
        return;
    m_autoPlay = value;
    Q_EMIT changed();
    UserPreferences::saveAutoPlay(value);
}

void PlayerSettingsPageState::setBackgroundPlay(bool value)
{
    if (!m_loaded)
        return;
    m_backgroundPlay = value;
    Q_EMIT changed();
    UserPreferences::saveBackgroundPlay(value);
}

void PlayerSettingsPageState::setSlider(double value)
{
    if (!m_loaded)
        return;
    // Rounds to the nearest step, then limits it: 1.6 becomes 2, and 3.7 becomes 4 and is held at
    // 3. What is saved is the ratio for that position, not the position.
    m_sidePosition = std::clamp(int(std::lround(value)), 0, 3);
    Q_EMIT changed();
    UserPreferences::saveLandscapeSideRatio(SettingsValues::sideRatioAt(m_sidePosition));
}

QCoro::Task<> PlayerSettingsPageState::selectQuality()
{
    if (!m_loaded)
        co_return;
    QPointer<PlayerSettingsPageState> self(this);
    QCoro::Task<QVariant> choosing = Navigator::instance()->pushForResult(
        QStringLiteral("DefaultQualitySheet"), {{QStringLiteral("current"), m_quality}});
    const QVariant chosen = co_await std::move(choosing);
    // The page is tested first because the code below writes its members; an invalid or null
    // result means that nothing was chosen.
    if (!self || !chosen.isValid() || chosen.isNull())
        co_return;
    const QString quality = chosen.toString();
    // Only a known quality may reach the field and the preferences.
    if (!SettingsValues::defaultQualities().contains(quality))
        co_return;
    m_quality = quality;
    Q_EMIT changed();
    UserPreferences::saveDefaultQuality(quality);
}

void PlayerSettingsPageState::startSelectQuality()
{
    startDetached(selectQuality());
}
