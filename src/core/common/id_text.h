#pragma once

#include <QStringView>
#include <QVariant>
#include <optional>

// How a page or a delegate reads the id of a member or a resource it is handed. Ids cross QML as text, as a JS
// number rounds odd ids past 2^53; only decimal digits giving a number above 0 that fits 64 bits name anyone. A
// sign, a fraction, digits past 64 bits, 0 and other text name nobody: no request is made for them.
std::optional<qint64> idFromText(QStringView text);
// The same for a value: its text, an integer, or a JS number only where it is exact (whole, below 2^53).
std::optional<qint64> idFromValue(const QVariant &value);
