#pragma once

#include "core/platform/connectivity_service.h"

#include <QList>

// Reports the kinds a test sets; counts the checks and can be made to fail them.
class FakeConnectivityService final : public ConnectivityService
{
    Q_OBJECT

public:
    using ConnectivityService::ConnectivityService;

    QCoro::Task<QList<ConnectionKind>> checkConnectivity() override;

    // Sets the kinds without telling anyone, as a platform that missed a change would.
    void setKinds(const QList<ConnectionKind> &kinds) { m_kinds = kinds; }
    // Sets the kinds and reports the change.
    void report(const QList<ConnectionKind> &kinds);

    bool failChecks = false;
    int checks = 0;

private:
    QList<ConnectionKind> m_kinds{ConnectionKind::wifi};
};
