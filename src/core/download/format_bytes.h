#pragma once

#include <QString>

// The byte counts of every download screen and message: "0 B" to "1023 B", then KB, MB and GB with one
// decimal (1024 based); nothing larger than GB.
QString formatBytes(qint64 bytes);
