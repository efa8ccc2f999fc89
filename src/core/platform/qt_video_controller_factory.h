#pragma once

#include "core/platform/video_controller_factory.h"

class DecoderWarmUp;

// The desktop factory: every controller plays through QtMultimedia.
class QtVideoControllerFactory final : public VideoControllerFactory
{
    Q_OBJECT

public:
    // With the process's decoder warm-up.
    explicit QtVideoControllerFactory(QObject *parent = nullptr);
    explicit QtVideoControllerFactory(DecoderWarmUp &decoders, QObject *parent = nullptr);

protected:
    std::unique_ptr<VideoController> createController(const QUrl &source) override;

private:
    DecoderWarmUp &m_decoders;
};
