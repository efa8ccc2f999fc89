#pragma once

#include "core/network/content_preview.h"
#include "features/home/records/video_quality.h"

#include <optional>

class VideoController;

// What the floating mini player could show: a player's running controller, the card of the item playing and
// the quality playing. A value: built once, never changed.
class FloatingVideoSession
{
public:
    FloatingVideoSession(VideoController *controller, ContentPreview preview, std::optional<VideoQuality> quality)
        : m_controller(controller), m_preview(std::move(preview)), m_quality(std::move(quality))
    {
    }

    VideoController *controller() const { return m_controller; }
    const ContentPreview &preview() const { return m_preview; }
    const std::optional<VideoQuality> &quality() const { return m_quality; }

private:
    VideoController *m_controller;
    ContentPreview m_preview;
    std::optional<VideoQuality> m_quality;
};
