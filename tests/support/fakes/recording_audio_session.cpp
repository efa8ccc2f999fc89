/*
 * Logs each configuration before testing fail, so the refused ones are in the list too.
 */
#include "support/fakes/recording_audio_session.h"

#include "core/common/kelvu_error.h"

QCoro::Task<> RecordingAudioSession::configure(AudioSessionConfiguration configuration)
{
    configurations.append(configuration);
    if (fail)
        throw KelvuError(QStringLiteral("音频会话不可用"));
    co_return;
}
