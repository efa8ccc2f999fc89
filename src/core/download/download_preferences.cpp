/*
 * Moves a policy's two values between memory and a preference store; the overloads without a store
 * argument pass the shared one on.
 */
#include "core/download/download_preferences.h"

#include "core/config/preference_store.h"

#include <algorithm>

DownloadPolicy DownloadPreferences::load(const PreferenceStore &store)
{
    const DownloadPolicy defaults;
    try {
        DownloadPolicy policy;
        policy.wifiOnly = store.readBool(wifiOnlyKey).value_or(defaults.wifiOnly);
        // The clamp works on the 64-bit number before it is narrowed to int, so a stored
        // 4294967298 becomes 5 instead of wrapping round to 2.
        const qint64 stored = store.readInt(maxConcurrentKey).value_or(defaults.maxConcurrent);
        policy.maxConcurrent = int(std::clamp<qint64>(stored, 1, 5));
        return policy;
    } catch (...) {
        return defaults;
    }
}

DownloadPolicy DownloadPreferences::load()
{
    return load(PreferenceStore::shared());
}

void DownloadPreferences::save(const DownloadPolicy &policy, PreferenceStore &store)
{
    try {
        store.writeBool(wifiOnlyKey, policy.wifiOnly);
        store.writeInt(maxConcurrentKey, policy.maxConcurrent);
    } catch (...) {
    }
}

void DownloadPreferences::save(const DownloadPolicy &policy)
{
    save(policy, PreferenceStore::shared());
}
