/*
 * Fills the home, ranking and category lists and keeps their busy and error state. A request marks
 * its list busy, awaits the reply, merges or replaces the items, and then clears the same flag.
 * Home and category lists are merged without duplicates and held to listCap. Category loads also
 * carry a generation number, so that a slow reply cannot overwrite a later choice.
 */
#include "app/controller/app_controller.h"

#include <QSet>

// Puts the new batch on top: fresh [B, C] with old [A, B] gives [B, C, A]. The first copy of a key
// wins, so B comes from the fresh batch with its newer data. Items with id 0 are left out.
QList<ContentPreview> AppController::mergeRecommendations(const QList<ContentPreview> &fresh,
                                                          const QList<ContentPreview> &old)
{
    QList<ContentPreview> merged;
    QSet<QString> seen;
    // The order of this pair decides both the position and which duplicate survives.
    for (const QList<ContentPreview> *list : {&fresh, &old}) {
        for (const ContentPreview &item : *list) {
            if (item.id() == 0)
                continue;
            const QString key = ContentListModel::keyOf(item);
            if (seen.contains(key))
                continue;
            seen.insert(key);
            merged.append(item);
        }
    }
    // Cutting the end drops older items first, since the fresh ones stand in front.
    if (merged.size() > listCap)
        merged.resize(listCap);
    return merged;
}

// Puts the new batch at the bottom: old [A, B] with fresh [B, C] gives [A, B, C]. Here the copy
// already shown is kept, unlike in mergeRecommendations.
QList<ContentPreview> AppController::appendRecommendations(const QList<ContentPreview> &old,
                                                           const QList<ContentPreview> &fresh)
{
    QList<ContentPreview> appended = old;
    QSet<QString> seen;
    for (const ContentPreview &item : old)
        seen.insert(ContentListModel::keyOf(item));
    for (const ContentPreview &item : fresh) {
        const QString key = ContentListModel::keyOf(item);
        if (item.id() == 0 || seen.contains(key))
            continue;
        seen.insert(key);
        appended.append(item);
    }
    // The surplus is taken from the front, so the batch just loaded survives. With 5 items and a
    // cap of 3, the first 2 go.
    if (appended.size() > listCap)
        appended.remove(0, appended.size() - listCap);
    return appended;
}

// Counts the items of a batch that have a usable id and whose key is not yet on show.
int AppController::freshCount(const QList<ContentPreview> &fresh, const QList<ContentPreview> &shown)
{
    QSet<QString> shownKeys;
    for (const ContentPreview &item : shown)
        shownKeys.insert(ContentListModel::keyOf(item));
    int count = 0;
    for (const ContentPreview &item : fresh) {
        if (item.id() != 0 && !shownKeys.contains(ContentListModel::keyOf(item)))
            ++count;
    }
    return count;
}

// Must be paired with endListRequest using the same busy value, or the flag stays set and the
// guards below refuse further requests. An error from an earlier attempt is cleared here.
void AppController::beginListRequest(KeyedListModel &list, Busy busy)
{
    if (busy == Busy::Loading)
        list.setLoading(true);
    else
        list.setLoadingMore(true);
    list.setError(std::nullopt);
    Q_EMIT changed();
}

void AppController::endListRequest(KeyedListModel &list, Busy busy)
{
    if (busy == Busy::Loading) {
        // Only a full load marks the list as answered, and it does so even if no items came, which
        // lets an empty list be told from one still waiting.
        list.setLoading(false);
        list.setAnswered(true);
    } else {
        list.setLoadingMore(false);
    }
    Q_EMIT changed();
}

QCoro::Task<int> AppController::refreshHome()
{
    // Both flags are tested, so a refresh and a load of more items never work on the home list
    // together. There is no suspension before the flag is set, so a second call will see it.
    if (m_homeList->loading() || m_homeList->loadingMore())
        co_return 0;
    beginListRequest(*m_homeList, Busy::Loading);
    auto reply = awaitListReply(*m_homeList, Busy::Loading, m_home.getRecommendations());
    const std::optional<QList<ContentPreview>> batch = co_await std::move(reply);
    int count = 0;
    // The count must come before setItems; after the merge the whole batch could already be on
    // show. A batch [A, B] over [B] counts 1. Without a batch, the count stays 0 and the items
    // stay as they were.
    if (batch) {
        // Against the list as it is now, not as it was when the request left.
        count = freshCount(*batch, m_homeList->items());
        m_homeList->setItems(mergeRecommendations(*batch, m_homeList->items()));
    }
    endListRequest(*m_homeList, Busy::Loading);
    co_return count;
}

QCoro::Task<> AppController::loadMoreHome()
{
    if (m_homeList->loading() || m_homeList->loadingMore())
        co_return;
    beginListRequest(*m_homeList, Busy::LoadingMore);
    // Makes the same request as refreshHome; only the end at which the items are added differs.
    auto reply = awaitListReply(*m_homeList, Busy::LoadingMore, m_home.getRecommendations());
    const std::optional<QList<ContentPreview>> batch = co_await std::move(reply);
    if (batch)
        m_homeList->setItems(appendRecommendations(m_homeList->items(), *batch));
    endListRequest(*m_homeList, Busy::LoadingMore);
}

QCoro::Task<> AppController::loadHotRankings()
{
    beginListRequest(*m_rankingsList, Busy::Loading);
    auto reply = awaitListReply(*m_rankingsList, Busy::Loading, m_home.getHotRankings());
    std::optional<QList<ContentPreview>> rankings = co_await std::move(reply);
    // Rankings are replaced as a whole, not merged, and the old ones remain if no reply came.
    if (rankings)
        m_rankingsList->setItems(std::move(*rankings));
    endListRequest(*m_rankingsList, Busy::Loading);
}

QCoro::Task<> AppController::loadCategories()
{
    beginListRequest(*m_categoriesList, Busy::Loading);
    auto reply = awaitListReply(*m_categoriesList, Busy::Loading, m_home.getCategories());
    std::optional<QList<CategoryNode>> nodes = co_await std::move(reply);
    if (nodes)
        m_categoriesList->setItems(std::move(*nodes));
    endListRequest(*m_categoriesList, Busy::Loading);
}

QCoro::Task<> AppController::loadCategoryContents(qint64 categoryId)
{
    // Only a load of more items for this same category blocks the call. Choosing another category
    // goes ahead at once.
    if (m_categoryList->loadingMore() && m_shownCategoryId == categoryId)
        co_return;
    // If this load gets 4 and a later one gets 5 while it waits, 4 no longer matches and this
    // reply is discarded.
    const quint64 generation = ++m_categoryGeneration;
    beginListRequest(*m_categoryList, Busy::Loading);

    std::optional<QList<ContentPreview>> batch;
    std::optional<QString> failure;
    try {
        auto request = m_home.getCategoryContents(categoryId);
        batch = co_await std::move(request);
    } catch (const KelvuApiException &error) {
        // The message is only stored for now, so that an overtaken load cannot put its error on
        // the newer category's list.
        failure = error.message();
    } catch (...) {
        // A newer load owns the busy flag.
        if (generation == m_categoryGeneration)
            endListRequest(*m_categoryList, Busy::Loading);
        throw;
    }
    // A load that a newer one overtook changes nothing, so the list shows the category chosen last.
    if (generation != m_categoryGeneration)
        co_return;

    if (failure) {
        // The items and the shown category id are left alone, so the previous content stays usable
        // beside the error.
        m_categoryList->setError(failure);
    } else if (m_shownCategoryId == categoryId) {
        // Reloading the shown category merges on top. Without a failure the batch is always set,
        // so it can be dereferenced.
        m_categoryList->setItems(mergeRecommendations(*batch, m_categoryList->items()));
    } else {
        m_categoryList->setItems(std::move(*batch));
        // The id changes only together with the items, because loadMoreCategoryContents relies on
        // it to know whose items are listed.
        m_shownCategoryId = categoryId;
    }
    endListRequest(*m_categoryList, Busy::Loading);
}

QCoro::Task<> AppController::loadMoreCategoryContents(qint64 categoryId)
{
    // More items can be added only to the category on show; for another one the call ends without
    // a request.
    if (m_categoryList->loading() || m_categoryList->loadingMore() || m_shownCategoryId != categoryId)
        co_return;
    beginListRequest(*m_categoryList, Busy::LoadingMore);
    auto reply = awaitListReply(*m_categoryList, Busy::LoadingMore, m_home.getCategoryContents(categoryId));
    const std::optional<QList<ContentPreview>> batch = co_await std::move(reply);
    // A reply for a category no longer shown is dropped.
    if (batch && m_shownCategoryId == categoryId)
        m_categoryList->setItems(appendRecommendations(m_categoryList->items(), *batch));
    // The flag is cleared even when the reply was dropped, or later loads of more items would be
    // refused.
    endListRequest(*m_categoryList, Busy::LoadingMore);
}

// ---- What QML starts ----

PendingResult *AppController::startRefreshHome()
{
    // The number delivered is that of new items, and it is also 0 when the refresh was skipped
    // because the list was busy.
    return PendingResult::track(refreshHome(), [](int count) { return QVariant(count); });
}

PendingResult *AppController::startLoadMoreHome()
{
    // The result only tells that the work has ended; the items themselves reach QML through the
    // list model.
    return PendingResult::track(loadMoreHome());
}

PendingResult *AppController::startLoadHotRankings()
{
    return PendingResult::track(loadHotRankings());
}

PendingResult *AppController::startLoadCategories()
{
    return PendingResult::track(loadCategories());
}

PendingResult *AppController::startLoadCategoryContents(qint64 categoryId)
{
    // A load that was overtaken also finishes normally, so success does not prove that this
    // category is the one on show.
    return PendingResult::track(loadCategoryContents(categoryId));
}

PendingResult *AppController::startLoadMoreCategoryContents(qint64 categoryId)
{
    return PendingResult::track(loadMoreCategoryContents(categoryId));
}
