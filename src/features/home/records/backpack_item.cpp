/*
 * Builds one backpack record from JSON by key; an id or count that yields no integer becomes 0.
 */
#include "features/home/records/backpack_item.h"

#include "core/common/value_converters.h"

BackpackItem BackpackItem::fromJson(const Json &json)
{
    const Json &item = asMap(json);
    return BackpackItem(asInt(pick(item, {"id"})).value_or(0), asText(pick(item, {"name"})),
                        asText(pick(item, {"tag"})), asText(pick(item, {"description"})),
                        asInt(pick(item, {"count"})).value_or(0));
}
