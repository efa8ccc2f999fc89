#pragma once

#include "core/common/json.h"
#include "core/network/kelvu_api_client.h"
#include "features/home/backpack_item.h"
#include "features/home/comment_span.h"
#include "features/home/community_comment.h"
#include "features/home/content_preview.h"
#include "features/home/feed_detail.h"
#include "features/home/level_section.h"
#include "features/home/resource_ref.h"
#include "features/home/search_result_page.h"
#include "features/home/timeline_feed.h"
#include "features/home/user_profile.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The endpoints of the community's content, feeds, comments, users, messages, notifications, sign-in and
// submissions. Holds nothing but the shared client, which it does not own: every operation is one request
// (or two joined) whose result depends only on the reply, and every failure is the client's
// KelvuApiException, unchanged.
class HomeRepository
{
public:
    explicit HomeRepository(KelvuApiClient &client) : m_client(client) {}
    HomeRepository(const HomeRepository &) = delete;
    HomeRepository &operator=(const HomeRepository &) = delete;

    // The standard list of cards: data itself or data."list"; objects only; identifier 0 dropped.
    static QList<ContentPreview> toPreviewList(const Json &data);

    // ---- Discovery and content (home_repository.cpp) ----

    // ---- Feeds and comments (home_repository_feeds.cpp) ----

    // Posts from startId on (-1 for the first page): the followed members' when following, one member's when
    // userId is given.
    QCoro::Task<QList<TimelineFeed>> getFeeds(bool following, qint64 startId,
                                              std::optional<qint64> userId = std::nullopt);
    // All posts, by latest reply.
    QCoro::Task<QList<TimelineFeed>> getTimelineFeeds(int page);
    QCoro::Task<FeedDetail> getFeedDetail(qint64 feedId);
    // The text is sent as typed (its tokens are not read); images are addresses already uploaded.
    QCoro::Task<> createFeed(QString text, QStringList images, QStringList tags);
    // Refuses the payload's invalid arguments with InvalidArgumentError before anything is sent.
    QCoro::Task<> forwardFeed(QString text, qint64 resourceId, int resourceType);
    QCoro::Task<> deleteFeed(qint64 feedId);

    // Top-level comments of an area, newest first.
    QCoro::Task<QList<CommunityComment>> getComments(qint64 areaId, int page);
    QCoro::Task<QList<CommunityComment>> getCommentReplies(qint64 commentId, int page);
    QCoro::Task<> createComment(qint64 areaId, QStringList images, CommentSpans spans);
    QCoro::Task<> createCommentReply(qint64 commentId, CommentSpans spans);
    QCoro::Task<> deleteComment(qint64 commentId);
    // Likes the comment, or takes the like back.
    QCoro::Task<> setCommentReaction(qint64 commentId, bool liked);

    // The resource behind a comment area, or a comment; none unless the reply names both parts.
    QCoro::Task<std::optional<ResourceRef>> getCommentAreaInfo(qint64 areaId);
    QCoro::Task<std::optional<qint64>> getCommentAreaId(qint64 commentId);
    QCoro::Task<std::optional<ResourceRef>> getCommentResource(qint64 commentId);

    // ---- Users and follows (home_repository_users.cpp) ----

    // The profile with its follow counts; both requests run side by side and either failing fails it.
    QCoro::Task<UserProfile> getUserProfile(qint64 userId);
    QCoro::Task<bool> followStatus(qint64 userId);
    QCoro::Task<ApiResponse> setFollow(bool follow, qint64 userId);
    // listType is "follow" or "fans"; lastId is -1 for the first page.
    QCoro::Task<QList<UserProfile>> getFollowList(qint64 userId, QString listType, qint64 lastId);
    // Published works from the cursor on (0 for the first page).
    QCoro::Task<QList<ContentPreview>> getUserVideos(qint64 userId, qint64 cursor);
    QCoro::Task<QList<ContentPreview>> getUserArticles(qint64 userId, qint64 cursor);
    QCoro::Task<SearchResultPage<UserProfile>> searchUserPage(QString text, int page = 1, int size = 20);
    // The first ten matches, for the mention search.
    QCoro::Task<QList<UserProfile>> searchUsers(QString text);

    // The blocked members' identifiers, each once, in the order the service lists them.
    QCoro::Task<QList<qint64>> getBlacklistUserIds();
    QCoro::Task<bool> isUserBlocked(qint64 userId);
    // One profile per blocked member, in the service's order: embedded, else looked up (all at once), else a
    // placeholder "用户 <id>". Only the list request can fail it.
    QCoro::Task<QList<UserProfile>> getBlacklist();
    QCoro::Task<ApiResponse> setBlocked(bool blocked, qint64 userId);
    // The blocked identifiers of a blacklist reply. Only member identifiers count: an entry that names its
    // member is not searched further, and bare numbers count only as elements of the list itself.
    static QList<qint64> blacklistUserIds(const Json &data);
    // The member profiles a blacklist reply embeds, by identifier.
    static QHash<qint64, UserProfile> blacklistProfiles(const Json &data);

    // Edits of the signed-in member's profile; the avatar is the address of an image uploaded before.
    QCoro::Task<> updateUserAvatar(QString address);
    QCoro::Task<> updateUserBio(QString text);
    QCoro::Task<> updateUserGender(int gender);
    QCoro::Task<> updateUserName(QString name);
    QCoro::Task<QList<BackpackItem>> getUserBackpack();
    // Levels in ascending order.
    QCoro::Task<QList<LevelSection>> getLevelSections();

    // ---- Daily sign-in (home_repository_sign.cpp) ----

    // ---- Notifications and messages (home_repository_messages.cpp) ----

    // ---- Creator submissions (home_repository_submissions.cpp) ----

private:
    KelvuApiClient &m_client;
};
