/*
 * Serves reads, writes and removals from one hash, logging the key before anything can fail.
 */
#include "support/fakes/memory_secure_storage.h"

#include <QCoroSignal>

void MemorySecureStorage::releaseReads()
{
    // Cleared before the signal, so a read started by a resumed caller does not wait again.
    holdReads = false;
    Q_EMIT readsReleased();
}

QCoro::Task<std::optional<QString>> MemorySecureStorage::read(QString key)
{
    readKeys.append(key);
    if (holdReads)
        co_await qCoro(this, &MemorySecureStorage::readsReleased);
    // Tested after the hold, so flags and values changed while a read waits decide its result.
    if (failReads)
        throw SecureStorageError(QStringLiteral("scripted read failure"));
    if (const auto it = values.constFind(key); it != values.constEnd())
        co_return *it;
    co_return std::nullopt;
}

QCoro::Task<> MemorySecureStorage::write(QString key, QString value)
{
    writtenKeys.append(key);
    if (failWrites)
        throw SecureStorageError(QStringLiteral("scripted write failure"));
    values.insert(key, value);
    co_return;
}

QCoro::Task<> MemorySecureStorage::remove(QString key)
{
    removedKeys.append(key);
    if (failRemoves)
        throw SecureStorageError(QStringLiteral("scripted remove failure"));
    values.remove(key);
    co_return;
}
