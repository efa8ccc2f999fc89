#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

class QDBusPendingCallWatcher;
class QDBusVariant;

// Whether the desktop asks applications for a dark appearance. On Linux it follows the desktop portal's
// "color-scheme" setting and its changes; where no portal answers, the desktop counts as light.
class DesktopColorScheme : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool prefersDark READ prefersDark NOTIFY prefersDarkChanged)

public:
    static inline const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");

    // Tests point it at a stand-in portal on their own bus name.
    explicit DesktopColorScheme(QObject *parent = nullptr, const QString &service = portalService,
                                const QDBusConnection &bus = QDBusConnection::sessionBus());

    bool prefersDark() const { return m_prefersDark; }

Q_SIGNALS:
    void prefersDarkChanged();
    // Once, when the read at construction has come back, answered or not: a change that came with it is the
    // desktop as it was at start, not one the user just made.
    void readAnswered();

private Q_SLOTS:
    void onSettingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    void readFromPortal(const QString &method);
    void onReadFinished(QDBusPendingCallWatcher *call, const QString &method);
    void apply(const QVariant &colorScheme);

    QString m_service;
    QDBusConnection m_bus;
    bool m_prefersDark = false;
    bool m_changedSinceRead = false;
};
