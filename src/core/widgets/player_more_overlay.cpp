#include "core/widgets/player_more_overlay.h"

#include <QVariantMap>
#include <cmath>

void PlayerMoreOverlayState::setVolume(double volume)
{
    if (volume == m_volume)
        return;
    m_volume = volume;
    if (volume > 0)
        m_lastAudible = volume;
    Q_EMIT changed();
}

void PlayerMoreOverlayState::setSpeed(double speed)
{
    if (speed == m_speed)
        return;
    m_speed = speed;
    Q_EMIT changed();
}

QString PlayerMoreOverlayState::muteToolTip() const
{
    return muted() ? QStringLiteral("取消静音") : QStringLiteral("静音");
}

QString PlayerMoreOverlayState::volumeText() const
{
    return QStringLiteral("%1%").arg(std::lround(m_volume * 100));
}

QVariantList PlayerMoreOverlayState::speedChips() const
{
    static const QList<QPair<double, QString>> speeds{{0.5, QStringLiteral("0.5x")},  {0.75, QStringLiteral("0.75x")},
                                                      {1.0, QStringLiteral("1x")},    {1.25, QStringLiteral("1.25x")},
                                                      {1.5, QStringLiteral("1.5x")}, {2.0, QStringLiteral("2x")}};
    QVariantList chips;
    for (const auto &[speed, text] : speeds) {
        chips.append(QVariantMap{{QStringLiteral("text"), text},
                                 {QStringLiteral("speed"), speed},
                                 {QStringLiteral("selected"), std::abs(speed - m_speed) < 1e-9}});
    }
    return chips;
}

double PlayerMoreOverlayState::muteTarget() const
{
    return muted() ? m_lastAudible : 0.0;
}
