/*
 * Holds the rules for moving between playback phases. Each move tests the current phase first and
 * assigns the new one last, so a refusal, which throws, changes nothing. Releasing and entering
 * the foreground are accepted from every phase, while the other moves refuse some.
 */
#include "core/media/playback_state_machine.h"

#include "core/media/playback_state_error.h"

namespace {
const KelvuPlaybackPhase *foreground(bool playing)
{
    return playing ? &KelvuPlaybackPhase::foregroundPlaying : &KelvuPlaybackPhase::foregroundPaused;
}
} // namespace

bool PlaybackStateMachine::isBackgroundPhase() const
{
    return *m_phase == KelvuPlaybackPhase::backgroundPlaying || *m_phase == KelvuPlaybackPhase::backgroundPaused;
}

void PlaybackStateMachine::refuse(const char *move) const
{
    throw PlaybackStateError(QString::fromLatin1(move) + QStringLiteral(" from ") + m_phase->name());
}

void PlaybackStateMachine::claim(bool playing)
{
    // A claim yields a foreground phase, so from the background it must come after foregroundEnter
    // or release.
    if (isBackgroundPhase())
        refuse("claim");
    m_phase = foreground(playing);
}

void PlaybackStateMachine::play()
{
    if (*m_phase == KelvuPlaybackPhase::stopped || *m_phase == KelvuPlaybackPhase::switchingSource)
        refuse("play");
    // Playing keeps the side it is on, foreground or background; a phase that is already playing
    // falls through unchanged, so repeated calls are harmless.
    if (*m_phase == KelvuPlaybackPhase::foregroundPaused)
        m_phase = &KelvuPlaybackPhase::foregroundPlaying;
    else if (*m_phase == KelvuPlaybackPhase::backgroundPaused)
        m_phase = &KelvuPlaybackPhase::backgroundPlaying;
}

void PlaybackStateMachine::pause()
{
    if (*m_phase == KelvuPlaybackPhase::stopped || *m_phase == KelvuPlaybackPhase::switchingSource)
        refuse("pause");
    if (*m_phase == KelvuPlaybackPhase::foregroundPlaying)
        m_phase = &KelvuPlaybackPhase::foregroundPaused;
    else if (*m_phase == KelvuPlaybackPhase::backgroundPlaying)
        m_phase = &KelvuPlaybackPhase::backgroundPaused;
}

void PlaybackStateMachine::release()
{
    m_phase = &KelvuPlaybackPhase::stopped;
}

void PlaybackStateMachine::backgroundEnter()
{
    if (*m_phase != KelvuPlaybackPhase::foregroundPlaying && *m_phase != KelvuPlaybackPhase::foregroundPaused)
        refuse("backgroundEnter");
    // Both foreground phases end up paused here; backgroundPlaying is reached only by a later
    // play().
    m_phase = &KelvuPlaybackPhase::backgroundPaused;
}

void PlaybackStateMachine::foregroundEnter(bool playing)
{
    m_phase = foreground(playing);
}
