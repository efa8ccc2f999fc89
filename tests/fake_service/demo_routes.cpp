#include "fake_service/fake_service.h"

// Each feature's seeded routes; the demo and the tests that want believable data install them all.
void installDemoRoutes(FakeService &api, FakeService &latest)
{
    Q_UNUSED(api);
    Q_UNUSED(latest);
}
