#include "core/platform/desktop_wake_lock.h"

#include <QCoroSignal>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>

namespace {

const QString service = QStringLiteral("org.freedesktop.ScreenSaver");
const QString path = QStringLiteral("/org/freedesktop/ScreenSaver");

QCoro::Task<QDBusMessage> call(QDBusConnection connection, QDBusMessage message)
{
    QDBusPendingCallWatcher watcher(connection.asyncCall(message));
    if (!watcher.isFinished())
        co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    co_return watcher.reply();
}

} // namespace

DesktopWakeLock::DesktopWakeLock(QObject *parent) : DesktopWakeLock(QDBusConnection::sessionBus(), parent) {}

DesktopWakeLock::DesktopWakeLock(QDBusConnection connection, QObject *parent)
    : WakeLock(parent), m_connection(std::move(connection))
{
}

DesktopWakeLock::~DesktopWakeLock()
{
    // The screen saver also drops the inhibition when this process leaves the bus.
    if (m_cookie && m_connection.isConnected()) {
        QDBusMessage message = QDBusMessage::createMethodCall(service, path, service, QStringLiteral("UnInhibit"));
        message << *m_cookie;
        m_connection.send(message);
    }
}

QCoro::Task<> DesktopWakeLock::toggle(bool enable)
{
    m_wanted = enable;
    co_await settle();
}

// One call at a time; a toggle that comes while a call runs is carried out when it returns, so the last
// toggle always wins and no cookie is lost.
QCoro::Task<> DesktopWakeLock::settle()
{
    if (m_settling || !m_connection.isConnected())
        co_return;
    m_settling = true;
    QPointer<DesktopWakeLock> self(this);
    for (;;) {
        if (m_wanted && !m_cookie) {
            QDBusMessage message =
                QDBusMessage::createMethodCall(service, path, service, QStringLiteral("Inhibit"));
            message << QStringLiteral("Kelvu Client") << QStringLiteral("保持屏幕常亮");
            const QDBusMessage reply = co_await call(m_connection, message);
            if (!self)
                co_return;
            if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
                break; // no screen saver here
            m_cookie = reply.arguments().constFirst().toUInt();
        } else if (!m_wanted && m_cookie) {
            QDBusMessage message =
                QDBusMessage::createMethodCall(service, path, service, QStringLiteral("UnInhibit"));
            message << *m_cookie;
            m_cookie.reset();
            co_await call(m_connection, message);
            if (!self)
                co_return;
        } else {
            break;
        }
    }
    m_settling = false;
}
