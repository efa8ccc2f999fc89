#pragma once

#include <QList>
#include <QVariant>
#include <QVariantList>

// Lists of value types as QML sees them, and back. Reading back keeps, in order, only the values that convert to
// the record's type, so a stray value from QML is dropped rather than turned into an empty record.
template<typename T>
QVariantList toVariantList(const QList<T> &values)
{
    QVariantList list;
    list.reserve(values.size());
    for (const T &value : values)
        list.append(QVariant::fromValue(value));
    return list;
}

template<typename T>
QList<T> fromVariantList(const QVariantList &values)
{
    QList<T> list;
    for (const QVariant &value : values) {
        if (value.canConvert<T>())
            list.append(value.value<T>());
    }
    return list;
}
