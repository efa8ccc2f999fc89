#pragma once

#include <QString>
#include <chrono>
#include <functional>

// The one log of playback: debug lines "KelvuPlayback: " followed by the message. Nothing else logs.
class PlaybackLog
{
public:
    using Sink = std::function<void(const QString &line)>;

    static void d(const QString &message);

    // Where the lines go; an empty sink restores the debug console.
    static void setSink(Sink sink);

    // A duration as hours:minutes:seconds.microseconds ("0:01:05.250000"), the form the players log.
    static QString durationText(std::chrono::microseconds duration);
};
