#pragma once

#include <QDateTime>

// Where the client reads the time, so that tests can set it.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual qint64 nowMsecsSinceEpoch() const = 0;
    QDateTime now() const { return QDateTime::fromMSecsSinceEpoch(nowMsecsSinceEpoch()); }

    // The machine's clock; lives for the whole run.
    static const Clock &system();
};

// A clock that moves only when told to.
class ManualClock final : public Clock
{
public:
    explicit ManualClock(qint64 msecsSinceEpoch = 0) : m_now(msecsSinceEpoch) {}
    qint64 nowMsecsSinceEpoch() const override { return m_now; }
    void set(qint64 msecsSinceEpoch) { m_now = msecsSinceEpoch; }
    void advance(qint64 msecs) { m_now += msecs; }

private:
    qint64 m_now;
};
