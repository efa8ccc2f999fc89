#pragma once

#include "core/platform/secure_storage.h"
#include "features/auth/stored_account.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

// The saved accounts, kept as one JSON text in secure storage, and the single token that an earlier
// version kept under a key of its own. Failures of the storage pass on; the caller decides.
class SessionStore
{
public:
    static inline const QString accountsKey = QStringLiteral("kelvu.community.saved_accounts.v1");
    static inline const QString legacyTokenKey = QStringLiteral("kelvu.community.access_token");

    // Over defaultStorage().
    SessionStore();
    // The storage must outlive the store and every operation started on it.
    explicit SessionStore(SecureStorage &storage);

    // The secure storage the host registered, or the system keyring when it registered none.
    static SecureStorage &defaultStorage();

    // In stored order. Nothing stored, a text that is not JSON or not an array all read as no accounts;
    // elements that are not objects are skipped.
    QCoro::Task<QList<StoredAccount>> readAccounts();
    // Replaces the stored list.
    QCoro::Task<> writeAccounts(QList<StoredAccount> accounts);
    QCoro::Task<std::optional<QString>> readLegacyToken();
    QCoro::Task<> deleteLegacyToken();

    // Whether the storage held no account and no earlier version's token when last read through, or was last
    // written with no account: a start may then ask the service before the storage has answered. A yes or no
    // without a secret, kept in the preferences; false when never noted.
    bool heldNothing() const;
    void noteHeldNothing(bool nothing);

    static QList<StoredAccount> accountsFromText(const QString &text);
    static QString accountsText(const QList<StoredAccount> &accounts);

private:
    SecureStorage &m_storage;
};
