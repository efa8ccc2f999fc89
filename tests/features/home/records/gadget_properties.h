#pragma once

#include "core/common/json.h"

#include <QMetaProperty>
#include <QVariantMap>
#include <QtTest>

namespace GadgetProperties {

// Fixtures are written with single quotes, which read better inside C++ strings.
inline Json parsed(const char *text)
{
    return Json::parse(QByteArray(text).replace('\'', '"').toStdString());
}

// A property as QML reads it; "resource.title" reads into a gadget held by a property. Invalid when a step
// is missing or undefined.
inline QVariant readPath(const QMetaObject &meta, const void *gadget, const QString &path, bool *found)
{
    const qsizetype dot = path.indexOf(u'.');
    const QString head = dot < 0 ? path : path.left(dot);
    const int index = meta.indexOfProperty(head.toUtf8().constData());
    *found = index >= 0;
    if (!*found)
        return {};
    const QVariant value = meta.property(index).readOnGadget(gadget);
    if (dot < 0 || !value.isValid())
        return value;
    const QMetaObject *inner = value.metaType().metaObject();
    *found = inner != nullptr;
    return *found ? readPath(*inner, value.constData(), path.mid(dot + 1), found) : QVariant();
}

// Compares the named properties of a gadget; an invalid expected value means undefined.
template<typename Gadget>
void compare(const Gadget &gadget, const QVariantMap &expected)
{
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        bool found = false;
        const QVariant actual = readPath(Gadget::staticMetaObject, &gadget, it.key(), &found);
        QVERIFY2(found, qPrintable(it.key()));
        if (!it.value().isValid()) {
            QVERIFY2(!actual.isValid(), qPrintable(it.key() + QStringLiteral(" should be undefined, is ")
                                                  + actual.toString()));
            continue;
        }
        QVERIFY2(actual.isValid(), qPrintable(it.key() + QStringLiteral(" is undefined")));
        QVariant wanted = it.value();
        QVERIFY2(wanted.convert(actual.metaType()), qPrintable(it.key()));
        QVERIFY2(actual == wanted, qPrintable(QStringLiteral("%1: %2 instead of %3")
                                                  .arg(it.key(), actual.toString(), wanted.toString())));
    }
}

} // namespace GadgetProperties
