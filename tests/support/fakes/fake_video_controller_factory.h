#pragma once

#include "core/platform/video_controller_factory.h"
#include "support/fakes/fake_video_controller.h"

#include <QList>
#include <QPointer>
#include <functional>

// Hands out FakeVideoControllers and remembers them in order. Refused sources never reach it: the base
// class answers them, as it does for the desktop factory.
class FakeVideoControllerFactory final : public VideoControllerFactory
{
    Q_OBJECT

public:
    using Script = std::function<void(FakeVideoController &)>;
    using VideoControllerFactory::VideoControllerFactory;

    // Applied to every controller made from now on, before the caller gets it.
    void setScript(Script script) { m_script = std::move(script); }

    QList<QPointer<FakeVideoController>> created() const { return m_created; }
    FakeVideoController *last() const { return m_created.isEmpty() ? nullptr : m_created.last().data(); }

protected:
    std::unique_ptr<VideoController> createController(const QUrl &source) override;

private:
    Script m_script;
    QList<QPointer<FakeVideoController>> m_created;
};
