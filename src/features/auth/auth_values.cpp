/*
 * Reads numbers from JSON values and texts, giving none for what does not parse or fit.
 */
#include "features/auth/auth_values.h"

#include "core/common/value_converters.h"

#include <QRegularExpression>
#include <cmath>

namespace AuthValues {

std::optional<qint64> decimalInteger(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    // " 42" is refused here, though toLongLong() would skip the blank.
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    // 9223372036854775808 passes the pattern but is one too large for 64 bits.
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<qint64> integer(const Json &value)
{
    if (value.is_number())
        return asInt(value);
    return decimalInteger(asText(value));
}

std::optional<double> real(const Json &value)
{
    const std::optional<double> number = asDouble(value);
    if (!number || !std::isfinite(*number))
        return std::nullopt;
    return number;
}

} // namespace AuthValues
