#include "features/message/message_list_page_state.h"

#include "app/app_controller.h"
#include "app/pending_result.h"
#include "app/qml_values.h"
#include "core/common/detached_task.h"

MessageListPageState::MessageListPageState(QObject *parent) : QObject(parent) {}

void MessageListPageState::setController(QObject *controller)
{
    if (controller == m_controllerObject)
        return;
    m_controllerObject = controller;
    m_controller = qobject_cast<AppController *>(controller);
    Q_EMIT controllerChanged();
}

void MessageListPageState::start()
{
    if (m_started)
        return;
    m_started = true;
    startDetached(reload());
}

QCoro::Task<> MessageListPageState::reload()
{
    QPointer<MessageListPageState> self(this);
    QPointer<AppController> controller = m_controller;
    if (!controller)
        co_return;
    m_loading = true;
    Q_EMIT changed();
    std::optional<QList<MessageConversation>> conversations;
    QString failure;
    try {
        auto request = controller->messageConversations(1);
        conversations = co_await std::move(request);
    } catch (...) {
        failure = PendingResult::messageOf(std::current_exception());
    }
    if (!self)
        co_return;
    m_loading = false;
    if (conversations) {
        m_conversations = QmlValues::listValue(*conversations);
        m_page = 1;
        m_hasMore = !conversations->isEmpty();
        m_error.clear();
        m_loaded = true;
    } else if (!m_loaded) {
        m_error = QStringLiteral("加载会话失败：") + failure;
    }
    Q_EMIT changed();
}
