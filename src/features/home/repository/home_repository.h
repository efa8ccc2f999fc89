#pragma once

#include "core/common/json.h"
#include "core/network/content_preview.h"
#include "core/network/kelvu_api_client.h"
#include "core/network/video_upload_auth.h"
#include "features/home/records/backpack_item.h"
#include "features/home/records/category_node.h"
#include "features/home/records/community_comment.h"
#include "features/home/records/content_detail.h"
#include "features/home/records/danmaku_item.h"
#include "features/home/records/favorite_folder.h"
#include "features/home/records/favorite_items_page.h"
#include "features/home/records/feed_detail.h"
#include "features/home/records/history_page.h"
#include "features/home/records/level_section.h"
#include "features/home/records/message_conversation.h"
#include "features/home/records/message_records_page.h"
#include "features/home/records/notify_counts.h"
#include "features/home/records/notify_item.h"
#include "features/home/records/reaction_action.h"
#include "features/home/records/resource_reaction_status.h"
#include "features/home/records/resource_ref.h"
#include "features/home/records/search_field.h"
#include "features/home/records/search_result_page.h"
#include "features/home/records/search_sort.h"
#include "features/home/records/sign_award.h"
#include "features/home/records/sign_info.h"
#include "features/home/records/sign_rank_entry.h"
#include "features/home/records/submission_detail.h"
#include "features/home/records/submission_items_page.h"
#include "features/home/records/submission_video_part.h"
#include "features/home/records/tag_content_page.h"
#include "features/home/records/timeline_feed.h"
#include "features/home/records/user_profile.h"
#include "features/home/records/video_quality.h"
#include "features/home/rich_text/comment_span.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

// The endpoints of the community's content, feeds, comments, users, messages, notifications, sign-in and
// submissions. Holds nothing but the shared client, which it does not own: every operation is one request
// (or two joined) whose result depends only on the reply, and every failure is the client's
// KelvuApiException, unchanged. The id of a member, a resource, a comment, a comment area or a submission that
// names nobody (0 or below) is refused with a KelvuApiException of its own before anything is sent. Arguments
// are taken by value; pass records as named values, never as brace-built temporaries inside a co_await.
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
    // Gives coins; completes with the service's message, which the caller shows, "" when the reply has none.
    QCoro::Task<QString> reward(int coinCount, qint64 resourceId, int resourceType);

    // The category walk over a reply's data: depth first through "children" and "list"; nodes without an id
    // or a name dropped, the last of an id kept; sorted by name (UTF-16 code units).
    static QList<CategoryNode> collectCategories(const Json &data);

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

    // Signs in for today; gives the service's message for the member, "" when the reply has none.
    QCoro::Task<QString> sign();
    // This month's record.
    QCoro::Task<SignInfo> signList();
    // Makes up a missed day of this month.
    QCoro::Task<> signAgain(int day);
    QCoro::Task<QList<SignRankEntry>> signRankToday();
    // The rewards of accumulated sign-ins, in the service's order.
    QCoro::Task<SignAwardTable> accumulatedAwards();

    // ---- Notifications and messages (home_repository_messages.cpp) ----

    QCoro::Task<NotifyCounts> getNotifyCounts();
    // Kinds 1 likes, 2 comments, 3 mentions; pages from 1.
    QCoro::Task<QList<NotifyItem>> getNotifications(int kind, int page);
    // Site-wide notices, their bodies as HTML.
    QCoro::Task<QList<NotifyItem>> getSiteNotifications(int page);
    QCoro::Task<QList<MessageConversation>> getMessageConversations(int page);
    // The newest page of the conversation with uid; with a page's nextCursor, the page before it.
    QCoro::Task<MessageRecordsPage> getMessageRecord(qint64 uid, QString msgId = {});
    // The composer's runs as a Quill document, the images embedded after the text.
    QCoro::Task<> sendMessage(qint64 toUid, CommentSpans spans, QStringList images);
    // Takes the conversation off the list; the reply is of no further use.
    QCoro::Task<ApiResponse> removeMessageConversation(qint64 uid);

    // ---- Creator submissions (home_repository_submissions.cpp) ----
    // Kinds are 0 article and 1 video; pages start at 1.

    QCoro::Task<SubmissionItemsPage> getSubmissionsPage(int page, int kind);
    // The number of the member's submissions of the kind.
    QCoro::Task<qint64> getSubmissionTotal(int kind);
    QCoro::Task<SubmissionDetail> getSubmissionDetail(qint64 submissionId);
    QCoro::Task<> deleteSubmission(qint64 submissionId, int kind);
    // Any image of the member's (a cover, an image inside an article); gives the path the service stored it
    // under, not necessarily an absolute address.
    QCoro::Task<QString> uploadImage(QByteArray bytes, QString fileName);
    // The credential for uploading one video file; fails unless it names a media identifier, a key and a
    // target object.
    QCoro::Task<VideoUploadAuth> getVideoUploadAuth(QString fileName, qint64 fileSize);
    // Asks until the service has registered the uploaded file, up to 12 times, the interval apart; gives the
    // media identifier the parts are built from.
    static constexpr std::chrono::milliseconds videoUploadConfirmInterval{5000};
    QCoro::Task<qint64> completeVideoUpload(QString videoId,
                                            std::chrono::milliseconds retryInterval = videoUploadConfirmInterval);
    // The summary of a video is sent as a one-insert Quill document, the parts as JSON text.
    QCoro::Task<> createVideoSubmission(qint64 categoryId, QString summary, int copyright, QString cover,
                                        QStringList tags, QString title, QList<SubmissionVideoPart> parts);
    QCoro::Task<> updateVideoSubmission(qint64 categoryId, QString summary, qint64 submissionId, int copyright,
                                        QString cover, QStringList tags, QString title,
                                        QList<SubmissionVideoPart> parts);
    // The body of an article is Markdown.
    QCoro::Task<> createArticleSubmission(qint64 categoryId, QString content, int copyright, QString cover,
                                          bool draft, QStringList tags, QString title);
    QCoro::Task<> updateArticleSubmission(qint64 categoryId, QString content, qint64 submissionId, int copyright,
                                          QString cover, bool draft, QStringList tags, QString title);

private:
    QCoro::Task<TagContentPage::KindPage> getTagContentPage(QString path, int kind, QString tag,
                                                            std::optional<qint64> lastId);

    // The id itself; "用户 ID 无效", "内容 ID 无效", "评论 ID 无效", "评论区 ID 无效" or "投稿 ID 无效" for 0 and
    // below, which would ask the service about whatever it keeps there.
    static qint64 checkedMemberId(qint64 id);
    static qint64 checkedResourceId(qint64 id);
    static qint64 checkedCommentId(qint64 id);
    static qint64 checkedAreaId(qint64 id);
    static qint64 checkedSubmissionId(qint64 id);

    KelvuApiClient &m_client;
};
