#pragma once

#include "core/platform/background_audio_service.h"

#include <QPointer>
#include <optional>

// The desktop has no background media service: the handler is built and kept as the application's media
// handler, and the configuration has no effect.
class DesktopBackgroundAudioService final : public BackgroundAudioService
{
    Q_OBJECT

public:
    using BackgroundAudioService::BackgroundAudioService;

    QCoro::Task<> init(HandlerBuilder builder, AudioServiceConfig config) override;

    QObject *mediaHandler() const { return m_handler; }

private:
    QPointer<QObject> m_handler;
    std::optional<AudioServiceConfig> m_config;
};
