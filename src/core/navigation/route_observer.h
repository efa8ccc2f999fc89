#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// Tells pages when another page covers them and when they show again (a video page pauses while covered).
// The navigator is its only source.
class RouteObserver : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(AppRouteObserver)
    QML_SINGLETON

public:
    // Not default-constructible, or QML would build an instance of its own.
    explicit RouteObserver(QObject *parent);

    static RouteObserver *instance();
    static RouteObserver *create(QQmlEngine *, QJSEngine *);

    void notifyCovered(QObject *page) { Q_EMIT covered(page); }
    void notifyUncovered(QObject *page) { Q_EMIT uncovered(page); }

Q_SIGNALS:
    void covered(QObject *page);
    void uncovered(QObject *page);
};

// The application's one route observer.
inline RouteObserver *appRouteObserver()
{
    return RouteObserver::instance();
}
