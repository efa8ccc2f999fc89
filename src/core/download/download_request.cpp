/*
 * Names a request by quality and video, so repeated requests share one task.
 */
#include "core/download/download_request.h"

#include "core/download/download_task.h"

QString DownloadRequest::taskId() const
{
    return DownloadTask::buildTaskId(quality, videoId);
}
