/*
 * Turns text or a variant into a positive 64-bit id, or nullopt; idFromValue picks its check by
 * the stored type and passes strings on to idFromText.
 */
#include "core/common/id_text.h"

#include <limits>

std::optional<qint64> idFromText(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    // toLongLong alone would also take "+5" or " 5 ", so other characters are stopped first.
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const qint64 id = text.toLongLong(&ok, 10);
    if (!ok || id <= 0)
        return std::nullopt;
    return id;
}

std::optional<qint64> idFromValue(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return idFromText(value.toString());
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong: {
        const qint64 id = value.toLongLong();
        return id > 0 ? std::optional<qint64>(id) : std::nullopt;
    }
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const quint64 id = value.toULongLong();
        // Compared while still unsigned, since 2^63 would turn negative in the cast.
        if (id == 0 || id > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(id);
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        // Written negated so that NaN fails too, and tested before the cast, which is undefined
        // out of range; 2.5 casts to 2 and differs.
        if (!(number > 0 && number < 9007199254740992.0) || number != qint64(number))
            return std::nullopt;
        return qint64(number);
    }
    default:
        return std::nullopt;
    }
}
