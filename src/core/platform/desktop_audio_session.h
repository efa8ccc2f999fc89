#pragma once

#include "core/platform/audio_session.h"

#include <optional>

// The desktop's audio session has no native side: the configuration is recorded, and its transmission, which
// has nowhere to go, fails here and is swallowed.
class DesktopAudioSession final : public AudioSession
{
    Q_OBJECT

public:
    using AudioSession::AudioSession;

    QCoro::Task<> configure(AudioSessionConfiguration configuration) override;

    const std::optional<AudioSessionConfiguration> &configuration() const { return m_configuration; }

private:
    std::optional<AudioSessionConfiguration> m_configuration;
};
