/*
 * Builds controllers that all share one decoder warm-up, held by reference, so it must outlive the
 * factory and its controllers.
 */
#include "core/platform/qt_video_controller_factory.h"

#include "core/platform/decoder_warm_up.h"
#include "core/platform/qt_video_controller.h"

QtVideoControllerFactory::QtVideoControllerFactory(QObject *parent)
    : QtVideoControllerFactory(DecoderWarmUp::process(), parent)
{
}

QtVideoControllerFactory::QtVideoControllerFactory(DecoderWarmUp &decoders, QObject *parent)
    : VideoControllerFactory(parent), m_decoders(decoders)
{
}

std::unique_ptr<VideoController> QtVideoControllerFactory::createController(const QUrl &source)
{
    // Created without a parent: the returned pointer owns it.
    return std::make_unique<QtVideoController>(source, m_decoders);
}
