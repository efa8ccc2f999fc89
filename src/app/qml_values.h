#pragma once

#include <QList>
#include <QVariant>
#include <QVariantList>
#include <optional>

// How the controller's results reach QML: records as their gadget values, lists as arrays of them, a missing
// value as null.
namespace QmlValues {

template<typename Record>
QVariantList listValue(const QList<Record> &records)
{
    QVariantList list;
    for (const Record &record : records)
        list.append(QVariant::fromValue(record));
    return list;
}

template<typename Record>
QVariant recordValue(const Record &record)
{
    return QVariant::fromValue(record);
}

template<typename T>
QVariant optionalValue(const std::optional<T> &value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

} // namespace QmlValues
