/*
 * Holds a background image path and opacity, and finds the scope that applies to a given item. The
 * lookup climbs the parent chain first, then falls back to a table of windows shared by all
 * scopes. Scene changes keep that table current through registerWindow().
 */
#include "app/shell/app_background_scope.h"

#include <QHash>
#include <QQuickWindow>
#include <cmath>

namespace {
QHash<const QQuickWindow *, AppBackgroundScope *> &windowScopes()
{
    static QHash<const QQuickWindow *, AppBackgroundScope *> scopes;
    return scopes;
}
} // namespace

AppBackgroundScope::AppBackgroundScope(QQuickItem *parent) : QQuickItem(parent)
{
    // A parent given here was set before this class's itemChange could see it.
    if (parent)
        registerWindow(parent->window());
}

AppBackgroundScope::~AppBackgroundScope()
{
    registerWindow(nullptr);
}

void AppBackgroundScope::setImagePath(const QString &path)
{
    if (path == m_imagePath)
        return;
    m_imagePath = path;
    Q_EMIT imagePathChanged();
}

void AppBackgroundScope::setImageOpacity(double opacity)
{
    // NaN never equals itself, so it always counts as a change.
    if (opacity == m_imageOpacity)
        return;
    m_imageOpacity = opacity;
    Q_EMIT imageOpacityChanged();
}

AppBackgroundScope *AppBackgroundScope::maybeOf(const QQuickItem *item)
{
    for (const QQuickItem *up = item; up; up = up->parentItem()) {
        if (auto *scope = qobject_cast<AppBackgroundScope *>(const_cast<QQuickItem *>(up)))
            return scope;
    }
    if (item && item->window())
        return windowScopes().value(item->window(), nullptr);
    return nullptr;
}

void AppBackgroundScope::itemChange(ItemChange change, const ItemChangeData &value)
{
    // The window is null when the item leaves its scene, which gives up its entry.
    if (change == ItemSceneChange)
        registerWindow(value.window);
    QQuickItem::itemChange(change, value);
}

void AppBackgroundScope::registerWindow(QQuickWindow *window)
{
    auto &scopes = windowScopes();
    // A scope removes only its own entry; one that found the window already taken leaves the
    // holder in place.
    if (m_window && scopes.value(m_window) == this)
        scopes.remove(m_window);
    m_window = window;
    // The first scope in a window keeps the entry, so a later or nested one is found only by
    // climbing from an item inside it.
    if (window && !scopes.contains(window))
        scopes.insert(window, this);
}
