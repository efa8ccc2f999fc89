#pragma once

#include <QString>
#include <QUrl>
#include <optional>
#include <variant>

// A finished download played in place of the stream.
struct LocalPlaybackSource
{
    QString path;

    bool operator==(const LocalPlaybackSource &) const = default;
};

struct NetworkPlaybackSource
{
    QUrl uri;

    bool operator==(const NetworkPlaybackSource &) const = default;
};

using PlaybackSource = std::variant<LocalPlaybackSource, NetworkPlaybackSource>;

// The local file when there is one, else the network address. The address is only parsed here; whether it
// may be played is the video controller factory's decision, so a bad address fails as a load.
PlaybackSource resolvePlaybackSource(const std::optional<QString> &localPath, const QString &networkAddress);
