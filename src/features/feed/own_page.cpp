#include "features/feed/own_page.h"

#include "core/navigation/navigation_route.h"
#include "core/navigation/navigator.h"

#include <QObject>

namespace {

bool holds(const QObject *page, const QObject *member)
{
    for (const QObject *object = member; object; object = object->parent()) {
        if (object == page)
            return true;
    }
    return false;
}

} // namespace

void popOwnPage(QObject *member, const QVariant &result)
{
    Navigator *navigator = Navigator::instance();
    if (!navigator)
        return;
    // A sheet over the page closes first; each pop removes one route, so the walk ends.
    while (NavigationRoute *top = navigator->topRoute()) {
        if (!top->isSheet()) {
            if (holds(top->page(), member))
                navigator->pop(result);
            return;
        }
        if (!holds(navigator->topPage(), member))
            return;
        navigator->pop();
    }
}
