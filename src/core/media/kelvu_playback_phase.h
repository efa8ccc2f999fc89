#pragma once

#include <QString>

// Where playback stands. The six phases are fixed objects that carry only their name; they are compared by
// identity and have no order.
class KelvuPlaybackPhase
{
public:
    static const KelvuPlaybackPhase stopped;
    static const KelvuPlaybackPhase foregroundPlaying;
    static const KelvuPlaybackPhase foregroundPaused;
    static const KelvuPlaybackPhase backgroundPlaying;
    static const KelvuPlaybackPhase backgroundPaused;
    // Exists and is refused by some moves, but nothing ever enters it.
    static const KelvuPlaybackPhase switchingSource;

    KelvuPlaybackPhase(const KelvuPlaybackPhase &) = delete;
    KelvuPlaybackPhase &operator=(const KelvuPlaybackPhase &) = delete;

    QString name() const { return QString::fromLatin1(m_name); }

    bool operator==(const KelvuPlaybackPhase &other) const { return this == &other; }

private:
    explicit constexpr KelvuPlaybackPhase(const char *name) : m_name(name) {}

    const char *m_name;
};
