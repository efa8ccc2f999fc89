/*
 * Keeps the services in one process-wide list that registration, lookup and clearing all go
 * through. The list holds weak pointers and owns no service.
 */
#include "core/platform/platform_registry.h"

#include <QList>

namespace {
struct Entry
{
    QString name;
    // Turns null when the service is destroyed: find then returns null, while names still lists
    // the entry.
    QPointer<QObject> service;
};

// Kept in registration order, which the host's start-up fixes.
QList<Entry> &entries()
{
    static QList<Entry> list;
    return list;
}
} // namespace

void PlatformRegistry::registerService(const QString &name, QObject *service)
{
    for (Entry &entry : entries()) {
        if (entry.name == name) {
            // A repeated name swaps the service and keeps its place in the order.
            entry.service = service;
            return;
        }
    }
    entries().append({name, service});
}

void PlatformRegistry::unregisterAll()
{
    entries().clear();
}

QObject *PlatformRegistry::find(const QString &name)
{
    for (const Entry &entry : entries()) {
        if (entry.name == name)
            return entry.service;
    }
    return nullptr;
}

QStringList PlatformRegistry::names()
{
    QStringList list;
    for (const Entry &entry : entries())
        list.append(entry.name);
    return list;
}
