#pragma once

#include "core/media/kelvu_playback_phase.h"

// The phase of the application's current video. A refused move throws PlaybackStateError and leaves the
// phase as it was.
class PlaybackStateMachine
{
public:
    // Starts in stopped; another start phase is for reaching every cell of the table in tests.
    explicit PlaybackStateMachine(const KelvuPlaybackPhase &initial = KelvuPlaybackPhase::stopped) : m_phase(&initial) {}

    const KelvuPlaybackPhase &phase() const { return *m_phase; }
    bool isBackgroundPhase() const;

    void claim(bool playing);
    void play();
    void pause();
    void release();
    void backgroundEnter();
    void foregroundEnter(bool playing);

private:
    [[noreturn]] void refuse(const char *move) const;

    const KelvuPlaybackPhase *m_phase;
};
