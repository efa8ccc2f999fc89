#include "core/navigation/navigation_route.h"

NavigationRoute::NavigationRoute(QString name, QObject *page, QObject *parent)
    : QObject(parent), m_name(std::move(name)), m_page(page)
{
}

void NavigationRoute::complete(const QVariant &result)
{
    if (m_done)
        return;
    m_done = true;
    Q_EMIT completed(result);
    deleteLater();
}
