/*
 * Keeps the latest configuration in memory, replacing the one before.
 */
#include "core/platform/desktop_audio_session.h"

QCoro::Task<> DesktopAudioSession::configure(AudioSessionConfiguration configuration)
{
    m_configuration = configuration;
    co_return;
}
