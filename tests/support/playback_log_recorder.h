#pragma once

#include <QStringList>

// Captures the playback log while it lives, lines with their "KelvuPlayback: " prefix; restores the debug
// console when it goes.
class PlaybackLogRecorder
{
public:
    PlaybackLogRecorder();
    ~PlaybackLogRecorder();
    PlaybackLogRecorder(const PlaybackLogRecorder &) = delete;
    PlaybackLogRecorder &operator=(const PlaybackLogRecorder &) = delete;

    QStringList lines() const { return m_lines; }
    // The lines so far, forgetting them.
    QStringList take();

private:
    QStringList m_lines;
};
