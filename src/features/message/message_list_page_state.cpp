/*
 * Keeps the list of private conversations: the first page on start, on retry and whenever the
 * unread count changes, further pages by number as the view nears the end. Opening a conversation
 * waits for its page to finish and then reads the list anew; deleting one asks first and takes it
 * out of the list after the service has agreed. Reloads and further pages share m_generation, so a
 * page requested before a newer reload is not added to the newer list. Ids in m_removing mark
 * conversations whose deletion is under way.
 */
#include "features/message/message_list_page_state.h"

#include "app/controller/app_controller.h"
#include "app/controller/pending_result.h"
#include "app/shell/dialogs.h"
#include "app/shell/notice_host.h"
#include "core/common/detached_task.h"
#include "core/common/id_text.h"
#include "core/navigation/navigator.h"
#include "shared_ui/time_labels.h"

#include <QDateTime>

MessageListPageState::MessageListPageState(QObject *parent) : QObject(parent), m_conversations(this) {}

MessageListPageState::~MessageListPageState()
{
    // Done here because QObject would cut the connection only after the members are destroyed.
    QObject::disconnect(m_watch);
}

void MessageListPageState::setController(QObject *controller)
{
    if (controller == m_controllerObject)
        return;
    m_controllerObject = controller;
    m_controller = qobject_cast<AppController *>(controller);
    Q_EMIT controllerChanged();
}

QVariantList MessageListPageState::removingIds() const
{
    QVariantList ids;
    for (qint64 id : m_removing)
        ids.append(QString::number(id));
    return ids;
}

void MessageListPageState::start()
{
    if (m_started || !m_controller)
        return;
    // Set only with a controller present, so an earlier call without one does not use up the
    // single start.
    m_started = true;
    m_watch = connect(m_controller, &AppController::changed, this, &MessageListPageState::onControllerChanged);
    startDetached(reload());
}

PendingResult *MessageListPageState::startReload()
{
    // Unlike retry(), this gives the caller an object to follow the reload by.
    return PendingResult::track(reload());
}

void MessageListPageState::retry()
{
    startDetached(reload());
}

void MessageListPageState::onControllerChanged()
{
    const std::optional<NotifyCounts> &counts = m_controller->notifyCounts();
    const int unread = counts ? int(counts->message()) : 0;
    // Other changes of the controller arrive through the same signal; without this test each would
    // fetch the list again. Missing counts are taken as 0.
    if (unread == m_lastSeenUnread)
        return;
    m_lastSeenUnread = unread;
    startDetached(reload());
}

QCoro::Task<> MessageListPageState::reload()
{
    QPointer<MessageListPageState> self(this);
    QPointer<AppController> controller = m_controller;
    if (!controller)
        co_return;
    // The latest reload wins: when a second one starts, the reply to the first finds a higher
    // number and is dropped, even if it arrives last.
    const int generation = ++m_generation;
    std::optional<QList<MessageConversation>> fetched;
    QString failure;
    try {
        auto request = controller->messageConversations(1);
        fetched = co_await std::move(request);
    } catch (...) {
        failure = PendingResult::messageOf(std::current_exception());
    }
    if (!self || generation != m_generation)
        co_return;
    if (fetched) {
        // Has to be read before the next line moves the list away. A page that is not empty is
        // taken to have a successor; loadMore finds the real end.
        m_hasMore = !fetched->isEmpty();
        m_conversations.setItems(std::move(*fetched));
        // The further pages were replaced too, so loadMore goes on with page 2.
        m_page = 1;
        m_error.clear();
        // From here on a failed reload keeps the conversations shown and sets no error.
        m_loaded = true;
    } else if (!m_loaded) {
        m_error = QStringLiteral("加载会话失败：") + failure;
    }
    Q_EMIT changed();
}

// Reports can come faster than pages, and each one within the extent queues a call; loadMore drops
// those that find a request running.
void MessageListPageState::scrolled(qreal remaining)
{
    // After the scroll that reported it: a footer change in reply must not land inside the view's binding.
    if (remaining <= loadMoreExtent)
        QMetaObject::invokeMethod(this, [this] { startDetached(loadMore()); }, Qt::QueuedConnection);
}

QCoro::Task<> MessageListPageState::loadMore()
{
    if (m_loadingMore || !m_hasMore || !m_loaded || m_conversations.rowCount() == 0 || !m_controller)
        co_return;
    QPointer<MessageListPageState> self(this);
    const int generation = m_generation;
    m_loadingMore = true;
    Q_EMIT changed();
    std::optional<QList<MessageConversation>> fetched;
    try {
        auto request = m_controller->messageConversations(m_page + 1);
        fetched = co_await std::move(request);
    } catch (...) {
    }
    if (!self)
        co_return;
    // Cleared for stale and failed replies as well, otherwise paging would stay locked.
    m_loadingMore = false;
    if (fetched && generation == m_generation) {
        QSet<qint64> known;
        for (const MessageConversation &conversation : m_conversations.items())
            known.insert(conversation.userId());
        QList<MessageConversation> taken;
        for (const MessageConversation &conversation : std::as_const(*fetched)) {
            // The list can shift between two requests, so a conversation from page 1 may turn up
            // again on page 2. The member's id identifies it, and the row already held stays.
            if (known.contains(conversation.userId()))
                continue;
            known.insert(conversation.userId());
            taken.append(conversation);
        }
        // Counted only for a page that was accepted. If page 3 fails, m_page stays 2 and the next
        // scroll asks for page 3 again.
        ++m_page;
        // An empty page ends the list, and so does one that holds only known conversations.
        m_hasMore = !fetched->isEmpty() && !taken.isEmpty();
        m_conversations.append(std::move(taken));
    }
    Q_EMIT changed();
}

void MessageListPageState::open(const QVariant &userId, const QString &name)
{
    const qint64 id = idFromValue(userId).value_or(0);
    // A conversation being deleted cannot be opened until its removal has succeeded or failed.
    if (m_removing.contains(id))
        return;
    startDetached(openConversation(id, name));
}

// The name is taken by value because the coroutine outlives the call, and a reference could dangle
// after a suspension.
QCoro::Task<> MessageListPageState::openConversation(qint64 userId, QString name)
{
    QPointer<MessageListPageState> self(this);
    Navigator *navigator = Navigator::instance();
    if (!navigator || !m_controller)
        co_return;
    QVariantMap arguments;
    arguments.insert(QStringLiteral("controller"), QVariant::fromValue<QObject *>(m_controller.data()));
    arguments.insert(QStringLiteral("userId"), userId);
    arguments.insert(QStringLiteral("userName"), name);
    co_await navigator->pushForResult(QStringLiteral("MessageDetailPage"), arguments);
    // The visit can last long enough for this state or the controller to go away, so both are
    // checked before the counts and the list are read again.
    if (!self || !m_controller)
        co_return;
    startDetached(m_controller->refreshUnreadCounts());
    co_await reload();
}

void MessageListPageState::remove(const QVariant &userId, const QString &name)
{
    startDetached(confirmRemove(idFromValue(userId).value_or(0), name));
}

QCoro::Task<> MessageListPageState::confirmRemove(qint64 userId, QString name)
{
    // An id that could not be read arrives as 0 and ends here, before any question is shown.
    if (userId <= 0 || m_removing.contains(userId) || !m_controller)
        co_return;
    QPointer<MessageListPageState> self(this);
    ConfirmRequest request;
    request.title = QStringLiteral("删除会话");
    request.message = QStringLiteral("确定从私信列表中删除与“") + name + QStringLiteral("”的会话吗？");
    request.confirmText = QStringLiteral("删除");
    request.destructive = true;
    const bool confirmed = co_await Dialogs::confirm(request);
    // Everything is checked again because the question may stay open for a while, and another
    // confirmation for the same member may have started the removal by then.
    if (!confirmed || !self || !m_controller || m_removing.contains(userId))
        co_return;
    m_removing.insert(userId);
    Q_EMIT changed();
    QString failure;
    bool removed = false;
    try {
        auto removal = m_controller->removeMessageConversation(userId);
        co_await std::move(removal);
        removed = true;
    } catch (...) {
        failure = PendingResult::messageOf(std::current_exception());
    }
    if (!self)
        co_return;
    if (removed) {
        // Taken after the wait, so pages loaded or replaced during the removal are kept. Only this
        // member's row goes; the page number stays.
        QList<MessageConversation> kept = m_conversations.items();
        kept.removeIf([userId](const MessageConversation &conversation) { return conversation.userId() == userId; });
        m_conversations.setItems(std::move(kept));
        if (m_controller)
            startDetached(m_controller->refreshUnreadCounts());
        NoticeHost::instance()->show(QStringLiteral("会话已删除"));
    } else {
        NoticeHost::instance()->show(QStringLiteral("删除会话失败：") + failure);
    }
    // Reached after success and failure alike, so a failed removal can be tried again.
    m_removing.remove(userId);
    Q_EMIT changed();
}

QString MessageListPageState::timeLabel(const QVariant &time) const
{
    // A conversation without a time gets an empty label instead of one worked out from an invalid
    // date.
    if (!time.isValid() || time.isNull())
        return QString();
    const QDateTime now = m_controller ? m_controller->clock().now() : QDateTime::currentDateTime();
    return TimeLabels::msgTime(time.toDateTime(), now);
}
