#pragma once

#include <QQuickView>

// The main window: "kelvu_client" at (10, 10), 1280 x 720 logical pixels, created hidden. It must not be seen
// before the root view has drawn, yet Qt draws only into a shown window: so it is shown fully transparent and
// turns opaque once, after its first frame. Closing it ends the program. Text made after it is drawn with the
// platform's glyph rasteriser.
class HostWindow final : public QQuickView
{
    Q_OBJECT

public:
    // traceSteps: write each step of the window (created, visible, first frame, shown, closed) with its geometry to
    // standard error, for the host smoke test.
    explicit HostWindow(bool traceSteps);

    // Creates the native window, still hidden; false when the platform gives none.
    bool createHidden();
    void showAfterFirstFrame();

protected:
    bool event(QEvent *event) override;

private:
    void trace(const char *step, const QByteArray &detail = {}) const;

    bool m_trace;
};
