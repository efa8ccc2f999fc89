/*
 * Screens a source before createController, which the subclass supplies, sees it. Whatever fails
 * the checks gets a RefusedVideoController carrying the reason, so a refusal comes back as an
 * ordinary controller rather than as null or an exception.
 */
#include "core/platform/video_controller_factory.h"

#include "core/platform/refused_video_controller.h"

#include <QDir>

bool VideoControllerFactory::isAcceptedNetworkSource(const QUrl &uri)
{
    if (!uri.isValid() || uri.isRelative() || uri.host().isEmpty())
        return false;
    const QString scheme = uri.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

std::unique_ptr<VideoController> VideoControllerFactory::createForNetwork(const QUrl &uri)
{
    if (!isAcceptedNetworkSource(uri))
        return std::make_unique<RefusedVideoController>(
            QStringLiteral("refused video address: %1").arg(uri.toDisplayString()));
    return createController(uri);
}

std::unique_ptr<VideoController> VideoControllerFactory::createForFile(const QString &path)
{
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return std::make_unique<RefusedVideoController>(QStringLiteral("refused video file: %1").arg(path));
    // fromLocalFile gives a file: address, which isAcceptedNetworkSource would reject, so it goes
    // straight to createController.
    return createController(QUrl::fromLocalFile(path));
}
