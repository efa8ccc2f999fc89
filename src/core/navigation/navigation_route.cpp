/*
 * Carries one result from whoever ends the route to the slots connected to completed.
 */
#include "core/navigation/navigation_route.h"

NavigationRoute::NavigationRoute(QString name, QObject *page, QVariantMap arguments, bool sheet, QObject *parent)
    : QObject(parent), m_name(std::move(name)), m_page(page), m_arguments(std::move(arguments)), m_sheet(sheet)
{
}

void NavigationRoute::complete(const QVariant &result)
{
    if (m_done)
        return;
    // Set before the emit, so a slot that calls complete again returns early.
    m_done = true;
    Q_EMIT completed(result);
    deleteLater();
}
