#pragma once

#include "core/platform/secure_storage.h"

#include <QHash>
#include <QStringList>

// Secure storage in memory. Tests read and seed the values directly and script failures; every failure
// leaves the values as they were.
class MemorySecureStorage final : public SecureStorage
{
    Q_OBJECT

public:
    using SecureStorage::SecureStorage;

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    QHash<QString, QString> values;

    bool failReads = false;
    bool failWrites = false;
    bool failRemoves = false;
    // While set, reads wait for releaseReads(), as the keyring's wait for its daemon.
    bool holdReads = false;
    void releaseReads();

    // The keys of every call, in order, failed ones included.
    QStringList readKeys;
    QStringList writtenKeys;
    QStringList removedKeys;

Q_SIGNALS:
    void readsReleased();
};
