#pragma once

#include "core/platform/audio_session.h"
#include "core/platform/background_audio_service.h"

#include <QCoroTask>

class KelvuMain;

// What the background audio service is given at start.
AudioServiceConfig kelvuAudioServiceConfig();

// The application's start: the platform facilities that must exist before the first screen, the one app
// controller, the two handlers of the process-wide download manager and notifier, the root view inside host,
// then link routing and the download manager, neither awaited. Completes once all that has been set going;
// the facilities that fail are left out.
QCoro::Task<> kelvuMain(KelvuMain *host);
