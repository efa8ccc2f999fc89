#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// "播放器配置": the default quality, autoplay, background play and the landscape side column, each written
// as soon as it changes. Every control is inert until the stored values are in.
class PlayerSettingsPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed FINAL)
    Q_PROPERTY(QString defaultQuality READ defaultQuality NOTIFY changed FINAL)
    Q_PROPERTY(QString qualitySubtitle READ qualitySubtitle NOTIFY changed FINAL)
    Q_PROPERTY(bool autoPlay READ autoPlay NOTIFY changed FINAL)
    Q_PROPERTY(bool backgroundPlay READ backgroundPlay NOTIFY changed FINAL)
    // 0 to 3: a fifth, a quarter, a third, a half.
    Q_PROPERTY(int sidePosition READ sidePosition NOTIFY changed FINAL)
    Q_PROPERTY(QString sideRatioLabel READ sideRatioLabel NOTIFY changed FINAL)

public:
    explicit PlayerSettingsPageState(QObject *parent = nullptr);

    bool loaded() const { return m_loaded; }
    QString defaultQuality() const { return m_quality; }
    QString qualitySubtitle() const;
    bool autoPlay() const { return m_autoPlay; }
    bool backgroundPlay() const { return m_backgroundPlay; }
    int sidePosition() const { return m_sidePosition; }
    QString sideRatioLabel() const;

    // The quality sheet; a dismissal writes nothing.
    QCoro::Task<> selectQuality();

    Q_INVOKABLE void start();
    Q_INVOKABLE void setAutoPlay(bool value);
    Q_INVOKABLE void setBackgroundPlay(bool value);
    Q_INVOKABLE void setSlider(double value);
    Q_INVOKABLE void startSelectQuality();

Q_SIGNALS:
    void changed();

private:
    bool m_started = false;
    bool m_loaded = false;
    QString m_quality;
    bool m_autoPlay = true;
    bool m_backgroundPlay = false;
    int m_sidePosition = 2;
};
