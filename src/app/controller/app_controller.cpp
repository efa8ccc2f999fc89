#include "app/controller/app_controller.h"

#include "core/common/detached_task.h"
#include "core/config/user_preferences.h"
#include "core/platform/startup_trace.h"

#include <QDate>
#include <QTime>
#include <QTimer>
#include <algorithm>

namespace {

// An account never used sorts as if used at the start of 1970, local time.
qint64 lastUseForSorting(const StoredAccount &account)
{
    static const qint64 never = QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::LocalTime).toMSecsSinceEpoch();
    return account.lastUsedAt ? account.lastUsedAt->toMSecsSinceEpoch() : never;
}

// Most recent first; equal times keep their order.
QList<StoredAccount> byLastUse(QList<StoredAccount> accounts)
{
    std::stable_sort(accounts.begin(), accounts.end(), [](const StoredAccount &a, const StoredAccount &b) {
        return lastUseForSorting(a) > lastUseForSorting(b);
    });
    return accounts;
}

QString sessionKey(const UserSession &session)
{
    return StoredAccount::keyFor(session.userId, session.accessToken);
}

} // namespace

AppController::AppController(QObject *parent) : AppController(Dependencies(), parent) {}

AppController::AppController(const Dependencies &dependencies, QObject *parent)
    : QObject(parent),
      m_clock(dependencies.clock ? *dependencies.clock : Clock::system()),
      m_client(dependencies.client ? dependencies.client : new KelvuApiClient(this)),
      m_sessionStore(dependencies.secureStorage ? *dependencies.secureStorage : SessionStore::defaultStorage()),
      m_auth(*m_client),
      m_home(*m_client),
      m_latest(new LatestKelvuRepository(dependencies.latest, this)),
      m_homeList(new ContentListModel(this)),
      m_rankingsList(new ContentListModel(this)),
      m_categoriesList(new CategoryListModel(this)),
      m_categoryList(new ContentListModel(this)),
      m_notifier(dependencies.notifier ? *dependencies.notifier : LocalMessageNotifier::instance()),
      m_unreadTimer(new QTimer(this)),
      m_autoSignTimer(new QTimer(this)),
      m_videoUploadConfirmInterval(dependencies.videoUploadConfirmInterval),
      m_feedsList(new TimelineFeedListModel(this)),
      m_followingList(new TimelineFeedListModel(this)),
      m_latestList(new LatestItemListModel(this)),
      m_searchList(new ContentListModel(this)),
      m_userSearchList(new UserListModel(this)),
      m_historyList(new ContentListModel(this)),
      m_favoriteFoldersList(new FavoriteFolderListModel(this)),
      m_favoriteItemsList(new ContentListModel(this))
{
    m_unreadTimer->setInterval(dependencies.unreadPollInterval);
    m_autoSignTimer->setInterval(dependencies.autoSignInterval);
    connect(m_unreadTimer, &QTimer::timeout, this, [this] { startDetached(refreshUnreadCounts()); });
    connect(m_autoSignTimer, &QTimer::timeout, this, [this] { startDetached(maybeAutoSign()); });
    // Neither search has a page to load before the first search; the history has none before its first load.
    m_searchList->setAtEnd(true);
    m_userSearchList->setAtEnd(true);
    m_historyList->setAtEnd(true);
}

AppController::~AppController() = default;

// ---- Start ----

QCoro::Task<> AppController::initialize()
{
    m_profileEntryLayout = UserPreferences::loadProfileEntryLayout();
    m_restoringAccounts = true;
    Q_EMIT changed();

    // With no member to restore the home asks at once, beside the read of the secure storage, which the
    // keyring answers only after the first frame. Otherwise it waits, so that it asks as the member.
    std::optional<QCoro::Task<int>> earlyHome;
    if (m_sessionStore.heldNothing()) {
        StartupTrace::mark("home-request");
        earlyHome.emplace(refreshHome());
    }
    try {
        StartupTrace::mark("accounts-restore");
        auto restore = restoreAccounts();
        co_await std::move(restore);
        StartupTrace::mark("accounts-restored");
    } catch (...) {
        // A start without the saved accounts is still a start; the member can log in again.
    }
    m_restoringAccounts = false;
    m_accountBeingRestored.reset();
    Q_EMIT changed();
    // The storage held a member after all (written by another program): the home asks again as that member.
    const bool homeAsAnother = earlyHome && m_session;

    for (const QString &id : UserPreferences::loadLatestMarkedIds()) {
        if (!m_latestMarkedIds.contains(id))
            m_latestMarkedIds.append(id);
    }

    // All three run together; the first failure ends the start once all have completed.
    if (!earlyHome) {
        StartupTrace::mark("home-request");
        earlyHome.emplace(refreshHome());
    }
    auto home = std::move(*earlyHome);
    auto categories = loadCategories();
    auto levels = loadLevelSections();
    std::exception_ptr failure;
    try {
        co_await std::move(home);
        if (homeAsAnother) {
            auto again = refreshHome();
            co_await std::move(again);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        co_await std::move(categories);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    try {
        co_await std::move(levels);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);

    auto notifications = initBackgroundNotifications();
    co_await std::move(notifications);
    auto autoSign = initAutoSign();
    co_await std::move(autoSign);
}

// ---- Accounts ----

std::optional<QString> AppController::activeAccountKey() const
{
    if (!m_session)
        return std::nullopt;
    return sessionKey(*m_session);
}

bool AppController::isAccountExpired(const StoredAccount &account) const
{
    return m_expiredAccountKeys.contains(account.key());
}

QCoro::Task<> AppController::restoreAccounts()
{
    auto read = m_sessionStore.readAccounts();
    QList<StoredAccount> accounts = co_await std::move(read);
    m_storedAccountsRead = true;

    if (accounts.isEmpty()) {
        auto readLegacy = m_sessionStore.readLegacyToken();
        const std::optional<QString> token = co_await std::move(readLegacy);
        m_sessionStore.noteHeldNothing(!token || token->isEmpty());
        if (token && !token->isEmpty()) {
            auto check = m_auth.restore(*token);
            const TokenCheck checked = co_await std::move(check);
            if (checked.accepted()) {
                accounts = {StoredAccount::fromSession(*checked.session, m_clock)};
                m_session = checked.session;
                // Held before the write, so a failed write loses nothing of this run; the legacy token
                // then stays for the next start to migrate again.
                m_savedAccounts = accounts;
                auto write = m_sessionStore.writeAccounts(accounts);
                co_await std::move(write);
                auto remove = m_sessionStore.deleteLegacyToken();
                co_await std::move(remove);
            } else if (checked.refused()) {
                auto remove = m_sessionStore.deleteLegacyToken();
                co_await std::move(remove);
                m_sessionStore.noteHeldNothing(true);
            }
            // An unreachable service says nothing about the token: it stays for the next start.
        }
    }

    if (accounts.isEmpty()) {
        m_savedAccounts = {};
        co_return;
    }
    m_sessionStore.noteHeldNothing(false);
    m_savedAccounts = byLastUse(accounts);
    if (m_session)
        co_return;

    const QList<StoredAccount> candidates = m_savedAccounts;
    for (const StoredAccount &account : candidates) {
        // Shown while its check waits, so that a slow service does not look like a sign-out.
        m_accountBeingRestored = account;
        Q_EMIT changed();
        auto check = m_auth.restore(account.accessToken);
        const TokenCheck checked = co_await std::move(check);
        if (checked.accepted()) {
            m_session = checked.session;
            auto persist = persistAccounts();
            co_await std::move(persist);
            co_return;
        }
        if (checked.unreachable()) {
            // Nothing was said about the token, and the others would wait as long: the account stays the member
            // it was when the client last ran.
            m_session = account.toSession();
            m_client->setAccessToken(account.accessToken);
            co_return;
        }
        m_expiredAccountKeys.insert(account.key());
    }
}

QCoro::Task<> AppController::persistAccounts(bool raise)
{
    try {
        if (!m_storedAccountsRead) {
            // The list could not be read at start: writing now would replace the accounts still stored
            // with this run's few. Read them again and keep both; when that fails too, write nothing.
            auto read = m_sessionStore.readAccounts();
            QList<StoredAccount> merged = byLastUse(co_await std::move(read));
            // As if the read had worked at start: this run's entries replace theirs or follow them.
            for (const StoredAccount &account : std::as_const(m_savedAccounts)) {
                const auto same = std::find_if(merged.begin(), merged.end(), [&](const StoredAccount &entry) {
                    return entry.key() == account.key();
                });
                if (same != merged.end())
                    *same = account;
                else
                    merged.append(account);
            }
            m_savedAccounts = merged;
            m_storedAccountsRead = true;
        }
        auto write = m_sessionStore.writeAccounts(m_savedAccounts);
        co_await std::move(write);
    } catch (...) {
        // The list in memory stays; the next change writes it again.
        if (raise)
            throw;
    }
}

QCoro::Task<> AppController::commitActiveSession()
{
    if (!m_session)
        co_return;
    const QString key = sessionKey(*m_session);
    const StoredAccount fresh = StoredAccount::fromSession(*m_session, m_clock);
    QList<StoredAccount> accounts;
    bool replaced = false;
    for (const StoredAccount &account : std::as_const(m_savedAccounts)) {
        if (account.key() == key) {
            accounts.append(fresh);
            replaced = true;
        } else {
            accounts.append(account);
        }
    }
    if (!replaced)
        accounts.append(fresh);
    m_savedAccounts = accounts;
    auto persist = persistAccounts();
    co_await std::move(persist);
}

QCoro::Task<std::optional<QString>> AppController::runLogin(QCoro::Task<UserSession> loginCall)
{
    m_loggingIn = true;
    Q_EMIT changed();
    std::optional<QString> result;
    try {
        UserSession session = co_await std::move(loginCall);
        const std::optional<QString> before = activeAccountKey();
        m_session = std::move(session);
        auto commit = commitActiveSession();
        co_await std::move(commit);
        // Another member: nothing of the previous one may show as the new one's, nor count as new.
        if (before && *before != sessionKey(*m_session)) {
            resetUnreadCounts();
            clearUserData();
        }
        auto folders = loadFavoriteFolders();
        co_await std::move(folders);
        startUnreadPolling();
    } catch (const KelvuApiException &error) {
        result = error.message();
    } catch (...) {
        m_loggingIn = false;
        Q_EMIT changed();
        throw;
    }
    m_loggingIn = false;
    Q_EMIT changed();
    co_return result;
}

QCoro::Task<std::optional<QString>> AppController::login(QString account, QString password)
{
    auto call = m_auth.login(account.trimmed(), password);
    auto run = runLogin(std::move(call));
    co_return co_await std::move(run);
}

QCoro::Task<std::optional<QString>> AppController::loginBySms(QString phone, QString code)
{
    auto call = m_auth.loginBySms(phone.trimmed(), code.trimmed());
    auto run = runLogin(std::move(call));
    co_return co_await std::move(run);
}

QCoro::Task<std::optional<QString>> AppController::sendLoginCode(QString phone)
{
    if (m_sendingLoginCode)
        co_return QStringLiteral("验证码正在发送，请稍候…");
    m_sendingLoginCode = true;
    Q_EMIT changed();
    std::optional<QString> result;
    try {
        auto send = m_auth.sendLoginCode(phone.trimmed());
        co_await std::move(send);
    } catch (const KelvuApiException &error) {
        result = error.message();
    } catch (...) {
        m_sendingLoginCode = false;
        Q_EMIT changed();
        throw;
    }
    m_sendingLoginCode = false;
    Q_EMIT changed();
    co_return result;
}

QCoro::Task<std::optional<QString>> AppController::switchToAccount(StoredAccount account)
{
    const std::optional<QString> active = activeAccountKey();
    if (m_switchingAccount)
        co_return QStringLiteral("正在切换账号，请稍候…");
    const QString key = account.key();
    if (active == key)
        co_return std::nullopt;

    m_switchingAccount = true;
    Q_EMIT changed();
    std::optional<QString> result;
    try {
        auto check = m_auth.restore(account.accessToken);
        const TokenCheck checked = co_await std::move(check);
        if (checked.accepted()) {
            m_expiredAccountKeys.remove(key);
            m_session = checked.session;
            auto commit = commitActiveSession();
            co_await std::move(commit);
            clearUserData();
            resetUnreadCounts();
            Q_EMIT changed();
            startUnreadPolling();
        } else {
            // The previous member stays signed in.
            restoreClientToken();
            if (checked.refused()) {
                m_expiredAccountKeys.insert(key);
                result = QStringLiteral("该账号的登录状态已失效，请重新登录");
            } else {
                result = checked.message;
            }
        }
    } catch (...) {
        restoreClientToken();
        m_switchingAccount = false;
        Q_EMIT changed();
        throw;
    }
    m_switchingAccount = false;
    Q_EMIT changed();
    co_return result;
}

QCoro::Task<> AppController::removeSavedAccount(StoredAccount account)
{
    const QString key = account.key();
    if (activeAccountKey() == key)
        co_return;
    QList<StoredAccount> kept;
    for (const StoredAccount &saved : std::as_const(m_savedAccounts)) {
        if (saved.key() != key)
            kept.append(saved);
    }
    const QList<StoredAccount> before = m_savedAccounts;
    const bool wasExpired = m_expiredAccountKeys.contains(key);
    m_savedAccounts = kept;
    m_expiredAccountKeys.remove(key);
    try {
        auto persist = persistAccounts(true);
        co_await std::move(persist);
    } catch (...) {
        // Still stored, so still listed: the user can try again.
        m_savedAccounts = before;
        if (wasExpired)
            m_expiredAccountKeys.insert(key);
        Q_EMIT changed();
        throw;
    }
    Q_EMIT changed();
}

QCoro::Task<std::optional<StoredAccount>> AppController::logoutCurrent()
{
    const std::optional<QString> key = activeAccountKey();
    const auto indexOfAccount = [this](const QString &wanted) -> qsizetype {
        for (qsizetype i = 0; i < m_savedAccounts.size(); ++i) {
            if (m_savedAccounts.at(i).key() == wanted)
                return i;
        }
        return -1;
    };
    const std::optional<StoredAccount> loggedOut = key ? savedAccountWithKey(*key) : std::nullopt;
    const qsizetype loggedOutIndex = key ? indexOfAccount(*key) : -1;
    stopUnreadPolling();
    m_session.reset();
    m_client->setAccessToken(QString());
    if (key) {
        QList<StoredAccount> kept;
        for (const StoredAccount &saved : std::as_const(m_savedAccounts)) {
            if (saved.key() != *key)
                kept.append(saved);
        }
        m_savedAccounts = kept;
        m_expiredAccountKeys.remove(*key);
    }
    clearUserData();

    std::optional<StoredAccount> best;
    std::exception_ptr failure;
    try {
        auto activate = activateBestAccount();
        best = co_await std::move(activate);
    } catch (...) {
        failure = std::current_exception();
    }
    // Written even when trying the other accounts failed: the logged-out account must not come back.
    try {
        auto persist = persistAccounts(true);
        co_await std::move(persist);
    } catch (...) {
        // The session has ended, but the account is still stored: it stays among the saved ones.
        if (loggedOut && indexOfAccount(*key) < 0)
            m_savedAccounts.insert(std::min(loggedOutIndex, m_savedAccounts.size()), *loggedOut);
        if (!failure)
            failure = std::current_exception();
    }
    Q_EMIT changed();
    if (failure)
        std::rethrow_exception(failure);
    co_return best;
}

QCoro::Task<std::optional<StoredAccount>> AppController::activateBestAccount()
{
    const QList<StoredAccount> candidates = byLastUse(m_savedAccounts);
    for (const StoredAccount &account : candidates) {
        auto check = m_auth.restore(account.accessToken);
        const TokenCheck checked = co_await std::move(check);
        if (checked.accepted()) {
            m_expiredAccountKeys.remove(account.key());
            m_session = checked.session;
            startUnreadPolling();
            co_return account;
        }
        if (checked.refused())
            m_expiredAccountKeys.insert(account.key());
    }
    co_return std::nullopt;
}

QCoro::Task<> AppController::refreshSession()
{
    if (!m_session)
        co_return;
    const QString token = m_session->accessToken;
    TokenCheck checked;
    try {
        auto check = m_auth.restore(token);
        checked = co_await std::move(check);
    } catch (...) {
        restoreClientToken();
        throw;
    }
    // Only the session that was checked is refreshed: a logout or switch meanwhile stands.
    if (!checked.accepted() || !m_session || m_session->accessToken != token) {
        restoreClientToken();
        co_return;
    }

    m_session = checked.session;
    const QString key = sessionKey(*m_session);
    QList<StoredAccount> accounts;
    bool replaced = false;
    for (const StoredAccount &saved : std::as_const(m_savedAccounts)) {
        if (saved.key() != key) {
            accounts.append(saved);
            continue;
        }
        StoredAccount refreshed = StoredAccount::fromSession(*m_session, m_clock);
        if (saved.lastUsedAt)
            refreshed.lastUsedAt = saved.lastUsedAt;
        accounts.append(refreshed);
        replaced = true;
    }
    if (!replaced)
        accounts.append(StoredAccount::fromSession(*m_session, m_clock));
    m_savedAccounts = accounts;
    auto persist = persistAccounts();
    co_await std::move(persist);
    Q_EMIT changed();
}

void AppController::restoreClientToken()
{
    m_client->setAccessToken(m_session ? m_session->accessToken : QString());
}

void AppController::clearUserData()
{
    // Replies to what the previous member asked for are dropped from now on; their busy flags go with them.
    ++m_userGeneration;
    for (KeyedListModel *list : std::initializer_list<KeyedListModel *>{
             m_followingList, m_latestList, m_historyList, m_favoriteFoldersList, m_favoriteItemsList}) {
        list->setLoading(false);
        list->setLoadingMore(false);
        list->setError(std::nullopt);
    }
    m_followingList->setItems({});
    m_followingList->setAtEnd(false);
    m_historyList->setItems({});
    m_historyList->setAtEnd(true);
    m_historyCursor.reset();
    m_historyTotal.reset();
    m_historyLoaded = false;
    m_favoriteFoldersList->setItems({});
    m_favoriteItemsList->setItems({});
    m_favoriteItemsList->setAtEnd(false);
    m_favoriteItemsLastId = 0;
    m_favoriteItemsFolderId.reset();
    m_submissionCount = 0;
    m_backpackItems = {};
    m_backpackLoading = false;
    m_backpackError.reset();
    m_latestList->setItems({});
    m_latestList->setAtEnd(false);
    m_latestNextBefore.reset();
    m_signInfo.reset();
    m_signInfoLoading = false;
    m_signInfoError.reset();
    m_signing = false;
    m_signRank = {};
    m_signRankLoading = false;
    m_signRankError.reset();
    m_signAwards = {};
    m_autoSignDate.reset();
}

std::optional<StoredAccount> AppController::savedAccountWithKey(const QString &key) const
{
    for (const StoredAccount &account : m_savedAccounts) {
        if (account.key() == key)
            return account;
    }
    return std::nullopt;
}

// ---- Shell requests and layout ----

void AppController::openMessagesTab(int subTab, std::optional<int> notifyTab)
{
    setHomeTab(2);
    setMessageSubTab(subTab);
    if (notifyTab) {
        // Armed before the change is announced, so a page that takes the request as it hears of it consumes it.
        m_notifySubTabConsumed = false;
        setNotifySubTab(*notifyTab);
    }
    startDetached(refreshUnreadCounts());
}

bool AppController::consumeNotifySubTab()
{
    if (m_notifySubTabConsumed)
        return false;
    m_notifySubTabConsumed = true;
    return true;
}

void AppController::setHomeTab(int tab)
{
    if (m_homeTab == tab)
        return;
    m_homeTab = tab;
    Q_EMIT homeTabChanged();
}

void AppController::setMessageSubTab(int tab)
{
    if (m_messageSubTab == tab)
        return;
    m_messageSubTab = tab;
    Q_EMIT messageSubTabChanged();
}

void AppController::setNotifySubTab(int tab)
{
    if (m_notifySubTab == tab)
        return;
    m_notifySubTab = tab;
    Q_EMIT notifySubTabChanged();
}

QCoro::Task<> AppController::setProfileEntryLayout(ProfileEntryLayout layout)
{
    if (layout == m_profileEntryLayout)
        co_return;
    m_profileEntryLayout = layout;
    Q_EMIT changed();
    UserPreferences::saveProfileEntryLayout(layout);
}
