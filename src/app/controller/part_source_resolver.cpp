/*
 * Asks the controller for a video's current qualities and keeps the part and address of those
 * whose labels yield the requested key.
 */
#include "app/controller/part_source_resolver.h"

#include "app/controller/app_controller.h"
#include "core/download/download_task.h"

#include <stdexcept>

QCoro::Task<QList<DownloadPartSource>> resolvePartSources(QPointer<AppController> controller, qint64 videoId,
                                                          QString qualityKey)
{
    // The QPointer is null once the controller is destroyed; the exception surfaces when the
    // caller awaits the task.
    if (!controller)
        throw std::logic_error("the app controller is gone");
    auto request = controller->videoQualities(videoId);
    const QList<VideoQuality> qualities = co_await std::move(request);
    QList<DownloadPartSource> sources;
    for (const VideoQuality &quality : qualities) {
        if (DownloadTask::qualityKeyFromLabels(quality.name(), quality.label()) == qualityKey)
            sources.append(DownloadPartSource{quality.part(), quality.url()});
    }
    co_return sources;
}
