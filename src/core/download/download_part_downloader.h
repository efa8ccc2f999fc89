#pragma once

#include "core/common/clock.h"
#include "core/download/disk_space.h"
#include "core/download/download_part_task.h"
#include "core/download/download_task_control.h"
#include "core/download/download_transport.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>

class DownloadRepository;

// What a part may take of the disk; tests shrink the cap and tell the free space.
struct DownloadLimits
{
    // A body that announces no length fails once it grows past this.
    qint64 unknownLengthCap = 8LL * 1024 * 1024 * 1024;
    // Free space on the downloads' volume; a part whose remaining bytes do not fit fails before its body.
    DiskSpace::Probe freeSpace = &DiskSpace::available;
    // A body that announces no length stops while the volume still keeps 1 % of its size free, at most this.
    qint64 maxReserve = 64LL * 1024 * 1024;
    DiskSpace::Probe volumeSize = &DiskSpace::capacity;
};

// The retry waits and how often progress is recorded; tests shorten them.
struct DownloadTimings
{
    // The waits between attempts are this, doubled per retry: 4, 8 and 16 seconds.
    std::chrono::milliseconds retryDelay{2000};
    std::chrono::milliseconds progressInterval{500};
    qint64 progressBytes = 256 * 1024;
    std::chrono::milliseconds speedSampleInterval{500};
};

// Fetches one part of a running task into its temporary file: each attempt continues from the bytes on disk,
// a loop around the attempts retries interruptions, network errors and time-outs and refreshes expired media
// addresses once. An attempt that delivered bytes is followed by the next at once; only those that bring
// nothing count towards the four attempts, with their growing waits.
//
// Bytes are appended only to a continuation of what is on disk: a resume counts when the 206 answer's range
// starts at the file's length and its total is the recorded total (or, while none is recorded yet, beyond the
// file's length). Anything else starts the part over. A part whose finished file is in place is done.
//
// Its records of progress are not waited for (the store merges their writes); a failed one ends the loop at
// its next step.
class DownloadPartDownloader : public QObject
{
    Q_OBJECT

public:
    // Asks the resolver for new addresses of a task's parts; true when any part's address changed. An answer
    // that comes after the control was stopped changes nothing.
    using Refresh = std::function<QCoro::Task<bool>(QString taskId, std::shared_ptr<DownloadTaskControl> control)>;

    DownloadPartDownloader(DownloadRepository &repository, DownloadTransport &transport, const Clock &clock,
                           DownloadTimings timings, DownloadLimits limits, Refresh refresh,
                           QObject *parent = nullptr);

    // Completes once the part's bytes are all in its temporary file; otherwise fails with the error that
    // ended it: a DownloadException, DownloadCancelledException, or any other error unchanged.
    QCoro::Task<bool> downloadPartLoop(QString taskId, int part, std::shared_ptr<DownloadTaskControl> control);
    // True when the part is complete, false when the body ended before the expected length.
    QCoro::Task<bool> downloadPartAttempt(QString taskId, int part, DownloadHeaders headers,
                                          std::shared_ptr<DownloadTaskControl> control);

private:
    struct Body
    {
        qint64 length = 0;        // of the temporary file afterwards
        bool interrupted = false; // the connection broke off before the body's end
    };
    // Appends the body to the part's temporary file from offset. A body that breaks off ends early, as a
    // short body does.
    QCoro::Task<Body> appendPartBody(QString taskId, DownloadPartTask part, DownloadConnection &connection,
                                       qint64 offset, qint64 totalBytes,
                                       std::shared_ptr<DownloadTaskControl> control);
    // Fails, before anything is deleted or written, when the bytes still to come do not fit on the volume;
    // freed is what starting over deletes first.
    void requireSpace(const DownloadPartTask &part, qint64 needed, qint64 freed) const;

    DownloadRepository &m_repository;
    DownloadTransport &m_transport;
    const Clock &m_clock;
    DownloadTimings m_timings;
    DownloadLimits m_limits;
    Refresh m_refresh;
};
