/*
 * Runs the caller's builder and keeps a guarded, non-owning pointer to the handler.
 */
#include "core/platform/desktop_background_audio_service.h"

#include <stdexcept>

QCoro::Task<> DesktopBackgroundAudioService::init(HandlerBuilder builder, AudioServiceConfig config)
{
    // Refuses while an earlier handler is alive.
    if (m_handler)
        throw std::logic_error("the audio service is initialised once");
    m_config = std::move(config);
    m_handler = builder ? builder() : nullptr;
    co_return;
}
