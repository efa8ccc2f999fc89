#include "host/host_window.h"

#include "core/platform/startup_trace.h"

#include <QCoreApplication>

#include <cstdio>

HostWindow::HostWindow(bool traceSteps)
    : m_trace(traceSteps)
{
    // Distance-field text makes a path and a field for every glyph on the render thread and grows a texture
    // that is copied at each growth: with Chinese text's many distinct glyphs that held back the first frames
    // the most. Nothing in the window is scaled, so glyphs rasterised at their size look as sharp.
    QQuickWindow::setTextRenderType(QQuickWindow::NativeTextRendering);
    // Qt Quick sizes its texture atlas after the window (2048 x 1024, 8 MiB, at 1280 x 720) and makes it whole
    // for the first small image. Only the controls' icons and the stickers go there: 512 x 512 holds them, and
    // an image over 256 pixels gets a texture of its own, as service pictures do anyway. A size set by the user
    // stands.
    for (const char *side : {"QSG_ATLAS_WIDTH", "QSG_ATLAS_HEIGHT"}) {
        if (!qEnvironmentVariableIsSet(side))
            qputenv(side, "512");
    }
    setTitle(QStringLiteral("kelvu_client"));
    setResizeMode(QQuickView::SizeRootObjectToView);
    setGeometry(10, 10, 1280, 720);
    if (m_trace)
        connect(this, &QWindow::visibleChanged, this, [this] { trace("visible"); });
}

bool HostWindow::createHidden()
{
    create();
    if (!handle())
        return false;
    // The id lets the smoke test close the window the way a window manager does.
    trace("created", "window=" + QByteArray::number(quint64(winId())));
    return true;
}

void HostWindow::showAfterFirstFrame()
{
    setOpacity(0.0);
    // On the render thread, the moment the frame is out, before the reveal below gets its turn.
    connect(
        this, &QQuickWindow::frameSwapped, this, [] { StartupTrace::mark("first-frame"); },
        static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::SingleShotConnection));
    // The render thread may swap; the connection's context brings the reveal back to this thread.
    connect(
        this, &QQuickWindow::frameSwapped, this,
        [this] {
            trace("first-frame");
            setOpacity(1.0);
            trace("shown");
        },
        Qt::SingleShotConnection);
    show();
}

bool HostWindow::event(QEvent *event)
{
    const bool handled = QQuickView::event(event);
    // Accepted only when the root view let the window close.
    if (event->type() == QEvent::Close && event->isAccepted()) {
        trace("closed");
        QCoreApplication::quit();
    }
    return handled;
}

void HostWindow::trace(const char *step, const QByteArray &detail) const
{
    if (!m_trace)
        return;
    const QRect frame = geometry();
    std::fprintf(stderr, "kelvu-host: %s visible=%d opacity=%g geometry=%d,%d %dx%d %s title=%s\n", step,
                 int(isVisible()), opacity(), frame.x(), frame.y(), frame.width(), frame.height(), detail.constData(),
                 title().toUtf8().constData());
    std::fflush(stderr);
}
