#include "fake_service/fake_service.h"

void installHomeRoutes(FakeService &api);

// Each feature's seeded routes; the demo and the tests that want believable data install them all.
void installDemoRoutes(FakeService &api, FakeService &latest)
{
    Q_UNUSED(latest);
    installHomeRoutes(api);
}
