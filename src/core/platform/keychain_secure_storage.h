#pragma once

#include "core/platform/secure_storage.h"

// Secure storage over the system keyring (the Secret Service on Linux, the Credential Manager on Windows),
// through qtkeychain. Its plaintext fallback is always off: without a keyring every call fails instead of
// writing secrets into a settings file.
class KeychainSecureStorage final : public SecureStorage
{
    Q_OBJECT

public:
    // The keyring service the client's entries are filed under.
    static inline const QString defaultService = QStringLiteral("kelvu_client");

    explicit KeychainSecureStorage(QString service = defaultService, QObject *parent = nullptr);

    const QString &service() const { return m_service; }

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

private:
    QString m_service;
};
