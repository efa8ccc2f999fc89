#include "features/home/records/danmaku_item.h"

#include "core/common/value_converters.h"

#include <cmath>
#include <limits>

namespace {

// Seconds to whole milliseconds, halves away from zero. A time that is not finite or does not fit is no
// time at all, and the comment shows at the start.
std::chrono::milliseconds millisecondsOf(double seconds)
{
    const double msecs = std::round(seconds * 1000.0);
    if (!std::isfinite(msecs) || std::fabs(msecs) >= 9.0e18)
        return std::chrono::milliseconds(0);
    return std::chrono::milliseconds(qint64(msecs));
}

int intOr(const Json &value, int fallback)
{
    const std::optional<qint64> number = asInt(value);
    if (!number || *number < std::numeric_limits<int>::min() || *number > std::numeric_limits<int>::max())
        return fallback;
    return int(*number);
}

} // namespace

DanmakuItem DanmakuItem::fromJson(const Json &element)
{
    if (!element.is_array())
        return DanmakuItem();
    const std::size_t count = element.size();
    const auto time = count >= 1 ? millisecondsOf(asDouble(element[0]).value_or(0.0)) : std::chrono::milliseconds(0);
    const int mode = count >= 2 ? intOr(element[1], defaultMode) : defaultMode;
    const int color = count >= 3 ? intOr(element[2], defaultColor) : defaultColor;
    QString text = count >= 5 ? asText(element[4]) : QString();
    const int size = count >= 6 ? intOr(element[5], defaultSize) : defaultSize;
    return DanmakuItem(time, mode, color, std::move(text), size);
}
