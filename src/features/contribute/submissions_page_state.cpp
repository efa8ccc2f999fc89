/*
 * Runs a paged list and the actions on its rows as coroutines, which the invokable methods start
 * and which resume on a state that may have changed while they waited. Each loadFirstPage raises
 * m_generation and so outdates the page requests still pending; loadMore works under the current
 * generation and starts only when no load is running. Both replace the model's rows in one
 * setItems call, then emit changed. A saved edit, a change on the detail page and a finished
 * deletion all lead back to loadFirstPage.
 */
#include "features/contribute/submissions_page_state.h"

#include "app/controller/app_controller.h"
#include "app/controller/pending_result.h"
#include "app/shell/dialogs.h"
#include "app/shell/notice_host.h"
#include "core/common/detached_task.h"
#include "core/navigation/navigator.h"

#include <QSet>
#include <algorithm>
#include <QVariantMap>

namespace {

const QString detailPage = QStringLiteral("SubmissionDetailPage");
const QString editorPage = QStringLiteral("SubmissionEditorPage");

void notice(const QString &text)
{
    NoticeHost::instance()->show(text);
}

} // namespace

SubmissionsPageState::SubmissionsPageState(QObject *parent) : QObject(parent), m_items(this) {}

void SubmissionsPageState::setController(QObject *controller)
{
    if (controller == m_controllerObject)
        return;
    m_controllerObject = controller;
    // Null when the object is of another type; the loads then return at once, while
    // m_controllerObject is still what opened pages receive.
    m_controller = qobject_cast<AppController *>(controller);
    Q_EMIT controllerChanged();
}

QString SubmissionsPageState::firstPageError() const
{
    return m_firstPageError ? QStringLiteral("加载失败：") + *m_firstPageError : QString();
}

bool SubmissionsPageState::shows(qint64 submissionId) const
{
    const QList<SubmissionItem> &items = m_items.items();
    return std::any_of(items.cbegin(), items.cend(), [submissionId](const SubmissionItem &item) {
        return item.id() == submissionId;
    });
}

QCoro::Task<> SubmissionsPageState::loadFirstPage()
{
    QPointer<AppController> controller = m_controller;
    if (!controller)
        co_return;
    // Locals live in the coroutine frame and can outlast this object, so the guard must be a local
    // and be tested after each wait before a member is touched.
    QPointer<SubmissionsPageState> self(this);
    // If a refresh raises the counter from 1 to 2 while load 1 is waiting, the reply to load 1
    // finds 2 instead of 1 and is dropped.
    const int generation = ++m_generation;
    const int type = m_selectedType;
    // Kept for a refresh that fails with rows on screen: paging then continues from where it
    // stood.
    const int pageBefore = m_nextPage;
    const bool hasMoreBefore = m_hasMore;
    m_loading = true;
    // A loadMore still waiting is stale from here on and returns without clearing its flag, so it
    // is cleared for it.
    m_loadingMore = false;
    m_firstPageError.reset();
    m_loadMoreError.reset();
    m_nextPage = 1;
    m_hasMore = true;
    Q_EMIT changed();

    // The test of self comes first, since the other two read members.
    auto stale = [&] { return !self || m_generation != generation || m_selectedType != type; };
    try {
        SubmissionItemsPage page = co_await controller->submissionPage(type, 1);
        if (stale())
            co_return;
        const int before = m_items.count();
        m_items.setItems(page.items(), controller->clock().now());
        m_nextPage = 2;
        m_hasMore = page.hasMore();
        m_loading = false;
        Q_EMIT changed();
        // Totals are compared: 20 rows replaced by 20 others count as unchanged, and the last
        // reported distance is used again.
        if (m_items.count() == before)
            checkRemaining();
    } catch (...) {
        const QString message = PendingResult::messageOf(std::current_exception());
        if (stale())
            co_return;
        // With rows on screen the failure is only a passing notice and the rows stay; with an
        // empty list it becomes firstPageError, shown in their place.
        const bool shown = m_items.count() > 0;
        if (shown) {
            m_nextPage = pageBefore;
            m_hasMore = hasMoreBefore;
        } else {
            m_firstPageError = message;
        }
        m_loading = false;
        Q_EMIT changed();
        if (shown)
            notice(QStringLiteral("刷新失败：") + message);
    }
}

QCoro::Task<> SubmissionsPageState::loadMore()
{
    QPointer<AppController> controller = m_controller;
    // m_loading is true from construction, so no further page can be requested before a first page
    // has been tried.
    if (!controller || m_loading || m_loadingMore || !m_hasMore)
        co_return;
    QPointer<SubmissionsPageState> self(this);
    // Read but not raised: only a new first page outdates this request.
    const int generation = m_generation;
    const int type = m_selectedType;
    const int requested = m_nextPage;
    m_loadingMore = true;
    m_loadMoreError.reset();
    Q_EMIT changed();

    auto stale = [&] { return !self || m_generation != generation || m_selectedType != type; };
    try {
        SubmissionItemsPage page = co_await controller->submissionPage(type, requested);
        if (stale())
            co_return;
        // Rows already shown can turn up again when the pages shift between requests. With 9, 8, 7
        // shown, a page of 7, 6 appends only 6; a repeat within the page is skipped too.
        QList<SubmissionItem> items = m_items.items();
        QSet<qint64> ids;
        for (const SubmissionItem &item : items)
            ids.insert(item.id());
        const qsizetype before = items.size();
        for (const SubmissionItem &item : page.items()) {
            if (!ids.contains(item.id())) {
                ids.insert(item.id());
                items.append(item);
            }
        }
        const bool added = items.size() != before;
        m_items.setItems(std::move(items), controller->clock().now());
        // Advances even if the page held nothing new; otherwise checkRemaining would ask for the
        // same page again and again.
        m_nextPage = requested + 1;
        m_hasMore = page.hasMore();
        m_loadingMore = false;
        Q_EMIT changed();
        if (!added)
            checkRemaining();
    } catch (...) {
        const QString message = PendingResult::messageOf(std::current_exception());
        if (stale())
            co_return;
        // m_nextPage stays, so the next attempt asks for the same page. checkRemaining is not
        // called here, which keeps a lasting failure from repeating itself in a loop.
        m_loadMoreError = message;
        m_loadingMore = false;
        Q_EMIT changed();
    }
}

void SubmissionsPageState::reportRemainingExtent(double remaining)
{
    // A view pulled beyond its end may report a negative distance, which counts as being at the
    // end.
    m_remaining = std::max(0.0, remaining);
    checkRemaining();
}

void SubmissionsPageState::checkRemaining()
{
    // Without a report since the last tab change there is no distance to judge by. Repeated calls
    // need no guard here, as loadMore turns them down while a load runs or nothing is left.
    if (m_remaining && *m_remaining < loadMoreExtent && m_items.count() > 0)
        startDetached(loadMore());
}

QCoro::Task<bool> SubmissionsPageState::pushForResult(QString name, std::optional<qint64> submissionId)
{
    QVariantMap arguments{{QStringLiteral("controller"), QVariant::fromValue<QObject *>(m_controllerObject)},
                          {QStringLiteral("type"), m_selectedType}};
    // Any card's id goes as it is, one that names nothing too: the page refuses it, where the editor left
    // without one would create a new submission.
    if (submissionId)
        arguments.insert(QStringLiteral("submissionId"), *submissionId);
    const QVariant answer = co_await Navigator::instance()->pushForResult(std::move(name), std::move(arguments));
    // Only a boolean true counts as a change; a page closed without an answer reads as false.
    co_return answer.typeId() == QMetaType::Bool && answer.toBool();
}

QCoro::Task<> SubmissionsPageState::openEditor()
{
    QPointer<SubmissionsPageState> self(this);
    const bool saved = co_await pushForResult(editorPage, std::nullopt);
    if (self && saved)
        co_await loadFirstPage();
}

QCoro::Task<> SubmissionsPageState::openDetail(qint64 submissionId)
{
    QPointer<SubmissionsPageState> self(this);
    const bool changedThere = co_await pushForResult(detailPage, submissionId);
    if (self && changedThere)
        co_await loadFirstPage();
}

QCoro::Task<> SubmissionsPageState::edit(qint64 submissionId)
{
    QPointer<SubmissionsPageState> self(this);
    const bool saved = co_await pushForResult(editorPage, submissionId);
    if (self && saved)
        co_await loadFirstPage();
}

QCoro::Task<> SubmissionsPageState::confirmDelete(qint64 submissionId)
{
    QPointer<AppController> controller = m_controller;
    const QList<SubmissionItem> &items = m_items.items();
    const auto item = std::find_if(items.cbegin(), items.cend(), [submissionId](const SubmissionItem &entry) {
        return entry.id() == submissionId;
    });
    if (!controller || item == items.cend())
        co_return;
    QPointer<SubmissionsPageState> self(this);
    // Taken before the dialog opens, so the deletion names the kind the row was listed under.
    const int type = m_selectedType;
    ConfirmRequest request;
    request.title = QStringLiteral("删除投稿");
    // The title is copied into the request before the wait; item points into the model's list and
    // must not be used after it, as a reload may have replaced the rows.
    request.message = QStringLiteral("确定删除投稿「") + item->title() + QStringLiteral("」吗？删除后无法恢复。");
    request.confirmText = QStringLiteral("删除");
    request.destructive = true;
    const bool confirmed = co_await Dialogs::confirm(std::move(request));
    // The list can reload or change tabs while the dialog is open; a row that is no longer shown
    // is not deleted.
    if (!self || !confirmed || !shows(submissionId) || !controller)
        co_return;
    try {
        co_await controller->deleteSubmission(submissionId, type);
    } catch (...) {
        const QString message = PendingResult::messageOf(std::current_exception());
        if (self)
            notice(QStringLiteral("删除失败：") + message);
        co_return;
    }
    if (!self)
        co_return;
    notice(QStringLiteral("投稿已删除"));
    co_await loadFirstPage();
}

void SubmissionsPageState::start()
{
    if (m_started)
        return;
    m_started = true;
    startDetached(loadFirstPage());
}

void SubmissionsPageState::selectTab(int index)
{
    if (index == m_selectedType || (index != 0 && index != 1))
        return;
    m_selectedType = index;
    // The distance was measured on the other kind's list, so paging waits for a new report.
    m_remaining.reset();
    // Emptied before the load, so that a failure shows as firstPageError and not as a notice over
    // rows of the other kind. The empty time is never read, there being no row to label.
    m_items.setItems({}, QDateTime());
    Q_EMIT changed();
    startDetached(loadFirstPage());
}

void SubmissionsPageState::retry()
{
    startDetached(loadFirstPage());
}

PendingResult *SubmissionsPageState::startRefresh()
{
    return PendingResult::track(loadFirstPage());
}

void SubmissionsPageState::startLoadMore()
{
    startDetached(loadMore());
}

void SubmissionsPageState::startOpenEditor()
{
    startDetached(openEditor());
}

void SubmissionsPageState::startOpenDetail(qint64 submissionId)
{
    startDetached(openDetail(submissionId));
}

void SubmissionsPageState::startEdit(qint64 submissionId)
{
    startDetached(edit(submissionId));
}

void SubmissionsPageState::startConfirmDelete(qint64 submissionId)
{
    startDetached(confirmDelete(submissionId));
}
