#pragma once

#include <QString>

// The download engine's view of the network. Never stored.
enum class DownloadNetworkType { wifi, mobile, ethernet, other, unknown };

// "DownloadNetworkType.<name>", for diagnostics.
QString toString(DownloadNetworkType type);
