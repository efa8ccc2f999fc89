#pragma once

#include "core/platform/deep_link_source.h"

// A launch link set by the test, links delivered on demand, and a platform failure on request.
class FakeDeepLinkSource final : public DeepLinkSource
{
    Q_OBJECT

public:
    using DeepLinkSource::DeepLinkSource;

    QCoro::Task<std::optional<QString>> initialLink() override;

    // A link that arrives while the application runs.
    void deliver(const QString &link) { Q_EMIT linkReceived(link); }

    std::optional<QString> initial;
    bool failInitial = false;
    int initialQueries = 0;
};
