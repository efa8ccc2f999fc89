#pragma once

#include "core/platform/background_audio_service.h"

#include <QPointer>
#include <optional>

// Records the configuration and builds the handler once, as the platform's service does; can be made to fail
// or to hold its answer until released.
class RecordingAudioService final : public BackgroundAudioService
{
    Q_OBJECT

public:
    using BackgroundAudioService::BackgroundAudioService;

    QCoro::Task<> init(HandlerBuilder builder, AudioServiceConfig config) override;
    void release() { Q_EMIT released(); }

    bool fail = false;
    bool hold = false;
    int initializations = 0;
    std::optional<AudioServiceConfig> config;
    QPointer<QObject> handler;

Q_SIGNALS:
    void released();
};
