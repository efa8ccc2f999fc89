#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// Scroll offsets kept by key for the run, so a page opened again for the same item (or rebuilt) scrolls
// back to where the user left it. Keys name the page's scroll view and its item ("content-intro-42").
class ScrollMemory : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // Not default-constructible, or QML would build an instance of its own.
    explicit ScrollMemory(QObject *parent);
    static ScrollMemory *instance();
    static ScrollMemory *create(QQmlEngine *, QJSEngine *);

    Q_INVOKABLE void keep(const QString &key, double offset);
    // 0 for a key never kept.
    Q_INVOKABLE double offset(const QString &key) const { return m_offsets.value(key, 0.0); }
    void clear() { m_offsets.clear(); }

private:
    QHash<QString, double> m_offsets;
};
