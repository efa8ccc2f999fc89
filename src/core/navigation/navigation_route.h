#pragma once

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// One pushed page. It completes once, when the page leaves the stack: with the value the page popped with,
// or with nothing when it was removed any other way.
class NavigationRoute : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Routes are made by the navigator")
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QObject *page READ page CONSTANT)

public:
    NavigationRoute(QString name, QObject *page, QObject *parent);

    QString name() const { return m_name; }
    QObject *page() const { return m_page; }
    bool isDone() const { return m_done; }

    // Emits completed once and schedules the route's deletion.
    void complete(const QVariant &result);

Q_SIGNALS:
    void completed(const QVariant &result);

private:
    QString m_name;
    QPointer<QObject> m_page;
    bool m_done = false;
};
