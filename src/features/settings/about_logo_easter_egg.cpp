#include "features/settings/about_logo_easter_egg.h"

#include "core/common/clock.h"

namespace {

const Clock *&defaultClock()
{
    static const Clock *clock = &Clock::system();
    return clock;
}

} // namespace

AboutLogoEasterEgg::AboutLogoEasterEgg(QObject *parent)
    : QObject(parent), m_clock(defaultClock())
{
}

void AboutLogoEasterEgg::setDefaultClock(const Clock *clock)
{
    defaultClock() = clock ? clock : &Clock::system();
}

int AboutLogoEasterEgg::tapCount() const
{
    // The count clears 2 s after the last tap, read off the clock rather than kept by a timer.
    if (m_taps > 0 && !m_triggered && m_clock->nowMsecsSinceEpoch() - m_lastTapMs > resetAfterMs)
        return 0;
    return m_taps;
}

void AboutLogoEasterEgg::handleTap()
{
    if (m_triggered)
        return;
    const qint64 now = m_clock->nowMsecsSinceEpoch();
    m_taps = tapCount() + 1;
    m_lastTapMs = now;
    if (m_taps >= tapsToTrigger)
        m_triggered = true;
    Q_EMIT changed();
    if (m_triggered)
        Q_EMIT fired();
}
