#pragma once

#include "core/platform/wake_lock.h"

#include <QDBusConnection>
#include <optional>

// The freedesktop screen saver's Inhibit and UnInhibit over the session bus. Without a session bus or
// without a screen saver service on it, nothing happens: that desktop has nothing to keep awake.
class DesktopWakeLock final : public WakeLock
{
    Q_OBJECT

public:
    explicit DesktopWakeLock(QObject *parent = nullptr);
    DesktopWakeLock(QDBusConnection connection, QObject *parent = nullptr);
    ~DesktopWakeLock() override;

    // Completes once the screen saver has answered; its errors are swallowed.
    QCoro::Task<> toggle(bool enable) override;

private:
    QCoro::Task<> settle();

    QDBusConnection m_connection;
    bool m_wanted = false;
    bool m_settling = false;
    std::optional<uint> m_cookie;
};
