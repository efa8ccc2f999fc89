#include "app/controller/app_controller.h"
#include "core/common/value_converters.h"

#include <QSet>
#include <stdexcept>

namespace {

constexpr int userSearchPageSize = 20;

// More pages exist below the reported total or, without one, after a full page (counted before repeats
// were dropped).
template<typename T>
bool hasMoreAfter(const SearchResultPage<T> &page)
{
    if (page.total())
        return qint64(page.page()) * page.size() < *page.total();
    return page.items().size() >= page.size();
}

// A search list before its first page arrives, or once its keyword was cleared: nothing more to load yet.
void resetSearchState(KeyedListModel &list, bool loading)
{
    list.setError(std::nullopt);
    list.setLoading(loading);
    list.setLoadingMore(false);
    list.setAtEnd(true);
}

std::optional<SearchField> searchFieldOf(int value)
{
    switch (value) {
    case int(SearchField::titleAndContent):
    case int(SearchField::title):
    case int(SearchField::content):
        return SearchField(value);
    default:
        return std::nullopt;
    }
}

std::optional<SearchSort> searchSortOf(int value)
{
    if (value < int(SearchSort::relevance) || value > int(SearchSort::mostRewarded))
        return std::nullopt;
    return SearchSort(value);
}

} // namespace

// ---- Resource search ----

QCoro::Task<> AppController::search(QString keyword, SearchField field, SearchSort sort, int type)
{
    const QString trimmed = trimmedText(keyword);
    ++m_searchGeneration;
    if (trimmed.isEmpty()) {
        m_searchList->setItems({});
        resetSearchState(*m_searchList, false);
        m_searchKeyword.clear();
        Q_EMIT changed();
        co_return;
    }
    m_searchKeyword = trimmed;
    m_searchType = type;
    m_searchField = field;
    m_searchSort = sort;
    m_searchPage = 1;
    m_searchList->setItems({});
    resetSearchState(*m_searchList, true);
    Q_EMIT changed();

    auto awaited = awaitGuarded<KelvuApiException>(m_home.search(trimmed, field, sort, type, 1), m_searchGeneration,
                                                   [this] { endListRequest(*m_searchList, Busy::Loading); });
    const GuardedReply<SearchResultPage<ContentPreview>> reply = co_await std::move(awaited);
    if (reply.stale)
        co_return;
    if (reply.value) {
        m_searchList->setItems(reply.value->items());
        m_searchList->setAtEnd(!hasMoreAfter(*reply.value));
    } else {
        m_searchList->setError(reply.failure);
    }
    endListRequest(*m_searchList, Busy::Loading);
}

QCoro::Task<> AppController::loadMoreSearch()
{
    if (m_searchList->loading() || m_searchList->loadingMore() || m_searchList->atEnd() || m_searchKeyword.isEmpty())
        co_return;
    const int page = m_searchPage + 1;
    beginListRequest(*m_searchList, Busy::LoadingMore);
    auto awaited = awaitGuarded<KelvuApiException>(
        m_home.search(m_searchKeyword, m_searchField, m_searchSort, m_searchType, page), m_searchGeneration,
        [this] { endListRequest(*m_searchList, Busy::LoadingMore); });
    const GuardedReply<SearchResultPage<ContentPreview>> reply = co_await std::move(awaited);
    if (reply.stale)
        co_return;
    if (reply.value) {
        QSet<QString> seen;
        for (const ContentPreview &item : m_searchList->items())
            seen.insert(ContentListModel::keyOf(item));
        QList<ContentPreview> appended = m_searchList->items();
        for (const ContentPreview &item : reply.value->items()) {
            const QString key = ContentListModel::keyOf(item);
            if (seen.contains(key))
                continue;
            seen.insert(key);
            appended.append(item);
        }
        m_searchList->setItems(std::move(appended));
        m_searchPage = page;
        m_searchList->setAtEnd(!hasMoreAfter(*reply.value));
    } else {
        m_searchList->setError(reply.failure);
    }
    endListRequest(*m_searchList, Busy::LoadingMore);
}

// ---- User search ----

QCoro::Task<> AppController::searchUser(QString keyword)
{
    const QString trimmed = trimmedText(keyword);
    ++m_userSearchGeneration;
    if (trimmed.isEmpty()) {
        m_userSearchList->setItems({});
        resetSearchState(*m_userSearchList, false);
        m_userSearchKeyword.clear();
        Q_EMIT changed();
        co_return;
    }
    m_userSearchKeyword = trimmed;
    m_userSearchPage = 1;
    m_userSearchList->setItems({});
    resetSearchState(*m_userSearchList, true);
    Q_EMIT changed();

    auto awaited = awaitGuarded<KelvuApiException>(m_home.searchUserPage(trimmed, 1, userSearchPageSize),
                                                   m_userSearchGeneration,
                                                   [this] { endListRequest(*m_userSearchList, Busy::Loading); });
    const GuardedReply<SearchResultPage<UserProfile>> reply = co_await std::move(awaited);
    if (reply.stale)
        co_return;
    if (reply.value) {
        // Repeats inside the first page are dropped too.
        QSet<qint64> seen;
        QList<UserProfile> users;
        for (const UserProfile &user : reply.value->items()) {
            if (!seen.contains(user.id())) {
                seen.insert(user.id());
                users.append(user);
            }
        }
        m_userSearchList->setItems(std::move(users));
        m_userSearchList->setAtEnd(!hasMoreAfter(*reply.value));
    } else {
        m_userSearchList->setError(reply.failure);
    }
    endListRequest(*m_userSearchList, Busy::Loading);
}

QCoro::Task<> AppController::loadMoreSearchUsers()
{
    if (m_userSearchList->loading() || m_userSearchList->loadingMore() || m_userSearchList->atEnd()
        || m_userSearchKeyword.isEmpty())
        co_return;
    const int page = m_userSearchPage + 1;
    beginListRequest(*m_userSearchList, Busy::LoadingMore);
    auto awaited = awaitGuarded<KelvuApiException>(
        m_home.searchUserPage(m_userSearchKeyword, page, userSearchPageSize), m_userSearchGeneration,
        [this] { endListRequest(*m_userSearchList, Busy::LoadingMore); });
    const GuardedReply<SearchResultPage<UserProfile>> reply = co_await std::move(awaited);
    if (reply.stale)
        co_return;
    if (reply.value) {
        QSet<qint64> seen;
        for (const UserProfile &user : m_userSearchList->items())
            seen.insert(user.id());
        QList<UserProfile> appended = m_userSearchList->items();
        for (const UserProfile &user : reply.value->items()) {
            if (seen.contains(user.id()))
                continue;
            seen.insert(user.id());
            appended.append(user);
        }
        m_userSearchList->setItems(std::move(appended));
        m_userSearchPage = page;
        m_userSearchList->setAtEnd(!hasMoreAfter(*reply.value));
    } else {
        m_userSearchList->setError(reply.failure);
    }
    endListRequest(*m_userSearchList, Busy::LoadingMore);
}

// ---- What QML starts ----

PendingResult *AppController::startSearch(const QString &keyword, int field, int sort, int type)
{
    const std::optional<SearchField> chosenField = searchFieldOf(field);
    const std::optional<SearchSort> chosenSort = searchSortOf(sort);
    if (!chosenField || !chosenSort)
        return PendingResult::rejected(std::make_exception_ptr(std::invalid_argument("unknown search field or sort")));
    return PendingResult::track(search(keyword, *chosenField, *chosenSort, type));
}

PendingResult *AppController::startLoadMoreSearch()
{
    return PendingResult::track(loadMoreSearch());
}

PendingResult *AppController::startSearchUser(const QString &keyword)
{
    return PendingResult::track(searchUser(keyword));
}

PendingResult *AppController::startLoadMoreSearchUsers()
{
    return PendingResult::track(loadMoreSearchUsers());
}
