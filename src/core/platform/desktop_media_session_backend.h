#pragma once

#include "core/platform/media_session_backend.h"

// The desktop has no system media surface for the client: what is published is accepted and shown nowhere.
class DesktopMediaSessionBackend final : public MediaSessionBackend
{
    Q_OBJECT

public:
    using MediaSessionBackend::MediaSessionBackend;

    void publishMediaItem(const MediaItem &item) override;
    void publishPlaybackState(const MediaPlaybackState &state) override;
};
