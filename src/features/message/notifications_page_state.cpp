#include "features/message/notifications_page_state.h"

#include "app/app_controller.h"

NotificationsPageState::NotificationsPageState(QObject *parent) : QObject(parent) {}

void NotificationsPageState::setController(QObject *controller)
{
    if (controller == m_controllerObject)
        return;
    m_controllerObject = controller;
    m_controller = qobject_cast<AppController *>(controller);
    Q_EMIT controllerChanged();
}

QCoro::Task<> NotificationsPageState::reload()
{
    if (!m_controller)
        return []() -> QCoro::Task<> { co_return; }();
    return m_controller->refreshUnreadCounts();
}
