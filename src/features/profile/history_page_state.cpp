/*
 * Passes the history page's load requests to the controller and keeps only weak pointers to it and
 * the flag that makes start() work once.
 */
#include "features/profile/history_page_state.h"

#include "app/controller/app_controller.h"
#include "core/common/detached_task.h"

#include <QTimer>

HistoryPageState::HistoryPageState(QObject *parent) : QObject(parent) {}

void HistoryPageState::setController(QObject *controller)
{
    if (controller == m_controllerObject)
        return;
    m_controllerObject = controller;
    // With an object of another type this is null and the requests do nothing, though controller()
    // still returns the object.
    m_controller = qobject_cast<AppController *>(controller);
    Q_EMIT controllerChanged();
}

void HistoryPageState::start()
{
    if (m_started)
        return;
    m_started = true;
    // A page popped before its first frame asks nothing.
    QTimer::singleShot(0, this, [this] {
        if (m_controller)
            startDetached(m_controller->loadHistory());
    });
}

PendingResult *HistoryPageState::startRefresh()
{
    // An already finished task lets the caller wait in the same way with or without a controller.
    if (!m_controller)
        return PendingResult::track([]() -> QCoro::Task<> { co_return; }());
    return PendingResult::track(m_controller->loadHistory());
}

void HistoryPageState::loadMore()
{
    if (m_controller)
        startDetached(m_controller->loadMoreHistory());
}
