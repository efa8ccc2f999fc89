/*
 * Keeps one process-wide table of offsets; create hands QML that same object, marked as owned by
 * C++ so that no engine deletes it.
 */
#include "shared_ui/scroll_memory.h"

#include <QQmlEngine>

ScrollMemory::ScrollMemory(QObject *parent) : QObject(parent)
{
}

ScrollMemory *ScrollMemory::instance()
{
    static ScrollMemory *memory = new ScrollMemory(nullptr);
    return memory;
}

ScrollMemory *ScrollMemory::create(QQmlEngine *, QJSEngine *)
{
    ScrollMemory *memory = instance();
    QQmlEngine::setObjectOwnership(memory, QQmlEngine::CppOwnership);
    return memory;
}

void ScrollMemory::keep(const QString &key, double offset)
{
    if (key.isEmpty())
        return;
    // Zero needs no entry, as a missing key reads 0 anyway.
    if (offset <= 0)
        m_offsets.remove(key);
    else
        m_offsets.insert(key, offset);
}
