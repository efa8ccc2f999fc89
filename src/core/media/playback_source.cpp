/*
 * Chooses between a downloaded file and the network, treating an empty path like an absent one.
 */
#include "core/media/playback_source.h"

PlaybackSource resolvePlaybackSource(const std::optional<QString> &localPath, const QString &networkAddress)
{
    if (localPath && !localPath->isEmpty())
        return LocalPlaybackSource{*localPath};
    return NetworkPlaybackSource{QUrl(networkAddress)};
}
