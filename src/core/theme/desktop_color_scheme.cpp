/*
 * Tracks whether the desktop prefers a dark appearance. On Windows the constructor reads the
 * registry once; elsewhere it subscribes to the settings portal over D-Bus and then asks for the
 * current value without blocking. The answer and later signals both end in apply, which announces
 * only real changes. readAnswered marks the end of the initial read, whether it succeeded or
 * failed.
 */
#include "core/theme/desktop_color_scheme.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QSettings>

namespace {
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");

// The portal's older Read wraps the value in one more variant than ReadOne does.
QVariant unwrapped(QVariant value)
{
    while (value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    // A nested value can also arrive still marshalled; then one more variant is taken out of the
    // argument.
    if (value.userType() == qMetaTypeId<QDBusArgument>()) {
        const QDBusArgument argument = value.value<QDBusArgument>();
        if (argument.currentType() == QDBusArgument::VariantType)
            value = qdbus_cast<QDBusVariant>(argument).variant();
    }
    return value;
}
} // namespace

DesktopColorScheme::DesktopColorScheme(QObject *parent, const QString &service, const QDBusConnection &bus)
    : QObject(parent), m_service(service), m_bus(bus)
{
#ifdef Q_OS_WIN
    // Windows keeps the choice in the registry; 0 asks applications for the dark appearance.
    const QSettings personalize(
        QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize"),
        QSettings::NativeFormat);
    // A missing registry value counts as 1, so it means light.
    m_prefersDark = personalize.value(QStringLiteral("AppsUseLightTheme"), 1).toInt() == 0;
    return;
#endif
    // Without a bus there is no read, so readAnswered is not emitted either.
    if (!m_bus.isConnected())
        return;
    // Subscribing before the read means a change between the two is not missed. The connection is
    // by text, so the slot's name and parameter types must match this string.
    m_bus.connect(m_service, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                  SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    readFromPortal(QStringLiteral("ReadOne"));
}

void DesktopColorScheme::readFromPortal(const QString &method)
{
    QDBusMessage message = QDBusMessage::createMethodCall(m_service, portalPath, settingsInterface, method);
    message << appearanceGroup << colorSchemeKey;
    auto *call = new QDBusPendingCallWatcher(m_bus.asyncCall(message), this);
    connect(call, &QDBusPendingCallWatcher::finished, this,
            [this, method](QDBusPendingCallWatcher *finished) { onReadFinished(finished, method); });
}

void DesktopColorScheme::onReadFinished(QDBusPendingCallWatcher *call, const QString &method)
{
    // The call is still being used, and is emitting the signal that led here, so it may only be
    // deleted later.
    call->deleteLater();
    const QDBusPendingReply<QDBusVariant> reply = *call;
    if (reply.isError()) {
        // Portals before version 2 only know Read.
        if (method == QStringLiteral("ReadOne")
            && reply.error().type() == QDBusError::UnknownMethod) {
            // The second attempt passes "Read", which fails the test above, so there is at most
            // one retry. readAnswered waits for its outcome.
            readFromPortal(QStringLiteral("Read"));
            return;
        }
        Q_EMIT readAnswered();
        return;
    }
    // A change signalled while the read was under way is newer than the read's answer.
    if (!m_changedSinceRead)
        apply(reply.value().variant());
    Q_EMIT readAnswered();
}

void DesktopColorScheme::onSettingChanged(const QString &group, const QString &key, const QDBusVariant &value)
{
    // The portal sends this signal for other settings too.
    if (group != appearanceGroup || key != colorSchemeKey)
        return;
    // Set even when the value turns out unchanged, so that a pending read drops its older answer.
    m_changedSinceRead = true;
    apply(value.variant());
}

// Text or any other value that does not convert to a number gives 0 and so counts as light.
void DesktopColorScheme::apply(const QVariant &colorScheme)
{
    // 1 is "prefer dark"; 0 (no preference) and 2 (prefer light) both mean light here.
    const bool dark = unwrapped(colorScheme).toUInt() == 1;
    if (dark == m_prefersDark)
        return;
    // Stored before the signal, so that its receivers already read the new value.
    m_prefersDark = dark;
    Q_EMIT prefersDarkChanged();
}
