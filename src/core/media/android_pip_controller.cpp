/*
 * Hands one process-wide instance to C++ and QML alike; CppOwnership keeps the QML engine from
 * deleting an object that instance() still returns.
 */
#include "core/media/android_pip_controller.h"

#include <QJSEngine>

AndroidPipController::AndroidPipController(QObject *parent) : QObject(parent) {}

AndroidPipController &AndroidPipController::instance()
{
    static auto *holder = new AndroidPipController(nullptr);
    return *holder;
}

AndroidPipController *AndroidPipController::create(QQmlEngine *, QJSEngine *)
{
    AndroidPipController *holder = &instance();
    QJSEngine::setObjectOwnership(holder, QJSEngine::CppOwnership);
    return holder;
}
