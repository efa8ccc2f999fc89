/*
 * Reads the unread counters from one object through a shared lambda, so a counter that gives no
 * integer falls back to 0 without affecting the others.
 */
#include "features/home/records/notify_counts.h"

#include "core/common/value_converters.h"

NotifyCounts NotifyCounts::fromJson(const Json &json)
{
    const Json &data = asMap(json);
    const auto counter = [&](const char *key) { return asInt(pick(data, {key})).value_or(0); };
    Fields fields;
    fields.like = counter("like");
    fields.comment = counter("comment");
    fields.mention = counter("mention");
    fields.system = counter("system");
    fields.message = counter("message");
    return NotifyCounts(fields);
}
