#include "features/home/records/sign_info.h"

#include "core/common/value_converters.h"

#include <algorithm>

namespace {

bool isDayOfMonth(std::optional<qint64> value)
{
    return value && *value >= 1 && *value <= 31;
}

bool isFlag(const Json &element)
{
    const QString text = trimmedText(asText(element));
    return text == u"0" || text == u"1";
}

// The service sends either a row of 0/1 flags indexed by the day (index 0 unused) or the days themselves,
// as numbers or as dates. A single element is never a flag row: it could not name any day, and reading [1]
// as "no days" would keep the automatic sign-in retrying all through the first of the month.
QList<int> signDays(const Json &list)
{
    QList<int> days;
    if (!list.is_array())
        return days;

    if (list.size() >= 2 && std::all_of(list.begin(), list.end(), isFlag)) {
        for (size_t index = 1; index < list.size(); ++index) {
            if (trimmedText(asText(list[index])) == u"1")
                days.append(int(index));
        }
        return days;
    }

    for (const Json &element : list) {
        std::optional<qint64> day = asInt(element);
        if (!isDayOfMonth(day)) {
            // A date text year-month-day gives its day of the month.
            const QString text = asText(element);
            day = asInt(Json(JsonText::toStd(trimmedText(text.sliced(text.lastIndexOf(u'-') + 1)))));
        }
        if (isDayOfMonth(day))
            days.append(int(*day));
    }
    return days;
}

} // namespace

SignInfo SignInfo::fromJson(const Json &json)
{
    const Json &data = asMap(json);
    return SignInfo(signDays(pick(data, {"list"})), asInt(pick(data, {"month_times"})).value_or(0),
                    asInt(pick(data, {"all_times"})).value_or(0));
}
