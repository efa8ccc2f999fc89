/*
 * Keeps a one-way flag: open() sets it before queuing opened(), and wait() answers from it, even
 * after a time-out.
 */
#include "core/network/signal_gate.h"

void SignalGate::open()
{
    if (m_open)
        return;
    m_open = true;
    QMetaObject::invokeMethod(this, &SignalGate::opened, Qt::QueuedConnection);
}

QCoro::Task<bool> SignalGate::wait(std::chrono::milliseconds limit)
{
    if (m_open)
        co_return true;
    co_await qCoro(this, &SignalGate::opened, limit);
    co_return m_open;
}
