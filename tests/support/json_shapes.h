#pragma once

#include <QByteArray>

// JSON values shaped to hurt a parser, each about 1 MB at the sizes the tests use: one object of many keys,
// many one-key objects, one long string, arrays nested deep. Built by repetition, never by a JSON writer.
namespace KelvuTest {

// {"k0":0,"k1":0,…}
inline QByteArray manyKeys(int count)
{
    QByteArray json = "{";
    for (int i = 0; i < count; ++i)
        json += (i ? ",\"k" : "\"k") + QByteArray::number(i) + "\":0";
    return json + '}';
}

// [{"k":0},{"k":0},…]
inline QByteArray manyObjects(int count)
{
    QByteArray json = "[";
    for (int i = 0; i < count; ++i)
        json += i ? ",{\"k\":0}" : "{\"k\":0}";
    return json + ']';
}

// "xx…x"
inline QByteArray longString(int length)
{
    return '"' + QByteArray(length, 'x') + '"';
}

// [[…[]…]] with that many levels.
inline QByteArray nestedArrays(int depth)
{
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}

} // namespace KelvuTest
