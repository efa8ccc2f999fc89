/*
 * Reads a favourite folder from JSON, giving a nameless one a placeholder title and a missing
 * count 0.
 */
#include "features/home/records/favorite_folder.h"

#include "core/common/value_converters.h"

FavoriteFolder FavoriteFolder::fromJson(const Json &object)
{
    return FavoriteFolder(asInt(pick(object, {"id"})).value_or(0),
                          asText(pick(object, {"name"}), QStringLiteral("未命名收藏夹")),
                          asText(pick(object, {"desc"})), asInt(pick(object, {"count"})).value_or(0));
}
