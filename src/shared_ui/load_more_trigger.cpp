/*
 * Turns a Flickable's property changes into requests for more rows. An offset change goes through
 * notificationAt() to shouldLoadMore(), while a change of size or visibility, or turning on
 * enabled or fillsView, queues fillIfShort() for content that does not scroll. Both paths end in
 * triggered() and stay silent while the trigger is disabled.
 */
#include "shared_ui/load_more_trigger.h"

#include <algorithm>

LoadMoreTrigger::LoadMoreTrigger(QObject *parent) : QObject(parent) {}

void LoadMoreTrigger::setFlickable(QQuickItem *flickable)
{
    if (flickable == m_flickable)
        return;
    // The old flickable may live on, so its connections are cut or it would go on driving this
    // trigger.
    for (const QMetaObject::Connection &watch : std::as_const(m_watch))
        disconnect(watch);
    m_watch.clear();
    m_flickable = flickable;
    // The new list may hold the same row count as the old one and must still get its own request.
    m_filledAt.reset();
    if (m_flickable) {
        m_lastContentY = number("contentY");
        // Any Flickable will do: it is watched by its properties, not by its private type.
        m_watch.append(connect(m_flickable, SIGNAL(contentYChanged()), this, SLOT(onOffsetChanged())));
        for (const char *change : {SIGNAL(contentHeightChanged()), SIGNAL(heightChanged()), SIGNAL(visibleChanged())})
            m_watch.append(connect(m_flickable, change, this, SLOT(scheduleFill())));
        scheduleFill();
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
    if (m_enabled)
        scheduleFill();
}

void LoadMoreTrigger::setFillsView(bool fills)
{
    if (fills == m_fillsView)
        return;
    m_fillsView = fills;
    Q_EMIT fillsViewChanged();
    scheduleFill();
}

qreal LoadMoreTrigger::number(const char *property) const
{
    return m_flickable ? m_flickable->property(property).toReal() : 0;
}

ScrollNotification LoadMoreTrigger::notificationAt(qreal contentY) const
{
    const qreal start = number("originY") - number("topMargin");
    // The viewport's height is taken off, as contentY is its top edge: with no margins, origin 0,
    // content 1000 and height 600, end is 400. Content of 300 would give -300, so max holds end at
    // start and maxExtent is 0, which fillIfShort() looks for.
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
    // Updated after the notification, which takes its delta from the previous offset, and also
    // while disabled, so a later delta spans one move.
    m_lastContentY = contentY;
    if (m_enabled && shouldLoadMore(notification, m_extent))
        Q_EMIT triggered();
}

void LoadMoreTrigger::scheduleFill()
{
    // After the change has been laid out, and once for a burst of changes.
    if (m_fillScheduled || !m_fillsView)
        return;
    m_fillScheduled = true;
    QMetaObject::invokeMethod(this, &LoadMoreTrigger::fillIfShort, Qt::QueuedConnection);
}

void LoadMoreTrigger::fillIfShort()
{
    // Cleared ahead of the early returns, or no later change could queue a fill again.
    m_fillScheduled = false;
    if (!m_fillsView || !m_enabled || !m_flickable || !m_flickable->isVisible() || m_flickable->height() <= 0)
        return;
    if (notificationAt(number("contentY")).maxExtent > 0)
        return;
    // Rows, not the content's height: that changes with the footer too, as a failed page's error shows.
    const int rows = int(number("count"));
    if (m_filledAt == rows)
        return;
    m_filledAt = rows;
    Q_EMIT triggered();
}
