#include "app/shell/sight.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqml.h>
#include <algorithm>
#include <optional>

namespace {

// Qt Quick Controls' popups live in one layer above the window's content, each in an item of its own whose
// QObject parent is the popup.
bool isPopupItem(const QQuickItem *item)
{
    return item->inherits("QQuickPopupItem");
}

QQuickItem *overlayOf(const QQuickWindow *window)
{
    const QList<QQuickItem *> layers = window->contentItem()->childItems();
    const auto found = std::find_if(layers.cbegin(), layers.cend(),
                                    [](const QQuickItem *layer) { return layer->inherits("QQuickOverlay"); });
    return found == layers.cend() ? nullptr : *found;
}

// The item's own box in the window: boundingRect() is a text item's text, not its box.
QRectF sceneBox(const QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

bool insideWindow(const QQuickItem *item)
{
    const QRectF window(QPointF(0, 0), QSizeF(item->window()->size()));
    return sceneBox(item).intersects(window);
}

const Sight *sightOf(const QQuickItem *item)
{
    return qobject_cast<const Sight *>(qmlAttachedPropertiesObject<Sight>(item, false));
}

// The page or popup layer of the item lies under an open modal sheet or dialog.
bool covered(const QQuickItem *item)
{
    const QQuickWindow *window = item->window();
    const QQuickItem *overlay = window ? overlayOf(window) : nullptr;
    if (!overlay)
        return false;
    const QList<QQuickItem *> popups = Sight::shownPopups(window);
    qsizetype topModal = -1;
    for (qsizetype i = popups.size() - 1; i >= 0 && topModal < 0; --i) {
        const QObject *popup = popups.at(i)->parent();
        if (popup && popup->property("modal").toBool() && insideWindow(popups.at(i)))
            topModal = i;
    }
    if (topModal < 0)
        return false;

    // The item's layer: the popup holding it, or the window's content beside the popups' layer.
    const QQuickItem *topLevel = item;
    for (const QQuickItem *level = item; level; level = level->parentItem()) {
        if (isPopupItem(level))
            return popups.indexOf(const_cast<QQuickItem *>(level)) < topModal;
        if (level->parentItem())
            topLevel = level;
    }
    // What the window stacks above the popups' layer, such as the transient notice, stays in sight.
    return topLevel != overlay && topLevel->z() <= overlay->z();
}

} // namespace

Sight::Sight(QObject *parent) : QObject(parent) {}

void Sight::setRevealable(bool revealable)
{
    if (m_revealable == revealable)
        return;
    m_revealable = revealable;
    emit revealableChanged();
}

Sight *Sight::qmlAttachedProperties(QObject *object)
{
    return new Sight(object);
}

Sight::State Sight::of(const QQuickItem *item)
{
    if (!item || !item->window() || !item->isVisible())
        return State::Hidden;
    QRectF seen = sceneBox(item);
    if (seen.isEmpty())
        return State::Hidden;

    const QRectF window(QPointF(0, 0), QSizeF(item->window()->size()));
    bool scrolled = false;
    // The view of the nearest list around the item that could scroll it into sight: none on a page that a
    // pager (a swipe view) has turned away.
    std::optional<QRectF> list;
    for (const QQuickItem *level = item; level; level = level->parentItem()) {
        const Sight *marks = sightOf(level);
        if (level->opacity() <= 0 && !(marks && marks->m_revealable))
            return State::Hidden;
        if (level != item && level->inherits("QQuickFlickable")) {
            const QRectF view = sceneBox(level);
            if (!isPager(level))
                list = view;
            else if (list && !list->intersects(view))
                list.reset();
        }
        if (level == item || !level->clip())
            continue;
        const QRectF bounds = sceneBox(level);
        if (!seen.intersects(bounds) && list) {
            // Judged further out as if scrolled into the list's view.
            scrolled = true;
            seen = *list;
            list.reset();
        }
        if (!seen.intersects(bounds))
            return State::Hidden;
        seen = seen.intersected(bounds);
    }
    if (!seen.intersects(window) && list) {
        scrolled = true;
        seen = *list;
    }
    if (!seen.intersects(window))
        return State::Hidden;
    if (covered(item))
        return State::Hidden;
    return scrolled ? State::ScrolledAway : State::Showing;
}

void Sight::reveal(const QQuickItem *item)
{
    for (const QQuickItem *level = item; level; level = level->parentItem()) {
        const Sight *marks = sightOf(level);
        if (marks && marks->m_revealable)
            emit const_cast<Sight *>(marks)->revealRequested();
    }
}

QList<QQuickItem *> Sight::shownPopups(const QQuickWindow *window)
{
    QList<QQuickItem *> popups;
    const QQuickItem *overlay = window ? overlayOf(window) : nullptr;
    if (!overlay)
        return popups;
    for (QQuickItem *child : overlay->childItems()) {
        if (isPopupItem(child) && child->isVisible())
            popups.append(child);
    }
    std::stable_sort(popups.begin(), popups.end(),
                     [](const QQuickItem *a, const QQuickItem *b) { return a->z() < b->z(); });
    return popups;
}

bool Sight::isPager(const QQuickItem *flickable)
{
    // A list view that snaps one item at a time or holds its current item in place (SwipeView's own).
    constexpr int snapOneItem = 2;
    constexpr int strictlyEnforceRange = 2;
    return flickable->inherits("QQuickItemView")
           && (flickable->property("snapMode").toInt() == snapOneItem
               || flickable->property("highlightRangeMode").toInt() == strictlyEnforceRange);
}
