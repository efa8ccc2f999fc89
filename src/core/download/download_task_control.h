#pragma once

#include "core/common/detached_task.h"
#include "core/download/download_status.h"
#include "core/download/download_transport.h"

#include <exception>
#include <memory>
#include <optional>

// The stop request that a task's run and the user's actions share; whichever comes first creates it. A stop
// is cooperative: the run looks at the flag between steps, and the abort ends a body that is being read.
struct DownloadTaskControl
{
    bool cancelled = false;
    std::optional<DownloadStatus> stopStatus; // paused or canceled; none when the task is being deleted
    DownloadConnection *connection = nullptr; // of the part being downloaded; none between attempts
    // The first failure among the records the run did not wait for.
    std::exception_ptr recordFailure;

    void stop(std::optional<DownloadStatus> status)
    {
        cancelled = true;
        stopStatus = status;
        if (connection)
            connection->abort();
    }

    // The run ends with a failed record at its next step, as it would had it waited for the write.
    void throwIfRecordFailed() const
    {
        if (recordFailure)
            std::rethrow_exception(recordFailure);
    }
};

// Starts a change of the task's record without waiting for its write, which the store may hold back for a
// moment to merge it with others. The change is in memory at once; a failed write is kept for the run.
template<typename T>
void recordBehind(QCoro::Task<T> record, const std::shared_ptr<DownloadTaskControl> &control)
{
    startDetached(std::move(record), [control](std::exception_ptr error) {
        if (!control->recordFailure)
            control->recordFailure = error;
    });
}
