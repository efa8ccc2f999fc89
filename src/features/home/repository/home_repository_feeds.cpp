/*
 * Reads and writes community feeds and their comments over HTTP, one service endpoint per method.
 * Reads put their arguments into an ApiQuery, await the client's GET and hand response.data to a
 * parser; writes build a JSON body, await a POST and drop its answer. Member, area and comment
 * identifiers pass through a checking helper while the query or body is built, so the check comes
 * before the request. An exception raised inside a method surfaces when its task is awaited, not
 * at the call.
 */
#include "features/home/repository/home_repository.h"

#include "features/home/rich_text/comment_delta.h"
#include "features/home/records/feed_forward_payload.h"
#include "core/common/value_converters.h"

namespace {

// The service takes image lists as JSON text inside the JSON body.
std::string imageListText(const QStringList &images)
{
    // Starting from an explicit array makes an empty list come out as [] instead of null. Images
    // a.png and b.png give the text ["a.png","b.png"], which callers store as a string value, so
    // it is escaped once more when the body is serialized.
    Json list = Json::array();
    for (const QString &image : images)
        list.push_back(JsonText::toStd(image));
    return JsonText::toStd(JsonText::dump(list));
}

// Shared by getCommentAreaInfo and getCommentResource. Both numbers have to be readable:
// {"resource_id": 42, "resource_type": 1} gives ResourceRef{42, 1}, while an answer with just one
// of them gives nullopt, so a caller never gets a half-filled reference.
std::optional<ResourceRef> resourceOf(const Json &data)
{
    const Json &object = asMap(data);
    const std::optional<qint64> id = asInt(pick(object, {"resource_id"}));
    const std::optional<qint64> type = asInt(pick(object, {"resource_type"}));
    if (!id || !type)
        return std::nullopt;
    return ResourceRef{*id, int(*type)};
}

} // namespace

// Every request is started in a statement of its own and then awaited: GCC 12 destroys the temporaries of a
// co_await expression twice when the awaited task throws.

QCoro::Task<QList<TimelineFeed>> HomeRepository::getFeeds(bool following, qint64 startId,
                                                          std::optional<qint64> userId)
{
    ApiQuery query;
    query.append({QStringLiteral("start_id"), startId});
    query.append({QStringLiteral("html"), 1});
    // A null QVariant keeps the parameter out of the query, so the unfiltered list is asked for by
    // leaving out "follow" and not by sending 0. The same goes for "user_id" below, whose check
    // runs just when an identifier was given.
    query.append({QStringLiteral("follow"), following ? QVariant(1) : QVariant()});
    query.append({QStringLiteral("user_id"), userId ? QVariant(checkedMemberId(*userId)) : QVariant()});
    QCoro::Task<ApiResponse> request = m_client.get(QStringLiteral("/v1/feeds/list"), std::move(query));
    const ApiResponse response = co_await std::move(request);
    co_return TimelineFeed::listFromJson(response.data);
}

QCoro::Task<QList<TimelineFeed>> HomeRepository::getTimelineFeeds(int page)
{
    ApiQuery query;
    query.append({QStringLiteral("page"), page});
    // The page size is fixed here, so callers step through the timeline by page number alone.
    query.append({QStringLiteral("size"), 20});
    query.append({QStringLiteral("html"), 1});
    QCoro::Task<ApiResponse> request = m_client.get(QStringLiteral("/v1/feeds/new_reply_list"), std::move(query));
    const ApiResponse response = co_await std::move(request);
    co_return TimelineFeed::listFromJson(response.data);
}

QCoro::Task<FeedDetail> HomeRepository::getFeedDetail(qint64 feedId)
{
    ApiQuery query;
    query.append({QStringLiteral("id"), checkedResourceId(feedId)});
    query.append({QStringLiteral("html"), 1});
    QCoro::Task<ApiResponse> request = m_client.get(QStringLiteral("/v1/feeds/get"), std::move(query));
    const ApiResponse response = co_await std::move(request);
    co_return FeedDetail::fromJson(response.data);
}

QCoro::Task<> HomeRepository::createFeed(QString text, QStringList images, QStringList tags)
{
    Json body = Json::object();
    // The plain text is wrapped in a single span so that it takes the same Quill route as a
    // comment's content.
    body["content"] = JsonText::toStd(commentQuillJson({CommentSpan::plain(text)}));
    body["images"] = imageListText(images);
    // Tags travel as one string: "a" and "b" become "a,b", so a tag must not hold a comma itself.
    // With no tags the key is left out instead of being sent empty.
    if (!tags.isEmpty())
        body["tags"] = JsonText::toStd(tags.join(u','));
    QCoro::Task<ApiResponse> request = m_client.postJson(QStringLiteral("/v1/feeds/create"), std::move(body));
    co_await std::move(request);
}

QCoro::Task<> HomeRepository::forwardFeed(QString text, qint64 resourceId, int resourceType)
{
    Json body = buildFeedForwardPayload(text, resourceId, resourceType);
    QCoro::Task<ApiResponse> request = m_client.postJson(QStringLiteral("/v1/feeds/forward"), std::move(body));
    co_await std::move(request);
}

QCoro::Task<> HomeRepository::deleteFeed(qint64 feedId)
{
    Json body = Json::object();
    body["id"] = checkedResourceId(feedId);
    QCoro::Task<ApiResponse> request = m_client.postJson(QStringLiteral("/v1/feeds/delete"), std::move(body));
    co_await std::move(request);
}

QCoro::Task<QList<CommunityComment>> HomeRepository::getComments(qint64 areaId, int page)
{
    ApiQuery query;
    query.append({QStringLiteral("area_id"), checkedAreaId(areaId)});
    query.append({QStringLiteral("page"), page});
    query.append({QStringLiteral("order"), QStringLiteral("desc")});
    // Comments are requested with html 0, while the feed reads above send html 1.
    // getCommentReplies asks the same way and shares CommunityComment::listFromJson, so the two
    // should change together.
    query.append({QStringLiteral("html"), 0});
    QCoro::Task<ApiResponse> request = m_client.get(QStringLiteral("/v1/comment/list"), std::move(query));
    const ApiResponse response = co_await std::move(request);
    co_return CommunityComment::listFromJson(response.data);
}

QCoro::Task<QList<CommunityComment>> HomeRepository::getCommentReplies(qint64 commentId, int page)
{
    ApiQuery query;
    query.append({QStringLiteral("comment_id"), checkedCommentId(commentId)});
    query.append({QStringLiteral("page"), page});
    query.append({QStringLiteral("html"), 0});
    QCoro::Task<ApiResponse> request = m_client.get(QStringLiteral("/v1/comment/reply_list"), std::move(query));
    const ApiResponse response = co_await std::move(request);
    co_return CommunityComment::listFromJson(response.data);
}

QCoro::Task<> HomeRepository::createComment(qint64 areaId, QStringList images, CommentSpans spans)
{
    Json body = Json::object();
    body["area_id"] = checkedAreaId(areaId);
    body["content"] = JsonText::toStd(commentQuillJson(spans));
    body["images"] = imageListText(images);
    body["html"] = 1;
    QCoro::Task<ApiResponse> request = m_client.postJson(QStringLiteral("/v1/comment/create"), std::move(body));
    co_await std::move(request);
}

QCoro::Task<> HomeRepository::createCommentReply(qint64 commentId, CommentSpans spans)
{
    Json body = Json::object();
    body["comment_id"] = checkedCommentId(commentId);
    body["content"] = JsonText::toStd(commentReplyQuillJson(spans));
    // Replies carry no images.
    body["images"] = "[]";
    QCoro::Task<ApiResponse> request = m_client.postJson(QStringLiteral("/v1/comment/create_reply"), std::move(body));
    co_await std::move(request);
}

QCoro::Task<> HomeRepository::deleteComment(qint64 commentId)
{
    Json body = Json::object();
    body["comment_id"] = checkedCommentId(commentId);
    QCoro::Task<ApiResponse> request = m_client.postJson(QStringLiteral("/v1/comment/delete"), std::move(body));
    co_await std::move(request);
}

QCoro::Task<> HomeRepository::setCommentReaction(qint64 commentId, bool liked)
{
    Json body = Json::object();
    body["id"] = checkedCommentId(commentId);
    // The like endpoints get a bare "id", so the type has to tell them that it belongs to a
    // comment. Liking and cancelling share this body and differ in the path.
    body["type"] = ContentPreview::commentType;
    const QString path = liked ? QStringLiteral("/v1/like/like") : QStringLiteral("/v1/like/cancel");
    QCoro::Task<ApiResponse> request = m_client.postJson(path, std::move(body));
    co_await std::move(request);
}

QCoro::Task<std::optional<ResourceRef>> HomeRepository::getCommentAreaInfo(qint64 areaId)
{
    ApiQuery query;
    query.append({QStringLiteral("area_id"), checkedAreaId(areaId)});
    QCoro::Task<ApiResponse> request = m_client.get(QStringLiteral("/v1/comment/area_info"), std::move(query));
    const ApiResponse response = co_await std::move(request);
    // nullopt means the service answered without naming a resource; a failed request surfaces as
    // an exception instead.
    co_return resourceOf(response.data);
}

QCoro::Task<std::optional<qint64>> HomeRepository::getCommentAreaId(qint64 commentId)
{
    ApiQuery query;
    query.append({QStringLiteral("id"), checkedCommentId(commentId)});
    query.append({QStringLiteral("html"), 0});
    QCoro::Task<ApiResponse> request = m_client.get(QStringLiteral("/v1/comment/get"), std::move(query));
    const ApiResponse response = co_await std::move(request);
    // The area identifier sits one level down: {"comment": {"comment_area_id": 5}} gives 5. The
    // result is nullopt when it cannot be read, so callers must test it before passing it on to
    // getComments or getCommentAreaInfo.
    co_return asInt(pick(asMap(pick(asMap(response.data), {"comment"})), {"comment_area_id"}));
}

QCoro::Task<std::optional<ResourceRef>> HomeRepository::getCommentResource(qint64 commentId)
{
    ApiQuery query;
    query.append({QStringLiteral("id"), checkedCommentId(commentId)});
    QCoro::Task<ApiResponse> request = m_client.get(QStringLiteral("/v1/comment/get_resource"), std::move(query));
    const ApiResponse response = co_await std::move(request);
    co_return resourceOf(response.data);
}
