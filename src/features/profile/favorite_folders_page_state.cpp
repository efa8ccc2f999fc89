/*
 * Serves the favourite folders page with a body state, an error text and a retry flag, all read
 * from the controller on each call, so nothing here can go stale. The controller's changed signal
 * is passed on as stateChanged, which makes bindings read again. The first load, the refresh and
 * the retry all run the same controller request and differ only in who waits for it.
 */
#include "features/profile/favorite_folders_page_state.h"

#include "app/controller/app_controller.h"
#include "core/common/detached_task.h"

#include <QTimer>

FavoriteFoldersPageState::FavoriteFoldersPageState(QObject *parent) : QObject(parent) {}

void FavoriteFoldersPageState::setController(QObject *controller)
{
    if (controller == m_controllerObject)
        return;
    // Only the stored connection is dropped. On the first call the handle is empty and
    // disconnect() merely returns false.
    disconnect(m_changed);
    m_controllerObject = controller;
    // An object of another type leaves m_controller null, and the page then behaves as if it had
    // none.
    m_controller = qobject_cast<AppController *>(controller);
    if (m_controller)
        m_changed = connect(m_controller, &AppController::changed, this, &FavoriteFoldersPageState::stateChanged);
    Q_EMIT controllerChanged();
    Q_EMIT stateChanged();
}

ListBody FavoriteFoldersPageState::body() const
{
    if (!m_controller)
        return ListBody::Loading;
    const FavoriteFolderListModel *folders = m_controller->favoriteFoldersModel();
    return ListStates::bodyOf(folders->loading(), folders->hasError(), folders->count());
}

QString FavoriteFoldersPageState::error() const
{
    return m_controller ? m_controller->favoritesError().value_or(QString()) : QString();
}

bool FavoriteFoldersPageState::retryable() const
{
    // body() is Error only when there is a controller, so signedIn() needs no null check of its
    // own.
    return body() == ListBody::Error && m_controller->signedIn();
}

QString FavoriteFoldersPageState::subtitleOf(const FavoriteFolder &folder)
{
    if (!folder.desc().isEmpty())
        return folder.desc();
    return QString::number(folder.count()) + QStringLiteral(" 个内容");
}

void FavoriteFoldersPageState::start()
{
    if (m_started)
        return;
    m_started = true;
    // With this as context the call is dropped if the page is destroyed first; the controller is
    // looked up when the timer fires.
    QTimer::singleShot(0, this, [this] {
        if (m_controller)
            startDetached(m_controller->loadFavoriteFolders());
    });
}

PendingResult *FavoriteFoldersPageState::startRefresh()
{
    // A task that ends at once still gives the caller a result to wait on.
    if (!m_controller)
        return PendingResult::track([]() -> QCoro::Task<> { co_return; }());
    return PendingResult::track(m_controller->loadFavoriteFolders());
}

void FavoriteFoldersPageState::retry()
{
    if (m_controller)
        startDetached(m_controller->loadFavoriteFolders());
}
