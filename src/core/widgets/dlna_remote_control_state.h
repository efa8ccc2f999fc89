#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

class DlnaCastController;

// The cast remote control's state: the position slider, which follows the renderer except while the viewer
// drags it, and the texts under it. Everything else it shows is the cast holder's.
class DlnaRemoteControlState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title NOTIFY changed FINAL)
    Q_PROPERTY(QString deviceLine READ deviceLine NOTIFY changed FINAL)
    Q_PROPERTY(bool playing READ playing NOTIFY changed FINAL)
    Q_PROPERTY(bool sliderEnabled READ sliderEnabled NOTIFY changed FINAL)
    Q_PROPERTY(double sliderValue READ sliderValue NOTIFY changed FINAL)
    Q_PROPERTY(double sliderMaximum READ sliderMaximum NOTIFY changed FINAL)
    Q_PROPERTY(QString positionText READ positionText NOTIFY changed FINAL)
    Q_PROPERTY(QString durationText READ durationText NOTIFY changed FINAL)
    Q_PROPERTY(double volumeValue READ volumeValue NOTIFY changed FINAL)
    Q_PROPERTY(QString volumeText READ volumeText NOTIFY changed FINAL)

public:
    explicit DlnaRemoteControlState(QObject *parent = nullptr);

    // The process-wide holder unless given another before use.
    void setCast(DlnaCastController *cast);

    QString title() const;
    QString deviceLine() const;
    bool playing() const;
    bool sliderEnabled() const;
    // Milliseconds: the dragged value while dragging, else the position within 0..maximum.
    double sliderValue() const;
    // The duration in milliseconds; 1 while it is 0.
    double sliderMaximum() const;
    // The time of the slider's value, and of the duration.
    QString positionText() const;
    QString durationText() const;
    double volumeValue() const;
    QString volumeText() const;
    bool dragging() const { return m_dragValue.has_value(); }

    Q_INVOKABLE void drag(double value);
    // Ends the drag and seeks to the released value in whole milliseconds.
    Q_INVOKABLE void release(double value);
    Q_INVOKABLE void seekBackward();
    Q_INVOKABLE void seekForward();
    Q_INVOKABLE void playOrPause();
    Q_INVOKABLE void setVolume(double value);
    // Disconnects, then asks the sheet to close.
    Q_INVOKABLE void exitCast();

Q_SIGNALS:
    void changed();
    void closeRequested();

private:
    DlnaCastController &cast() const;

    QPointer<DlnaCastController> m_cast;
    QMetaObject::Connection m_castConnection;
    std::optional<double> m_dragValue;
};
