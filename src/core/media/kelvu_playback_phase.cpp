/*
 * Builds the six phases as constants before any dynamic initialization runs, so static objects in
 * other source files can already take their addresses, which phase comparison relies on.
 */
#include "core/media/kelvu_playback_phase.h"

constinit const KelvuPlaybackPhase KelvuPlaybackPhase::stopped{"stopped"};
constinit const KelvuPlaybackPhase KelvuPlaybackPhase::foregroundPlaying{"foregroundPlaying"};
constinit const KelvuPlaybackPhase KelvuPlaybackPhase::foregroundPaused{"foregroundPaused"};
constinit const KelvuPlaybackPhase KelvuPlaybackPhase::backgroundPlaying{"backgroundPlaying"};
constinit const KelvuPlaybackPhase KelvuPlaybackPhase::backgroundPaused{"backgroundPaused"};
constinit const KelvuPlaybackPhase KelvuPlaybackPhase::switchingSource{"switchingSource"};
