/*
 * Holds the loading state shared by the lists of one member and announces when that state or the
 * rows change. Subclasses supply load() and loadMore(), whose helpers set the flags that body()
 * and wantsMore() read. Setting the controller or the member loads nothing by itself.
 */
#include "features/user/profile_list_state.h"

#include "app/controller/app_controller.h"
#include "core/common/detached_task.h"
#include "core/common/id_text.h"

ProfileListState::ProfileListState(QAbstractItemModel *model, QObject *parent) : QObject(parent), m_model(model)
{
    // count and body are derived from the model's rows, so row changes must reach their bindings
    // too.
    connect(model, &QAbstractItemModel::rowsInserted, this, &ProfileListState::changed);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &ProfileListState::changed);
    connect(model, &QAbstractItemModel::modelReset, this, &ProfileListState::changed);
}

void ProfileListState::setController(QObject *controller)
{
    if (controller == m_controllerObject)
        return;
    m_controllerObject = controller;
    m_controller = qobject_cast<AppController *>(controller);
    Q_EMIT controllerChanged();
}

void ProfileListState::setUid(const QVariant &uid)
{
    const qint64 id = idFromValue(uid).value_or(0);
    if (id == m_uid)
        return;
    m_uid = id;
    Q_EMIT uidChanged();
}

QString ProfileListState::body() const
{
    // Rows come before the error, so a failed refresh keeps the list on screen.
    if (count() > 0)
        return QStringLiteral("list");
    if (m_error)
        return QStringLiteral("error");
    return m_loaded ? QStringLiteral("empty") : QStringLiteral("loading");
}

void ProfileListState::startLoad()
{
    startDetached(load());
}

PendingResult *ProfileListState::startRefresh()
{
    return PendingResult::track(load());
}

void ProfileListState::startLoadMore()
{
    startDetached(loadMore());
}

bool ProfileListState::wantsMore(qreal remaining) const
{
    // Overscroll below zero counts as 0. With a next page available, 299 left asks for it and 300
    // does not.
    return std::max<qreal>(0, remaining) < loadMoreExtent && m_hasMore && !m_loadingMore && m_loaded && count() > 0;
}
