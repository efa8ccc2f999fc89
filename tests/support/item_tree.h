#pragma once

#include <QList>
#include <QQuickItem>
#include <QString>

// Header only, for the benches as much as the tests.
namespace KelvuTest {

// Items made by repeaters and loaders hang in the item tree only, so this walks that, not the object tree.
inline QList<QQuickItem *> itemsBelow(QQuickItem *item)
{
    QList<QQuickItem *> found;
    for (QQuickItem *child : item->childItems()) {
        found.append(child);
        found.append(itemsBelow(child));
    }
    return found;
}

inline QList<QQuickItem *> itemsNamed(QQuickItem *root, const QString &objectName)
{
    QList<QQuickItem *> found;
    for (QQuickItem *item : itemsBelow(root)) {
        if (item->objectName() == objectName)
            found.append(item);
    }
    return found;
}

// The images under the item that are still loading their pictures (Image.Loading), for a wait before a
// screenshot: a grab draws what has arrived by then.
inline QList<QQuickItem *> imagesLoading(QQuickItem *root)
{
    constexpr int loading = 2;
    QList<QQuickItem *> found;
    for (QQuickItem *item : itemsBelow(root)) {
        if (item->inherits("QQuickImageBase") && item->property("status").toInt() == loading)
            found.append(item);
    }
    return found;
}

} // namespace KelvuTest
