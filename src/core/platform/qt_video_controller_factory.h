#pragma once

#include "core/platform/video_controller_factory.h"

// The desktop factory: every controller plays through QtMultimedia.
class QtVideoControllerFactory final : public VideoControllerFactory
{
    Q_OBJECT

public:
    using VideoControllerFactory::VideoControllerFactory;

protected:
    std::unique_ptr<VideoController> createController(const QUrl &source) override;
};
