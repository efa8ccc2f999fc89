#pragma once

#include "shared_ui/scroll_notification.h"

#include <QMetaObject>
#include <QObject>
#include <QList>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <optional>

// Watches a Flickable (a ListView or GridView) and asks for more when a movement comes within extent of the
// end: each change of the offset is one scroll notification for shouldLoadMore. While not enabled it asks
// for nothing, so a list that is loading more or holds an error waits for its footer.
//
// A list too short to scroll gets no such notification. With fillsView it then asks at once, and again only
// when its rows have changed since, so that a list that learns its end only from an empty page can tell it:
// a page that failed or brought nothing new is not asked for again by itself.
class LoadMoreTrigger : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *flickable READ flickable WRITE setFlickable NOTIFY flickableChanged FINAL)
    Q_PROPERTY(qreal extent READ extent WRITE setExtent NOTIFY extentChanged FINAL)
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled NOTIFY enabledChanged FINAL)
    Q_PROPERTY(bool fillsView READ fillsView WRITE setFillsView NOTIFY fillsViewChanged FINAL)

public:
    explicit LoadMoreTrigger(QObject *parent = nullptr);

    QQuickItem *flickable() const { return m_flickable; }
    void setFlickable(QQuickItem *flickable);
    qreal extent() const { return m_extent; }
    void setExtent(qreal extent);
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool fillsView() const { return m_fillsView; }
    void setFillsView(bool fills);

    // The notification of the flickable's move to its present offset from the last one seen.
    ScrollNotification notificationAt(qreal contentY) const;

Q_SIGNALS:
    void flickableChanged();
    void extentChanged();
    void enabledChanged();
    void fillsViewChanged();
    // Start the load without waiting for it.
    void triggered();

private Q_SLOTS:
    void onOffsetChanged();
    void scheduleFill();

private:
    qreal number(const char *property) const;
    void fillIfShort();

    QPointer<QQuickItem> m_flickable;
    QList<QMetaObject::Connection> m_watch;
    // The row count when a list too short to scroll last asked by itself.
    std::optional<int> m_filledAt;
    bool m_fillScheduled = false;
    bool m_fillsView = false;
    qreal m_extent = 220;
    bool m_enabled = true;
    qreal m_lastContentY = 0;
};
