/*
 * Keeps the values a player settings panel shows and derives its icon, texts, chips and colours
 * from them. The setters emit one shared signal, and only when a value differs, so writing back
 * the same value causes no further update. The getters only describe: muteTarget(), for example,
 * returns the volume a mute press leads to without setting it. The colours depend on the
 * presentation and the scheme alone.
 */
#include "core/widgets/player_more_overlay.h"

#include <QVariantMap>
#include <algorithm>
#include <cmath>

// The side presentation has a fixed dark palette and ignores the scheme; any other presentation is
// drawn in the scheme's colours.
PlayerMoreColors PlayerMoreColors::resolve(PlayerMorePresentation::Value presentation, const AppColorScheme &scheme)
{
    if (presentation == PlayerMorePresentation::Side) {
        const auto white = [](double alpha) { return QColor::fromRgbF(1, 1, 1, float(alpha)); };
        return {QColor(0x12, 0x12, 0x14), QColor(0x24, 0x24, 0x28), white(1), white(0.7), white(0.12)};
    }
    // A colour the scheme leaves unset is an invalid QColor, so onSurface takes its place.
    const auto either = [](const QColor &wanted, const QColor &fallback) { return wanted.isValid() ? wanted : fallback; };
    // The scheme has no container tones, so the cards take the surface.
    return {scheme.surface, scheme.surface, scheme.onSurface, either(scheme.onSurfaceVariant, scheme.onSurface),
            either(scheme.outlineVariant, scheme.onSurface)};
}

void PlayerMoreOverlayState::setVolume(double volume)
{
    // Zero is not recorded, so 0.6 followed by 0 leaves 0.6 for muteTarget() to restore. It stands
    // before the equality test so that an audible volume is remembered even when it changes
    // nothing.
    if (volume > 0)
        m_lastAudible = volume;
    if (volume == m_volume)
        return;
    m_volume = volume;
    Q_EMIT changed();
}

void PlayerMoreOverlayState::setSpeed(double speed)
{
    if (speed == m_speed)
        return;
    m_speed = speed;
    Q_EMIT changed();
}

void PlayerMoreOverlayState::setDefaultQuality(const QString &label)
{
    if (label == m_defaultQuality)
        return;
    m_defaultQuality = label;
    Q_EMIT changed();
}

void PlayerMoreOverlayState::setQualityOptions(const QStringList &options)
{
    if (options == m_qualityOptions)
        return;
    m_qualityOptions = options;
    Q_EMIT changed();
}

void PlayerMoreOverlayState::setAutoPlay(const QVariant &autoPlay)
{
    // QVariant compares numbers across types, so an int 1 equals a bool true; comparing the type
    // ids too lets a change of type through.
    if (autoPlay == m_autoPlay && autoPlay.typeId() == m_autoPlay.typeId())
        return;
    m_autoPlay = autoPlay;
    Q_EMIT changed();
}

void PlayerMoreOverlayState::setPresentation(PlayerMorePresentation::Value presentation)
{
    if (presentation == m_presentation)
        return;
    m_presentation = presentation;
    Q_EMIT changed();
}

QString PlayerMoreOverlayState::muteToolTip() const
{
    return muted() ? QStringLiteral("取消静音") : QStringLiteral("静音");
}

QString PlayerMoreOverlayState::volumeIcon() const
{
    // From 0.5 up the icon is fixed; muted() decides only below that, so 0.3 gives "volume_down"
    // unless muted.
    if (m_volume >= 0.5)
        return QStringLiteral("volume_up");
    return muted() ? QStringLiteral("volume_off") : QStringLiteral("volume_down");
}

QString PlayerMoreOverlayState::volumeText() const
{
    // Rounded to whole percent, so 0.456 reads "46%". The second percent sign has no digit after
    // it and stays literal.
    return QStringLiteral("%1%").arg(std::lround(m_volume * 100));
}

QString PlayerMoreOverlayState::title() const
{
    return m_presentation == PlayerMorePresentation::Bottom ? QStringLiteral("播放设置") : QStringLiteral("更多设置");
}

QVariantList PlayerMoreOverlayState::speedChips() const
{
    static const QList<QPair<double, QString>> speeds{{0.5, QStringLiteral("0.5x")},  {0.75, QStringLiteral("0.75x")},
                                                      {1.0, QStringLiteral("1x")},    {1.25, QStringLiteral("1.25x")},
                                                      {1.5, QStringLiteral("1.5x")}, {2.0, QStringLiteral("2x")}};
    QVariantList chips;
    for (const auto &[speed, text] : speeds) {
        // Exact comparison works because these six speeds have exact binary forms. A speed outside
        // the list, such as 1.1, selects no chip.
        chips.append(QVariantMap{{QStringLiteral("text"), text},
                                 {QStringLiteral("speed"), speed},
                                 {QStringLiteral("selected"), speed == m_speed}});
    }
    return chips;
}

QVariantList PlayerMoreOverlayState::qualityChips() const
{
    const auto chip = [](const QString &text, const QString &value, bool selected) {
        return QVariantMap{{QStringLiteral("text"), text},
                           {QStringLiteral("value"), value},
                           {QStringLiteral("selected"), selected}};
    };
    // The automatic chip carries an empty value, the same empty label that means no default
    // quality is set.
    QVariantList chips{chip(QStringLiteral("自动"), QString(), m_defaultQuality.isEmpty())};
    // The emptiness test keeps an empty option from being selected together with the automatic
    // chip. A default that is not among the options selects none.
    for (const QString &option : m_qualityOptions)
        chips.append(chip(option, option, !m_defaultQuality.isEmpty() && option == m_defaultQuality));
    return chips;
}

bool PlayerMoreOverlayState::showsAutoPlay() const
{
    // False still shows the switch; only an unset or null value, or a type that cannot become a
    // bool, hides it.
    return m_autoPlay.isValid() && !m_autoPlay.isNull() && m_autoPlay.canConvert<bool>();
}

double PlayerMoreOverlayState::muteTarget() const
{
    return muted() ? m_lastAudible : 0.0;
}

double PlayerMoreOverlayState::bottomHeight(double screenHeight)
{
    // A height of 800 gives 576, 400 gives 360 instead of 288, and 1000 gives 680 instead of 720.
    return std::clamp(0.72 * screenHeight, 360.0, 680.0);
}

PlayerMoreColors PlayerMoreOverlayState::colorsFor(int presentation, const AppColorScheme &scheme)
{
    // Any number other than Bottom is treated as Side, so an unknown value still gets a full
    // palette.
    return PlayerMoreColors::resolve(presentation == PlayerMorePresentation::Bottom ? PlayerMorePresentation::Bottom
                                                                                      : PlayerMorePresentation::Side,
                                     scheme);
}
