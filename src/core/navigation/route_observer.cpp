/*
 * Creates the single observer on first use and hands QML that same object.
 */
#include "core/navigation/route_observer.h"

#include <QJSEngine>

RouteObserver::RouteObserver(QObject *parent) : QObject(parent) {}

RouteObserver *RouteObserver::instance()
{
    static RouteObserver *observer = new RouteObserver(nullptr);
    return observer;
}

RouteObserver *RouteObserver::create(QQmlEngine *, QJSEngine *)
{
    RouteObserver *observer = instance();
    // C++ keeps ownership, so the QML engine does not delete an object the navigator still points
    // to.
    QJSEngine::setObjectOwnership(observer, QJSEngine::CppOwnership);
    return observer;
}
