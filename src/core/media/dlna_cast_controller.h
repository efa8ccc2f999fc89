#pragma once

#include "core/media/dlna_renderer.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <memory>

class QJSEngine;
class QQmlEngine;

// The process-wide holder of casting to a network media renderer. It notifies every change. Nothing in this
// client connects a renderer: device stays none, so the cast bar never shows and every command returns at
// once without notifying anyone.
class DlnaCastController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool connected READ isConnected NOTIFY changed FINAL)
    Q_PROPERTY(QString deviceName READ deviceName NOTIFY changed FINAL)
    Q_PROPERTY(bool playing READ isPlaying NOTIFY changed FINAL)
    Q_PROPERTY(QString title READ title NOTIFY changed FINAL)
    Q_PROPERTY(qint64 position READ positionMs NOTIFY changed FINAL)
    Q_PROPERTY(qint64 duration READ durationMs NOTIFY changed FINAL)
    Q_PROPERTY(int volume READ volume NOTIFY changed FINAL)

public:
    using Ms = std::chrono::milliseconds;

    // No default arguments: a default-constructible type would make QML build its own instance.
    explicit DlnaCastController(QObject *parent);

    // The one holder of the process, created on first use and never destroyed.
    static DlnaCastController &instance();
    static DlnaCastController *create(QQmlEngine *, QJSEngine *);

    // The renderers found; none, as nothing searches.
    const QList<std::shared_ptr<DlnaRenderer>> &devices() const { return m_devices; }
    // The connected renderer, or none.
    DlnaRenderer *device() const { return m_device.get(); }
    bool isConnected() const { return m_device != nullptr; }
    QString deviceName() const { return m_device ? m_device->name() : QString(); }
    bool isPlaying() const { return m_playing; }
    const QString &title() const { return m_title; }
    Ms position() const { return m_position; }
    Ms duration() const { return m_duration; }
    qint64 positionMs() const { return m_position.count(); }
    qint64 durationMs() const { return m_duration.count(); }
    int volume() const { return m_volume; } // 0..100

    // Each completes when the renderer has carried it out and fails as the renderer does; without a renderer
    // they return at once and change nothing.
    QCoro::Task<> play();
    QCoro::Task<> pause();
    // Clamped to the start and, when the duration is known, to the end; sent in whole seconds.
    QCoro::Task<> seek(Ms position);
    // Clamped to 0..1 and sent in whole percent.
    QCoro::Task<> setVolume(double value);
    // Forgets the renderer (stopping it, whatever it answers) and notifies, connected or not.
    QCoro::Task<> disconnect();

    // For QML: started, their failures swallowed.
    Q_INVOKABLE void startPlayOrPause();
    Q_INVOKABLE void startSeek(qint64 positionMs);
    Q_INVOKABLE void startSetVolume(double value);
    Q_INVOKABLE void startDisconnect();

Q_SIGNALS:
    void changed();

private:
    friend class TestDlnaCast;
    friend class TestDlnaRemoteControl;
    friend class TestGlobalMediaLayer;

    // Whether the renderer that carried the command out is still the one connected.
    QCoro::Task<bool> carriedOut(std::shared_ptr<DlnaRenderer> renderer, QCoro::Task<> command);

    QList<std::shared_ptr<DlnaRenderer>> m_devices;
    std::shared_ptr<DlnaRenderer> m_device;
    bool m_playing = false;
    QString m_title;
    Ms m_position{0};
    Ms m_duration{0};
    int m_volume = 70;
};
