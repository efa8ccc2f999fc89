#pragma once

#include "core/common/json.h"

#include <QByteArray>
#include <QMetaProperty>
#include <QTest>
#include <QVariantMap>

#include <initializer_list>
#include <utility>

// JSON in the columns of data-driven tests.
Q_DECLARE_METATYPE(Json)

// Small helpers for tests that read records from JSON. moc misparses raw strings, so fixtures are written
// with single quotes.
namespace KelvuTest {

// The JSON of a fixture written with single quotes.
inline Json parsed(const char *text)
{
    return Json::parse(QByteArray(text).replace('\'', '"').toStdString());
}

// A JSON object's bytes from key/value pairs, in their order.
inline QByteArray body(std::initializer_list<std::pair<const char *, Json>> entries)
{
    Json object = Json::object();
    for (const auto &[key, value] : entries)
        object[key] = value;
    return JsonText::dumpUtf8(object);
}

// Compares the named properties of a gadget as QML reads them; an invalid expected value means undefined.
template<typename Gadget>
void compareProperties(const Gadget &gadget, const QVariantMap &expected)
{
    const QMetaObject &meta = Gadget::staticMetaObject;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const int index = meta.indexOfProperty(it.key().toUtf8().constData());
        QVERIFY2(index >= 0, qPrintable(it.key()));
        const QVariant actual = meta.property(index).readOnGadget(&gadget);
        if (!it.value().isValid()) {
            QVERIFY2(!actual.isValid(), qPrintable(it.key() + QStringLiteral(" should be undefined")));
            continue;
        }
        QVariant wanted = it.value();
        QVERIFY2(wanted.convert(actual.metaType()), qPrintable(it.key()));
        QVERIFY2(actual == wanted, qPrintable(QStringLiteral("%1: %2 instead of %3")
                                                  .arg(it.key(), actual.toString(), wanted.toString())));
    }
}

} // namespace KelvuTest
