#include "core/platform/qt_video_controller_factory.h"

#include "core/platform/qt_video_controller.h"

std::unique_ptr<VideoController> QtVideoControllerFactory::createController(const QUrl &source)
{
    return std::make_unique<QtVideoController>(source);
}
