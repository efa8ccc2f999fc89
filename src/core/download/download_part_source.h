#pragma once

#include <QString>

// One part of a video and the address of its media file, as a request or the part-source resolver offers it.
struct DownloadPartSource
{
    int part = 1; // 1-based
    QString url;

    bool operator==(const DownloadPartSource &) const = default;
};
