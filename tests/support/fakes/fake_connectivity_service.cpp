#include "support/fakes/fake_connectivity_service.h"

#include <stdexcept>

QCoro::Task<QList<ConnectivityService::ConnectionKind>> FakeConnectivityService::checkConnectivity()
{
    ++checks;
    if (failChecks)
        throw std::runtime_error("connectivity unavailable");
    // A copy: QCoro moves from an lvalue that is co_returned.
    co_return QList<ConnectionKind>(m_kinds);
}

void FakeConnectivityService::report(const QList<ConnectionKind> &kinds)
{
    m_kinds = kinds;
    Q_EMIT connectivityChanged(kinds);
}
