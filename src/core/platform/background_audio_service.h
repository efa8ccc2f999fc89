#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>

// What a mobile platform's media service shows in its notification; the desktop reads none of it.
struct AudioServiceConfig
{
    QString notificationChannelId;
    QString notificationChannelName;
    QString notificationIcon;
    bool resumeOnClick = true;
    bool showBadge = false;
    bool clickOpensApplication = true;
    bool notificationOngoing = false;
    bool stopForegroundOnPause = false;
    std::chrono::seconds fastForwardInterval{10};
    std::chrono::seconds rewindInterval{10};
    bool preloadArtwork = false;
};

// The service that keeps audio playing in the background and registers the application's media handler.
class BackgroundAudioService : public QObject
{
    Q_OBJECT

public:
    // The name under which the host registers the service.
    static QString serviceName() { return QStringLiteral("audio_service"); }
    // Makes the media handler; the service calls it once.
    using HandlerBuilder = std::function<QObject *()>;

    using QObject::QObject;
    ~BackgroundAudioService() override = default;

    // May throw when the platform has no such service.
    virtual QCoro::Task<> init(HandlerBuilder builder, AudioServiceConfig config) = 0;
};
