#include "app/controller/app_controller.h"
#include "app/controller/qml_values.h"

#include <QSet>
#include <QVariantMap>

// ---- History ----

QCoro::Task<> AppController::loadHistory()
{
    m_historyList->setLoading(true);
    m_historyLoaded = false;
    m_historyTotal.reset();
    m_historyList->setError(std::nullopt);
    Q_EMIT changed();
    auto awaited = awaitMemberReply(m_home.getHistory(), [this] {
        m_historyList->setLoading(false);
        m_historyLoaded = true;
        Q_EMIT changed();
    });
    const GuardedReply<HistoryPage> reply = co_await std::move(awaited);
    if (reply.stale)
        co_return;
    if (reply.value) {
        m_historyList->setItems(reply.value->items());
        m_historyCursor = reply.value->nextCursor();
        m_historyList->setAtEnd(!reply.value->hasMore());
        m_historyTotal = reply.value->total();
    } else {
        // The items, the cursor and the more flag stay; the total stays unknown.
        m_historyList->setError(reply.failure);
    }
    m_historyList->setLoading(false);
    m_historyLoaded = true;
    Q_EMIT changed();
}

QCoro::Task<> AppController::loadMoreHistory()
{
    if (m_historyList->loadingMore() || m_historyList->atEnd() || !m_historyCursor)
        co_return;
    const QString cursor = *m_historyCursor;
    m_historyList->setLoadingMore(true);
    Q_EMIT changed();
    auto awaited = awaitMemberReply(m_home.getHistory(cursor),
                                    [this] { endListRequest(*m_historyList, Busy::LoadingMore); });
    const GuardedReply<HistoryPage> reply = co_await std::move(awaited);
    if (reply.stale)
        co_return;
    // A service error is ignored: nothing is kept, so scrolling may ask again.
    if (reply.value) {
        const HistoryPage &page = *reply.value;
        QSet<QString> seen;
        for (const ContentPreview &item : m_historyList->items())
            seen.insert(ContentListModel::keyOf(item));
        QList<ContentPreview> appended = m_historyList->items();
        int added = 0;
        for (const ContentPreview &item : page.items()) {
            const QString key = ContentListModel::keyOf(item);
            if (seen.contains(key))
                continue;
            seen.insert(key);
            appended.append(item);
            ++added;
        }
        m_historyList->setItems(std::move(appended));
        m_historyCursor = page.nextCursor();
        if (page.total())
            m_historyTotal = page.total();
        // A page that names the cursor it was asked with would be asked for again and again.
        m_historyList->setAtEnd(!(page.hasMore() && added > 0 && page.nextCursor() != cursor));
    }
    endListRequest(*m_historyList, Busy::LoadingMore);
}

std::optional<qint64> AppController::historyTotalCount() const
{
    if (m_historyTotal)
        return m_historyTotal;
    if (m_historyLoaded && !m_historyList->hasError() && m_historyList->atEnd())
        return qint64(m_historyList->items().size());
    return std::nullopt;
}

// ---- Favourites ----

void AppController::setFavoritesLoading(bool loading)
{
    m_favoriteFoldersList->setLoading(loading);
    m_favoriteItemsList->setLoading(loading);
}

void AppController::setFavoritesError(std::optional<QString> error)
{
    m_favoriteFoldersList->setError(error);
    m_favoriteItemsList->setError(std::move(error));
}

QCoro::Task<> AppController::loadFavoriteFolders()
{
    const std::optional<qint64> member = memberId();
    if (!member) {
        setFavoritesError(QStringLiteral("登录后可查看收藏夹"));
        Q_EMIT changed();
        co_return;
    }
    setFavoritesLoading(true);
    setFavoritesError(std::nullopt);
    Q_EMIT changed();
    auto awaited = awaitMemberReply(m_home.getFavoriteFolders(*member), [this] {
        setFavoritesLoading(false);
        Q_EMIT changed();
    });
    const GuardedReply<QList<FavoriteFolder>> reply = co_await std::move(awaited);
    if (reply.stale)
        co_return;
    if (reply.value)
        m_favoriteFoldersList->setItems(*reply.value);
    else
        setFavoritesError(reply.failure);
    setFavoritesLoading(false);
    Q_EMIT changed();
}

QCoro::Task<> AppController::loadFavoriteItems(qint64 folderId, bool loadMore)
{
    ContentListModel &list = *m_favoriteItemsList;
    if (!loadMore) {
        // The folder opened last decides: a slower answer for the one before must not show in its place.
        const quint64 generation = ++m_favoriteItemsGeneration;
        setFavoritesLoading(true);
        setFavoritesError(std::nullopt);
        m_favoriteItemsLastId = 0;
        list.setAtEnd(false);
        Q_EMIT changed();
        auto awaited = awaitMemberReply(m_home.getFavoriteItemsPage(folderId, 0), [this, generation] {
            if (generation != m_favoriteItemsGeneration)
                return;
            setFavoritesLoading(false);
            Q_EMIT changed();
        });
        const GuardedReply<FavoriteItemsPage> reply = co_await std::move(awaited);
        if (reply.stale || generation != m_favoriteItemsGeneration)
            co_return;
        if (reply.value) {
            list.setItems(reply.value->items());
            m_favoriteItemsFolderId = folderId;
            m_favoriteItemsLastId = reply.value->lastId().value_or(0);
            list.setAtEnd(!reply.value->lastId());
        } else {
            setFavoritesError(reply.failure);
        }
        setFavoritesLoading(false);
        Q_EMIT changed();
        co_return;
    }

    if (list.loadingMore() || list.atEnd())
        co_return;
    const quint64 generation = m_favoriteItemsGeneration;
    list.setLoadingMore(true);
    Q_EMIT changed();
    auto awaited = awaitMemberReply(m_home.getFavoriteItemsPage(folderId, m_favoriteItemsLastId),
                                    [this] { endListRequest(*m_favoriteItemsList, Busy::LoadingMore); });
    const GuardedReply<FavoriteItemsPage> reply = co_await std::move(awaited);
    if (reply.stale)
        co_return;
    // A page of the folder shown before another was opened belongs to neither list.
    if (generation != m_favoriteItemsGeneration) {
        endListRequest(list, Busy::LoadingMore);
        co_return;
    }
    if (reply.value) {
        QSet<qint64> shown;
        for (const ContentPreview &item : list.items())
            shown.insert(item.id());
        QList<ContentPreview> fresh;
        for (const ContentPreview &item : reply.value->items()) {
            if (!shown.contains(item.id()))
                fresh.append(item); // repeats inside the page stay
        }
        if (fresh.isEmpty()) {
            list.setAtEnd(true);
        } else {
            list.setItems(list.items() + fresh);
            if (reply.value->lastId())
                m_favoriteItemsLastId = *reply.value->lastId();
            list.setAtEnd(!reply.value->lastId());
        }
    } else {
        setFavoritesError(reply.failure);
    }
    endListRequest(list, Busy::LoadingMore);
}

// ---- Member data ----

QCoro::Task<> AppController::loadSubmissionCounts()
{
    const quint64 generation = m_userGeneration;
    auto articles = m_home.getSubmissionTotal(0);
    auto videos = m_home.getSubmissionTotal(1);
    qint64 total = 0;
    std::exception_ptr failure;
    // Both run at once; both are awaited before a failure counts.
    try {
        total += co_await std::move(articles);
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        total += co_await std::move(videos);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const KelvuApiException &) {
            co_return; // ignored: the count stays
        }
    }
    if (generation != m_userGeneration)
        co_return;
    m_submissionCount = total;
    Q_EMIT changed();
}

QCoro::Task<> AppController::loadLevelSections()
{
    if (m_levelSectionsLoading || !m_levelSections.isEmpty())
        co_return;
    m_levelSectionsLoading = true;
    Q_EMIT changed();
    try {
        auto request = m_home.getLevelSections();
        m_levelSections = co_await std::move(request);
    } catch (const KelvuApiException &) {
        // Ignored: the list stays empty, so a later call tries again.
    } catch (...) {
        m_levelSectionsLoading = false;
        Q_EMIT changed();
        throw;
    }
    m_levelSectionsLoading = false;
    Q_EMIT changed();
}

QCoro::Task<> AppController::loadBackpack()
{
    if (!m_session) {
        m_backpackItems = {};
        m_backpackError = QStringLiteral("登录后可查看背包道具");
        Q_EMIT changed();
        co_return;
    }
    m_backpackLoading = true;
    m_backpackError.reset();
    Q_EMIT changed();
    auto awaited = awaitMemberReply(m_home.getUserBackpack(), [this] {
        m_backpackLoading = false;
        Q_EMIT changed();
    });
    const GuardedReply<QList<BackpackItem>> reply = co_await std::move(awaited);
    if (reply.stale)
        co_return;
    if (reply.value)
        m_backpackItems = *reply.value;
    else
        m_backpackError = reply.failure;
    m_backpackLoading = false;
    Q_EMIT changed();
}

QCoro::Task<> AppController::loadSignInfo()
{
    m_signInfoLoading = true;
    m_signInfoError.reset();
    Q_EMIT changed();
    auto awaited = awaitMemberReply(m_home.signList(), [this] {
        m_signInfoLoading = false;
        Q_EMIT changed();
    });
    const GuardedReply<SignInfo> reply = co_await std::move(awaited);
    if (reply.stale)
        co_return;
    if (reply.value)
        m_signInfo = *reply.value;
    else
        m_signInfoError = reply.failure;
    m_signInfoLoading = false;
    Q_EMIT changed();
}

QCoro::Task<std::optional<QString>> AppController::sign()
{
    // None, not "": a sign-in already running is no success to report.
    if (m_signing)
        co_return std::nullopt;
    const quint64 generation = m_userGeneration;
    m_signing = true;
    Q_EMIT changed();
    QString message;
    try {
        auto request = m_home.sign();
        message = co_await std::move(request);
        // The reload of another member's month would be theirs to make.
        if (generation == m_userGeneration) {
            auto reload = loadSignInfo();
            co_await std::move(reload);
        }
    } catch (...) {
        if (generation == m_userGeneration) {
            m_signing = false;
            Q_EMIT changed();
        }
        throw;
    }
    if (generation == m_userGeneration) {
        m_signing = false;
        Q_EMIT changed();
    }
    co_return message;
}

QCoro::Task<> AppController::signAgain(int day)
{
    auto request = m_home.signAgain(day);
    co_await std::move(request);
    auto reload = loadSignInfo();
    co_await std::move(reload);
}

QCoro::Task<> AppController::loadSignRank()
{
    m_signRankLoading = true;
    m_signRankError.reset();
    Q_EMIT changed();
    auto awaited = awaitMemberReply(m_home.signRankToday(), [this] {
        m_signRankLoading = false;
        Q_EMIT changed();
    });
    const GuardedReply<QList<SignRankEntry>> reply = co_await std::move(awaited);
    if (reply.stale)
        co_return;
    if (reply.value)
        m_signRank = *reply.value;
    else
        m_signRankError = reply.failure;
    m_signRankLoading = false;
    Q_EMIT changed();
}

QCoro::Task<> AppController::loadSignAwards()
{
    const quint64 generation = m_userGeneration;
    SignAwardTable awards;
    try {
        auto request = m_home.accumulatedAwards();
        awards = co_await std::move(request);
    } catch (const KelvuApiException &) {
        co_return; // ignored
    }
    if (generation != m_userGeneration)
        co_return;
    m_signAwards = std::move(awards);
    Q_EMIT changed();
}

// ---- What QML reads ----

QVariant AppController::historyTotalCountValue() const
{
    return QmlValues::optionalValue(historyTotalCount());
}

QVariant AppController::favoriteItemsFolderIdValue() const
{
    return QmlValues::optionalValue(m_favoriteItemsFolderId);
}

QVariantList AppController::levelSectionsValue() const
{
    return QmlValues::listValue(m_levelSections);
}

QVariantList AppController::backpackItemsValue() const
{
    return QmlValues::listValue(m_backpackItems);
}

QVariant AppController::backpackErrorValue() const
{
    return QmlValues::optionalValue(m_backpackError);
}

QVariant AppController::signInfoValue() const
{
    return QmlValues::optionalValue(m_signInfo);
}

QVariant AppController::signInfoErrorValue() const
{
    return QmlValues::optionalValue(m_signInfoError);
}

QVariantList AppController::signRankValue() const
{
    return QmlValues::listValue(m_signRank);
}

QVariant AppController::signRankErrorValue() const
{
    return QmlValues::optionalValue(m_signRankError);
}

QVariantList AppController::signAwardsValue() const
{
    QVariantList list;
    for (const SignAwardTier &tier : m_signAwards) {
        QVariantMap entry;
        entry.insert(QStringLiteral("times"), tier.times);
        entry.insert(QStringLiteral("awards"), QmlValues::listValue(tier.awards));
        list.append(entry);
    }
    return list;
}

// ---- What QML starts ----

PendingResult *AppController::startLoadHistory()
{
    return PendingResult::track(loadHistory());
}

PendingResult *AppController::startLoadMoreHistory()
{
    return PendingResult::track(loadMoreHistory());
}

PendingResult *AppController::startLoadFavoriteFolders()
{
    return PendingResult::track(loadFavoriteFolders());
}

PendingResult *AppController::startLoadFavoriteItems(qint64 folderId, bool loadMore)
{
    return PendingResult::track(loadFavoriteItems(folderId, loadMore));
}

PendingResult *AppController::startLoadSubmissionCounts()
{
    return PendingResult::track(loadSubmissionCounts());
}

PendingResult *AppController::startLoadLevelSections()
{
    return PendingResult::track(loadLevelSections());
}

PendingResult *AppController::startLoadBackpack()
{
    return PendingResult::track(loadBackpack());
}

PendingResult *AppController::startLoadSignInfo()
{
    return PendingResult::track(loadSignInfo());
}

PendingResult *AppController::startSign()
{
    return PendingResult::track(sign(), &QmlValues::optionalValue<QString>);
}

PendingResult *AppController::startSignAgain(int day)
{
    return PendingResult::track(signAgain(day));
}

PendingResult *AppController::startLoadSignRank()
{
    return PendingResult::track(loadSignRank());
}

PendingResult *AppController::startLoadSignAwards()
{
    return PendingResult::track(loadSignAwards());
}
