/*
 * Hooks a one-time read into the window's rendering and keeps the resulting image for the test's
 * thread. watch() connects to the window, the render thread queues the read into the frame, and
 * the completion callback stores a picture that image() returns under a lock.
 */
#include "support/first_frame.h"

#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtGui/private/qrhi_p.h>

namespace KelvuTest {

// Render callbacks hold this struct's address, so it must outlive them. The mutex guards image
// alone; result is touched only in the render callbacks.
struct FirstFrame::Readback
{
    mutable QMutex mutex;
    QRhiReadbackResult result;
    QImage image;
};

FirstFrame::FirstFrame()
    : m_readback(std::make_unique<Readback>())
{
}

FirstFrame::~FirstFrame() = default;

void FirstFrame::watch(QQuickWindow &window)
{
    Readback *readback = m_readback.get();
    QQuickWindow *shown = &window;
    // After the scene is drawn, before the frame is presented: the read joins the frame's own commands.
    QObject::connect(
        shown, &QQuickWindow::afterRendering, shown,
        [shown, readback] {
            QSGRendererInterface *renderer = shown->rendererInterface();
            auto *rhi = static_cast<QRhi *>(renderer->getResource(shown, QSGRendererInterface::RhiResource));
            auto *swapChain = static_cast<QRhiSwapChain *>(
                renderer->getResource(shown, QSGRendererInterface::RhiSwapchainResource));
            // The connection is spent by its first signal, so returning here leaves the image null
            // for good.
            if (!rhi || !swapChain || !swapChain->currentFrameCommandBuffer())
                return;
            const bool flipped = rhi->isYUpInFramebuffer();
            readback->result.completed = [readback, flipped] {
                const QRhiReadbackResult &read = readback->result;
                const QImage::Format format = read.format == QRhiTexture::BGRA8 ? QImage::Format_ARGB32_Premultiplied
                                                                                : QImage::Format_RGBA8888_Premultiplied;
                const QImage wrapped(reinterpret_cast<const uchar *>(read.data.constData()), read.pixelSize.width(),
                                     read.pixelSize.height(), format);
                // Both branches make a deep copy, because wrapped merely borrows the bytes of the
                // readback result. Rows are flipped where the framebuffer's Y axis points up.
                QImage image = flipped ? wrapped.mirrored() : wrapped.copy();
                const QMutexLocker lock(&readback->mutex);
                readback->image = std::move(image);
            };
            QRhiResourceUpdateBatch *batch = rhi->nextResourceUpdateBatch();
            // No texture: the swap chain's frame being drawn.
            batch->readBackTexture(QRhiReadbackDescription(), &readback->result);
            // The read completes later than this call, which is why its result lives in Readback
            // and not on the stack.
            swapChain->currentFrameCommandBuffer()->resourceUpdate(batch);
        },
        static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::SingleShotConnection));
}

QImage FirstFrame::image() const
{
    const QMutexLocker lock(&m_readback->mutex);
    return m_readback->image;
}

} // namespace KelvuTest
