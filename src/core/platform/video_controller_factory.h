#pragma once

#include "core/platform/video_controller.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <memory>

// Makes the video controllers the players use; the host registers one under serviceName(), tests a fake.
// The caller owns what it gets and disposes it before dropping it.
class VideoControllerFactory : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    static QString serviceName() { return QStringLiteral("video_player"); }

    // An address from the service is played only over http or https: any other scheme (a local file among
    // them) could make the player open something the service must not reach.
    static bool isAcceptedNetworkSource(const QUrl &uri);

    // A refused source still gives a controller, one whose initialisation fails, so the player treats it
    // like any other source that does not open.
    std::unique_ptr<VideoController> createForNetwork(const QUrl &uri);
    // A finished download; only an absolute path is opened.
    std::unique_ptr<VideoController> createForFile(const QString &path);

protected:
    // Called with an accepted http(s) address or a file: address.
    virtual std::unique_ptr<VideoController> createController(const QUrl &source) = 0;
};
