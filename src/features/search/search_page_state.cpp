/*
 * Holds the search selection and turns each user action into a call on the controller. Actions
 * that start a search end in search(), run detached, which picks the user or the content search by
 * the current type. The select methods check the incoming number, store it, emit selectionChanged
 * and then search again, in that order, because search() reads the stored selection.
 */
#include "features/search/search_page_state.h"

#include "app/controller/app_controller.h"
#include "core/common/detached_task.h"
#include "core/common/value_converters.h"
#include "core/navigation/navigator.h"

namespace {
// The value is the plain number that the matching select method takes back.
QVariantMap option(int value, const QString &label)
{
    return {{QStringLiteral("value"), value}, {QStringLiteral("label"), label}};
}
} // namespace

SearchPageState::SearchPageState(QObject *parent) : QObject(parent) {}

void SearchPageState::setController(QObject *controller)
{
    if (controller == m_controllerObject)
        return;
    m_controllerObject = controller;
    // An object of another type gives null here: controller() still returns it, but searches and
    // loadMore() then do nothing.
    m_controller = qobject_cast<AppController *>(controller);
    Q_EMIT controllerChanged();
}

void SearchPageState::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    Q_EMIT textChanged();
}

QVariantList SearchPageState::typeOptions()
{
    return {option(allTypes, QStringLiteral("综合")), option(0, QStringLiteral("文章")),
            option(1, QStringLiteral("视频")), option(userType, QStringLiteral("用户"))};
}

QVariantList SearchPageState::fieldOptions()
{
    return {option(int(SearchField::titleAndContent), QStringLiteral("标题和内容")),
            option(int(SearchField::title), QStringLiteral("仅标题")),
            option(int(SearchField::content), QStringLiteral("仅内容"))};
}

QVariantList SearchPageState::sortOptions()
{
    return {option(int(SearchSort::relevance), QStringLiteral("综合排序")),
            option(int(SearchSort::newest), QStringLiteral("最新发布")),
            option(int(SearchSort::mostViewed), QStringLiteral("最多浏览")),
            option(int(SearchSort::mostLiked), QStringLiteral("最多点赞")),
            option(int(SearchSort::mostFavorited), QStringLiteral("最多收藏")),
            option(int(SearchSort::mostRewarded), QStringLiteral("最多打赏"))};
}

// The text is taken by value because the coroutine may outlive the caller's string. Type, field
// and sort are read before the first await, so a later change of selection does not alter a call
// already made.
QCoro::Task<> SearchPageState::search(QString text)
{
    QPointer<AppController> controller = m_controller;
    if (!controller)
        co_return;
    if (m_type == userType)
        co_await controller->searchUser(std::move(text));
    else
        co_await controller->search(std::move(text), m_field, m_sort, m_type);
}

void SearchPageState::searchText()
{
    startDetached(search(m_text));
}

void SearchPageState::submit(const QString &text)
{
    // Searches the submitted text without storing it; searchAgain() goes on using m_text.
    startDetached(search(text));
}

void SearchPageState::searchAgain()
{
    // Blank text is skipped here, whereas searchText() passes it on.
    if (!trimmedText(m_text).isEmpty())
        startDetached(search(m_text));
}

void SearchPageState::selectType(int type)
{
    // The type arrives as a bare int, so only the four offered values get through.
    if (type != allTypes && type != 0 && type != 1 && type != userType)
        return;
    m_type = type;
    // Together with the check in togglePanel() this keeps the panel closed for as long as users
    // are searched; going back to a content type does not reopen it.
    if (type == userType)
        m_panelExpanded = false;
    Q_EMIT selectionChanged();
    searchAgain();
}

void SearchPageState::selectField(int field)
{
    // The range check comes before the cast, so m_field holds only values between the two named
    // ends.
    if (field < int(SearchField::titleAndContent) || field > int(SearchField::content) || field == int(m_field))
        return;
    m_field = SearchField(field);
    Q_EMIT selectionChanged();
    searchAgain();
}

void SearchPageState::selectSort(int sort)
{
    // Same order as in selectField(): range first, then the cast, and no new search for the sort
    // already set.
    if (sort < int(SearchSort::relevance) || sort > int(SearchSort::mostRewarded) || sort == int(m_sort))
        return;
    m_sort = SearchSort(sort);
    Q_EMIT selectionChanged();
    searchAgain();
}

void SearchPageState::togglePanel()
{
    if (m_type == userType)
        return;
    m_panelExpanded = !m_panelExpanded;
    Q_EMIT selectionChanged();
}

void SearchPageState::loadMore()
{
    if (!m_controller)
        return;
    // Has to follow the same type test as search(), so that the list being extended is the one
    // shown.
    if (m_type == userType)
        startDetached(m_controller->loadMoreSearchUsers());
    else
        startDetached(m_controller->loadMoreSearch());
}

void SearchPageState::openUser(const UserProfile &user)
{
    // The page gets the object as it was set, not the cast pointer; if it has been destroyed, the
    // QPointer yields null.
    Navigator::instance()->push(QStringLiteral("UserProfilePage"),
                                {{QStringLiteral("controller"), QVariant::fromValue(m_controllerObject.data())},
                                 {QStringLiteral("userId"), user.id()}});
}
