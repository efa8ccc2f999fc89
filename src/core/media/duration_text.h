#pragma once

#include <QString>
#include <chrono>

// A playback time as people read it: "mm:ss" below an hour, "h:mm:ss" from an hour on (00:00, 00:59,
// 1:01:05, 10:00:00). A negative time reads as zero.
QString formatDuration(std::chrono::milliseconds duration);
