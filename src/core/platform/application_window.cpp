/*
 * Picks a window by trying focus, then visibility, then mere existence, and skips windows that are
 * not Qt Quick ones.
 */
#include "core/platform/application_window.h"

#include <QGuiApplication>
#include <QQuickWindow>

QQuickWindow *applicationWindow()
{
    if (auto *focused = qobject_cast<QQuickWindow *>(QGuiApplication::focusWindow()); focused && focused->isTopLevel())
        return focused;
    QQuickWindow *hidden = nullptr;
    const QWindowList windows = QGuiApplication::topLevelWindows();
    for (QWindow *window : windows) {
        auto *quick = qobject_cast<QQuickWindow *>(window);
        if (!quick)
            continue;
        if (quick->isVisible())
            return quick;
        // Keeps the first hidden window only, while the search for a visible one goes on.
        if (!hidden)
            hidden = quick;
    }
    return hidden;
}
