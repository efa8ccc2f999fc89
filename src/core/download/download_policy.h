#pragma once

#include <QtGlobal>
#include <optional>

// Whether downloads may use a mobile network and how many tasks run at once.
struct DownloadPolicy
{
    bool wifiOnly = true;
    int maxConcurrent = 2; // 1 to 5 when loaded

    struct Changes
    {
        std::optional<bool> wifiOnly;
        std::optional<int> maxConcurrent;
    };
    DownloadPolicy copyWith(const Changes &changes) const;

    bool operator==(const DownloadPolicy &) const = default;
};

size_t qHash(const DownloadPolicy &policy, size_t seed = 0) noexcept;
