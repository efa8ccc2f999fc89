#pragma once

#include <QtGlobal>
#include <functional>

// When the idle release after closed pages also has the window's renderer drop its caches (glyphs, buffers,
// shader programs), which grow with every new item's text and pictures and never shrink by themselves. Doing
// it costs the next page its first frame's worth of rebuilding, so it happens only once the program has grown
// by a threshold since the last time, a few times over hundreds of items rather than after every page.
class RendererRelease
{
public:
    static constexpr qint64 defaultThresholdKiB = 3 * 1024;
    // The program's resident memory in KiB, -1 where the system does not tell.
    using Resident = std::function<qint64()>;

    explicit RendererRelease(qint64 thresholdKiB = defaultThresholdKiB, Resident resident = residentKiB);

    // Asked when the program is idle after pages have gone: true when the renderer should drop its caches now.
    // The first call only notes where growth counts from.
    bool due();
    // Once the renderer has dropped its caches and the allocator has given back what that freed.
    void released();

    static qint64 residentKiB();

private:
    qint64 m_thresholdKiB;
    Resident m_resident;
    qint64 m_baselineKiB = -1;
};
