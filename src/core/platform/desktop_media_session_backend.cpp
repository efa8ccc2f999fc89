/*
 * Both calls return at once and keep nothing of their argument.
 */
#include "core/platform/desktop_media_session_backend.h"

void DesktopMediaSessionBackend::publishMediaItem(const MediaItem &)
{
}

void DesktopMediaSessionBackend::publishPlaybackState(const MediaPlaybackState &)
{
}
