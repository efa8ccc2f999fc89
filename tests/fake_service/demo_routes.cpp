#include "fake_service/fake_service.h"

void installAuthRoutes(FakeService &api);
void installSubmissionRoutes(FakeService &api);
void installMessageRoutes(FakeService &api);
void installSignRoutes(FakeService &api);
void installFeedRoutes(FakeService &api);
void installUserRoutes(FakeService &api);

// Each feature's seeded routes; the demo and the tests that want believable data install them all.
void installDemoRoutes(FakeService &api, FakeService &latest)
{
    Q_UNUSED(latest);
    installAuthRoutes(api);
    installSubmissionRoutes(api);
    installMessageRoutes(api);
    installSignRoutes(api);
    installFeedRoutes(api);
    installUserRoutes(api);
}
