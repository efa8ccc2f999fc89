#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

// The platform services by name. The host registers the desktop implementations before the engine loads the
// app; tests register fakes. The app only looks services up, so it never depends on which set it got.
class PlatformRegistry
{
public:
    static void registerService(const QString &name, QObject *service);
    static void unregisterAll();
    static QObject *find(const QString &name);
    static QStringList names();

    template<typename Interface>
    static Interface *service(const QString &name)
    {
        return qobject_cast<Interface *>(find(name));
    }
};
