#pragma once

#include <QImage>
#include <QMutex>
#include <memory>

class QQuickWindow;

namespace KelvuTest {

// The pixels of the first frame a window draws, read back on the render thread within that frame: a grab
// taken later draws the scene again as it stands by then, not as the user first saw it.
class FirstFrame
{
public:
    FirstFrame();
    ~FirstFrame();

    // Before the window is shown. The window must go before this object does.
    void watch(QQuickWindow &window);
    // Null until the frame has been drawn and read, or where the renderer cannot read its frames back.
    QImage image() const;

private:
    struct Readback;
    std::unique_ptr<Readback> m_readback;
};

} // namespace KelvuTest
