#pragma once

#include "core/platform/wake_lock.h"

#include <QList>

// Records every toggle; can be made to refuse them.
class RecordingWakeLock final : public WakeLock
{
    Q_OBJECT

public:
    using WakeLock::WakeLock;

    QCoro::Task<> toggle(bool enable) override;

    // The state the last toggle asked for; false before any.
    bool enabled() const { return !toggles.isEmpty() && toggles.constLast(); }

    bool failToggles = false;
    QList<bool> toggles;
};
