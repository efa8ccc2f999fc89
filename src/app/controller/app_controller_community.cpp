/*
 * Carries community, messaging and creator-submission calls from QML to m_home and back. The work
 * is split in two layers: coroutines that make the request on m_home and await it, and start
 * methods that hand such a coroutine to PendingResult::track, with a converter to QVariant when
 * there is a value to deliver. Exceptions are not caught in either layer, so a failed request ends
 * the coroutine's task with that exception. Argument order often changes between a coroutine and
 * the m_home call it makes, so compare both signatures before editing one. setBlocked alone makes
 * two requests, where the second confirms the first.
 */
#include "app/controller/app_controller.h"
#include "app/controller/qml_values.h"

#include <QVariantMap>

using QmlValues::listValue;
using QmlValues::recordValue;

namespace {

// Turns an optional reference into something QML can test. A reference with resourceId 7 and
// resourceType 2 becomes a map holding those two numbers under the same names.
QVariant resourceValue(const std::optional<ResourceRef> &resource)
{
    // An empty optional becomes an invalid QVariant, which QML sees as undefined, so a script can
    // tell "no resource" from a map.
    if (!resource)
        return {};
    QVariantMap map;
    map.insert(QStringLiteral("resourceId"), resource->resourceId);
    map.insert(QStringLiteral("resourceType"), resource->resourceType);
    return map;
}

// Wraps a plain bool so that track can be given a function pointer as its converter.
QVariant boolValue(bool value)
{
    return value;
}

// Only the success message crosses to QML; whatever else the ApiResponse holds is dropped here.
QVariant responseMessage(const ApiResponse &response)
{
    return response.successMessage();
}

} // namespace

// ---- Feeds and comments ----

QCoro::Task<FeedDetail> AppController::feedDetail(qint64 feedId)
{
    // The request is kept in a local, which lives in the coroutine frame until the await has
    // finished. The other forwarding coroutines follow the same pattern.
    auto request = m_home.getFeedDetail(feedId);
    co_return co_await std::move(request);
}

QCoro::Task<QList<TimelineFeed>> AppController::userFeeds(qint64 lastFeedId, qint64 userId)
{
    // The first argument is fixed to false, so callers of userFeeds cannot choose it. The two ids
    // after it are both qint64, and swapping them would still compile.
    auto request = m_home.getFeeds(false, lastFeedId, userId);
    co_return co_await std::move(request);
}

// The strings and lists are taken by value because a coroutine can outlive its caller's statement.
// Reference parameters could dangle after the first suspension; values live in the frame and can
// then be moved on.
QCoro::Task<> AppController::createFeed(QString text, QStringList images, QStringList tags)
{
    auto request = m_home.createFeed(std::move(text), std::move(images), std::move(tags));
    co_await std::move(request);
}

// The forwarded item is named by id and type together, and both go on unchanged beside the text.
QCoro::Task<> AppController::forwardFeed(QString text, qint64 resourceId, int resourceType)
{
    auto request = m_home.forwardFeed(std::move(text), resourceId, resourceType);
    co_await std::move(request);
}

// There is no value to return: normal completion means the request did not throw, and an exception
// is the only sign of failure.
QCoro::Task<> AppController::deleteFeed(qint64 feedId)
{
    auto request = m_home.deleteFeed(feedId);
    co_await std::move(request);
}

// The page number goes to m_home as given, so its numbering is whatever getComments expects; no
// offset is applied here.
QCoro::Task<QList<CommunityComment>> AppController::comments(qint64 areaId, int page)
{
    auto request = m_home.getComments(areaId, page);
    co_return co_await std::move(request);
}

// Takes the id of a comment, where comments() takes the id of an area. Both are qint64, so the
// compiler will not notice a mix-up.
QCoro::Task<QList<CommunityComment>> AppController::commentReplies(qint64 commentId, int page)
{
    auto request = m_home.getCommentReplies(commentId, page);
    co_return co_await std::move(request);
}

QCoro::Task<> AppController::createComment(qint64 areaId, CommentSpans runs, QStringList images)
{
    // m_home takes the images before the runs, the reverse of this method's own order.
    auto request = m_home.createComment(areaId, std::move(images), std::move(runs));
    co_await std::move(request);
}

QCoro::Task<> AppController::createCommentReply(qint64 commentId, CommentSpans runs)
{
    auto request = m_home.createCommentReply(commentId, std::move(runs));
    co_await std::move(request);
}

QCoro::Task<> AppController::deleteComment(qint64 commentId)
{
    auto request = m_home.deleteComment(commentId);
    co_await std::move(request);
}

// One method covers both directions: liked is the state wanted afterwards, not a toggle, so the
// caller must know which one it wants.
QCoro::Task<> AppController::setCommentReaction(qint64 commentId, bool liked)
{
    auto request = m_home.setCommentReaction(commentId, liked);
    co_await std::move(request);
}

// An empty optional is a normal answer here, separate from a failure, which arrives as an
// exception. resourceValue later keeps that difference for QML.
QCoro::Task<std::optional<ResourceRef>> AppController::commentAreaInfo(qint64 areaId)
{
    auto request = m_home.getCommentAreaInfo(areaId);
    co_return co_await std::move(request);
}

// The optional lets "no area" be told apart from an id of 0, so callers should test it before
// reading the value.
QCoro::Task<std::optional<qint64>> AppController::commentAreaId(qint64 commentId)
{
    auto request = m_home.getCommentAreaId(commentId);
    co_return co_await std::move(request);
}

// Starts from a comment id and gives the same kind of reference as commentAreaInfo, so both can
// share resourceValue as their converter.
QCoro::Task<std::optional<ResourceRef>> AppController::commentResource(qint64 commentId)
{
    auto request = m_home.getCommentResource(commentId);
    co_return co_await std::move(request);
}

// ---- Users, follows and the blacklist ----

QCoro::Task<UserProfile> AppController::userProfile(qint64 userId)
{
    auto request = m_home.getUserProfile(userId);
    co_return co_await std::move(request);
}

QCoro::Task<bool> AppController::followStatus(qint64 userId)
{
    auto request = m_home.followStatus(userId);
    co_return co_await std::move(request);
}

// Returns the whole response instead of nothing, because startSetFollow needs the success message
// out of it.
QCoro::Task<ApiResponse> AppController::setFollow(bool follow, qint64 userId)
{
    auto request = m_home.setFollow(follow, userId);
    co_return co_await std::move(request);
}

QCoro::Task<QList<UserProfile>> AppController::followList(QString listKind, qint64 userId, qint64 lastId)
{
    // The user id goes first here, although listKind leads in this method's signature.
    auto request = m_home.getFollowList(userId, std::move(listKind), lastId);
    co_return co_await std::move(request);
}

// The cursor is handed on untouched, and the result is a bare list without a next cursor, so the
// caller has to work out the next one from what it received.
QCoro::Task<QList<ContentPreview>> AppController::userVideos(qint64 userId, qint64 cursor)
{
    auto request = m_home.getUserVideos(userId, cursor);
    co_return co_await std::move(request);
}

QCoro::Task<QList<ContentPreview>> AppController::userArticles(qint64 userId, qint64 cursor)
{
    auto request = m_home.getUserArticles(userId, cursor);
    co_return co_await std::move(request);
}

QCoro::Task<QList<UserProfile>> AppController::blacklist()
{
    auto request = m_home.getBlacklist();
    co_return co_await std::move(request);
}

QCoro::Task<bool> AppController::isUserBlocked(qint64 userId)
{
    auto request = m_home.isUserBlocked(userId);
    co_return co_await std::move(request);
}

// Completes normally only when a fresh lookup agrees with the wanted state. An exception from the
// change itself also leaves this method, and then the lookup is not made.
QCoro::Task<> AppController::setBlocked(bool blocked, qint64 userId)
{
    // The change must be awaited before the lookup is started. If both ran at once, the lookup
    // could report the state from before the change and fail a valid request.
    auto change = m_home.setBlocked(blocked, userId);
    co_await std::move(change);
    // The service may accept the request and still list the member as before.
    auto check = m_home.isUserBlocked(userId);
    // With blocked true and a lookup that answers false, the values differ and the exception is
    // thrown; with blocked false and an answer of false, the method simply ends.
    if (co_await std::move(check) != blocked)
        throw KelvuApiException(QStringLiteral("黑名单状态校验失败，请刷新后重试"));
}

QCoro::Task<QList<UserProfile>> AppController::searchUsers(QString keyword)
{
    auto request = m_home.searchUsers(std::move(keyword));
    co_return co_await std::move(request);
}

QCoro::Task<> AppController::updateUserAvatar(QString path)
{
    // The path itself is passed on, not the image bytes, so nothing is read from disk in this
    // method.
    auto request = m_home.updateUserAvatar(std::move(path));
    co_await std::move(request);
}

QCoro::Task<> AppController::updateUserName(QString name)
{
    auto request = m_home.updateUserName(std::move(name));
    co_await std::move(request);
}

QCoro::Task<> AppController::updateUserBio(QString bio)
{
    auto request = m_home.updateUserBio(std::move(bio));
    co_await std::move(request);
}

// The number reaches m_home unchanged, so its permitted values are set by updateUserGender there.
QCoro::Task<> AppController::updateUserGender(int gender)
{
    auto request = m_home.updateUserGender(gender);
    co_await std::move(request);
}

// ---- Notifications and private messages ----

QCoro::Task<QList<NotifyItem>> AppController::notifications(int kind, int page)
{
    // The kind comes before the page. Both are int, so keep the order in step with
    // getNotifications; the compiler cannot help.
    auto request = m_home.getNotifications(kind, page);
    co_return co_await std::move(request);
}

QCoro::Task<QList<NotifyItem>> AppController::siteNotifications(int page)
{
    auto request = m_home.getSiteNotifications(page);
    co_return co_await std::move(request);
}

QCoro::Task<QList<MessageConversation>> AppController::messageConversations(int page)
{
    auto request = m_home.getMessageConversations(page);
    co_return co_await std::move(request);
}

QCoro::Task<MessageRecordsPage> AppController::messageRecord(qint64 otherUserId, std::optional<QString> cursor)
{
    // A missing cursor becomes a null QString, so std::nullopt and a null string lead to the same
    // request.
    auto request = m_home.getMessageRecord(otherUserId, cursor.value_or(QString()));
    co_return co_await std::move(request);
}

QCoro::Task<> AppController::sendMessage(CommentSpans runs, QStringList images, qint64 receiverId)
{
    // The receiver moves to the front and the runs stay ahead of the images.
    auto request = m_home.sendMessage(receiverId, std::move(runs), std::move(images));
    co_await std::move(request);
}

// Like setFollow, this keeps the response so that its message can be shown when the call succeeds.
QCoro::Task<ApiResponse> AppController::removeMessageConversation(qint64 otherUserId)
{
    auto request = m_home.removeMessageConversation(otherUserId);
    co_return co_await std::move(request);
}

// ---- Creator submissions ----

QCoro::Task<SubmissionItemsPage> AppController::submissionPage(int kind, int page)
{
    // The order is reversed on purpose of the m_home signature: kind 1 and page 3 here become
    // getSubmissionsPage(3, 1). Both are int, so a wrong order would compile and fetch another
    // page of another kind.
    auto request = m_home.getSubmissionsPage(page, kind);
    co_return co_await std::move(request);
}

QCoro::Task<SubmissionDetail> AppController::submissionDetail(qint64 submissionId)
{
    auto request = m_home.getSubmissionDetail(submissionId);
    co_return co_await std::move(request);
}

// A submission is deleted by its id together with its kind, so the caller must still know the kind
// it was listed under.
QCoro::Task<> AppController::deleteSubmission(qint64 submissionId, int kind)
{
    auto request = m_home.deleteSubmission(submissionId, kind);
    co_await std::move(request);
}

QCoro::Task<QString> AppController::uploadImage(QByteArray bytes, QString fileName)
{
    // The buffer is moved along, which avoids a second reference to what may be a large image;
    // bytes must not be read after this line.
    auto request = m_home.uploadImage(std::move(bytes), std::move(fileName));
    co_return co_await std::move(request);
}

QCoro::Task<VideoUploadAuth> AppController::videoUploadAuth(QString fileName, qint64 fileSize)
{
    // Only the name and size are sent to get the authorisation; the video data does not pass
    // through here.
    auto request = m_home.getVideoUploadAuth(std::move(fileName), fileSize);
    co_return co_await std::move(request);
}

QCoro::Task<qint64> AppController::completeVideoUpload(QString videoId)
{
    // The confirm interval comes from a member of the controller, not from the caller, so changing
    // that member affects later calls to this method.
    auto request = m_home.completeVideoUpload(std::move(videoId), m_videoUploadConfirmInterval);
    co_return co_await std::move(request);
}

QCoro::Task<> AppController::createVideoSubmission(qint64 categoryId, QString title, QString summary, QString cover,
                                                   int copyright, QStringList tags, QList<SubmissionVideoPart> parts)
{
    // Title, summary and cover are all QString, and m_home wants them as summary, cover, title. A
    // slip in this order would compile and store texts in the wrong fields.
    auto request = m_home.createVideoSubmission(categoryId, std::move(summary), copyright, std::move(cover),
                                                std::move(tags), std::move(title), std::move(parts));
    co_await std::move(request);
}

QCoro::Task<> AppController::updateVideoSubmission(qint64 submissionId, qint64 categoryId, QString title,
                                                   QString summary, QString cover, int copyright, QStringList tags,
                                                   QList<SubmissionVideoPart> parts)
{
    // Two reorderings meet here: the category id goes before the submission id, the opposite of
    // this method's signature, and the title moves behind the tags. The ids share a type, so check
    // them by eye.
    auto request = m_home.updateVideoSubmission(categoryId, std::move(summary), submissionId, copyright,
                                                std::move(cover), std::move(tags), std::move(title),
                                                std::move(parts));
    co_await std::move(request);
}

QCoro::Task<> AppController::createArticleSubmission(qint64 categoryId, QString title, QString content,
                                                     QString cover, int copyright, bool draft, QStringList tags)
{
    auto request = m_home.createArticleSubmission(categoryId, std::move(content), copyright, std::move(cover), draft,
                                                  std::move(tags), std::move(title));
    co_await std::move(request);
}

QCoro::Task<> AppController::updateArticleSubmission(qint64 submissionId, qint64 categoryId, QString title,
                                                     QString content, QString cover, int copyright, bool draft,
                                                     QStringList tags)
{
    // Same order as the create call, with the submission id inserted after the content.
    auto request = m_home.updateArticleSubmission(categoryId, std::move(content), submissionId, copyright,
                                                  std::move(cover), draft, std::move(tags), std::move(title));
    co_await std::move(request);
}

// ---- What QML starts ----

PendingResult *AppController::startFeedDetail(qint64 feedId)
{
    // The task goes to track together with the converter that turns a finished FeedDetail into a
    // QVariant; the caller gets the PendingResult at once and does not wait for the reply.
    return PendingResult::track(feedDetail(feedId), &recordValue<FeedDetail>);
}

PendingResult *AppController::startUserFeeds(qint64 lastFeedId, qint64 userId)
{
    // Lists use listValue with the element type, not the list type, as its template argument.
    return PendingResult::track(userFeeds(lastFeedId, userId), &listValue<TimelineFeed>);
}

PendingResult *AppController::startCreateFeed(const QString &text, const QStringList &images, const QStringList &tags)
{
    // The references are copied into the coroutine's value parameters during this call, so the
    // caller's strings may go away as soon as it returns. With no value to deliver, track is given
    // no converter.
    return PendingResult::track(createFeed(text, images, tags));
}

PendingResult *AppController::startForwardFeed(const QString &text, qint64 resourceId, int resourceType)
{
    return PendingResult::track(forwardFeed(text, resourceId, resourceType));
}

PendingResult *AppController::startDeleteFeed(qint64 feedId)
{
    return PendingResult::track(deleteFeed(feedId));
}

PendingResult *AppController::startComments(qint64 areaId, int page)
{
    return PendingResult::track(comments(areaId, page), &listValue<CommunityComment>);
}

PendingResult *AppController::startCommentReplies(qint64 commentId, int page)
{
    return PendingResult::track(commentReplies(commentId, page), &listValue<CommunityComment>);
}

PendingResult *AppController::startDeleteComment(qint64 commentId)
{
    return PendingResult::track(deleteComment(commentId));
}

PendingResult *AppController::startSetCommentReaction(qint64 commentId, bool liked)
{
    return PendingResult::track(setCommentReaction(commentId, liked));
}

PendingResult *AppController::startCommentAreaInfo(qint64 areaId)
{
    // When there is no resource the result still succeeds, with undefined as its value.
    return PendingResult::track(commentAreaInfo(areaId), &resourceValue);
}

PendingResult *AppController::startCommentAreaId(qint64 commentId)
{
    // optionalValue is a template, so the element type must be spelled out for its address to be
    // taken.
    return PendingResult::track(commentAreaId(commentId), &QmlValues::optionalValue<qint64>);
}

PendingResult *AppController::startCommentResource(qint64 commentId)
{
    return PendingResult::track(commentResource(commentId), &resourceValue);
}

PendingResult *AppController::startUserProfile(qint64 userId)
{
    return PendingResult::track(userProfile(userId), &recordValue<UserProfile>);
}

PendingResult *AppController::startFollowStatus(qint64 userId)
{
    return PendingResult::track(followStatus(userId), &boolValue);
}

PendingResult *AppController::startSetFollow(bool follow, qint64 userId)
{
    // QML receives the text of the success message, not a flag or the new follow state.
    return PendingResult::track(setFollow(follow, userId), &responseMessage);
}

PendingResult *AppController::startFollowList(const QString &listKind, qint64 userId, qint64 lastId)
{
    return PendingResult::track(followList(listKind, userId, lastId), &listValue<UserProfile>);
}

PendingResult *AppController::startUserVideos(qint64 userId, qint64 cursor)
{
    return PendingResult::track(userVideos(userId, cursor), &listValue<ContentPreview>);
}

PendingResult *AppController::startUserArticles(qint64 userId, qint64 cursor)
{
    return PendingResult::track(userArticles(userId, cursor), &listValue<ContentPreview>);
}

PendingResult *AppController::startBlacklist()
{
    return PendingResult::track(blacklist(), &listValue<UserProfile>);
}

PendingResult *AppController::startIsUserBlocked(qint64 userId)
{
    return PendingResult::track(isUserBlocked(userId), &boolValue);
}

PendingResult *AppController::startSetBlocked(bool blocked, qint64 userId)
{
    // The lookup inside setBlocked is part of the tracked task, so the result is not finished
    // until the new state has been confirmed.
    return PendingResult::track(setBlocked(blocked, userId));
}

PendingResult *AppController::startSearchUsers(const QString &keyword)
{
    return PendingResult::track(searchUsers(keyword), &listValue<UserProfile>);
}

PendingResult *AppController::startUpdateUserAvatar(const QString &path)
{
    return PendingResult::track(updateUserAvatar(path));
}

PendingResult *AppController::startUpdateUserName(const QString &name)
{
    return PendingResult::track(updateUserName(name));
}

PendingResult *AppController::startUpdateUserBio(const QString &bio)
{
    return PendingResult::track(updateUserBio(bio));
}

PendingResult *AppController::startUpdateUserGender(int gender)
{
    return PendingResult::track(updateUserGender(gender));
}

PendingResult *AppController::startNotifications(int kind, int page)
{
    return PendingResult::track(notifications(kind, page), &listValue<NotifyItem>);
}

PendingResult *AppController::startSiteNotifications(int page)
{
    return PendingResult::track(siteNotifications(page), &listValue<NotifyItem>);
}

PendingResult *AppController::startMessageConversations(int page)
{
    return PendingResult::track(messageConversations(page), &listValue<MessageConversation>);
}

PendingResult *AppController::startMessageRecord(qint64 otherUserId, const QString &cursor)
{
    // The QString converts to an optional that holds a value even when the string is empty, so the
    // fallback in messageRecord is not used on this path. The map keys below are the names QML
    // reads, so renaming one breaks its scripts without a compile error.
    return PendingResult::track(messageRecord(otherUserId, cursor), [](const MessageRecordsPage &page) {
        QVariantMap map;
        map.insert(QStringLiteral("records"), listValue(page.records()));
        // The cursor goes through optionalValue because it may be absent, while hasMore is passed
        // as its own entry.
        map.insert(QStringLiteral("nextCursor"), QmlValues::optionalValue(page.nextCursor()));
        map.insert(QStringLiteral("hasMore"), page.hasMore());
        return QVariant(map);
    });
}

PendingResult *AppController::startRemoveMessageConversation(qint64 otherUserId)
{
    return PendingResult::track(removeMessageConversation(otherUserId), &responseMessage);
}

PendingResult *AppController::startSubmissionPage(int kind, int page)
{
    // The page object is flattened into a map so that QML gets the items and the hasMore flag in
    // one value.
    return PendingResult::track(submissionPage(kind, page), [](const SubmissionItemsPage &items) {
        QVariantMap map;
        map.insert(QStringLiteral("items"), listValue(items.items()));
        map.insert(QStringLiteral("hasMore"), items.hasMore());
        return QVariant(map);
    });
}

PendingResult *AppController::startSubmissionDetail(qint64 submissionId)
{
    return PendingResult::track(submissionDetail(submissionId), &recordValue<SubmissionDetail>);
}

PendingResult *AppController::startDeleteSubmission(qint64 submissionId, int kind)
{
    return PendingResult::track(deleteSubmission(submissionId, kind));
}

PendingResult *AppController::startCreateArticleSubmission(qint64 categoryId, const QString &title,
                                                           const QString &content, const QString &cover,
                                                           int copyright, bool draft, const QStringList &tags)
{
    // Both sides of this call use the same order; the reordering for m_home happens inside the
    // coroutine.
    return PendingResult::track(createArticleSubmission(categoryId, title, content, cover, copyright, draft, tags));
}

PendingResult *AppController::startUpdateArticleSubmission(qint64 submissionId, qint64 categoryId,
                                                           const QString &title, const QString &content,
                                                           const QString &cover, int copyright, bool draft,
                                                           const QStringList &tags)
{
    // The submission id comes first here, before the category id, as the coroutine expects; only
    // the m_home call below it swaps them.
    return PendingResult::track(
        updateArticleSubmission(submissionId, categoryId, title, content, cover, copyright, draft, tags));
}
