/*
 * Reads the experience thresholds of the levels and reduces a list of them to one section per
 * level, in ascending order.
 */
#include "features/home/records/level_section.h"

#include "core/common/value_converters.h"

#include <QMap>

LevelSection LevelSection::fromJson(const Json &json)
{
    const Json &item = asMap(json);
    return LevelSection(asInt(pick(item, {"level_id", "id"})).value_or(0),
                        asInt(pick(item, {"experience"})).value_or(0));
}

QList<LevelSection> LevelSection::listFromJson(const Json &data)
{
    // The map both sorts and removes duplicates: levels 3, 1, 3 come out as 1 and then the later
    // 3.
    QMap<qint64, LevelSection> byLevel;
    const QList<LevelSection> sections =
        readList(data, &LevelSection::fromJson, [](const LevelSection &section) { return section.levelId() > 0; });
    for (const LevelSection &section : sections)
        byLevel.insert(section.levelId(), section);
    return byLevel.values();
}
