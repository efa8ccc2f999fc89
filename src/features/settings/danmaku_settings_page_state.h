#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// "弹幕设置": starts from the values the settings home hands over and reads no preferences itself; every
// change is written at once and reported back through reported().
class DanmakuSettingsPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool enabled READ isEnabled NOTIFY changed FINAL)
    Q_PROPERTY(double opacity READ opacity NOTIFY changed FINAL)
    Q_PROPERTY(double size READ size NOTIFY changed FINAL)
    Q_PROPERTY(QString opacityLabel READ opacityLabel NOTIFY changed FINAL)
    Q_PROPERTY(QString sizeLabel READ sizeLabel NOTIFY changed FINAL)

public:
    static constexpr double minOpacity = 0.2;
    static constexpr double minSize = 14;
    static constexpr double maxSize = 28;

    explicit DanmakuSettingsPageState(QObject *parent = nullptr);

    bool isEnabled() const { return m_enabled; }
    double opacity() const { return m_opacity; }
    double size() const { return m_size; }
    QString opacityLabel() const;
    QString sizeLabel() const;

    // The values the page opens with; nothing is written or reported.
    Q_INVOKABLE void begin(bool enabled, double opacity, double size);
    Q_INVOKABLE void changeEnabled(bool enabled);
    Q_INVOKABLE void changeOpacity(double opacity);
    Q_INVOKABLE void changeSize(double size);

Q_SIGNALS:
    void changed();
    void reported(bool enabled, double opacity, double size);

private:
    void report();

    bool m_enabled = true;
    double m_opacity = 1.0;
    double m_size = 20;
};
