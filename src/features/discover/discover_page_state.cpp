/*
 * Links a swiped set of sections to the data of an AppController. Offset, width and movement go
 * into m_swipe; settle asks it which section has come to rest and, on a change, starts
 * ensureLoaded for that section. The lists stay in the controller, while this object keeps the
 * section, the chosen category and one loading and error state for the category grid, recomputed
 * by onControllerChanged. Without a controller the loads end without doing anything.
 */
#include "features/discover/discover_page_state.h"

#include "app/controller/app_controller.h"
#include "core/common/detached_task.h"

DiscoverPageState::DiscoverPageState(QObject *parent) : QObject(parent) {}

QObject *DiscoverPageState::controller() const
{
    return m_controllerObject;
}

void DiscoverPageState::setController(QObject *controller)
{
    if (controller == m_controllerObject)
        return;
    // Otherwise the former controller's signals would go on triggering onControllerChanged here.
    if (m_controller)
        disconnect(m_controller, nullptr, this, nullptr);
    m_controllerObject = controller;
    m_controller = qobject_cast<AppController *>(controller);
    if (m_controller)
        connect(m_controller, &AppController::changed, this, &DiscoverPageState::onControllerChanged);
    Q_EMIT controllerChanged();
    // Called directly because the new controller may already be loading or hold an error, without
    // a further signal to tell of it.
    onControllerChanged();
}

// Null until an AppController is set, as with the three models below; bindings have to allow for
// that.
ContentListModel *DiscoverPageState::homeItems() const
{
    return m_controller ? m_controller->homeModel() : nullptr;
}

ContentListModel *DiscoverPageState::hotRankings() const
{
    return m_controller ? m_controller->rankingsModel() : nullptr;
}

CategoryListModel *DiscoverPageState::categories() const
{
    return m_controller ? m_controller->categoriesModel() : nullptr;
}

ContentListModel *DiscoverPageState::categoryItems() const
{
    return m_controller ? m_controller->categoryModel() : nullptr;
}

void DiscoverPageState::onControllerChanged()
{
    // The tree is asked for at start; until its first answer the section has nothing to tell.
    const bool loading = m_controller
                         && (m_controller->categoryLoading() || m_controller->categoriesLoading()
                             || !m_controller->categoriesModel()->answered());
    // An error of the category's contents goes before one of the tree. Without a controller both
    // the error and the loading state are cleared.
    std::optional<QString> error;
    if (m_controller)
        error = m_controller->categoryError() ? m_controller->categoryError() : m_controller->categoriesError();
    // The controller's signal does not say what changed, so the grid is announced only when one of
    // its two values differs.
    if (loading == m_categoryGridLoading && error == m_categoryGridError)
        return;
    m_categoryGridLoading = loading;
    m_categoryGridError = error;
    Q_EMIT categoryGridChanged();
}

bool DiscoverPageState::categoryGridLoading() const
{
    return m_categoryGridLoading;
}

QString DiscoverPageState::categoryGridError() const
{
    return m_categoryGridError.value_or(QString());
}

// Tells an error with an empty message from no error, which the text alone cannot.
bool DiscoverPageState::categoryGridHasError() const
{
    return m_categoryGridError.has_value();
}

QVariant DiscoverPageState::selectedCategoryIdValue() const
{
    // An invalid QVariant reaches QML as undefined, which keeps "nothing chosen" apart from every
    // id.
    return m_selectedCategoryId ? QVariant(*m_selectedCategoryId) : QVariant();
}

void DiscoverPageState::setSwipeOffset(qreal offset)
{
    if (!m_swipe.setOffset(offset))
        return;
    Q_EMIT positionChanged();
    settle();
}

void DiscoverPageState::setSwipeWidth(qreal width)
{
    if (!m_swipe.setWidth(width))
        return;
    Q_EMIT positionChanged();
    settle();
}

void DiscoverPageState::setMoving(bool moving)
{
    if (!m_swipe.setMoving(moving))
        return;
    Q_EMIT movingChanged();
    settle();
}

void DiscoverPageState::selectSection(int section)
{
    if (section < 0 || section >= sectionCount)
        return;
    // The target is set before the signal, since a handler may move the view at once and re-enter
    // through setSwipeOffset. The settle call below does not rely on the view reporting a
    // movement.
    m_swipe.aimAt(section);
    Q_EMIT sectionRequested(section);
    settle();
}

void DiscoverPageState::settle()
{
    const std::optional<int> section = m_swipe.settled();
    if (!section || *section == m_sectionIndex)
        return;
    // Stored before the signal and the load, so that a nested settle for the same section returns
    // early.
    m_sectionIndex = *section;
    Q_EMIT sectionIndexChanged();
    startDetached(ensureLoaded(*section));
}

QCoro::Task<> DiscoverPageState::ensureLoaded(int section)
{
    QPointer<DiscoverPageState> self(this);
    QPointer<AppController> controller = m_controller;
    if (!controller)
        co_return;
    if (section == Ranking) {
        // Entering the section loads only an empty ranking; a filled one is renewed through
        // refreshActiveTab.
        if (controller->hotRankings().isEmpty())
            co_await controller->loadHotRankings();
        co_return;
    }
    if (section != Categories)
        co_return;
    if (controller->categories().isEmpty()) {
        co_await controller->loadCategories();
        // Both can vanish during the wait, and the lines below read a member and the controller's
        // list.
        if (!self || !controller)
            co_return;
    }
    // The list may still be empty after the load; nothing is chosen then, and the next entry into
    // the section asks again. An existing choice is kept and its contents are not reloaded.
    if (!controller->categories().isEmpty() && !m_selectedCategoryId)
        co_await selectCategory(controller->categories().first().id());
}

QCoro::Task<> DiscoverPageState::selectCategory(qint64 categoryId)
{
    QPointer<AppController> controller = m_controller;
    if (!controller)
        co_return;
    // An unset choice differs from every id, so the first one is always announced. Choosing the
    // same category again emits nothing but still reloads its contents.
    if (m_selectedCategoryId != categoryId) {
        m_selectedCategoryId = categoryId;
        Q_EMIT selectedCategoryChanged();
    }
    co_await controller->loadCategoryContents(categoryId);
}

void DiscoverPageState::chooseCategory(qint64 categoryId)
{
    startDetached(selectCategory(categoryId));
}

QCoro::Task<> DiscoverPageState::refreshHome()
{
    QPointer<DiscoverPageState> self(this);
    QPointer<AppController> controller = m_controller;
    if (!controller)
        co_return;
    const int fresh = co_await controller->refreshHome();
    if (!self)
        co_return;
    // Holds the last positive count: after a refresh with 5 new entries, one with 0 or again 5
    // signals nothing, while one with 3 does.
    if (fresh > 0 && fresh != m_freshCount) {
        m_freshCount = fresh;
        Q_EMIT freshCountChanged();
    }
    Q_EMIT scrollHomeToTopRequested();
}

QCoro::Task<> DiscoverPageState::refreshActiveTab()
{
    QPointer<AppController> controller = m_controller;
    if (!controller)
        co_return;
    // The section is read once, so a swipe during the wait does not redirect a running refresh.
    switch (m_sectionIndex) {
    case Recommendations:
        co_await refreshHome();
        break;
    case Ranking:
        co_await controller->loadHotRankings();
        break;
    default:
        // A chosen category has only its contents renewed, not the tree; without a choice the tree
        // is loaded and nothing gets selected.
        if (m_selectedCategoryId)
            co_await controller->loadCategoryContents(*m_selectedCategoryId);
        else
            co_await controller->loadCategories();
        break;
    }
}

void DiscoverPageState::loadMoreHome()
{
    if (m_controller)
        startDetached(m_controller->loadMoreHome());
}

void DiscoverPageState::loadMoreCategory()
{
    if (m_controller && m_selectedCategoryId)
        startDetached(m_controller->loadMoreCategoryContents(*m_selectedCategoryId));
}

void DiscoverPageState::retryCategories()
{
    if (!m_controller)
        return;
    // With a tree and a choice at hand only the contents are requested again. Otherwise
    // ensureLoaded fetches the tree if it is empty and picks the first category if none is chosen.
    if (m_selectedCategoryId && !m_controller->categories().isEmpty())
        startDetached(m_controller->loadCategoryContents(*m_selectedCategoryId));
    else
        startDetached(ensureLoaded(Categories));
}

void DiscoverPageState::junctionTapped()
{
    // The top is requested here, before the refresh starts, and once more by refreshHome when it
    // has finished.
    Q_EMIT scrollHomeToTopRequested();
    startDetached(refreshHome());
}

PendingResult *DiscoverPageState::startRefreshHome()
{
    return PendingResult::track(refreshHome());
}

PendingResult *DiscoverPageState::startLoadHotRankings()
{
    // Callers get a result to follow even without a controller: a coroutine that ends at once. Its
    // lambda captures nothing, so the coroutine does not depend on the temporary lambda object.
    if (!m_controller)
        return PendingResult::track([]() -> QCoro::Task<> { co_return; }());
    return PendingResult::track(m_controller->loadHotRankings());
}

PendingResult *DiscoverPageState::startRefreshActiveTab()
{
    return PendingResult::track(refreshActiveTab());
}
