/*
 * Lists the members on one side of a follow relation, with a title and empty-state texts that
 * depend on the type. The two load methods only build a fetch for the current member and type; the
 * base class runs it and keeps the rows, the error and the paging flags. Changing the type starts
 * no load, so the old rows stay until the next one.
 */
#include "features/user/follow_list_state.h"

#include "app/controller/app_controller.h"
#include "core/navigation/navigator.h"

FollowListState::FollowListState(QObject *parent) : FollowListState(new UserListModel, parent) {}

FollowListState::FollowListState(UserListModel *items, QObject *parent)
    : ProfileListState(items, parent), m_items(items)
{
    // The model is made before the base class, which connects to it, so it can be given its owner
    // only here.
    m_items->setParent(this);
}

void FollowListState::setType(const QString &type)
{
    if (type == m_type)
        return;
    m_type = type;
    Q_EMIT typeChanged();
}

QString FollowListState::titleOf(const QString &type)
{
    // Any type other than "follow" is titled as fans.
    return type == u"follow" ? QStringLiteral("关注") : QStringLiteral("粉丝");
}

QString FollowListState::emptyIcon() const
{
    return m_type == u"follow" ? QStringLiteral("person") : QStringLiteral("heart_outline");
}

QCoro::Task<> FollowListState::load()
{
    QPointer<AppController> controller = app();
    if (!controller)
        co_return;
    const qint64 uid = this->uid();
    // Type and member are copied, so a change during the request affects neither the fetch nor its
    // cursor.
    const QString type = m_type;
    std::function<QCoro::Task<QList<UserProfile>>()> fetch = [controller, type, uid]() {
        // The first page has no last row to continue from, so it passes -1 where loadMore() passes
        // a row's id.
        return controller->followList(type, uid, -1);
    };
    co_await loadFirst<UserProfile>(m_items, std::move(fetch),
                                    QStringLiteral("加载") + title() + QStringLiteral("列表失败："));
}

QCoro::Task<> FollowListState::loadMore()
{
    QPointer<AppController> controller = app();
    if (!controller)
        co_return;
    const qint64 uid = this->uid();
    const QString type = m_type;
    std::function<QCoro::Task<QList<UserProfile>>(qint64)> fetch = [controller, type, uid](qint64 cursor) {
        return controller->followList(type, uid, cursor);
    };
    co_await loadNext<UserProfile>(m_items, std::move(fetch));
}

void FollowListState::openUser(const UserProfile &user) const
{
    if (!Navigator::instance())
        return;
    Navigator::instance()->push(QStringLiteral("UserProfilePage"),
                                {{QStringLiteral("controller"), QVariant::fromValue(controller())},
                                 {QStringLiteral("userId"), user.id()}});
}
