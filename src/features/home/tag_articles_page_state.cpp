/*
 * Keeps the list of contents for one tag, paged through two cursors, one for articles and one for
 * videos. start(), loadNext(), retry() and startRefresh() all go through load(), which sets the
 * loading flags, awaits the controller, then replaces or extends the model and announces the
 * change. body() and footer() are worked out from those flags, the error and the model. Controller
 * and tag must be set before start(), as setting them loads nothing.
 */
#include "features/home/tag_articles_page_state.h"

#include "app/controller/app_controller.h"
#include "core/common/detached_task.h"

#include <QSet>

TagArticlesPageState::TagArticlesPageState(QObject *parent)
    : QObject(parent), m_items(new ContentListModel(this))
{
}

void TagArticlesPageState::setController(QObject *controller)
{
    if (controller == m_controllerObject)
        return;
    // An object of another type leaves m_controller null, and load() then returns without doing
    // anything.
    m_controllerObject = controller;
    m_controller = qobject_cast<AppController *>(controller);
    Q_EMIT controllerChanged();
}

void TagArticlesPageState::setTag(const QString &tag)
{
    if (tag == m_tag)
        return;
    m_tag = tag;
    Q_EMIT tagChanged();
}

QVariant TagArticlesPageState::articleLastIdValue() const
{
    return m_articleLastId ? QVariant(*m_articleLastId) : QVariant();
}

QVariant TagArticlesPageState::videoLastIdValue() const
{
    return m_videoLastId ? QVariant(*m_videoLastId) : QVariant();
}

ListBody TagArticlesPageState::body() const
{
    return ListStates::bodyOf(m_loading, hasError(), m_items->count());
}

ListFooter TagArticlesPageState::footer() const
{
    return ListStates::footerOf(true, m_loadingMore, hasError(), hasMore());
}

bool TagArticlesPageState::loadsOnScroll() const
{
    return footer() == ListFooter::More && !refreshing();
}

QCoro::Task<> TagArticlesPageState::load(bool refresh)
{
    // A next page waits for no one: it is dropped while another load runs or when nothing is left.
    // A refresh is refused only during a next-page load, so refreshes may overlap, which is why
    // m_refreshes is a counter.
    if (m_loadingMore || (!refresh && (!hasMore() || refreshing())))
        co_return;
    QPointer<TagArticlesPageState> self(this);
    QPointer<AppController> controller = m_controller;
    if (!controller)
        co_return;

    m_error.reset();
    if (refresh) {
        ++m_refreshes;
        // A refresh of a filled list keeps it on screen.
        if (m_items->count() == 0)
            m_loading = true;
    } else {
        m_loadingMore = true;
    }
    Q_EMIT stateChanged();

    std::optional<TagContentPage> page;
    std::optional<QString> failure;
    try {
        // A refresh asks for both kinds from the beginning, without cursors; a next page continues
        // from the stored ones.
        auto request = refresh ? controller->tagContents(m_tag, true, true, std::nullopt, std::nullopt)
                               : controller->tagContents(m_tag, m_articleHasMore, m_videoHasMore,
                                                         m_articleLastId, m_videoLastId);
        page = co_await std::move(request);
    } catch (...) {
        failure = PendingResult::messageOf(std::current_exception());
    }
    // The object may have been destroyed during the wait, so no member may be touched before this
    // check.
    if (!self)
        co_return;

    if (page) {
        if (refresh) {
            m_items->setItems(page->items());
        } else {
            // Items already listed keep their place, and repeats in the new page are skipped: keys
            // a, b followed by b, c give a, b, c.
            QList<ContentPreview> merged = m_items->items();
            QSet<QString> seen;
            for (const ContentPreview &item : merged)
                seen.insert(ContentListModel::keyOf(item));
            for (const ContentPreview &item : page->items()) {
                const QString key = ContentListModel::keyOf(item);
                if (seen.contains(key))
                    continue;
                seen.insert(key);
                merged.append(item);
            }
            m_items->setItems(std::move(merged));
        }
        // Cursors move only on success, so after a failure the next page can be asked for again
        // from the same point.
        m_articleLastId = page->articleLastId();
        m_videoLastId = page->videoLastId();
        m_articleHasMore = page->articleHasMore();
        m_videoHasMore = page->videoHasMore();
        Q_EMIT pagingChanged();
    } else {
        m_error = failure && !failure->isEmpty() ? *failure : QStringLiteral("请求失败");
    }
    if (refresh)
        --m_refreshes;
    m_loading = false;
    m_loadingMore = false;
    Q_EMIT stateChanged();
}

void TagArticlesPageState::start()
{
    if (m_started)
        return;
    m_started = true;
    startDetached(load(true));
}

void TagArticlesPageState::loadNext()
{
    startDetached(load(false));
}

// Starts again from the first page, even when it was a next page that failed.
void TagArticlesPageState::retry()
{
    startDetached(load(true));
}

PendingResult *TagArticlesPageState::startRefresh()
{
    return PendingResult::track(load(true));
}
