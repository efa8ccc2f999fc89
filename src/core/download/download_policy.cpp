/*
 * Copies a policy with chosen fields replaced, and hashes the same two fields that the defaulted
 * equality compares, so equal policies hash alike.
 */
#include "core/download/download_policy.h"

#include <QHashFunctions>

DownloadPolicy DownloadPolicy::copyWith(const Changes &changes) const
{
    DownloadPolicy copy = *this;
    if (changes.wifiOnly)
        copy.wifiOnly = *changes.wifiOnly;
    if (changes.maxConcurrent)
        copy.maxConcurrent = *changes.maxConcurrent;
    return copy;
}

size_t qHash(const DownloadPolicy &policy, size_t seed) noexcept
{
    return qHashMulti(seed, policy.wifiOnly, policy.maxConcurrent);
}
