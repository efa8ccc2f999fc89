#include "support/fakes/fake_connectivity_service.h"

#include <stdexcept>

QCoro::Task<QList<ConnectivityService::ConnectionKind>> FakeConnectivityService::checkConnectivity()
{
    ++checks;
    if (failChecks)
        throw std::runtime_error("connectivity unavailable");
    co_return m_kinds;
}

void FakeConnectivityService::report(const QList<ConnectionKind> &kinds)
{
    m_kinds = kinds;
    Q_EMIT connectivityChanged(kinds);
}
