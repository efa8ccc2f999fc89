/*
 * Runs the script on each new controller, then gives ownership away and keeps a QPointer.
 */
#include "support/fakes/fake_video_controller_factory.h"

std::unique_ptr<VideoController> FakeVideoControllerFactory::createController(const QUrl &source)
{
    auto controller = std::make_unique<FakeVideoController>(source);
    if (m_script)
        m_script(*controller);
    m_created.append(controller.get());
    return controller;
}
