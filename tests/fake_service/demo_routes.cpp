#include "fake_service/fake_service.h"
#include "fake_service/routes/latest_routes.h"

// Each feature's seeded routes; the demo and the tests that want believable data install them all.
void installDemoRoutes(FakeService &api, FakeService &latest)
{
    Q_UNUSED(api);
    installLatestRoutes(latest);
}
