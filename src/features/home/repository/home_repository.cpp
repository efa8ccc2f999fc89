/*
 * Fetches and changes content through the shared client: recommendations, categories, search, tag
 * pages, details, danmaku, reactions, favourites and rewards. An operation builds its query or
 * JSON body, awaits the client and lets a record type read the reply's data. Resource ids are
 * checked while the query or body is being built, so a refused id throws before the client is
 * called. Two paths do more: categories are flattened, deduplicated and sorted here, and a tag
 * page joins two requests that share a finishing counter.
 */
#include "features/home/repository/home_repository.h"

#include "core/common/value_converters.h"

#include <QHash>
#include <algorithm>
#include <exception>
#include <memory>

namespace {

const QString tagArticlesPath = QStringLiteral("/v1/tag/article_list");
const QString tagVideosPath = QStringLiteral("/v1/tag/video_list");

// Appends a node before descending into it, so parents precede their children:
// {"id":1,"name":"A","children":[{"id":2,"name":"B"}]} gives 1, then 2. The order matters to
// collectCategories, which lets a later duplicate win.
void walkCategories(const Json &value, QList<CategoryNode> &nodes)
{
    if (value.is_array()) {
        for (const Json &element : value)
            walkCategories(element, nodes);
        return;
    }
    const Json &object = asMap(value);
    // Ends the recursion. The two calls below run for every object, whether or not it has those
    // keys, and a missing one must stop here.
    if (object.empty())
        return;
    // An object without both keys is no node itself but is still descended into, so a plain
    // wrapper around a "list" does not hide its contents.
    if (object.contains("id") && object.contains("name"))
        nodes.append(CategoryNode::fromJson(object));
    walkCategories(pick(object, {"children"}), nodes);
    walkCategories(pick(object, {"list"}), nodes);
}

// Compares raw code units, independent of the locale: "Z" (0x5A) sorts before "a" (0x61), and a
// prefix sorts before the longer name.
bool utf16Less(const QString &a, const QString &b)
{
    return std::lexicographical_compare(a.utf16(), a.utf16() + a.size(), b.utf16(), b.utf16() + b.size());
}

// One kind of the tag page, run side by side with the other: its page, or its failure and when that came.
struct KindOutcome
{
    TagContentPage::KindPage page;
    std::exception_ptr error;
    // 1 for the kind that finished first, 2 for the second; 0 when it was not loaded or is still
    // running.
    int finishedAs = 0;
};

// Turns a failure into data, so that awaiting this task does not throw the request's error and the
// other kind can still be awaited. The shared pointers keep the outcome and the counter alive for
// as long as this coroutine needs them.
QCoro::Task<> settle(QCoro::Task<TagContentPage::KindPage> task, std::shared_ptr<KindOutcome> outcome,
                     std::shared_ptr<int> finished)
{
    try {
        outcome->page = co_await std::move(task);
    } catch (...) {
        outcome->error = std::current_exception();
    }
    // Reached after success and failure alike. The counter is a plain int without a lock, so both
    // tasks have to resume on the same thread.
    outcome->finishedAs = ++*finished;
}

} // namespace

namespace {

// Hands the id back so that the check can stand inside a query's initializer. 1 is the smallest id
// that passes; the checked...Id functions below differ only in their message.
qint64 refusedBelowOne(qint64 id, const QString &refusal)
{
    if (id <= 0)
        throw KelvuApiException(refusal);
    return id;
}

} // namespace

qint64 HomeRepository::checkedMemberId(qint64 id)
{
    return refusedBelowOne(id, QStringLiteral("用户 ID 无效"));
}

qint64 HomeRepository::checkedResourceId(qint64 id)
{
    return refusedBelowOne(id, QStringLiteral("内容 ID 无效"));
}

qint64 HomeRepository::checkedCommentId(qint64 id)
{
    return refusedBelowOne(id, QStringLiteral("评论 ID 无效"));
}

qint64 HomeRepository::checkedAreaId(qint64 id)
{
    return refusedBelowOne(id, QStringLiteral("评论区 ID 无效"));
}

qint64 HomeRepository::checkedSubmissionId(qint64 id)
{
    return refusedBelowOne(id, QStringLiteral("投稿 ID 无效"));
}

QList<ContentPreview> HomeRepository::toPreviewList(const Json &data)
{
    return ContentPreview::listFromJson(data);
}

QCoro::Task<QList<ContentPreview>> HomeRepository::getRecommendations()
{
    // The endpoint is the one getCategoryContents uses, with -1 in place of a category id. The
    // query is a named local so that it stays in the coroutine's frame while the request runs.
    const ApiQuery query{{QStringLiteral("category"), -1}, {QStringLiteral("size"), 10}};
    const ApiResponse response = co_await m_client.get(QStringLiteral("/v1/recommend/get"), query);
    co_return toPreviewList(response.data);
}

QCoro::Task<QList<ContentPreview>> HomeRepository::getCategoryContents(qint64 categoryId)
{
    // The id is sent unchecked; -1 would ask for the recommendations instead.
    const ApiQuery query{{QStringLiteral("category"), categoryId}, {QStringLiteral("size"), 20}};
    const ApiResponse response = co_await m_client.get(QStringLiteral("/v1/recommend/get"), query);
    co_return toPreviewList(response.data);
}

QCoro::Task<QList<ContentPreview>> HomeRepository::getHotRankings()
{
    const ApiResponse response = co_await m_client.get(QStringLiteral("/v1/leaderboards/hot"));
    co_return toPreviewList(response.data);
}

QCoro::Task<QList<CategoryNode>> HomeRepository::getCategories()
{
    const ApiResponse response = co_await m_client.get(QStringLiteral("/v1/category/all"));
    co_return collectCategories(response.data);
}

// Works in three steps: collect every node, keep one per id, then sort. slotOfId maps an id to its
// index in nodes, which holds only until the sort moves things.
QList<CategoryNode> HomeRepository::collectCategories(const Json &data)
{
    QList<CategoryNode> collected;
    walkCategories(data, collected);

    QList<CategoryNode> nodes;
    QHash<qint64, qsizetype> slotOfId;
    for (CategoryNode &node : collected) {
        // The walk only checks that the keys exist; here their values have to be usable too.
        if (node.id() == 0 || node.name().isEmpty())
            continue;
        const auto slot = slotOfId.constFind(node.id());
        if (slot != slotOfId.constEnd()) {
            // The later node takes the earlier one's place: ids 5, 7, 5 give two nodes, with the
            // second 5 at index 0.
            nodes[*slot] = std::move(node);
        } else {
            // Inserted before the append, while nodes.size() is still the index the new node will
            // get, and before the move, while the node's id can still be read.
            slotOfId.insert(node.id(), nodes.size());
            nodes.append(std::move(node));
        }
    }
    // Stable, so categories with equal names keep the order in which their ids were first met.
    std::stable_sort(nodes.begin(), nodes.end(),
                     [](const CategoryNode &a, const CategoryNode &b) { return utf16Less(a.name(), b.name()); });
    return nodes;
}

QCoro::Task<SearchResultPage<ContentPreview>> HomeRepository::search(QString text, SearchField field, SearchSort sort,
                                                                     int type, int page)
{
    constexpr int size = 20;
    // A field without an API value travels as an invalid QVariant, not as an empty string.
    const std::optional<QString> fields = apiValue(field);
    const ApiQuery query{
        {QStringLiteral("text"), text},
        {QStringLiteral("fields"), fields ? QVariant(*fields) : QVariant()},
        {QStringLiteral("type"), type},
        {QStringLiteral("sort"), apiValue(sort)},
        {QStringLiteral("page"), page},
        {QStringLiteral("size"), size},
    };
    const ApiResponse response = co_await m_client.get(QStringLiteral("/v1/search/resource"), query);
    // The reader is given the same page and size that were sent, so change them together. Cards
    // with id 0 are dropped.
    co_return SearchResultPage<ContentPreview>::fromData(response.data, page, size, &ContentPreview::fromJson,
                                                         [](const ContentPreview &card) { return card.id() != 0; });
}

QCoro::Task<TagContentPage> HomeRepository::getTagContents(QString tag, std::optional<qint64> articleLastId,
                                                           bool loadArticles, bool loadVideos,
                                                           std::optional<qint64> videoLastId)
{
    auto finished = std::make_shared<int>(0);
    auto articles = std::make_shared<KindOutcome>();
    auto videos = std::make_shared<KindOutcome>();
    // Both start before either is awaited, so the two requests are in flight together.
    std::optional<QCoro::Task<>> articleRun;
    std::optional<QCoro::Task<>> videoRun;
    if (loadArticles)
        articleRun.emplace(settle(getTagContentPage(tagArticlesPath, ContentPreview::articleType, tag, articleLastId),
                                  articles, finished));
    if (loadVideos)
        videoRun.emplace(
            settle(getTagContentPage(tagVideosPath, ContentPreview::videoType, tag, videoLastId), videos, finished));
    // The order of these two awaits favours neither kind. Since settle stores errors, a failed
    // article request does not skip the wait for the videos.
    if (articleRun)
        co_await std::move(*articleRun);
    if (videoRun)
        co_await std::move(*videoRun);

    // The failure that came first is the one reported; nothing of the other kind is returned.
    const KindOutcome *failed = nullptr;
    // Compares finishing ranks, not list order: if the articles failed as 2 and the videos as 1,
    // the videos' error replaces the articles'. A kind that was not loaded has no error and is
    // passed over.
    for (const KindOutcome *outcome : {articles.get(), videos.get()}) {
        if (outcome->error && (!failed || outcome->finishedAs < failed->finishedAs))
            failed = outcome;
    }
    if (failed)
        std::rethrow_exception(failed->error);
    // A kind that was not loaded contributes a default page; its flag and its old cursor go along
    // so that merge can tell this from a page that was requested.
    co_return TagContentPage::merge(articles->page, videos->page, articleLastId, loadArticles, videoLastId,
                                    loadVideos);
}

// path and kind must belong together, as the reply is read as that kind. The strings are taken by
// value because the coroutine outlives the full expression that starts it.
QCoro::Task<TagContentPage::KindPage> HomeRepository::getTagContentPage(QString path, int kind, QString tag,
                                                                        std::optional<qint64> lastId)
{
    const ApiQuery query{
        {QStringLiteral("tag"), tag},
        {QStringLiteral("last_id"), lastId ? QVariant(*lastId) : QVariant()},
        {QStringLiteral("size"), TagContentPage::pageSize},
    };
    const ApiResponse response = co_await m_client.get(path, query);
    co_return TagContentPage::KindPage::fromData(response.data, kind);
}

QCoro::Task<ContentDetail> HomeRepository::getDetail(ContentPreview card)
{
    const ApiQuery query{{QStringLiteral("id"), checkedResourceId(card.id())}, {QStringLiteral("html"), 1}};
    // Every card that is not a video goes to the article endpoint.
    const QString path = card.isVideo() ? QStringLiteral("/v1/video/get") : QStringLiteral("/v1/article/get");
    const ApiResponse response = co_await m_client.get(path, query);
    co_return ContentDetail::fromJson(response.data, card);
}

QCoro::Task<QList<ContentPreview>> HomeRepository::getRelated(ContentPreview card)
{
    const ApiQuery query{
        {QStringLiteral("resource_id"), checkedResourceId(card.id())},
        {QStringLiteral("resource_type"), card.type()},
        {QStringLiteral("type"), card.type()},
        {QStringLiteral("size"), 6},
    };
    const ApiResponse response = co_await m_client.get(QStringLiteral("/v1/recommend/related"), query);
    QList<ContentPreview> related = toPreviewList(response.data);
    // Filters after the reply, so six requested items can come back as five.
    related.removeIf([&card](const ContentPreview &item) { return item.id() == card.id(); });
    co_return related;
}

QCoro::Task<HistoryPage> HomeRepository::getHistory(std::optional<QString> startTime)
{
    const ApiQuery query{{QStringLiteral("start_time"), startTime ? QVariant(*startTime) : QVariant()}};
    const ApiResponse response = co_await m_client.get(QStringLiteral("/v1/history/get"), query);
    co_return HistoryPage::fromData(response.data);
}

QCoro::Task<QList<VideoQuality>> HomeRepository::getVideoQualities(qint64 videoId)
{
    const ApiQuery query{{QStringLiteral("id"), checkedResourceId(videoId)}};
    const ApiResponse response = co_await m_client.get(QStringLiteral("/v1/video/getPlayAddress"), query);
    co_return VideoQuality::listFromData(response.data);
}

QCoro::Task<QList<DanmakuItem>> HomeRepository::getDanmaku(qint64 videoId, int part)
{
    const ApiQuery query{{QStringLiteral("id"), checkedResourceId(videoId)}, {QStringLiteral("part"), part}};
    const ApiResponse response = co_await m_client.get(QStringLiteral("/v1/danmaku/get_normal"), query);
    QList<DanmakuItem> items;
    for (const Json &element : listArray(response.data, ListShape{{"list"}, false})) {
        DanmakuItem item = DanmakuItem::fromJson(element);
        // Entries without text are left out of the result.
        if (!item.text().isEmpty())
            items.append(std::move(item));
    }
    co_return items;
}

QCoro::Task<> HomeRepository::sendDanmaku(QString text, int part, qint64 videoId, double seconds)
{
    Json body = Json::object();
    body["video_id"] = checkedResourceId(videoId);
    body["part"] = part;
    body["time"] = seconds;
    body["content"] = JsonText::toStd(text);
    // Colour, size and type are fixed here, so callers choose only the text, the part and the
    // time.
    body["color"] = DanmakuItem::defaultColor;
    body["size"] = DanmakuItem::defaultSize;
    body["type"] = 1;
    co_await m_client.postJson(QStringLiteral("/v1/danmaku/send_normal"), std::move(body));
}

QCoro::Task<ResourceReactionStatus> HomeRepository::getReactionStatus(qint64 resourceId, int resourceType)
{
    const ApiQuery query{{QStringLiteral("id"), checkedResourceId(resourceId)}, {QStringLiteral("type"), resourceType}};
    const ApiResponse response = co_await m_client.get(QStringLiteral("/v1/like/status"), query);
    co_return ResourceReactionStatus::fromJson(response.data);
}

QCoro::Task<> HomeRepository::setReaction(ReactionAction action, qint64 resourceId, int resourceType)
{
    Json body = Json::object();
    body["id"] = checkedResourceId(resourceId);
    body["type"] = resourceType;
    // The action is the last segment of the path, not a field of the body, so a new ReactionAction
    // needs an apiValue that names an endpoint.
    co_await m_client.postJson(QStringLiteral("/v1/like/") + apiValue(action), std::move(body));
}

QCoro::Task<bool> HomeRepository::isFavorite(qint64 resourceId, int resourceType)
{
    const ApiQuery query{{QStringLiteral("resource_id"), checkedResourceId(resourceId)},
                         {QStringLiteral("resource_type"), resourceType}};
    const ApiResponse response = co_await m_client.get(QStringLiteral("/v1/favorite/is_favorite"), query);
    const Json &favorite = pick(asMap(response.data), {"is_favorite"});
    // The type is tested first because get<bool>() throws on any other JSON type. A missing key, 1
    // or "true" all give false.
    co_return favorite.is_boolean() && favorite.get<bool>();
}

QCoro::Task<> HomeRepository::addFavorite(qint64 folderId, qint64 resourceId, int resourceType)
{
    Json body = Json::object();
    body["list_id"] = folderId;
    body["resource_id"] = checkedResourceId(resourceId);
    // Sent as "type" here and in removeFavorite, whereas isFavorite sends "resource_type".
    body["type"] = resourceType;
    co_await m_client.postJson(QStringLiteral("/v1/favorite/add_favorite"), std::move(body));
}

QCoro::Task<> HomeRepository::removeFavorite(qint64 folderId, qint64 resourceId, int resourceType)
{
    Json body = Json::object();
    body["list_id"] = folderId;
    // The entry is named by folder and resource, so the caller needs no id of the favourite
    // itself.
    body["resource_id"] = checkedResourceId(resourceId);
    body["type"] = resourceType;
    co_await m_client.postJson(QStringLiteral("/v1/favorite/remove_favorite_by_resource"), std::move(body));
}

QCoro::Task<QList<FavoriteFolder>> HomeRepository::getFavoriteFolders(qint64 userId)
{
    const ApiQuery query{{QStringLiteral("user_id"), userId}};
    const ApiResponse response = co_await m_client.get(QStringLiteral("/v1/favorite/get_favorite_list"), query);
    // Folders with id 0 are dropped, as they could not be addressed later.
    co_return readList(response.data, &FavoriteFolder::fromJson,
                       [](const FavoriteFolder &folder) { return folder.id() != 0; }, ListShape{{"list"}, false});
}

QCoro::Task<FavoriteItemsPage> HomeRepository::getFavoriteItemsPage(qint64 folderId, qint64 lastId)
{
    const ApiQuery query{{QStringLiteral("favorite_id"), folderId}, {QStringLiteral("last_id"), lastId}};
    const ApiResponse response = co_await m_client.get(QStringLiteral("/v1/favorite/get_favorite_item"), query);
    co_return FavoriteItemsPage::fromData(response.data);
}

QCoro::Task<QString> HomeRepository::reward(int coinCount, qint64 resourceId, int resourceType)
{
    Json body = Json::object();
    body["id"] = checkedResourceId(resourceId);
    body["type"] = resourceType;
    body["count"] = coinCount;
    // Unlike the other posts here, this one keeps the reply, because its message is the result.
    const ApiResponse response = co_await m_client.postJson(QStringLiteral("/v1/reward/reward"), std::move(body));
    co_return response.successMessage();
}
