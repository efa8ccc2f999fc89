#pragma once

class FakeService;

// The latest-content service with seeded videos, articles and feeds and each member's marks. Installing again
// starts from the seed afresh (the newest routes win). Failures are scripted with the service's usual
// setReply/enqueueReply on the paths below.
void installLatestRoutes(FakeService &latest);

namespace LatestRoutes {
inline constexpr const char *feedPath = "/api/v1/kvclient/latest";
inline constexpr const char *legacyFeedPath = "/latest";
inline constexpr const char *markPath = "/api/v1/kvclient/marks";
inline constexpr const char *cancelMarkPath = "/api/v1/kvclient/marks/cancel";
// An item leaves the feed once this many members have marked it.
inline constexpr int blockAt = 5;
} // namespace LatestRoutes
