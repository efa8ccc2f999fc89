#pragma once

#include "core/download/download_status.h"
#include "core/download/download_transport.h"

#include <optional>

// The stop request that a task's run and the user's actions share; whichever comes first creates it. A stop
// is cooperative: the run looks at the flag between steps, and the abort ends a body that is being read.
struct DownloadTaskControl
{
    bool cancelled = false;
    std::optional<DownloadStatus> stopStatus; // paused or canceled; none when the task is being deleted
    DownloadConnection *connection = nullptr; // of the part being downloaded; none between attempts

    void stop(std::optional<DownloadStatus> status)
    {
        cancelled = true;
        stopStatus = status;
        if (connection)
            connection->abort();
    }
};
