/*
 * Holds the selected sub-tab and the counts line of the notifications page, both fed by the
 * controller. After setController, start() subscribes to sub-tab requests and picks up one already
 * pending. That one waits in m_requestAfterFirstFrame until firstFrameShown() if nothing has been
 * drawn yet. Requests go through applyRequest and taps through selectTab, and both ignore a tab
 * that is out of range or already selected.
 */
#include "features/message/notifications_page_state.h"

#include "app/controller/app_controller.h"

NotificationsPageState::NotificationsPageState(QObject *parent) : QObject(parent) {}

NotificationsPageState::~NotificationsPageState()
{
    QObject::disconnect(m_changed);
    QObject::disconnect(m_request);
}

void NotificationsPageState::setController(QObject *controller)
{
    if (controller == m_controllerObject)
        return;
    QObject::disconnect(m_changed);
    m_controllerObject = controller;
    m_controller = qobject_cast<AppController *>(controller);
    if (m_controller)
        m_changed = connect(m_controller, &AppController::changed, this, &NotificationsPageState::summaryChanged);
    Q_EMIT controllerChanged();
    Q_EMIT summaryChanged();
}

QString NotificationsPageState::summary() const
{
    const std::optional<NotifyCounts> counts = m_controller ? m_controller->notifyCounts() : std::nullopt;
    const qint64 like = counts ? counts->like() : 0;
    const qint64 comment = counts ? counts->comment() : 0;
    const qint64 mention = counts ? counts->mention() : 0;
    const qint64 system = counts ? counts->system() : 0;
    return QStringLiteral("赞 %1 · 评论 %2 · 提及 %3 · 系统 %4").arg(like).arg(comment).arg(mention).arg(system);
}

QCoro::Task<> NotificationsPageState::reload()
{
    // Not a coroutine itself: without a controller it hands back a task that finishes at once, so
    // callers can await either way.
    if (!m_controller)
        return []() -> QCoro::Task<> { co_return; }();
    return m_controller->refreshUnreadCounts();
}

QHash<qint64, UserProfile> &NotificationsPageState::senderCache()
{
    static QHash<qint64, UserProfile> cache;
    return cache;
}

void NotificationsPageState::start()
{
    // m_started stays false while there is no controller, so a later call can still subscribe.
    if (m_started || !m_controller)
        return;
    m_started = true;
    m_request = connect(m_controller, &AppController::notifySubTabChanged, this, &NotificationsPageState::applyRequest);
    if (m_controller->consumeNotifySubTab()) {
        if (m_firstFrameSeen)
            applyRequest();
        else
            m_requestAfterFirstFrame = true;
    }
}

void NotificationsPageState::firstFrameShown()
{
    if (m_firstFrameSeen)
        return;
    // Set before the held request is applied, so that a later start() applies its own request
    // directly.
    m_firstFrameSeen = true;
    if (m_requestAfterFirstFrame) {
        m_requestAfterFirstFrame = false;
        applyRequest();
    }
}

void NotificationsPageState::applyRequest()
{
    if (!m_controller)
        return;
    m_controller->consumeNotifySubTab();
    const int requested = m_controller->notifySubTab();
    // With tabCount 4, requests 0 to 3 pass; -1 and 4 are dropped and the current tab stays.
    if (requested < 0 || requested >= tabCount || requested == m_currentTab)
        return;
    m_currentTab = requested;
    Q_EMIT currentTabChanged();
    Q_EMIT tabRequested(requested);
}

void NotificationsPageState::selectTab(int tab)
{
    if (tab < 0 || tab >= tabCount || tab == m_currentTab)
        return;
    m_currentTab = tab;
    Q_EMIT currentTabChanged();
    Q_EMIT tabRequested(tab);
}
