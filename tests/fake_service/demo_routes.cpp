#include "fake_service/fake_service.h"
#include "fake_service/routes/latest_routes.h"

void installAuthRoutes(FakeService &api);
void installFeedRoutes(FakeService &api);
void installUserRoutes(FakeService &api);
void installSignRoutes(FakeService &api);
void installMessageRoutes(FakeService &api);
void installSubmissionRoutes(FakeService &api);
void installHomeRoutes(FakeService &api, int benchItems);
void installEmojiRoutes(FakeService &api);
void installUpdateRoutes(FakeService &api);

// Each feature's seeded routes; the demo and the tests that want believable data install them all. The
// newest route wins a shared path, so the content routes come last: of the reactions they keep those of
// videos and articles and pass those of posts and comments on to the feed routes.
void installDemoRoutes(FakeService &api, FakeService &latest, int benchItems)
{
    installAuthRoutes(api);
    installFeedRoutes(api);
    installUserRoutes(api);
    installSignRoutes(api);
    installMessageRoutes(api);
    installSubmissionRoutes(api);
    installHomeRoutes(api, benchItems);
    installEmojiRoutes(api);
    installUpdateRoutes(api);
    installLatestRoutes(latest);
}
