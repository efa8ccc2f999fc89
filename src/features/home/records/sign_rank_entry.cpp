/*
 * Reads the sign-in ranking. The member's details come from the nested "user" object, while the
 * count sits on the entry itself.
 */
#include "features/home/records/sign_rank_entry.h"

#include "core/common/value_converters.h"

SignRankEntry SignRankEntry::fromJson(const Json &json)
{
    const Json &item = asMap(json);
    const Json &user = asMap(pick(item, {"user"}));

    Fields fields;
    fields.userId = asInt(pick(user, {"id", "user_id"})).value_or(0);
    fields.name = asText(pick(user, {"name", "username"}), QStringLiteral("Kelvu 用户"));
    fields.avatar = coverUrl(pick(user, {"avatar", "face"}));
    fields.nameColor = asText(pick(user, {"name_color"}));
    fields.count = asInt(pick(item, {"count"})).value_or(0);
    return SignRankEntry(std::move(fields));
}

QList<SignRankEntry> SignRankEntry::listFromJson(const Json &data)
{
    // fromJson gives 0 for a missing or unreadable user id, and the filter relies on that to drop
    // such entries.
    return readList(data, &SignRankEntry::fromJson, [](const SignRankEntry &entry) { return entry.userId() != 0; });
}
