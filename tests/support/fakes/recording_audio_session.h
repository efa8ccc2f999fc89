#pragma once

#include "core/platform/audio_session.h"

#include <QList>

// Records every configuration; can be made to refuse them.
class RecordingAudioSession final : public AudioSession
{
    Q_OBJECT

public:
    using AudioSession::AudioSession;

    QCoro::Task<> configure(AudioSessionConfiguration configuration) override;

    bool fail = false;
    QList<AudioSessionConfiguration> configurations;
};
