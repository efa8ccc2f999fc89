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

// An id QML hands back, none for null. A JS number arrives as a double, which QVariant's own conversion
// rounds (odd ids past 2^52 would turn into their neighbour); an integral one converts exactly here.
inline std::optional<qint64> optionalId(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        const double number = value.toDouble();
        if (!(number >= -9007199254740992.0 && number <= 9007199254740992.0))
            return std::nullopt;
        return qint64(number);
    }
    bool ok = false;
    const qint64 id = value.toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

} // namespace QmlValues
