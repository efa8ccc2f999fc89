/*
 * Implements the tabs of a profile page: one for feeds, one for either videos or articles. Each
 * owns its list model and passes a fetch for the current member to the base class, which handles
 * rows, errors and paging. A reload also refreshes the page that the tab was given, after the
 * tab's own load.
 */
#include "features/user/profile_tab_state.h"

#include "app/controller/app_controller.h"
#include "features/user/user_profile_state.h"

UserProfileState *ProfileTabState::page() const
{
    return m_page;
}

QObject *ProfileTabState::pageObject() const
{
    return m_page;
}

void ProfileTabState::setPage(QObject *page)
{
    // An object of another type becomes null here and so clears the page.
    auto *profilePage = qobject_cast<UserProfileState *>(page);
    if (profilePage == m_page)
        return;
    m_page = profilePage;
    Q_EMIT pageChanged();
}

QCoro::Task<> ProfileTabState::reload()
{
    QPointer<ProfileTabState> self(this);
    co_await load();
    // The tab may be destroyed while its rows load, so self is tested before m_page is read.
    if (!self || !m_page)
        co_return;
    co_await m_page->refresh();
}

PendingResult *ProfileTabState::startReload()
{
    // Completes only after both the tab's load and the page's refresh.
    return PendingResult::track(reload());
}

ProfileFeedTabState::ProfileFeedTabState(QObject *parent)
    : ProfileFeedTabState(new TimelineFeedListModel, parent)
{
}

ProfileFeedTabState::ProfileFeedTabState(TimelineFeedListModel *items, QObject *parent)
    : ProfileTabState(items, parent), m_items(items)
{
    // Gives the model its owner. The delegating constructor had to create it first because the
    // base class connects to it.
    m_items->setParent(this);
}

QCoro::Task<> ProfileFeedTabState::load()
{
    QPointer<AppController> controller = app();
    if (!controller)
        co_return;
    const qint64 uid = this->uid();
    std::function<QCoro::Task<QList<TimelineFeed>>()> fetch = [controller, uid]() {
        return controller->userFeeds(-1, uid);
    };
    co_await loadFirst<TimelineFeed>(m_items, std::move(fetch), QStringLiteral("加载动态失败："));
}

QCoro::Task<> ProfileFeedTabState::loadMore()
{
    QPointer<AppController> controller = app();
    if (!controller)
        co_return;
    const qint64 uid = this->uid();
    std::function<QCoro::Task<QList<TimelineFeed>>(qint64)> fetch = [controller, uid](qint64 cursor) {
        return controller->userFeeds(cursor, uid);
    };
    co_await loadNext<TimelineFeed>(m_items, std::move(fetch));
}

ProfileContentTabState::ProfileContentTabState(QObject *parent)
    : ProfileContentTabState(new ContentListModel, parent)
{
}

ProfileContentTabState::ProfileContentTabState(ContentListModel *items, QObject *parent)
    : ProfileTabState(items, parent), m_items(items)
{
    m_items->setParent(this);
}

void ProfileContentTabState::setKind(Kind kind)
{
    if (kind == m_kind)
        return;
    // Only the next load uses the new kind; rows already shown stay until then.
    m_kind = kind;
    Q_EMIT kindChanged();
}

void ProfileContentTabState::setEmptyText(const QString &text)
{
    if (text == m_emptyText)
        return;
    m_emptyText = text;
    Q_EMIT emptyTextChanged();
}

std::function<QCoro::Task<QList<ContentPreview>>(qint64)> ProfileContentTabState::loader() const
{
    QPointer<AppController> controller = app();
    // Kind and member are fixed when the loader is built, so a change during a request does not
    // redirect it.
    const qint64 uid = this->uid();
    if (m_kind == Kind::Videos)
        return [controller, uid](qint64 cursor) { return controller->userVideos(uid, cursor); };
    // Any kind other than Videos loads articles.
    return [controller, uid](qint64 cursor) { return controller->userArticles(uid, cursor); };
}

QCoro::Task<> ProfileContentTabState::load()
{
    // The loader's lambdas use the controller without a test of their own, so a missing one has to
    // stop here.
    if (!app())
        co_return;
    // Adapts the cursor-taking loader to the argument-free fetch that loadFirst expects. These
    // lists begin at cursor 0, unlike the feeds' -1; if the last row then has id 70, the next page
    // is asked for with 70.
    std::function<QCoro::Task<QList<ContentPreview>>()> first = [fetch = loader()]() { return fetch(0); };
    co_await loadFirst<ContentPreview>(m_items, std::move(first), QStringLiteral("加载内容失败："));
}

QCoro::Task<> ProfileContentTabState::loadMore()
{
    if (!app())
        co_return;
    // loader() returns a finished std::function, so no lambda is written inside the co_await
    // expression itself.
    co_await loadNext<ContentPreview>(m_items, loader());
}
