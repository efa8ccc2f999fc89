/*
 * Reads sign-in rewards into a table with one tier for each threshold, in the order the object
 * yields its keys.
 */
#include "features/home/records/sign_award.h"

#include "core/common/value_converters.h"

#include <algorithm>

SignAward SignAward::fromJson(const Json &item)
{
    return SignAward(asText(pick(item, {"desc"})));
}

SignAwardTable SignAward::tableFromJson(const Json &data)
{
    SignAwardTable table;
    for (const auto &[key, value] : asMap(data).items()) {
        // Keys are texts, so the key is wrapped in a Json value to go through the same integer
        // reading as other values.
        const std::optional<qint64> times = asInt(Json(key));
        if (!times || !value.is_array())
            continue;
        QList<SignAward> awards;
        for (const Json &element : value) {
            // Elements that are not objects are dropped; a tier left with no awards still enters
            // the table.
            if (element.is_object())
                awards.append(fromJson(element));
        }
        const auto same = std::find_if(table.begin(), table.end(),
                                       [&](const SignAwardTier &tier) { return tier.times == *times; });
        if (same != table.end())
            same->awards = std::move(awards);
        else
            table.append({*times, std::move(awards)});
    }
    return table;
}
