/*
 * Turns the account list into one JSON text and back around the calls on the secure storage, and
 * keeps a separate yes-or-no note in the preferences. Writing serialises the list, waits for the
 * storage and only then updates the note. Reading leaves the note alone, so a caller that has read
 * both the list and the older token records the outcome through noteHeldNothing itself.
 */
#include "features/auth/session_store.h"

#include "core/config/preference_store.h"
#include "core/platform/keychain_secure_storage.h"
#include "core/platform/platform_registry.h"

namespace {

const QString heldNothingKey = QStringLiteral("session.stored_nothing");

} // namespace

SessionStore::SessionStore() : SessionStore(defaultStorage()) {}

SessionStore::SessionStore(SecureStorage &storage) : m_storage(storage) {}

SecureStorage &SessionStore::defaultStorage()
{
    // Asked on each call, so a store made before the host registers its storage keeps the keychain
    // it was given.
    if (auto *registered = PlatformRegistry::service<SecureStorage>(SecureStorage::registryName))
        return *registered;
    // Lives for the run, like the services the host registers.
    static auto *keychain = new KeychainSecureStorage;
    return *keychain;
}

QCoro::Task<QList<StoredAccount>> SessionStore::readAccounts()
{
    auto read = m_storage.read(accountsKey);
    const std::optional<QString> text = co_await std::move(read);
    co_return accountsFromText(text.value_or(QString()));
}

QCoro::Task<> SessionStore::writeAccounts(QList<StoredAccount> accounts)
{
    const bool nothing = accounts.isEmpty();
    auto write = m_storage.write(accountsKey, accountsText(accounts));
    co_await std::move(write);
    // Reached only when the write came through: a failure leaves at the await above, and the note
    // still describes what was stored before.
    noteHeldNothing(nothing);
}

QCoro::Task<std::optional<QString>> SessionStore::readLegacyToken()
{
    auto read = m_storage.read(legacyTokenKey);
    co_return co_await std::move(read);
}

QCoro::Task<> SessionStore::deleteLegacyToken()
{
    auto remove = m_storage.remove(legacyTokenKey);
    co_await std::move(remove);
}

bool SessionStore::heldNothing() const
{
    return PreferenceStore::shared().readBool(heldNothingKey).value_or(false);
}

void SessionStore::noteHeldNothing(bool nothing)
{
    // A note never made reads as false, so noting false on a fresh profile writes nothing.
    if (heldNothing() != nothing)
        PreferenceStore::shared().writeBool(heldNothingKey, nothing);
}

QList<StoredAccount> SessionStore::accountsFromText(const QString &text)
{
    QList<StoredAccount> accounts;
    if (text.isEmpty())
        return accounts;
    const std::optional<Json> parsed = JsonText::parse(text);
    if (!parsed || !parsed->is_array())
        return accounts;
    // One bad element does not cost the rest: [{"user_id":7}, 3] gives one account.
    for (const Json &element : *parsed) {
        if (element.is_object())
            accounts.append(StoredAccount::fromJson(element));
    }
    return accounts;
}

QString SessionStore::accountsText(const QList<StoredAccount> &accounts)
{
    Json list = Json::array();
    for (const StoredAccount &account : accounts)
        list.push_back(account.toJson());
    return JsonText::dump(list);
}
