/*
 * Watches a flickable through its properties and emits triggered() when a scroll step satisfies
 * shouldLoadMore. Each contentY change becomes a ScrollNotification measured against the previous
 * contentY and is then judged with the current extent. The position is tracked even while the
 * trigger is disabled, so enabling it again does not produce one huge delta.
 */
#include "app/load_more_trigger.h"

#include <algorithm>

LoadMoreTrigger::LoadMoreTrigger(QObject *parent) : QObject(parent) {}

void LoadMoreTrigger::setFlickable(QQuickItem *flickable)
{
    if (flickable == m_flickable)
        return;
    // Dropped before the new item is taken, so only one flickable at a time drives the slot.
    disconnect(m_watch);
    m_flickable = flickable;
    if (m_flickable) {
        // Seeds the baseline, so the first delta counts from where this flickable already stands.
        m_lastContentY = number("contentY");
        // Any Flickable will do: it is watched by its properties, not by its private type.
        m_watch = connect(m_flickable, SIGNAL(contentYChanged()), this, SLOT(onOffsetChanged()));
    }
    Q_EMIT flickableChanged();
}

void LoadMoreTrigger::setExtent(qreal extent)
{
    if (extent == m_extent)
        return;
    m_extent = extent;
    Q_EMIT extentChanged();
}

void LoadMoreTrigger::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    Q_EMIT enabledChanged();
}

qreal LoadMoreTrigger::number(const char *property) const
{
    return m_flickable ? m_flickable->property(property).toReal() : 0;
}

ScrollNotification LoadMoreTrigger::notificationAt(qreal contentY) const
{
    const qreal start = number("originY") - number("topMargin");
    // Content shorter than the viewport would put the end before the start. With origin 0, no
    // margins, content 300 and height 500, the end is 0 rather than -200.
    const qreal end = std::max(start, number("originY") + number("contentHeight") + number("bottomMargin")
                                          - (m_flickable ? m_flickable->height() : 0));
    ScrollNotification notification;
    notification.maxExtent = end - start;
    notification.offset = contentY - start;
    notification.delta = contentY - m_lastContentY;
    // Beyond an edge the list is being pulled (or bounces back), not scrolled.
    const bool beyond = contentY > end || contentY < start;
    notification.kind = beyond ? ScrollNotification::Kind::Overscroll : ScrollNotification::Kind::Update;
    return notification;
}

void LoadMoreTrigger::onOffsetChanged()
{
    const qreal contentY = number("contentY");
    const ScrollNotification notification = notificationAt(contentY);
    // Stored only after notificationAt() has read the old value for its delta.
    m_lastContentY = contentY;
    if (m_enabled && shouldLoadMore(notification, m_extent))
        Q_EMIT triggered();
}
