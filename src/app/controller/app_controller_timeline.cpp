/*
 * Loads the timeline, following and latest-content lists page by page, and marks or unmarks latest
 * items. A load raises the list's busy state, awaits its request through awaitGuarded, stores the
 * items or the error, and ends the busy state; a stale reply stores nothing. The following and
 * latest lists depend on the member, so their replies are checked against m_userGeneration.
 * m_feedsPage and m_latestNextBefore carry the paging position from one load to the next. The
 * start functions wrap these coroutines in a PendingResult for QML.
 */
#include "app/controller/app_controller.h"

#include "core/config/user_preferences.h"

#include <QSet>
#include <QVariantMap>

namespace {

// Passed to PendingResult::track by the mark and unmark starters, so a finished handler in QML
// reads result.markCount and result.blocked.
QVariant markResultValue(const LatestMarkResult &result)
{
    QVariantMap map;
    map.insert(QStringLiteral("markCount"), result.markCount);
    map.insert(QStringLiteral("blocked"), result.blocked);
    return map;
}

} // namespace

// ---- Timelines ----

QCoro::Task<> AppController::loadFeeds()
{
    auto refresh = refreshTimeline(false);
    co_await std::move(refresh);
}

QCoro::Task<> AppController::loadMoreFeeds()
{
    auto more = loadMoreTimeline(false);
    co_await std::move(more);
}

QCoro::Task<> AppController::loadFollowingFeeds()
{
    // Without a session nothing is requested: the list is emptied and set at its end, which also
    // makes loadMoreTimeline return at once.
    if (!m_session) {
        m_followingList->setItems({});
        m_followingList->setError(std::nullopt);
        m_followingList->setAtEnd(true);
        Q_EMIT changed();
        co_return;
    }
    auto refresh = refreshTimeline(true);
    co_await std::move(refresh);
}

QCoro::Task<> AppController::loadMoreFollowingFeeds()
{
    auto more = loadMoreTimeline(true);
    co_await std::move(more);
}

QCoro::Task<> AppController::refreshTimeline(bool following)
{
    TimelineFeedListModel &list = timelineList(following);
    beginListRequest(list, Busy::Loading);
    // The following list passes -1 here, where loadMoreTimeline passes the last shown id; the
    // other list counts its pages from 1.
    auto request = following ? m_home.getFeeds(true, -1, memberId()) : m_home.getTimelineFeeds(1);
    // All posts are everyone's; the following list is the member's and goes stale with a clearing.
    static const quint64 neverStale = 0;
    // Both operands are lvalues, so awaitGuarded refers to m_userGeneration itself and sees a
    // change made during the wait; the constant cannot change, so the other list's reply is never
    // stale. The callback matters for exceptions other than KelvuApiException, which are rethrown
    // and skip the endListRequest below.
    auto awaited = awaitGuarded<KelvuApiException>(std::move(request), following ? m_userGeneration : neverStale,
                                                   [&] { endListRequest(list, Busy::Loading); });
    const GuardedReply<QList<TimelineFeed>> reply = co_await std::move(awaited);
    if (reply.stale)
        co_return;
    if (reply.value) {
        list.setItems(*reply.value);
        list.setAtEnd(reply.value->isEmpty());
        if (!following)
            m_feedsPage = 1;
    } else {
        list.setError(reply.failure);
    }
    endListRequest(list, Busy::Loading);
}

QCoro::Task<> AppController::loadMoreTimeline(bool following)
{
    TimelineFeedListModel &list = timelineList(following);
    // An empty list has no last id to continue from, and constLast requires an element. The
    // loadingMore check keeps two calls from asking for the same page.
    if (list.loadingMore() || list.atEnd() || list.items().isEmpty())
        co_return;
    beginListRequest(list, Busy::LoadingMore);
    auto request = following ? m_home.getFeeds(true, list.items().constLast().id(), memberId())
                             : m_home.getTimelineFeeds(m_feedsPage + 1);
    static const quint64 neverStale = 0;
    auto awaited = awaitGuarded<KelvuApiException>(std::move(request), following ? m_userGeneration : neverStale,
                                                   [&] { endListRequest(list, Busy::LoadingMore); });
    const GuardedReply<QList<TimelineFeed>> reply = co_await std::move(awaited);
    if (reply.stale)
        co_return;
    if (reply.value) {
        // Filled before the loop and not extended in it: with 9, 8 shown and a reply of 8, 7, 7
        // the list becomes 9, 8, 7, 7.
        QSet<qint64> shown;
        for (const TimelineFeed &feed : list.items())
            shown.insert(feed.id());
        // Repeats inside the reply are all kept; only posts already shown are left out.
        QList<TimelineFeed> appended = list.items();
        bool anyNew = false;
        for (const TimelineFeed &feed : *reply.value) {
            if (shown.contains(feed.id()))
                continue;
            appended.append(feed);
            anyNew = true;
        }
        list.setItems(std::move(appended));
        // A non-empty reply advances the page even if it held only repeats; an empty one leaves
        // the number as it was.
        if (!following && !reply.value->isEmpty())
            ++m_feedsPage;
        list.setAtEnd(!anyNew);
    } else {
        list.setError(reply.failure);
    }
    endListRequest(list, Busy::LoadingMore);
}

// ---- Latest content ----

QString AppController::latestUserId() const
{
    const std::optional<qint64> id = memberId();
    return id ? QString::number(*id) : QString();
}

QList<LatestKelvuItem> AppController::filterLatestMarked(const QList<LatestKelvuItem> &items) const
{
    QList<LatestKelvuItem> kept;
    for (const LatestKelvuItem &item : items) {
        if (!m_latestMarkedIds.contains(item.stableId()))
            kept.append(item);
    }
    return kept;
}

QCoro::Task<> AppController::loadLatestItems()
{
    beginListRequest(*m_latestList, Busy::Loading);
    auto awaited = awaitGuarded<LatestKelvuException>(m_latest->getLatest(latestUserId()), m_userGeneration,
                                                      [this] { endListRequest(*m_latestList, Busy::Loading); });
    const GuardedReply<LatestKelvuPage> reply = co_await std::move(awaited);
    if (reply.stale)
        co_return;
    if (reply.value) {
        const LatestKelvuPage &page = *reply.value;
        m_latestList->setItems(filterLatestMarked(page.items));
        // Where loadMoreLatestItems continues; without it that method returns before requesting
        // anything.
        m_latestNextBefore = page.nextBefore;
        // Counted before the marked items are left out.
        m_latestList->setAtEnd(page.items.isEmpty() || !page.nextBefore);
    } else {
        m_latestList->setError(reply.failure);
    }
    endListRequest(*m_latestList, Busy::Loading);
}

QCoro::Task<> AppController::loadMoreLatestItems()
{
    if (m_latestList->loadingMore() || m_latestList->atEnd() || !m_latestNextBefore)
        co_return;
    beginListRequest(*m_latestList, Busy::LoadingMore);
    auto awaited = awaitGuarded<LatestKelvuException>(m_latest->getLatest(latestUserId(), m_latestNextBefore),
                                                      m_userGeneration,
                                                      [this] { endListRequest(*m_latestList, Busy::LoadingMore); });
    const GuardedReply<LatestKelvuPage> reply = co_await std::move(awaited);
    if (reply.stale)
        co_return;
    if (reply.value) {
        const LatestKelvuPage &page = *reply.value;
        // filterLatestMarked drops the marked items of the new page; this set drops those already
        // in the list, so overlapping pages add no second row.
        QSet<QString> shown;
        for (const LatestKelvuItem &item : m_latestList->items())
            shown.insert(item.stableId());
        QList<LatestKelvuItem> appended = m_latestList->items();
        int added = 0;
        for (const LatestKelvuItem &item : filterLatestMarked(page.items)) {
            if (shown.contains(item.stableId()))
                continue;
            appended.append(item);
            ++added;
        }
        m_latestList->setItems(std::move(appended));
        m_latestNextBefore = page.nextBefore;
        m_latestList->setAtEnd(added == 0 || !page.nextBefore);
    } else {
        m_latestList->setError(reply.failure);
    }
    endListRequest(*m_latestList, Busy::LoadingMore);
}

void AppController::rememberLatestMark(const QString &stableId, bool marked)
{
    // Nothing to do when the id is already in the wanted state, which keeps it from being stored
    // twice and saves writing the preferences.
    if (marked == m_latestMarkedIds.contains(stableId))
        return;
    if (marked)
        m_latestMarkedIds.append(stableId);
    else
        m_latestMarkedIds.removeAll(stableId);
    UserPreferences::saveLatestMarkedIds(m_latestMarkedIds);
}

QCoro::Task<LatestMarkResult> AppController::markLatestItem(LatestKelvuItem item)
{
    const std::optional<qint64> member = memberId();
    // The exception is held in the task until it is awaited, so QML receives it as the failed
    // signal, and no request is made.
    if (!member)
        throw LatestKelvuException(QStringLiteral("请先登录后再标记"));
    const quint64 generation = m_userGeneration;
    auto request = m_latest->markItem(item.id(), item.type(), QString::number(*member));
    // A failed request throws here, so the remembered ids and the list change only after the
    // request has succeeded.
    const LatestMarkResult result = co_await std::move(request);

    // The mark belongs to the installation and stands; the list shown may be another member's by now.
    const QString key = item.stableId();
    rememberLatestMark(key, true);
    if (generation == m_userGeneration) {
        QList<LatestKelvuItem> items;
        // A blocked item leaves the list at once. Otherwise its row stays, with the new count,
        // until a later load filters it out by its remembered id.
        for (const LatestKelvuItem &shown : m_latestList->items()) {
            if (shown.stableId() != key)
                items.append(shown);
            else if (!result.blocked)
                items.append(item.copyWith(result.markCount, true));
        }
        m_latestList->setItems(std::move(items));
    }
    Q_EMIT changed();
    co_return result;
}

QCoro::Task<LatestMarkResult> AppController::unmarkLatestItem(LatestKelvuItem item)
{
    const std::optional<qint64> member = memberId();
    if (!member)
        throw LatestKelvuException(QStringLiteral("请先登录后再操作"));
    const quint64 generation = m_userGeneration;
    auto request = m_latest->cancelMark(item.id(), item.type(), QString::number(*member));
    const LatestMarkResult result = co_await std::move(request);

    const QString key = item.stableId();
    rememberLatestMark(key, false);
    if (generation == m_userGeneration) {
        // Updates a row that is still shown. An item filtered out earlier is not inserted here,
        // but a later load can show it again now that its id is forgotten.
        QList<LatestKelvuItem> items;
        for (const LatestKelvuItem &shown : m_latestList->items())
            items.append(shown.stableId() == key ? shown.copyWith(result.markCount, false) : shown);
        m_latestList->setItems(std::move(items));
    }
    Q_EMIT changed();
    co_return result;
}

// ---- What QML starts ----

PendingResult *AppController::startLoadFeeds()
{
    // A KelvuApiException is stored as the list's error, so the PendingResult still finishes as
    // succeeded; other exceptions make it fail.
    return PendingResult::track(loadFeeds());
}

PendingResult *AppController::startLoadMoreFeeds()
{
    return PendingResult::track(loadMoreFeeds());
}

PendingResult *AppController::startLoadFollowingFeeds()
{
    return PendingResult::track(loadFollowingFeeds());
}

PendingResult *AppController::startLoadMoreFollowingFeeds()
{
    return PendingResult::track(loadMoreFollowingFeeds());
}

PendingResult *AppController::startLoadLatestItems()
{
    return PendingResult::track(loadLatestItems());
}

PendingResult *AppController::startLoadMoreLatestItems()
{
    return PendingResult::track(loadMoreLatestItems());
}

PendingResult *AppController::startMarkLatestItem(const LatestKelvuItem &item)
{
    // The task takes its own copy of the item, since the caller's reference need not outlive the
    // wait.
    return PendingResult::track(markLatestItem(item), &markResultValue);
}

PendingResult *AppController::startUnmarkLatestItem(const LatestKelvuItem &item)
{
    return PendingResult::track(unmarkLatestItem(item), &markResultValue);
}
