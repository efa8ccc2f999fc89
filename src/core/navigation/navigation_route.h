#pragma once

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// One pushed page or opened sheet. It completes once, when it leaves: with the value it was popped or closed
// with, or with nothing when it was removed any other way.
class NavigationRoute : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Routes are made by the navigator")
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QObject *page READ page CONSTANT)
    // What the caller pushed it with, before a stub wraps it.
    Q_PROPERTY(QVariantMap arguments READ arguments CONSTANT)
    Q_PROPERTY(bool sheet READ isSheet CONSTANT)

public:
    NavigationRoute(QString name, QObject *page, QVariantMap arguments, bool sheet, QObject *parent);

    QString name() const { return m_name; }
    // The page on the stack, or the sheet over it.
    QObject *page() const { return m_page; }
    const QVariantMap &arguments() const { return m_arguments; }
    bool isSheet() const { return m_sheet; }
    bool isDone() const { return m_done; }
    // A page that comes and goes without the stack's slide.
    bool isImmediate() const { return m_immediate; }
    void setImmediate(bool immediate) { m_immediate = immediate; }

    // Emits completed once and schedules the route's deletion.
    void complete(const QVariant &result);

Q_SIGNALS:
    void completed(const QVariant &result);

private:
    QString m_name;
    QPointer<QObject> m_page;
    QVariantMap m_arguments;
    bool m_sheet;
    bool m_done = false;
    bool m_immediate = false;
};
