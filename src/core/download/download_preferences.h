#pragma once

#include "core/download/download_policy.h"

#include <QString>

class PreferenceStore;

// The download policy in the one preference store, under keys of its own. Reading never fails (the default
// policy when the store cannot be read); writing swallows every failure.
class DownloadPreferences
{
public:
    static inline const QString wifiOnlyKey = QStringLiteral("pref.download_wifi_only");
    static inline const QString maxConcurrentKey = QStringLiteral("pref.download_max_concurrent");

    // maxConcurrent is clamped to 1..5.
    static DownloadPolicy load(const PreferenceStore &store);
    static DownloadPolicy load();
    // Both keys in this order, unclamped.
    static void save(const DownloadPolicy &policy, PreferenceStore &store);
    static void save(const DownloadPolicy &policy);
};
