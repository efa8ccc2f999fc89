#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// Where the player's settings panel shows: along the right edge over the player, or rising from the bottom.
namespace PlayerMorePresentation {
Q_NAMESPACE
QML_ELEMENT
enum Value { Side, Bottom };
Q_ENUM_NS(Value)
} // namespace PlayerMorePresentation

// The player's settings panel "更多设置" apart from its layout: the mute toggle, which remembers the last
// audible volume, the volume in percent and the speed chips. Everything else it shows is given.
class PlayerMoreOverlayState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double volume READ volume WRITE setVolume NOTIFY changed FINAL)
    Q_PROPERTY(double speed READ speed WRITE setSpeed NOTIFY changed FINAL)
    // "静音" while the volume is above 0, "取消静音" at 0.
    Q_PROPERTY(QString muteToolTip READ muteToolTip NOTIFY changed FINAL)
    Q_PROPERTY(bool muted READ muted NOTIFY changed FINAL)
    // "70%"
    Q_PROPERTY(QString volumeText READ volumeText NOTIFY changed FINAL)
    // [{text, speed, selected}] for 0.5x, 0.75x, 1x, 1.25x, 1.5x and 2x.
    Q_PROPERTY(QVariantList speedChips READ speedChips NOTIFY changed FINAL)

public:
    using QObject::QObject;

    double volume() const { return m_volume; }
    void setVolume(double volume);
    double speed() const { return m_speed; }
    void setSpeed(double speed);
    bool muted() const { return m_volume <= 0; }
    QString muteToolTip() const;
    QString volumeText() const;
    QVariantList speedChips() const;

    // The volume the mute button asks for: 0 to mute, the last audible volume to unmute.
    Q_INVOKABLE double muteTarget() const;

Q_SIGNALS:
    void changed();

private:
    double m_volume = 1.0;
    double m_speed = 1.0;
    double m_lastAudible = 1.0;
};
