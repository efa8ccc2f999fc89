#pragma once

#include "core/common/json.h"
#include "core/network/kelvu_api_client.h"
#include "features/home/category_node.h"
#include "features/home/content_detail.h"
#include "features/home/content_preview.h"
#include "features/home/danmaku_item.h"
#include "features/home/favorite_folder.h"
#include "features/home/favorite_items_page.h"
#include "features/home/history_page.h"
#include "features/home/reaction_action.h"
#include "features/home/resource_reaction_status.h"
#include "features/home/search_field.h"
#include "features/home/search_result_page.h"
#include "features/home/search_sort.h"
#include "features/home/tag_content_page.h"
#include "features/home/video_quality.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

// The endpoints of the community's content, feeds, comments, users, messages, notifications, sign-in and
// submissions. Holds nothing but the shared client, which it does not own: every operation is one request
// (or two joined) whose result depends only on the reply, and every failure is the client's
// KelvuApiException, unchanged. Arguments are taken by value; pass records as named values, never as
// brace-built temporaries inside a co_await.
class HomeRepository
{
public:
    explicit HomeRepository(KelvuApiClient &client) : m_client(client) {}
    HomeRepository(const HomeRepository &) = delete;
    HomeRepository &operator=(const HomeRepository &) = delete;

    // The standard list of cards: data itself or data."list"; objects only; identifier 0 dropped.
    static QList<ContentPreview> toPreviewList(const Json &data);

    // ---- Discovery and content (home_repository.cpp) ----

    // No paging: the caller asks again for more and merges the answers.
    QCoro::Task<QList<ContentPreview>> getRecommendations();
    QCoro::Task<QList<ContentPreview>> getCategoryContents(qint64 categoryId);
    QCoro::Task<QList<ContentPreview>> getHotRankings();
    // The whole tree as one flat list sorted by name; each node keeps its parentId.
    QCoro::Task<QList<CategoryNode>> getCategories();
    // type: -1 every type, 0 articles, 1 videos.
    QCoro::Task<SearchResultPage<ContentPreview>> search(QString text, SearchField field, SearchSort sort, int type,
                                                         int page = 1);
    // A tag's articles and videos, each kind from its own cursor, fetched at the same time. Fails as a whole
    // when either request fails.
    QCoro::Task<TagContentPage> getTagContents(QString tag, std::optional<qint64> articleLastId, bool loadArticles,
                                               bool loadVideos, std::optional<qint64> videoLastId);
    // The detail behind a card, with the card rebuilt from the reply.
    QCoro::Task<ContentDetail> getDetail(ContentPreview card);
    // Items like the card, never the card itself.
    QCoro::Task<QList<ContentPreview>> getRelated(ContentPreview card);
    QCoro::Task<HistoryPage> getHistory(std::optional<QString> startTime = std::nullopt);
    QCoro::Task<QList<VideoQuality>> getVideoQualities(qint64 videoId);
    QCoro::Task<QList<DanmakuItem>> getDanmaku(qint64 videoId, int part);
    QCoro::Task<> sendDanmaku(QString text, int part, qint64 videoId, double seconds);
    QCoro::Task<ResourceReactionStatus> getReactionStatus(qint64 resourceId, int resourceType);
    QCoro::Task<> setReaction(ReactionAction action, qint64 resourceId, int resourceType);
    // Only the JSON value true counts as a favourite.
    QCoro::Task<bool> isFavorite(qint64 resourceId, int resourceType);
    QCoro::Task<> addFavorite(qint64 folderId, qint64 resourceId, int resourceType);
    QCoro::Task<> removeFavorite(qint64 folderId, qint64 resourceId, int resourceType);
    QCoro::Task<QList<FavoriteFolder>> getFavoriteFolders(qint64 userId);
    // lastId 0 asks for the first page.
    QCoro::Task<FavoriteItemsPage> getFavoriteItemsPage(qint64 folderId, qint64 lastId = 0);
    // Gives coins; completes with the service's message, which the caller shows.
    QCoro::Task<QString> reward(int coinCount, qint64 resourceId, int resourceType);

    // The category walk over a reply's data: depth first through "children" and "list"; nodes without an id
    // or a name dropped, the last of an id kept; sorted by name (UTF-16 code units).
    static QList<CategoryNode> collectCategories(const Json &data);

    // ---- Feeds and comments (home_repository_feeds.cpp) ----

    // ---- Users and follows (home_repository_users.cpp) ----

    // ---- Daily sign-in (home_repository_sign.cpp) ----

    // ---- Notifications and messages (home_repository_messages.cpp) ----

    // ---- Creator submissions (home_repository_submissions.cpp) ----

private:
    QCoro::Task<TagContentPage::KindPage> getTagContentPage(QString path, int kind, QString tag,
                                                            std::optional<qint64> lastId);

    KelvuApiClient &m_client;
};
