#pragma once

#include "core/common/kelvu_error.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <optional>

// The platform's store of secrets: text values under text keys, kept encrypted for the current user of the
// computer. Values never leave it except through read; implementations never log or copy them elsewhere.
class SecureStorage : public QObject
{
    Q_OBJECT

public:
    // The name under which the host registers the service.
    static inline const QString registryName = QStringLiteral("secure_storage");

    using QObject::QObject;
    ~SecureStorage() override = default;

    // None when the key holds nothing. Every failure of the store throws SecureStorageError.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    // Replaces what the key held.
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    // Removing a key that holds nothing succeeds.
    virtual QCoro::Task<> remove(QString key) = 0;
};

class SecureStorageError : public KelvuError
{
public:
    using KelvuError::KelvuError;
};
