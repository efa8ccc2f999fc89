/*
 * Counts each launch-link query before it fails or answers, so failed queries count too.
 */
#include "support/fakes/fake_deep_link_source.h"

#include <stdexcept>

QCoro::Task<std::optional<QString>> FakeDeepLinkSource::initialLink()
{
    ++initialQueries;
    if (failInitial)
        throw std::runtime_error("the platform has no link channel");
    co_return initial;
}
