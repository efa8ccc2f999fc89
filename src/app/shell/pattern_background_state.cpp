/*
 * Keeps two URLs in step: the requested one follows the scope's path and the file on disk, the
 * shown one follows the results reported through imageLoaded. A new item, parent or window runs
 * refresh, which attaches the scope before rechecking its path; a path change runs the recheck
 * alone.
 */
#include "app/shell/pattern_background_state.h"

#include "app/shell/app_background_scope.h"

#include <QFileInfo>
#include <QQuickWindow>

PatternBackgroundState::PatternBackgroundState(QObject *parent) : QObject(parent) {}

void PatternBackgroundState::setItem(QQuickItem *item)
{
    if (item == m_item)
        return;
    if (m_item)
        disconnect(m_item, nullptr, this, nullptr);
    m_item = item;
    if (m_item) {
        // The holder can only be found once the item hangs in the page tree or in a window.
        connect(m_item, &QQuickItem::parentChanged, this, &PatternBackgroundState::refresh);
        connect(m_item, &QQuickItem::windowChanged, this, &PatternBackgroundState::refresh);
    }
    Q_EMIT itemChanged();
    refresh();
}

double PatternBackgroundState::imageOpacity() const
{
    return m_scope ? m_scope->imageOpacity() : 0.0;
}

void PatternBackgroundState::refresh()
{
    attachScope(AppBackgroundScope::maybeOf(m_item));
    // Runs even when attachScope returned early, since the file may have appeared or vanished
    // under an unchanged scope.
    recheck();
}

void PatternBackgroundState::attachScope(AppBackgroundScope *scope)
{
    if (scope == m_scope)
        return;
    if (m_scope)
        disconnect(m_scope, nullptr, this, nullptr);
    m_scope = scope;
    if (m_scope) {
        connect(m_scope, &AppBackgroundScope::imagePathChanged, this, &PatternBackgroundState::recheck);
        connect(m_scope, &AppBackgroundScope::imageOpacityChanged, this,
                &PatternBackgroundState::imageOpacityChanged);
    }
    // Emitted for a null scope too, because the opacity then reads 0.
    Q_EMIT imageOpacityChanged();
}

void PatternBackgroundState::recheck()
{
    const QString path = m_scope ? m_scope->imagePath() : QString();
    const QUrl requested = !path.isEmpty() && QFileInfo(path).isFile() ? QUrl::fromLocalFile(path) : QUrl();
    if (requested == m_requested)
        return;
    m_requested = requested;
    // With nothing requested, no load result can match and clear the old image, so it is cleared
    // here.
    if (m_requested.isEmpty())
        m_shown = QUrl();
    Q_EMIT sourcesChanged();
}

void PatternBackgroundState::imageLoaded(const QUrl &source, bool decoded)
{
    // After a.png is replaced by b.png, a late result for a.png ends here.
    if (source != m_requested)
        return;
    const QUrl shown = decoded ? source : QUrl();
    if (shown == m_shown)
        return;
    m_shown = shown;
    Q_EMIT sourcesChanged();
}
