#pragma once

#include "core/common/json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <optional>

// Tolerant readers of the service's loosely typed JSON. None of them fails on a missing or mistyped value:
// each gives its documented default or none. Every record reader of the data layer goes through them.

// The white space the client trims everywhere: U+0009..U+000D, U+0020, U+0085, U+00A0, U+1680,
// U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000 and U+FEFF.
bool isTrimmedSpace(char16_t c);
QString trimmedText(QStringView text);

// The first value of the chain that is present and not null; null when none is. A present value that does
// not convert later does not fall through: the chain picks first and converts afterwards.
const Json &pick(const Json &object, std::initializer_list<const char *> keys);

// The value as text: a text as it is, an integer in decimal, a real in its shortest form with at least one
// decimal place, true/false; a missing or null value gives the fallback.
QString asText(const Json &value, const QString &fallback = {});

// None also for a number it cannot give exactly: digits past 64 bits, or a real of 2^53 or more.
std::optional<qint64> asInt(const Json &value);
std::optional<double> asDouble(const Json &value);
std::optional<bool> asBool(const Json &value);
std::optional<QDateTime> asDateTime(const Json &value);
// The date-time text reading of asDateTime alone (its first blank read as "T"), in local time; none for a text
// that is no valid ISO 8601 calendar date-time. Readers with their own rule for numbers build on it.
std::optional<QDateTime> isoDateTime(const QString &text);
// The value when it is an object, otherwise an empty object.
const Json &asMap(const Json &value);
std::optional<QString> nonEmptyString(const Json &value);
int asResourceType(const Json &value);
QStringList toTags(const Json &value);
QString coverUrl(const Json &value);
QString coverUrl(const QString &address);
QStringList feedImages(const Json &value);

// The standard list reading: data itself when it is an array, else the first of the named members of data
// that is an array; anything else gives an empty array.
struct ListShape
{
    QList<const char *> members{"list"};
    bool bareArray = true;
};
const Json &listArray(const Json &data, const ListShape &shape = {});

// Reads every object element with the reader and keeps the records the filter accepts, in the service's
// order (duplicates kept, non-objects skipped silently).
template<typename Reader, typename Keep>
auto readList(const Json &data, Reader reader, Keep keep, const ListShape &shape = {})
{
    using Record = decltype(reader(std::declval<const Json &>()));
    QList<Record> records;
    for (const Json &element : listArray(data, shape)) {
        if (!element.is_object())
            continue;
        Record record = reader(element);
        if (keep(record))
            records.append(std::move(record));
    }
    return records;
}
