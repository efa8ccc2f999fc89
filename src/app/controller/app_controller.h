#pragma once

#include "app/controller/category_list_model.h"
#include "app/controller/content_list_model.h"
#include "app/controller/favorite_folder_list_model.h"
#include "app/controller/guarded_reply.h"
#include "app/controller/latest_item_list_model.h"
#include "app/controller/pending_result.h"
#include "app/controller/timeline_feed_list_model.h"
#include "app/controller/user_list_model.h"
#include "core/common/clock.h"
#include "core/config/profile_entry_layout.h"
#include "core/network/kelvu_api_client.h"
#include "core/notify/local_message_notifier.h"
#include "core/platform/secure_storage.h"
#include "features/auth/auth_repository.h"
#include "features/auth/session_store.h"
#include "features/auth/stored_account.h"
#include "features/auth/user_session.h"
#include "features/home/repository/home_repository.h"
#include "features/latest/latest_kelvu_repository.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <exception>
#include <optional>

class QTimer;

// The app-wide state and the one road from the pages to the repositories. Created once by the entry point and
// alive for the run. Pages read its properties and rebuild on changed(); the three tab requests have signals
// of their own. Every operation is a coroutine for C++; QML starts them through the start... invokables, whose
// PendingResult reports the outcome. The member's token never reaches QML.
class AppController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The entry point creates the one controller.")

    // The signed-in member (the properties of UserSession), or null when signed out.
    Q_PROPERTY(QVariant session READ sessionValue NOTIFY changed FINAL)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed FINAL)
    // The saved accounts (the properties of StoredAccount), most recently used first after a restore.
    Q_PROPERTY(QVariantList savedAccounts READ savedAccountsValue NOTIFY changed FINAL)
    // "" when signed out.
    Q_PROPERTY(QString activeAccountKey READ activeAccountKeyValue NOTIFY changed FINAL)
    Q_PROPERTY(QStringList expiredAccountKeys READ expiredAccountKeysValue NOTIFY changed FINAL)
    Q_PROPERTY(bool switchingAccount READ switchingAccount NOTIFY changed FINAL)
    Q_PROPERTY(bool loggingIn READ loggingIn NOTIFY changed FINAL)
    Q_PROPERTY(bool sendingLoginCode READ sendingLoginCode NOTIFY changed FINAL)
    // The saved accounts are being read and checked at start: no session yet does not mean signed out.
    Q_PROPERTY(bool restoringAccounts READ restoringAccounts NOTIFY changed FINAL)

    // 0 home, 1 timeline, 2 messages, 3 profile.
    Q_PROPERTY(int homeTab READ homeTab NOTIFY homeTabChanged FINAL)
    // 0 private messages, 1 notifications.
    Q_PROPERTY(int messageSubTab READ messageSubTab NOTIFY messageSubTabChanged FINAL)
    // 0 likes, 1 comments, 2 mentions, 3 system notices.
    Q_PROPERTY(int notifySubTab READ notifySubTab NOTIFY notifySubTabChanged FINAL)
    // Every unread notice and private message; the shell's dot.
    Q_PROPERTY(int unreadTotal READ unreadTotal NOTIFY changed FINAL)
    // Likes, comments, mentions and system notices; the message center's dot on its notifications tab.
    Q_PROPERTY(int unreadInteractions READ unreadInteractions NOTIFY changed FINAL)
    // The counts of the last answer (the properties of NotifyCounts), or null before the first one.
    Q_PROPERTY(QVariant notifyCounts READ notifyCountsValue NOTIFY notifyCountsChanged FINAL)
    // The two switches of the settings page.
    Q_PROPERTY(bool backgroundNotifications READ backgroundNotifications NOTIFY changed FINAL)
    Q_PROPERTY(bool autoSignIn READ autoSignIn NOTIFY changed FINAL)
    Q_PROPERTY(ProfileEntryLayouts::ProfileEntryLayout profileEntryLayout READ profileEntryLayout NOTIFY changed
                   FINAL)

    // The Discover tab's lists with their busy flags and error texts.
    Q_PROPERTY(ContentListModel *homeItems READ homeModel CONSTANT FINAL)
    Q_PROPERTY(ContentListModel *hotRankings READ rankingsModel CONSTANT FINAL)
    Q_PROPERTY(CategoryListModel *categories READ categoriesModel CONSTANT FINAL)
    Q_PROPERTY(ContentListModel *categoryItems READ categoryModel CONSTANT FINAL)
    // The category whose contents categoryItems holds, or null.
    Q_PROPERTY(QVariant shownCategoryId READ shownCategoryIdValue NOTIFY changed FINAL)

    // The timelines, the latest content and the two searches. A list's atEnd is "no more pages".
    Q_PROPERTY(TimelineFeedListModel *feeds READ feedsModel CONSTANT FINAL)
    Q_PROPERTY(TimelineFeedListModel *followingFeeds READ followingModel CONSTANT FINAL)
    Q_PROPERTY(LatestItemListModel *latestItems READ latestModel CONSTANT FINAL)
    // The stableIds this installation marked, oldest first.
    Q_PROPERTY(QStringList latestMarkedIds READ latestMarkedIds NOTIFY changed FINAL)
    Q_PROPERTY(ContentListModel *searchItems READ searchModel CONSTANT FINAL)
    Q_PROPERTY(QString searchKeyword READ searchKeyword NOTIFY changed FINAL)
    // SearchField and SearchSort as their numbers; searchType -1 all, 0 articles, 1 videos.
    Q_PROPERTY(int searchField READ searchFieldValue NOTIFY changed FINAL)
    Q_PROPERTY(int searchSort READ searchSortValue NOTIFY changed FINAL)
    Q_PROPERTY(int searchType READ searchType NOTIFY changed FINAL)
    Q_PROPERTY(UserListModel *userSearchItems READ userSearchModel CONSTANT FINAL)
    Q_PROPERTY(QString userSearchKeyword READ userSearchKeyword NOTIFY changed FINAL)

    // The member's history, favourites and data. favoriteFolders and favoriteItems share one busy flag and
    // one error text: each model carries both.
    Q_PROPERTY(ContentListModel *historyItems READ historyModel CONSTANT FINAL)
    Q_PROPERTY(bool historyLoaded READ historyLoaded NOTIFY changed FINAL)
    // The total to show, or null while unknown.
    Q_PROPERTY(QVariant historyTotalCount READ historyTotalCountValue NOTIFY changed FINAL)
    Q_PROPERTY(FavoriteFolderListModel *favoriteFolders READ favoriteFoldersModel CONSTANT FINAL)
    Q_PROPERTY(ContentListModel *favoriteItems READ favoriteItemsModel CONSTANT FINAL)
    // The folder whose items favoriteItems holds, or null before any first page arrived.
    Q_PROPERTY(QVariant favoriteItemsFolderId READ favoriteItemsFolderIdValue NOTIFY changed FINAL)
    Q_PROPERTY(qint64 submissionCount READ submissionCount NOTIFY changed FINAL)
    // LevelSection, BackpackItem and SignRankEntry values; error texts are null while none is held.
    Q_PROPERTY(QVariantList levelSections READ levelSectionsValue NOTIFY changed FINAL)
    Q_PROPERTY(bool levelSectionsLoading READ levelSectionsLoading NOTIFY changed FINAL)
    Q_PROPERTY(QVariantList backpackItems READ backpackItemsValue NOTIFY changed FINAL)
    Q_PROPERTY(bool backpackLoading READ backpackLoading NOTIFY changed FINAL)
    Q_PROPERTY(QVariant backpackError READ backpackErrorValue NOTIFY changed FINAL)
    // This month's SignInfo, or null.
    Q_PROPERTY(QVariant signInfo READ signInfoValue NOTIFY changed FINAL)
    Q_PROPERTY(bool signInfoLoading READ signInfoLoading NOTIFY changed FINAL)
    Q_PROPERTY(QVariant signInfoError READ signInfoErrorValue NOTIFY changed FINAL)
    Q_PROPERTY(bool signing READ signing NOTIFY changed FINAL)
    Q_PROPERTY(QVariantList signRank READ signRankValue NOTIFY changed FINAL)
    Q_PROPERTY(bool signRankLoading READ signRankLoading NOTIFY changed FINAL)
    Q_PROPERTY(QVariant signRankError READ signRankErrorValue NOTIFY changed FINAL)
    // {times, awards: [SignAward]} in the service's order.
    Q_PROPERTY(QVariantList signAwards READ signAwardsValue NOTIFY changed FINAL)

public:
    // What tests replace; every pointer is borrowed and must outlive the controller.
    struct Dependencies
    {
        KelvuApiClient *client = nullptr;       // none: a client of its own, 15-second connection timeout
        SecureStorage *secureStorage = nullptr; // none: SessionStore::defaultStorage()
        LatestKelvuRepository::Settings latest; // the latest-content service's own HTTP client
        const Clock *clock = nullptr;           // none: Clock::system()
        LocalMessageNotifier *notifier = nullptr; // none: LocalMessageNotifier::instance()
        std::chrono::milliseconds unreadPollInterval{30000};
        std::chrono::milliseconds autoSignInterval{30000};
        // Between the checks whether the service registered an uploaded video.
        std::chrono::milliseconds videoUploadConfirmInterval = HomeRepository::videoUploadConfirmInterval;
    };

    // The most items the home and category lists hold.
    static constexpr int listCap = 100;

    explicit AppController(QObject *parent = nullptr);
    explicit AppController(const Dependencies &dependencies, QObject *parent = nullptr);
    ~AppController() override;

    // ---- Start and accounts (app_controller.cpp) ----

    QCoro::Task<> initialize();

    // The clock the controller reads; pages tell relative times by it too.
    const Clock &clock() const { return m_clock; }

    const std::optional<UserSession> &session() const { return m_session; }
    bool signedIn() const { return m_session.has_value(); }
    const QList<StoredAccount> &savedAccounts() const { return m_savedAccounts; }
    std::optional<QString> activeAccountKey() const;
    bool isAccountExpired(const StoredAccount &account) const;
    bool switchingAccount() const { return m_switchingAccount; }
    bool loggingIn() const { return m_loggingIn; }
    bool sendingLoginCode() const { return m_sendingLoginCode; }
    bool restoringAccounts() const { return m_restoringAccounts; }
    // No member yet while the saved accounts are checked: not a visitor, whom the pages call to sign in.
    bool awaitingMember() const { return m_restoringAccounts && !m_session; }
    // While restoring: the saved account whose token is being checked, none before the list is read.
    const std::optional<StoredAccount> &accountBeingRestored() const { return m_accountBeingRestored; }

    // Each gives the message to show, or none on success.
    QCoro::Task<std::optional<QString>> login(QString account, QString password);
    QCoro::Task<std::optional<QString>> loginBySms(QString phone, QString code);
    QCoro::Task<std::optional<QString>> sendLoginCode(QString phone);
    QCoro::Task<std::optional<QString>> switchToAccount(StoredAccount account);
    QCoro::Task<> removeSavedAccount(StoredAccount account);
    // The saved account that became active, if any.
    QCoro::Task<std::optional<StoredAccount>> logoutCurrent();
    QCoro::Task<> refreshSession();

    int homeTab() const { return m_homeTab; }
    int messageSubTab() const { return m_messageSubTab; }
    int notifySubTab() const { return m_notifySubTab; }
    // For the notification-tap router.
    void openMessagesTab(int subTab = 0, std::optional<int> notifyTab = std::nullopt);
    // True once after each request that named a notifications sub-tab.
    Q_INVOKABLE bool consumeNotifySubTab();

    ProfileEntryLayout profileEntryLayout() const { return m_profileEntryLayout; }
    QCoro::Task<> setProfileEntryLayout(ProfileEntryLayout layout);

    // ---- Unread counts, background notifications, automatic sign-in (app_controller_polling.cpp) ----

    // Asks for the member's counts and hands each rise to the notifier; nothing while signed out. A service
    // error changes nothing.
    QCoro::Task<> refreshUnreadCounts();
    int unreadTotal() const { return m_unreadTotal; }
    int unreadInteractions() const { return m_unreadInteractions; }
    const std::optional<NotifyCounts> &notifyCounts() const { return m_notifyCounts; }
    bool backgroundNotifications() const { return m_backgroundNotifications; }
    bool autoSignIn() const { return m_autoSignIn; }
    QCoro::Task<> setBackgroundNotifications(bool enabled);
    QCoro::Task<> setAutoSignIn(bool enabled);
    // Whether the timers run; for tests and diagnostics.
    bool unreadPollingActive() const;
    bool autoSignActive() const;

    // ---- Timelines, latest content (app_controller_timeline.cpp) and searches (app_controller_search.cpp) ----

    const QList<TimelineFeed> &feeds() const { return m_feedsList->items(); }
    int feedsPage() const { return m_feedsPage; }
    bool feedsLoading() const { return m_feedsList->loading(); }
    bool feedsLoadingMore() const { return m_feedsList->loadingMore(); }
    bool feedsHasMore() const { return !m_feedsList->atEnd(); }
    const std::optional<QString> &feedsError() const { return m_feedsList->error(); }
    const QList<TimelineFeed> &followingFeeds() const { return m_followingList->items(); }
    bool followingLoading() const { return m_followingList->loading(); }
    bool followingLoadingMore() const { return m_followingList->loadingMore(); }
    bool followingHasMore() const { return !m_followingList->atEnd(); }
    const std::optional<QString> &followingError() const { return m_followingList->error(); }

    QCoro::Task<> loadFeeds();
    QCoro::Task<> loadMoreFeeds();
    // Signed out: an empty list without more pages, and no request.
    QCoro::Task<> loadFollowingFeeds();
    QCoro::Task<> loadMoreFollowingFeeds();

    const QList<LatestKelvuItem> &latestItems() const { return m_latestList->items(); }
    const std::optional<double> &latestNextBefore() const { return m_latestNextBefore; }
    bool latestLoading() const { return m_latestList->loading(); }
    bool latestLoadingMore() const { return m_latestList->loadingMore(); }
    bool latestHasMore() const { return !m_latestList->atEnd(); }
    const std::optional<QString> &latestError() const { return m_latestList->error(); }
    const QStringList &latestMarkedIds() const { return m_latestMarkedIds; }

    // Only a LatestKelvuException becomes latestError; a LatestHttpException and anything else reach the
    // caller, so a page can show the message as a notice.
    QCoro::Task<> loadLatestItems();
    QCoro::Task<> loadMoreLatestItems();
    // Every failure reaches the caller and changes nothing. Without a member id: LatestKelvuException.
    QCoro::Task<LatestMarkResult> markLatestItem(LatestKelvuItem item);
    QCoro::Task<LatestMarkResult> unmarkLatestItem(LatestKelvuItem item);

    const QList<ContentPreview> &searchItems() const { return m_searchList->items(); }
    const QString &searchKeyword() const { return m_searchKeyword; }
    SearchField searchField() const { return m_searchField; }
    SearchSort searchSort() const { return m_searchSort; }
    int searchType() const { return m_searchType; }
    int searchPage() const { return m_searchPage; }
    bool searchLoading() const { return m_searchList->loading(); }
    bool searchLoadingMore() const { return m_searchList->loadingMore(); }
    bool searchHasMore() const { return !m_searchList->atEnd(); }
    const std::optional<QString> &searchError() const { return m_searchList->error(); }
    const QList<UserProfile> &userSearchItems() const { return m_userSearchList->items(); }
    const QString &userSearchKeyword() const { return m_userSearchKeyword; }
    int userSearchPage() const { return m_userSearchPage; }
    bool userSearchLoading() const { return m_userSearchList->loading(); }
    bool userSearchLoadingMore() const { return m_userSearchList->loadingMore(); }
    bool userSearchHasMore() const { return !m_userSearchList->atEnd(); }
    const std::optional<QString> &userSearchError() const { return m_userSearchList->error(); }

    // A blank keyword clears the results. A search that a newer one (or a clearing) overtook changes nothing
    // when its reply comes, not even its busy flag.
    QCoro::Task<> search(QString keyword, SearchField field, SearchSort sort, int type);
    QCoro::Task<> loadMoreSearch();
    QCoro::Task<> searchUser(QString keyword);
    QCoro::Task<> loadMoreSearchUsers();

    // ---- History, favourites and member data (app_controller_member.cpp) ----

    const QList<ContentPreview> &historyItems() const { return m_historyList->items(); }
    const std::optional<QString> &historyCursor() const { return m_historyCursor; }
    bool historyHasMore() const { return !m_historyList->atEnd(); }
    std::optional<qint64> historyTotal() const { return m_historyTotal; }
    bool historyLoading() const { return m_historyList->loading(); }
    bool historyLoadingMore() const { return m_historyList->loadingMore(); }
    bool historyLoaded() const { return m_historyLoaded; }
    const std::optional<QString> &historyError() const { return m_historyList->error(); }
    // The total when the service reported one; else the items held once every page is loaded; else none.
    std::optional<qint64> historyTotalCount() const;

    const QList<FavoriteFolder> &favoriteFolders() const { return m_favoriteFoldersList->items(); }
    const QList<ContentPreview> &favoriteItems() const { return m_favoriteItemsList->items(); }
    qint64 favoriteItemsLastId() const { return m_favoriteItemsLastId; }
    // Set by a folder's first page, so a page of another folder does not show its items meanwhile.
    std::optional<qint64> favoriteItemsFolderId() const { return m_favoriteItemsFolderId; }
    bool favoriteItemsHasMore() const { return !m_favoriteItemsList->atEnd(); }
    bool favoritesLoading() const { return m_favoriteItemsList->loading(); }
    bool favoriteItemsLoadingMore() const { return m_favoriteItemsList->loadingMore(); }
    const std::optional<QString> &favoritesError() const { return m_favoriteItemsList->error(); }

    qint64 submissionCount() const { return m_submissionCount; }
    const QList<LevelSection> &levelSections() const { return m_levelSections; }
    bool levelSectionsLoading() const { return m_levelSectionsLoading; }
    const QList<BackpackItem> &backpackItems() const { return m_backpackItems; }
    bool backpackLoading() const { return m_backpackLoading; }
    const std::optional<QString> &backpackError() const { return m_backpackError; }
    const std::optional<SignInfo> &signInfo() const { return m_signInfo; }
    bool signInfoLoading() const { return m_signInfoLoading; }
    const std::optional<QString> &signInfoError() const { return m_signInfoError; }
    bool signing() const { return m_signing; }
    const QList<SignRankEntry> &signRank() const { return m_signRank; }
    bool signRankLoading() const { return m_signRankLoading; }
    const std::optional<QString> &signRankError() const { return m_signRankError; }
    const SignAwardTable &signAwards() const { return m_signAwards; }

    QCoro::Task<> loadHistory();
    // A service error is ignored: nothing changes and scrolling may ask again.
    QCoro::Task<> loadMoreHistory();
    // Without a member id: favoritesError "登录后可查看收藏夹" and no request.
    QCoro::Task<> loadFavoriteFolders();
    QCoro::Task<> loadFavoriteItems(qint64 folderId, bool loadMore = false);
    // Service errors are ignored by these two.
    QCoro::Task<> loadSubmissionCounts();
    // Once per run: nothing while loading or once loaded.
    QCoro::Task<> loadLevelSections();
    QCoro::Task<> loadBackpack();
    QCoro::Task<> loadSignInfo();
    // The service's message; none, without a request, while a sign-in runs. Failures reach the caller.
    QCoro::Task<std::optional<QString>> sign();
    QCoro::Task<> signAgain(int day);
    QCoro::Task<> loadSignRank();
    QCoro::Task<> loadSignAwards();

    // ---- Content forwarders (app_controller_forwarders.cpp) ----
    // Each hands its arguments to one repository operation; its result and failures are that operation's.

    QCoro::Task<ContentDetail> contentDetail(ContentPreview preview);
    QCoro::Task<QList<ContentPreview>> relatedContent(ContentPreview preview);
    QCoro::Task<QList<VideoQuality>> videoQualities(qint64 videoId);
    QCoro::Task<QList<DanmakuItem>> danmaku(qint64 videoId, int part);
    QCoro::Task<> sendDanmaku(QString text, qint64 videoId, int part, double seconds);
    QCoro::Task<ResourceReactionStatus> reactionStatus(qint64 resourceId, int resourceType);
    QCoro::Task<> setReaction(ReactionAction action, qint64 resourceId, int resourceType);
    QCoro::Task<bool> isFavorite(qint64 resourceId, int resourceType);
    QCoro::Task<> addFavorite(qint64 folderId, qint64 resourceId, int resourceType);
    QCoro::Task<> removeFavorite(qint64 folderId, qint64 resourceId, int resourceType);
    // The service's message.
    QCoro::Task<QString> reward(qint64 resourceId, int resourceType, int coins);
    QCoro::Task<TagContentPage> tagContents(QString tag, bool includeArticles, bool includeVideos,
                                            std::optional<qint64> articleCursor,
                                            std::optional<qint64> videoCursor);

    // ---- Community and creator forwarders (app_controller_community.cpp) ----
    // As above: one repository operation each, its result and failures unchanged. Only setBlocked adds a step.

    QCoro::Task<FeedDetail> feedDetail(qint64 feedId);
    // One member's posts (never the following list) from the cursor on; -1 for the first page.
    QCoro::Task<QList<TimelineFeed>> userFeeds(qint64 lastFeedId, qint64 userId);
    QCoro::Task<> createFeed(QString text, QStringList images, QStringList tags);
    QCoro::Task<> forwardFeed(QString text, qint64 resourceId, int resourceType);
    QCoro::Task<> deleteFeed(qint64 feedId);
    QCoro::Task<QList<CommunityComment>> comments(qint64 areaId, int page = 1);
    QCoro::Task<QList<CommunityComment>> commentReplies(qint64 commentId, int page);
    QCoro::Task<> createComment(qint64 areaId, CommentSpans runs, QStringList images);
    QCoro::Task<> createCommentReply(qint64 commentId, CommentSpans runs);
    QCoro::Task<> deleteComment(qint64 commentId);
    QCoro::Task<> setCommentReaction(qint64 commentId, bool liked);
    QCoro::Task<std::optional<ResourceRef>> commentAreaInfo(qint64 areaId);
    QCoro::Task<std::optional<qint64>> commentAreaId(qint64 commentId);
    QCoro::Task<std::optional<ResourceRef>> commentResource(qint64 commentId);

    QCoro::Task<UserProfile> userProfile(qint64 userId);
    QCoro::Task<bool> followStatus(qint64 userId);
    // follow false unfollows.
    QCoro::Task<ApiResponse> setFollow(bool follow, qint64 userId);
    // listKind "follow" or "fans".
    QCoro::Task<QList<UserProfile>> followList(QString listKind, qint64 userId, qint64 lastId = -1);
    QCoro::Task<QList<ContentPreview>> userVideos(qint64 userId, qint64 cursor);
    QCoro::Task<QList<ContentPreview>> userArticles(qint64 userId, qint64 cursor);
    QCoro::Task<QList<UserProfile>> blacklist();
    QCoro::Task<bool> isUserBlocked(qint64 userId);
    // Changes the blacklist, then reads it back: a state other than asked fails with "黑名单状态校验失败，请刷新后重试".
    QCoro::Task<> setBlocked(bool blocked, qint64 userId);
    // The first page, for the mention search.
    QCoro::Task<QList<UserProfile>> searchUsers(QString keyword);
    // path: an image uploaded before.
    QCoro::Task<> updateUserAvatar(QString path);
    QCoro::Task<> updateUserName(QString name);
    QCoro::Task<> updateUserBio(QString bio);
    QCoro::Task<> updateUserGender(int gender);

    QCoro::Task<QList<NotifyItem>> notifications(int kind, int page);
    QCoro::Task<QList<NotifyItem>> siteNotifications(int page);
    QCoro::Task<QList<MessageConversation>> messageConversations(int page);
    // No cursor, or an empty one: the newest messages.
    QCoro::Task<MessageRecordsPage> messageRecord(qint64 otherUserId, std::optional<QString> cursor = std::nullopt);
    QCoro::Task<> sendMessage(CommentSpans runs, QStringList images, qint64 receiverId);
    QCoro::Task<ApiResponse> removeMessageConversation(qint64 otherUserId);

    // kind: 0 article, 1 video.
    QCoro::Task<SubmissionItemsPage> submissionPage(int kind, int page);
    QCoro::Task<SubmissionDetail> submissionDetail(qint64 submissionId);
    QCoro::Task<> deleteSubmission(qint64 submissionId, int kind);
    // The path the service stored the image under.
    QCoro::Task<QString> uploadImage(QByteArray bytes, QString fileName);
    // Holds a secret: never hand it to QML or a log.
    QCoro::Task<VideoUploadAuth> videoUploadAuth(QString fileName, qint64 fileSize);
    // Asks until the service has registered the upload, the configured interval apart.
    QCoro::Task<qint64> completeVideoUpload(QString videoId);
    QCoro::Task<> createVideoSubmission(qint64 categoryId, QString title, QString summary, QString cover,
                                        int copyright, QStringList tags, QList<SubmissionVideoPart> parts);
    QCoro::Task<> updateVideoSubmission(qint64 submissionId, qint64 categoryId, QString title, QString summary,
                                        QString cover, int copyright, QStringList tags,
                                        QList<SubmissionVideoPart> parts);
    QCoro::Task<> createArticleSubmission(qint64 categoryId, QString title, QString content, QString cover,
                                          int copyright, bool draft, QStringList tags);
    QCoro::Task<> updateArticleSubmission(qint64 submissionId, qint64 categoryId, QString title, QString content,
                                          QString cover, int copyright, bool draft, QStringList tags);

    // ---- Home, category and ranking lists (app_controller_home_lists.cpp) ----

    const QList<ContentPreview> &homeItems() const { return m_homeList->items(); }
    bool homeLoading() const { return m_homeList->loading(); }
    bool homeLoadingMore() const { return m_homeList->loadingMore(); }
    const std::optional<QString> &homeError() const { return m_homeList->error(); }
    const QList<ContentPreview> &hotRankings() const { return m_rankingsList->items(); }
    bool rankingsLoading() const { return m_rankingsList->loading(); }
    const std::optional<QString> &rankingsError() const { return m_rankingsList->error(); }
    const QList<CategoryNode> &categories() const { return m_categoriesList->items(); }
    bool categoriesLoading() const { return m_categoriesList->loading(); }
    const std::optional<QString> &categoriesError() const { return m_categoriesList->error(); }
    const QList<ContentPreview> &categoryItems() const { return m_categoryList->items(); }
    std::optional<qint64> shownCategoryId() const { return m_shownCategoryId; }
    bool categoryLoading() const { return m_categoryList->loading(); }
    bool categoryLoadingMore() const { return m_categoryList->loadingMore(); }
    const std::optional<QString> &categoryError() const { return m_categoryList->error(); }

    // The number of new items at the top (0 when skipped or failed).
    QCoro::Task<int> refreshHome();
    QCoro::Task<> loadMoreHome();
    QCoro::Task<> loadHotRankings();
    QCoro::Task<> loadCategories();
    QCoro::Task<> loadCategoryContents(qint64 categoryId);
    QCoro::Task<> loadMoreCategoryContents(qint64 categoryId);

    // A fresh batch in front of the old list: first occurrence of a key wins, id 0 dropped, the first
    // listCap kept.
    static QList<ContentPreview> mergeRecommendations(const QList<ContentPreview> &fresh,
                                                      const QList<ContentPreview> &old);
    // The old list unchanged, then the batch's items with new keys; the last listCap kept.
    static QList<ContentPreview> appendRecommendations(const QList<ContentPreview> &old,
                                                       const QList<ContentPreview> &fresh);
    // The batch's items with id other than 0 whose keys the list does not hold; repeats inside the batch count.
    static int freshCount(const QList<ContentPreview> &fresh, const QList<ContentPreview> &shown);

    // ---- For QML: each starts its operation and reports through the PendingResult (start and accounts in
    // app_controller_qml.cpp, the others beside their operations) ----

    Q_INVOKABLE PendingResult *startInitialize();
    // Result: null on success, else the message to show.
    Q_INVOKABLE PendingResult *startLogin(const QString &account, const QString &password);
    Q_INVOKABLE PendingResult *startLoginBySms(const QString &phone, const QString &code);
    Q_INVOKABLE PendingResult *startSendLoginCode(const QString &phone);
    Q_INVOKABLE PendingResult *startSwitchToAccount(const QString &accountKey);
    Q_INVOKABLE PendingResult *startRemoveSavedAccount(const QString &accountKey);
    // Result: the account that became active (its properties), or null.
    Q_INVOKABLE PendingResult *startLogoutCurrent();
    Q_INVOKABLE PendingResult *startRefreshSession();
    Q_INVOKABLE bool isAccountExpired(const QString &accountKey) const;
    Q_INVOKABLE PendingResult *startSetProfileEntryLayout(ProfileEntryLayouts::ProfileEntryLayout layout);
    Q_INVOKABLE PendingResult *startRefreshUnreadCounts();

    Q_INVOKABLE PendingResult *startContentDetail(const ContentPreview &preview);
    Q_INVOKABLE PendingResult *startRelatedContent(const ContentPreview &preview);
    Q_INVOKABLE PendingResult *startVideoQualities(qint64 videoId);
    Q_INVOKABLE PendingResult *startDanmaku(qint64 videoId, int part);
    Q_INVOKABLE PendingResult *startSendDanmaku(const QString &text, qint64 videoId, int part, double seconds);
    Q_INVOKABLE PendingResult *startReactionStatus(qint64 resourceId, int resourceType);
    // action: "like", "dislike" or "cancel"; any other text fails without a request.
    Q_INVOKABLE PendingResult *startSetReaction(const QString &action, qint64 resourceId, int resourceType);
    Q_INVOKABLE PendingResult *startIsFavorite(qint64 resourceId, int resourceType);
    Q_INVOKABLE PendingResult *startAddFavorite(qint64 folderId, qint64 resourceId, int resourceType);
    Q_INVOKABLE PendingResult *startRemoveFavorite(qint64 folderId, qint64 resourceId, int resourceType);
    Q_INVOKABLE PendingResult *startReward(qint64 resourceId, int resourceType, int coins);
    // Cursors: an identifier or null. Result: {items, articleLastId, videoLastId, articleHasMore, videoHasMore}.
    Q_INVOKABLE PendingResult *startTagContents(const QString &tag, bool includeArticles, bool includeVideos,
                                                const QVariant &articleCursor, const QVariant &videoCursor);

    // Result of startRefreshHome: the number of new items.
    Q_INVOKABLE PendingResult *startRefreshHome();
    Q_INVOKABLE PendingResult *startLoadMoreHome();
    Q_INVOKABLE PendingResult *startLoadHotRankings();
    Q_INVOKABLE PendingResult *startLoadCategories();
    Q_INVOKABLE PendingResult *startLoadCategoryContents(qint64 categoryId);
    Q_INVOKABLE PendingResult *startLoadMoreCategoryContents(qint64 categoryId);

    Q_INVOKABLE PendingResult *startSetBackgroundNotifications(bool enabled);
    Q_INVOKABLE PendingResult *startSetAutoSignIn(bool enabled);

    Q_INVOKABLE PendingResult *startLoadFeeds();
    Q_INVOKABLE PendingResult *startLoadMoreFeeds();
    Q_INVOKABLE PendingResult *startLoadFollowingFeeds();
    Q_INVOKABLE PendingResult *startLoadMoreFollowingFeeds();
    Q_INVOKABLE PendingResult *startLoadLatestItems();
    Q_INVOKABLE PendingResult *startLoadMoreLatestItems();
    // Result: {markCount, blocked}.
    Q_INVOKABLE PendingResult *startMarkLatestItem(const LatestKelvuItem &item);
    Q_INVOKABLE PendingResult *startUnmarkLatestItem(const LatestKelvuItem &item);
    // field and sort: the numbers of SearchField and SearchSort; others fail without a request.
    Q_INVOKABLE PendingResult *startSearch(const QString &keyword, int field, int sort, int type);
    Q_INVOKABLE PendingResult *startLoadMoreSearch();
    Q_INVOKABLE PendingResult *startSearchUser(const QString &keyword);
    Q_INVOKABLE PendingResult *startLoadMoreSearchUsers();

    Q_INVOKABLE PendingResult *startLoadHistory();
    Q_INVOKABLE PendingResult *startLoadMoreHistory();
    Q_INVOKABLE PendingResult *startLoadFavoriteFolders();
    Q_INVOKABLE PendingResult *startLoadFavoriteItems(qint64 folderId, bool loadMore = false);
    Q_INVOKABLE PendingResult *startLoadSubmissionCounts();
    Q_INVOKABLE PendingResult *startLoadLevelSections();
    Q_INVOKABLE PendingResult *startLoadBackpack();
    Q_INVOKABLE PendingResult *startLoadSignInfo();
    // Result: the service's message, or null when a sign-in was already running.
    Q_INVOKABLE PendingResult *startSign();
    Q_INVOKABLE PendingResult *startSignAgain(int day);
    Q_INVOKABLE PendingResult *startLoadSignRank();
    Q_INVOKABLE PendingResult *startLoadSignAwards();

    // The forwarders whose arguments and results QML can carry. Results are the records (or lists of them);
    // a resource reference is {resourceId, resourceType} or null.
    Q_INVOKABLE PendingResult *startFeedDetail(qint64 feedId);
    Q_INVOKABLE PendingResult *startUserFeeds(qint64 lastFeedId, qint64 userId);
    Q_INVOKABLE PendingResult *startCreateFeed(const QString &text, const QStringList &images,
                                               const QStringList &tags);
    Q_INVOKABLE PendingResult *startForwardFeed(const QString &text, qint64 resourceId, int resourceType);
    Q_INVOKABLE PendingResult *startDeleteFeed(qint64 feedId);
    Q_INVOKABLE PendingResult *startComments(qint64 areaId, int page = 1);
    Q_INVOKABLE PendingResult *startCommentReplies(qint64 commentId, int page);
    Q_INVOKABLE PendingResult *startDeleteComment(qint64 commentId);
    Q_INVOKABLE PendingResult *startSetCommentReaction(qint64 commentId, bool liked);
    Q_INVOKABLE PendingResult *startCommentAreaInfo(qint64 areaId);
    Q_INVOKABLE PendingResult *startCommentAreaId(qint64 commentId);
    Q_INVOKABLE PendingResult *startCommentResource(qint64 commentId);
    Q_INVOKABLE PendingResult *startUserProfile(qint64 userId);
    Q_INVOKABLE PendingResult *startFollowStatus(qint64 userId);
    Q_INVOKABLE PendingResult *startSetFollow(bool follow, qint64 userId);
    Q_INVOKABLE PendingResult *startFollowList(const QString &listKind, qint64 userId, qint64 lastId = -1);
    Q_INVOKABLE PendingResult *startUserVideos(qint64 userId, qint64 cursor);
    Q_INVOKABLE PendingResult *startUserArticles(qint64 userId, qint64 cursor);
    Q_INVOKABLE PendingResult *startBlacklist();
    Q_INVOKABLE PendingResult *startIsUserBlocked(qint64 userId);
    Q_INVOKABLE PendingResult *startSetBlocked(bool blocked, qint64 userId);
    Q_INVOKABLE PendingResult *startSearchUsers(const QString &keyword);
    Q_INVOKABLE PendingResult *startUpdateUserAvatar(const QString &path);
    Q_INVOKABLE PendingResult *startUpdateUserName(const QString &name);
    Q_INVOKABLE PendingResult *startUpdateUserBio(const QString &bio);
    Q_INVOKABLE PendingResult *startUpdateUserGender(int gender);
    Q_INVOKABLE PendingResult *startNotifications(int kind, int page);
    Q_INVOKABLE PendingResult *startSiteNotifications(int page);
    Q_INVOKABLE PendingResult *startMessageConversations(int page);
    // Result: {records, nextCursor (or null), hasMore}.
    Q_INVOKABLE PendingResult *startMessageRecord(qint64 otherUserId, const QString &cursor = QString());
    Q_INVOKABLE PendingResult *startRemoveMessageConversation(qint64 otherUserId);
    // Result: {items, hasMore}.
    Q_INVOKABLE PendingResult *startSubmissionPage(int kind, int page);
    Q_INVOKABLE PendingResult *startSubmissionDetail(qint64 submissionId);
    Q_INVOKABLE PendingResult *startDeleteSubmission(qint64 submissionId, int kind);
    Q_INVOKABLE PendingResult *startCreateArticleSubmission(qint64 categoryId, const QString &title,
                                                            const QString &content, const QString &cover,
                                                            int copyright, bool draft, const QStringList &tags);
    Q_INVOKABLE PendingResult *startUpdateArticleSubmission(qint64 submissionId, qint64 categoryId,
                                                            const QString &title, const QString &content,
                                                            const QString &cover, int copyright, bool draft,
                                                            const QStringList &tags);

    ContentListModel *homeModel() const { return m_homeList; }
    ContentListModel *rankingsModel() const { return m_rankingsList; }
    CategoryListModel *categoriesModel() const { return m_categoriesList; }
    ContentListModel *categoryModel() const { return m_categoryList; }
    TimelineFeedListModel *feedsModel() const { return m_feedsList; }
    TimelineFeedListModel *followingModel() const { return m_followingList; }
    LatestItemListModel *latestModel() const { return m_latestList; }
    ContentListModel *searchModel() const { return m_searchList; }
    UserListModel *userSearchModel() const { return m_userSearchList; }
    ContentListModel *historyModel() const { return m_historyList; }
    FavoriteFolderListModel *favoriteFoldersModel() const { return m_favoriteFoldersList; }
    ContentListModel *favoriteItemsModel() const { return m_favoriteItemsList; }

Q_SIGNALS:
    void changed();
    void homeTabChanged();
    void messageSubTabChanged();
    void notifySubTabChanged();
    // Also when only single kinds changed and changed() stayed silent.
    void notifyCountsChanged();

private:
    QVariant sessionValue() const;
    QVariantList savedAccountsValue() const;
    QString activeAccountKeyValue() const { return activeAccountKey().value_or(QString()); }
    QStringList expiredAccountKeysValue() const;
    QVariant shownCategoryIdValue() const;
    QVariant notifyCountsValue() const;
    int searchFieldValue() const { return int(m_searchField); }
    int searchSortValue() const { return int(m_searchSort); }
    QVariant historyTotalCountValue() const;
    QVariant favoriteItemsFolderIdValue() const;
    QVariantList levelSectionsValue() const;
    QVariantList backpackItemsValue() const;
    QVariant backpackErrorValue() const;
    QVariant signInfoValue() const;
    QVariant signInfoErrorValue() const;
    QVariantList signRankValue() const;
    QVariant signRankErrorValue() const;
    QVariantList signAwardsValue() const;

    std::optional<StoredAccount> savedAccountWithKey(const QString &key) const;

    QCoro::Task<> restoreAccounts();
    // Writes the saved accounts. A failed write is swallowed unless raise is set: the list in memory stays.
    QCoro::Task<> persistAccounts(bool raise = false);
    QCoro::Task<> commitActiveSession();
    QCoro::Task<std::optional<QString>> runLogin(QCoro::Task<UserSession> loginCall);
    QCoro::Task<std::optional<StoredAccount>> activateBestAccount();
    // Puts the current session's token (or none) back on the client after a token check that failed.
    void restoreClientToken();
    void clearUserData();
    void setHomeTab(int tab);
    void setMessageSubTab(int tab);
    void setNotifySubTab(int tab);

    void startUnreadPolling();
    void cancelUnreadPolling();
    void stopUnreadPolling();
    void resetUnreadCounts();
    QCoro::Task<> initBackgroundNotifications();
    QCoro::Task<> initAutoSign();

    // The common shape of a list request: the busy flag set and the error cleared before it, a service error
    // kept as the list's text (none is returned then), any other failure clearing the flag and passing on.
    enum class Busy { Loading, LoadingMore };
    void beginListRequest(KeyedListModel &list, Busy busy);
    void endListRequest(KeyedListModel &list, Busy busy);
    template<typename T>
    QCoro::Task<std::optional<T>> awaitListReply(KeyedListModel &list, Busy busy, QCoro::Task<T> request)
    {
        try {
            T reply = co_await std::move(request);
            co_return std::optional<T>(std::move(reply));
        } catch (const KelvuApiException &error) {
            list.setError(error.message());
        } catch (...) {
            endListRequest(list, busy);
            throw;
        }
        co_return std::nullopt;
    }

    // A request that fills the member's data: stale once the data was cleared.
    template<typename T, typename OnFailure>
    QCoro::Task<GuardedReply<T>> awaitMemberReply(QCoro::Task<T> request, OnFailure onFailure)
    {
        return awaitGuarded<KelvuApiException>(std::move(request), m_userGeneration, std::move(onFailure));
    }

    // Timelines: the list of a kind, and the work of the four public operations.
    TimelineFeedListModel &timelineList(bool following) const { return following ? *m_followingList : *m_feedsList; }
    QCoro::Task<> refreshTimeline(bool following);
    QCoro::Task<> loadMoreTimeline(bool following);
    // The member's id in decimal; "" for a visitor or an unknown id.
    QString latestUserId() const;
    QList<LatestKelvuItem> filterLatestMarked(const QList<LatestKelvuItem> &items) const;
    void rememberLatestMark(const QString &stableId, bool marked);
    std::optional<qint64> memberId() const { return m_session ? m_session->userId : std::nullopt; }

    void setFavoritesLoading(bool loading);
    void setFavoritesError(std::optional<QString> error);

    QCoro::Task<> maybeAutoSign();
    void startAutoSignTimer();

    const Clock &m_clock;
    KelvuApiClient *m_client;
    SessionStore m_sessionStore;
    AuthRepository m_auth;
    HomeRepository m_home;
    LatestKelvuRepository *m_latest;

    // Accounts and session.
    std::optional<UserSession> m_session;
    QList<StoredAccount> m_savedAccounts;
    bool m_storedAccountsRead = false; // false while the stored list is unknown: writing it would lose accounts
    QSet<QString> m_expiredAccountKeys; // refused by the service in this run
    bool m_switchingAccount = false;
    bool m_loggingIn = false;
    bool m_sendingLoginCode = false;
    bool m_restoringAccounts = false;
    std::optional<StoredAccount> m_accountBeingRestored;

    // Requests to the home shell.
    int m_homeTab = 0;
    int m_messageSubTab = 0;
    int m_notifySubTab = 0;
    bool m_notifySubTabConsumed = true;
    ProfileEntryLayout m_profileEntryLayout = ProfileEntryLayout::List;

    // Home, category and ranking lists; shared by every member.
    ContentListModel *m_homeList;
    ContentListModel *m_rankingsList;
    CategoryListModel *m_categoriesList;
    ContentListModel *m_categoryList;
    std::optional<qint64> m_shownCategoryId;
    quint64 m_categoryGeneration = 0; // raised by every category load; older replies are dropped

    // Unread counts and the background jobs.
    LocalMessageNotifier &m_notifier;
    std::optional<NotifyCounts> m_notifyCounts;
    int m_unreadTotal = 0;
    int m_unreadInteractions = 0;
    bool m_backgroundNotifications = true;
    bool m_autoSignIn = false;
    QTimer *m_unreadTimer;
    QTimer *m_autoSignTimer;
    std::optional<QDate> m_autoSignDate; // local date of the last automatic sign-in attempt
    std::chrono::milliseconds m_videoUploadConfirmInterval;

    // Raised whenever the member's data is cleared: a reply to a request made before belongs to someone else.
    quint64 m_userGeneration = 0;

    // Timelines and the latest content; the following timeline and the latest list are the member's.
    TimelineFeedListModel *m_feedsList;
    int m_feedsPage = 1;
    TimelineFeedListModel *m_followingList;
    LatestItemListModel *m_latestList;
    std::optional<double> m_latestNextBefore;
    QStringList m_latestMarkedIds; // of this installation, not of a member

    // The two searches; a request counter each.
    ContentListModel *m_searchList;
    QString m_searchKeyword;
    SearchField m_searchField = SearchField::titleAndContent;
    SearchSort m_searchSort = SearchSort::relevance;
    int m_searchType = -1;
    int m_searchPage = 1;
    quint64 m_searchGeneration = 0;
    UserListModel *m_userSearchList;
    QString m_userSearchKeyword;
    int m_userSearchPage = 1;
    quint64 m_userSearchGeneration = 0;

    // The member's history, favourites and data.
    ContentListModel *m_historyList;
    std::optional<QString> m_historyCursor;
    std::optional<qint64> m_historyTotal;
    bool m_historyLoaded = false;
    FavoriteFolderListModel *m_favoriteFoldersList;
    ContentListModel *m_favoriteItemsList;
    qint64 m_favoriteItemsLastId = 0;
    std::optional<qint64> m_favoriteItemsFolderId;
    quint64 m_favoriteItemsGeneration = 0; // raised by every first-page load of a folder
    qint64 m_submissionCount = 0;
    QList<LevelSection> m_levelSections;
    bool m_levelSectionsLoading = false;
    QList<BackpackItem> m_backpackItems;
    bool m_backpackLoading = false;
    std::optional<QString> m_backpackError;
    std::optional<SignInfo> m_signInfo;
    bool m_signInfoLoading = false;
    std::optional<QString> m_signInfoError;
    bool m_signing = false;
    QList<SignRankEntry> m_signRank;
    bool m_signRankLoading = false;
    std::optional<QString> m_signRankError;
    SignAwardTable m_signAwards;
};
