/*
 * Reads the like and dislike halves of the reply's nested "status" object. Each half is read
 * independently, so both can be active at once and a missing one counts as inactive with a count
 * of 0.
 */
#include "features/home/records/resource_reaction_status.h"

#include "core/common/value_converters.h"

namespace {

bool isActive(const Json &reaction)
{
    const Json &value = pick(reaction, {"is_active"});
    if (value.is_boolean())
        return value.get<bool>();
    // Comparing as double accepts 1 and 1.0 alike; 2 or 0.5 is inactive.
    return value.is_number() && value.get<double>() == 1.0;
}

} // namespace

ResourceReactionStatus ResourceReactionStatus::fromJson(const Json &data)
{
    const Json &status = asMap(pick(asMap(data), {"status"}));
    const Json &like = asMap(pick(status, {"like"}));
    const Json &dislike = asMap(pick(status, {"dislike"}));
    return ResourceReactionStatus(isActive(like), isActive(dislike), asInt(pick(like, {"count"})).value_or(0),
                                  asInt(pick(dislike, {"count"})).value_or(0));
}
