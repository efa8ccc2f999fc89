#pragma once

#include "core/theme/app_color_scheme.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// Where the player's settings panel shows: along the right edge over the player, or rising from the bottom.
namespace PlayerMorePresentation {
Q_NAMESPACE
QML_ELEMENT
enum Value { Side, Bottom };
Q_ENUM_NS(Value)
} // namespace PlayerMorePresentation

// The colours of one panel: fixed and dark over the player, the theme's in the bottom sheet.
struct PlayerMoreColors
{
    Q_GADGET
    QML_VALUE_TYPE(playerMoreColors)
    Q_PROPERTY(QColor background MEMBER background CONSTANT)
    Q_PROPERTY(QColor card MEMBER card CONSTANT)
    Q_PROPERTY(QColor text MEMBER text CONSTANT)
    Q_PROPERTY(QColor secondaryText MEMBER secondaryText CONSTANT)
    Q_PROPERTY(QColor divider MEMBER divider CONSTANT)

public:
    QColor background, card, text, secondaryText, divider;

    static PlayerMoreColors resolve(PlayerMorePresentation::Value presentation, const AppColorScheme &scheme);
};

// The player's settings panel apart from its layout: the mute toggle, which remembers the last audible
// volume, the texts and icon of the volume row, the speed and default-quality chips and which sections show.
// Everything else it shows is given; every change goes back to the caller.
class PlayerMoreOverlayState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double volume READ volume WRITE setVolume NOTIFY changed FINAL)
    Q_PROPERTY(double speed READ speed WRITE setSpeed NOTIFY changed FINAL)
    // Saved default quality label; empty means automatic.
    Q_PROPERTY(QString defaultQuality READ defaultQuality WRITE setDefaultQuality NOTIFY changed FINAL)
    Q_PROPERTY(QStringList qualityOptions READ qualityOptions WRITE setQualityOptions NOTIFY changed FINAL)
    // A bool, or undefined when the caller offers no autoplay row.
    Q_PROPERTY(QVariant autoPlay READ autoPlay WRITE setAutoPlay NOTIFY changed FINAL)
    Q_PROPERTY(PlayerMorePresentation::Value presentation READ presentation WRITE setPresentation NOTIFY changed
                   FINAL)

    // "静音" while the volume is above 0, "取消静音" at 0.
    Q_PROPERTY(QString muteToolTip READ muteToolTip NOTIFY changed FINAL)
    Q_PROPERTY(bool muted READ muted NOTIFY changed FINAL)
    // "volume_up" from 0.5, "volume_down" above 0, "volume_off" at 0.
    Q_PROPERTY(QString volumeIcon READ volumeIcon NOTIFY changed FINAL)
    // "70%"
    Q_PROPERTY(QString volumeText READ volumeText NOTIFY changed FINAL)
    // "更多设置" over the player, "播放设置" in the sheet.
    Q_PROPERTY(QString title READ title NOTIFY changed FINAL)
    // [{text, speed, selected}] for 0.5x, 0.75x, 1x, 1.25x, 1.5x and 2x.
    Q_PROPERTY(QVariantList speedChips READ speedChips NOTIFY changed FINAL)
    // [{text, value, selected}]: "自动" (value "") and then each quality option.
    Q_PROPERTY(QVariantList qualityChips READ qualityChips NOTIFY changed FINAL)
    Q_PROPERTY(bool showsPreferences READ showsPreferences NOTIFY changed FINAL)
    Q_PROPERTY(bool showsQualities READ showsQualities NOTIFY changed FINAL)
    Q_PROPERTY(bool showsAutoPlay READ showsAutoPlay NOTIFY changed FINAL)

public:
    using QObject::QObject;

    double volume() const { return m_volume; }
    void setVolume(double volume);
    double speed() const { return m_speed; }
    void setSpeed(double speed);
    const QString &defaultQuality() const { return m_defaultQuality; }
    void setDefaultQuality(const QString &label);
    const QStringList &qualityOptions() const { return m_qualityOptions; }
    void setQualityOptions(const QStringList &options);
    QVariant autoPlay() const { return m_autoPlay; }
    void setAutoPlay(const QVariant &autoPlay);
    PlayerMorePresentation::Value presentation() const { return m_presentation; }
    void setPresentation(PlayerMorePresentation::Value presentation);

    bool muted() const { return m_volume <= 0; }
    QString muteToolTip() const;
    QString volumeIcon() const;
    QString volumeText() const;
    QString title() const;
    QVariantList speedChips() const;
    QVariantList qualityChips() const;
    bool showsQualities() const { return !m_qualityOptions.isEmpty(); }
    bool showsAutoPlay() const;
    bool showsPreferences() const { return showsQualities() || showsAutoPlay(); }

    // The volume the mute button asks for: 0 to mute, the last audible volume to unmute.
    Q_INVOKABLE double muteTarget() const;
    // The sheet's height on a screen this high.
    Q_INVOKABLE static double bottomHeight(double screenHeight);
    Q_INVOKABLE static PlayerMoreColors colorsFor(int presentation, const AppColorScheme &scheme);

Q_SIGNALS:
    void changed();

private:
    double m_volume = 0.0;
    double m_speed = 1.0;
    // A panel opened muted unmutes to this.
    double m_lastAudible = 0.7;
    QString m_defaultQuality;
    QStringList m_qualityOptions;
    QVariant m_autoPlay;
    PlayerMorePresentation::Value m_presentation = PlayerMorePresentation::Side;
};
