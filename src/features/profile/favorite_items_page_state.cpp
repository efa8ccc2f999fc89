/*
 * Shows one folder out of a controller that holds the items of a single folder at a time.
 * showsFolder() compares the controller's folder id with this page's, and the items, loading and
 * paging getters all depend on it. Both setters therefore emit stateChanged besides their own
 * signal. Removing a card runs as a coroutine that holds weak pointers and copies, so it can go on
 * after the page is gone.
 */
#include "features/profile/favorite_items_page_state.h"

#include "app/controller/app_controller.h"
#include "app/shell/dialogs.h"
#include "app/shell/notice_host.h"
#include "core/common/detached_task.h"

#include <QTimer>

namespace {

// Holds only what it was given, not the page: the requests after the dialog outlive a page closed meanwhile.
QCoro::Task<> removalFlow(QPointer<FavoriteItemsPageState> page, QPointer<AppController> controller,
                          FavoriteFolder folder, ContentPreview preview)
{
    ConfirmRequest request;
    request.title = QStringLiteral("移出收藏夹？");
    request.message = QStringLiteral("将「") + preview.title() + QStringLiteral("」从「") + folder.name()
                      + QStringLiteral("」移出。\n可在内容详情页重新收藏。");
    request.confirmText = QStringLiteral("移出");
    request.cancelText = QStringLiteral("取消");
    request.destructive = true;
    auto asked = Dialogs::confirm(std::move(request));
    const bool confirmed = co_await std::move(asked);
    // Page and controller may have been destroyed while the dialog was open; the weak pointers are
    // then null and nothing is removed.
    if (!confirmed || !page || !controller)
        co_return;

    std::optional<QString> failure;
    try {
        auto removing = controller->removeFavorite(folder.id(), preview.id(), preview.type());
        co_await std::move(removing);
        // Each co_await can outlast the controller, so the pointer is tested again before every
        // further request. The folder id comes from the coroutine's own copy.
        if (controller) {
            auto reloadingItems = controller->loadFavoriteItems(folder.id());
            co_await std::move(reloadingItems);
        }
        if (controller) {
            auto reloadingFolders = controller->loadFavoriteFolders();
            co_await std::move(reloadingFolders);
        }
    } catch (...) {
        // The exception ends here as text, so it does not leave the task; an empty failure below
        // means that all went through.
        failure = PendingResult::messageOf(std::current_exception());
    }
    if (!page)
        co_return;
    NoticeHost::instance()->show(failure ? QStringLiteral("移出失败：") + *failure : QStringLiteral("已移出收藏夹"));
}

} // namespace

FavoriteItemsPageState::FavoriteItemsPageState(QObject *parent) : QObject(parent) {}

void FavoriteItemsPageState::setController(QObject *controller)
{
    if (controller == m_controllerObject)
        return;
    disconnect(m_changed);
    m_controllerObject = controller;
    m_controller = qobject_cast<AppController *>(controller);
    if (m_controller)
        m_changed = connect(m_controller, &AppController::changed, this, &FavoriteItemsPageState::stateChanged);
    Q_EMIT controllerChanged();
    Q_EMIT stateChanged();
}

void FavoriteItemsPageState::setFolder(const FavoriteFolder &folder)
{
    // Not compared with the old folder: setting an equal one notifies again. stateChanged is
    // needed too, because a new id can change the result of showsFolder().
    m_folder = folder;
    Q_EMIT folderChanged();
    Q_EMIT stateChanged();
}

bool FavoriteItemsPageState::showsFolder() const
{
    // True only with a controller, so the getters that test this first use m_controller unchecked.
    return m_controller && m_controller->favoriteItemsFolderId() == m_folder.id();
}

ContentListModel *FavoriteItemsPageState::items() const
{
    return showsFolder() ? m_controller->favoriteItemsModel() : nullptr;
}

bool FavoriteItemsPageState::loading() const
{
    if (!m_controller)
        return true;
    // If the controller holds folder 5 and this page is for folder 8, it counts as loading even
    // while no request runs. An error ends that, so the page does not wait forever after a failed
    // load.
    return m_controller->favoritesLoading() || (!showsFolder() && !m_controller->favoritesError());
}

QString FavoriteItemsPageState::error() const
{
    return m_controller ? m_controller->favoritesError().value_or(QString()) : QString();
}

bool FavoriteItemsPageState::loadingMore() const
{
    return showsFolder() && m_controller->favoriteItemsLoadingMore();
}

bool FavoriteItemsPageState::hasMore() const
{
    return showsFolder() && m_controller->favoriteItemsHasMore();
}

void FavoriteItemsPageState::start()
{
    if (m_started)
        return;
    m_started = true;
    QTimer::singleShot(0, this, [this] {
        // The folder id is read when the timer fires, so a folder set after start() but before
        // that turn of the loop is the one loaded.
        if (m_controller)
            startDetached(m_controller->loadFavoriteItems(m_folder.id()));
    });
}

PendingResult *FavoriteItemsPageState::startRefresh()
{
    if (!m_controller)
        return PendingResult::track([]() -> QCoro::Task<> { co_return; }());
    return PendingResult::track(m_controller->loadFavoriteItems(m_folder.id()));
}

void FavoriteItemsPageState::loadMore()
{
    // Another folder's page would be appended to what is shown.
    if (showsFolder())
        startDetached(m_controller->loadFavoriteItems(m_folder.id(), true));
}

PendingResult *FavoriteItemsPageState::removeItem(const QVariant &preview)
{
    // m_folder is copied into the coroutine, so a later setFolder() does not change which folder
    // the card leaves. A variant that holds no ContentPreview yields a default one.
    return PendingResult::track(removalFlow(this, m_controller, m_folder, preview.value<ContentPreview>()));
}
