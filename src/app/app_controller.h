#pragma once

#include "app/category_list_model.h"
#include "app/content_list_model.h"
#include "app/pending_result.h"
#include "core/common/clock.h"
#include "core/config/profile_entry_layout.h"
#include "core/network/kelvu_api_client.h"
#include "core/platform/secure_storage.h"
#include "features/auth/auth_repository.h"
#include "features/auth/session_store.h"
#include "features/auth/stored_account.h"
#include "features/auth/user_session.h"
#include "features/home/home_repository.h"
#include "features/latest/latest_kelvu_repository.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <exception>
#include <optional>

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

    // 0 home, 1 timeline, 2 messages, 3 profile.
    Q_PROPERTY(int homeTab READ homeTab NOTIFY homeTabChanged FINAL)
    // 0 private messages, 1 notifications.
    Q_PROPERTY(int messageSubTab READ messageSubTab NOTIFY messageSubTabChanged FINAL)
    // 0 likes, 1 comments, 2 mentions, 3 system notices.
    Q_PROPERTY(int notifySubTab READ notifySubTab NOTIFY notifySubTabChanged FINAL)
    // Every unread notice and private message; the shell's dot.
    Q_PROPERTY(int unreadTotal READ unreadTotal NOTIFY changed FINAL)
    Q_PROPERTY(ProfileEntryLayouts::ProfileEntryLayout profileEntryLayout READ profileEntryLayout NOTIFY changed
                   FINAL)

    // The Discover tab's lists with their busy flags and error texts.
    Q_PROPERTY(ContentListModel *homeItems READ homeModel CONSTANT FINAL)
    Q_PROPERTY(ContentListModel *hotRankings READ rankingsModel CONSTANT FINAL)
    Q_PROPERTY(CategoryListModel *categories READ categoriesModel CONSTANT FINAL)
    Q_PROPERTY(ContentListModel *categoryItems READ categoryModel CONSTANT FINAL)
    // The category whose contents categoryItems holds, or null.
    Q_PROPERTY(QVariant shownCategoryId READ shownCategoryIdValue NOTIFY changed FINAL)

public:
    // What tests replace; every pointer is borrowed and must outlive the controller.
    struct Dependencies
    {
        KelvuApiClient *client = nullptr;       // none: a client of its own, 15-second connection timeout
        SecureStorage *secureStorage = nullptr; // none: SessionStore::defaultStorage()
        LatestKelvuRepository::Settings latest; // the latest-content service's own HTTP client
        const Clock *clock = nullptr;           // none: Clock::system()
    };

    // The most items the home and category lists hold.
    static constexpr int listCap = 100;

    explicit AppController(QObject *parent = nullptr);
    explicit AppController(const Dependencies &dependencies, QObject *parent = nullptr);
    ~AppController() override;

    // ---- Start and accounts (app_controller.cpp) ----

    QCoro::Task<> initialize();

    const std::optional<UserSession> &session() const { return m_session; }
    bool signedIn() const { return m_session.has_value(); }
    const QList<StoredAccount> &savedAccounts() const { return m_savedAccounts; }
    std::optional<QString> activeAccountKey() const;
    bool isAccountExpired(const StoredAccount &account) const;
    bool switchingAccount() const { return m_switchingAccount; }
    bool loggingIn() const { return m_loggingIn; }
    bool sendingLoginCode() const { return m_sendingLoginCode; }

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

    // ---- Background jobs and member data, placeholders until they land (app_controller.cpp) ----

    QCoro::Task<> refreshUnreadCounts();
    int unreadTotal() const { return m_unreadTotal; }
    QCoro::Task<> loadFavoriteFolders();
    QCoro::Task<> loadLevelSections();
    // The marked latest-content items, as loaded at start.
    const QStringList &latestMarkedIds() const { return m_latestMarkedIds; }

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

    ContentListModel *homeModel() const { return m_homeList; }
    ContentListModel *rankingsModel() const { return m_rankingsList; }
    CategoryListModel *categoriesModel() const { return m_categoriesList; }
    ContentListModel *categoryModel() const { return m_categoryList; }

Q_SIGNALS:
    void changed();
    void homeTabChanged();
    void messageSubTabChanged();
    void notifySubTabChanged();

private:
    QVariant sessionValue() const;
    QVariantList savedAccountsValue() const;
    QString activeAccountKeyValue() const { return activeAccountKey().value_or(QString()); }
    QStringList expiredAccountKeysValue() const;
    QVariant shownCategoryIdValue() const;

    std::optional<StoredAccount> savedAccountWithKey(const QString &key) const;

    QCoro::Task<> restoreAccounts();
    QCoro::Task<> persistAccounts();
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
    std::optional<NotifyCounts> m_notifyCounts;
    int m_unreadTotal = 0;
    int m_unreadInteractions = 0;
    bool m_backgroundNotifications = true;
    bool m_autoSignIn = false;
    int m_autoSignDay = 0; // day of the month of the last automatic sign-in attempt; 0: none

    // Timelines and the latest content; the following timeline and the latest list are the member's.
    QList<TimelineFeed> m_followingFeeds;
    std::optional<QString> m_followingError;
    bool m_followingHasMore = true;
    QList<LatestKelvuItem> m_latestItems;
    std::optional<QString> m_latestError;
    std::optional<double> m_latestNextBefore;
    bool m_latestHasMore = true;
    QStringList m_latestMarkedIds; // of this installation, not of a member

    // The member's history, favourites and data.
    QList<ContentPreview> m_historyItems;
    std::optional<QString> m_historyError;
    std::optional<QString> m_historyCursor;
    std::optional<qint64> m_historyTotal;
    bool m_historyHasMore = false;
    bool m_historyLoaded = false;
    QList<FavoriteFolder> m_favoriteFolders;
    QList<ContentPreview> m_favoriteItems;
    std::optional<QString> m_favoritesError;
    qint64 m_favoriteItemsLastId = 0;
    bool m_favoriteItemsHasMore = true;
    qint64 m_submissionCount = 0;
    QList<BackpackItem> m_backpackItems;
    std::optional<QString> m_backpackError;
    std::optional<SignInfo> m_signInfo;
    std::optional<QString> m_signInfoError;
    QList<SignRankEntry> m_signRank;
    std::optional<QString> m_signRankError;
    SignAwardTable m_signAwards;
};
