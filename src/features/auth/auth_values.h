#pragma once

#include "core/common/json.h"

#include <QString>
#include <QVariant>
#include <optional>

// How the member's numbers are read from the service and from the saved accounts: stricter than asInt, a
// text counts only when it is a decimal integer as it stands.
namespace AuthValues {

// Optional sign and decimal digits, nothing else (no blanks, no "0x"); none when it does not fit 64 bits.
std::optional<qint64> decimalInteger(const QString &text);
// A JSON number's integer part; any other value read as text and parsed as a decimal integer.
std::optional<qint64> integer(const Json &value);
// A JSON number's value; any other value read as text and parsed as a decimal number. Never NaN or infinite.
std::optional<double> real(const Json &value);

// How an optional number reaches QML: null when unknown.
template<typename T>
QVariant orNull(const std::optional<T> &value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

} // namespace AuthValues
