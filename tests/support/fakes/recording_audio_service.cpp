/*
 * Counts the call and stores the configuration before any hold or failure; the handler is built
 * only when init() succeeds.
 */
#include "support/fakes/recording_audio_service.h"

#include "core/common/kelvu_error.h"

#include <QCoroSignal>

QCoro::Task<> RecordingAudioService::init(HandlerBuilder builder, AudioServiceConfig wanted)
{
    ++initializations;
    config = std::move(wanted);
    if (hold)
        co_await qCoro(this, &RecordingAudioService::released);
    if (fail)
        throw KelvuError(QStringLiteral("没有后台音频服务"));
    handler = builder();
}
