/*
 * Loads one kind of notification page by page into m_items. loadFirst, run by start, retry and
 * startReload, empties the list and raises m_generation; loadMore, queued by scrolled, remembers
 * that number and adds its page only if it is still current. Both get their data through fetch,
 * and both check that the list still exists after the wait.
 */
#include "features/message/notify_list_state.h"

#include "app/controller/app_controller.h"
#include "app/controller/pending_result.h"
#include "core/common/detached_task.h"

#include <QSet>

namespace {

// "null" keeps an absent id apart from an id of 0 in the key.
QString orNull(std::optional<qint64> value)
{
    return value ? QString::number(*value) : QStringLiteral("null");
}

} // namespace

NotifyItemListModel::NotifyItemListModel(QObject *parent)
    : OccurrenceKeyedList(&keyOf, "notifyId", "item", parent)
{
}

QString NotifyItemListModel::keyOf(const NotifyItem &item)
{
    // Sender 7, comment 12, no resource and a time of 1000 ms give "7|12|null|1000".
    const std::optional<qint64> time =
        item.time() ? std::optional<qint64>(item.time()->toMSecsSinceEpoch()) : std::nullopt;
    return QString::number(item.senderId()) + QLatin1Char('|') + orNull(item.commentId()) + QLatin1Char('|')
           + orNull(item.resourceId()) + QLatin1Char('|') + orNull(time);
}

NotifyListState::NotifyListState(QObject *parent) : QObject(parent), m_items(this) {}

void NotifyListState::setController(QObject *controller)
{
    if (controller == m_controllerObject)
        return;
    m_controllerObject = controller;
    m_controller = qobject_cast<AppController *>(controller);
    Q_EMIT controllerChanged();
}

void NotifyListState::setKind(int kind)
{
    if (kind == m_kind)
        return;
    // Only notifies, also for emptyText, which depends on the kind; the items held stay until the
    // next loadFirst.
    m_kind = kind;
    Q_EMIT controllerChanged();
}

QString NotifyListState::emptyText() const
{
    return m_kind == siteKind ? QStringLiteral("暂无系统通知") : QStringLiteral("暂无此类通知");
}

void NotifyListState::start()
{
    if (m_started)
        return;
    m_started = true;
    startDetached(loadFirst());
}

void NotifyListState::retry()
{
    startDetached(loadFirst());
}

PendingResult *NotifyListState::startReload()
{
    return PendingResult::track(loadFirst());
}

// Uses m_controller unchecked: both callers return early when it is null.
QCoro::Task<QList<NotifyItem>> NotifyListState::fetch(int page)
{
    if (m_kind == siteKind)
        return m_controller->siteNotifications(page);
    return m_controller->notifications(m_kind, page);
}

QCoro::Task<> NotifyListState::loadFirst()
{
    QPointer<NotifyListState> self(this);
    QPointer<AppController> controller = m_controller;
    if (!controller)
        co_return;
    const int generation = ++m_generation;
    m_firstLoading = true;
    m_error.clear();
    m_items.setItems({});
    m_page = 1;
    m_hasMore = true;
    Q_EMIT changed();
    std::optional<QList<NotifyItem>> fetched;
    QString failure;
    try {
        auto request = fetch(1);
        fetched = co_await std::move(request);
    } catch (...) {
        failure = PendingResult::messageOf(std::current_exception());
    }
    // A newer loadFirst has already reset the list and owns firstLoading, so an older reply must
    // leave everything alone.
    if (!self || generation != m_generation)
        co_return;
    m_firstLoading = false;
    if (fetched) {
        // 20 items leave hasMore true, 19 end the list. The size is read before the items are
        // moved away on the next step.
        m_hasMore = fetched->size() >= fullPage;
        m_items.setItems(std::move(*fetched));
        Q_EMIT changed();
        if (controller)
            startDetached(controller->refreshUnreadCounts());
        co_return;
    }
    m_error = failure;
    Q_EMIT changed();
}

void NotifyListState::scrolled(qreal remaining)
{
    // After the scroll that reported it: a footer change in reply must not land inside the view's binding.
    if (remaining <= loadMoreExtent)
        QMetaObject::invokeMethod(this, [this] { startDetached(loadMore()); }, Qt::QueuedConnection);
}

QCoro::Task<> NotifyListState::loadMore()
{
    // An empty list means page 1 is still on its way, failed or brought nothing, so there is no
    // page to continue from.
    if (m_loadingMore || !m_hasMore || m_items.rowCount() == 0 || !m_controller)
        co_return;
    QPointer<NotifyListState> self(this);
    const int generation = m_generation;
    m_loadingMore = true;
    Q_EMIT changed();
    std::optional<QList<NotifyItem>> fetched;
    try {
        auto request = fetch(m_page + 1);
        fetched = co_await std::move(request);
    } catch (...) {
    }
    if (!self)
        co_return;
    // Lowered even for an outdated reply; otherwise no further page could be asked for.
    m_loadingMore = false;
    if (fetched && generation == m_generation) {
        // Items may shift between pages while new ones arrive, so those already held are skipped.
        // If 3 of 20 are known, 17 are added and hasMore stays true; if all 20 are known, the list
        // ends. After a failed request m_page is unchanged, and the next scroll asks for the same
        // page.
        QSet<QString> known;
        for (const NotifyItem &item : m_items.items())
            known.insert(NotifyItemListModel::keyOf(item));
        QList<NotifyItem> taken;
        for (const NotifyItem &item : std::as_const(*fetched)) {
            const QString key = NotifyItemListModel::keyOf(item);
            if (known.contains(key))
                continue;
            known.insert(key);
            taken.append(item);
        }
        ++m_page;
        m_hasMore = !fetched->isEmpty() && !taken.isEmpty();
        m_items.append(std::move(taken));
    }
    Q_EMIT changed();
}
