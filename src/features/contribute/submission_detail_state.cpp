/*
 * Loads one submission for its page and runs the page's delete and edit actions. request() makes a
 * new SubmissionDetailRequest the current one, fetch() fills it through finish(), and the getters
 * read only the current request, so a late answer to a replaced one never shows. The setters store
 * and signal but load nothing; start() or startReload() uses the controller and id set by then.
 * The start methods run the coroutines detached, and these hold guarded pointers because the page
 * can go away while they wait.
 */
#include "features/contribute/submission_detail_state.h"

#include "app/controller/app_controller.h"
#include "app/controller/pending_result.h"
#include "app/shell/dialogs.h"
#include "app/shell/notice_host.h"
#include "core/common/detached_task.h"
#include "core/common/id_text.h"
#include "core/common/kelvu_error.h"
#include "core/navigation/navigator.h"
#include "features/feed/own_page.h"
#include "shared_ui/safe_address.h"

#include <QCoroSignal>
#include <QVariantMap>

// A missing detail means failure, with the reason in the error. The fields are set before the
// signal, so that whoever it wakes finds the result in place.
void SubmissionDetailRequest::finish(std::optional<SubmissionDetail> detail, QString error)
{
    m_detail = std::move(detail);
    m_error = std::move(error);
    m_done = true;
    Q_EMIT finished();
}

QCoro::Task<> SubmissionDetailRequest::wait()
{
    // finished() is sent once per result. Waiting for it after that would never resume, so a
    // finished request returns at once.
    if (m_done)
        co_return;
    co_await qCoro(this, &SubmissionDetailRequest::finished);
}

SubmissionDetailState::SubmissionDetailState(QObject *parent) : QObject(parent) {}

void SubmissionDetailState::setController(QObject *controller)
{
    if (controller == m_controllerObject)
        return;
    m_controllerObject = controller;
    // Null when the object is of another type; fetch() then reports an error. The plain object is
    // kept as well, to be handed on to other pages.
    m_controller = qobject_cast<AppController *>(controller);
    Q_EMIT controllerChanged();
}

void SubmissionDetailState::setSubmissionId(const QVariant &id)
{
    // An id that cannot be read becomes 0, which edit() relies on.
    const qint64 submissionId = idFromValue(id).value_or(0);
    if (submissionId == m_submissionId)
        return;
    m_submissionId = submissionId;
    // The controller, the id and the type share this one change signal.
    Q_EMIT controllerChanged();
}

void SubmissionDetailState::setType(int type)
{
    if (type == m_type)
        return;
    m_type = type;
    Q_EMIT controllerChanged();
}

const SubmissionDetail *SubmissionDetailState::detail() const
{
    // Points into the current request and is valid only until that is replaced, so it must not be
    // kept across a co_await.
    return m_request && m_request->detail() ? &*m_request->detail() : nullptr;
}

QString SubmissionDetailState::error() const
{
    // Empty while loading and after success; only a finished request without a detail gives a
    // text.
    return m_request && m_request->done() && !m_request->detail() ? QStringLiteral("加载失败：") + m_request->error()
                                                                  : QString();
}

QString SubmissionDetailState::statusLabel() const
{
    return detail() ? detail()->statusLabel() : QString();
}

QString SubmissionDetailState::resourceText() const
{
    return detail() && detail()->resourceId() ? QStringLiteral("资源 ID %1").arg(*detail()->resourceId()) : QString();
}

QString SubmissionDetailState::shownTitle() const
{
    if (!detail())
        return {};
    return detail()->title().isEmpty() ? QStringLiteral("未命名投稿") : detail()->title();
}

QStringList SubmissionDetailState::tags() const
{
    return detail() ? detail()->tags() : QStringList();
}

QString SubmissionDetailState::cover() const
{
    return detail() ? SafeAddress::http(detail()->cover()).toString() : QString();
}

QString SubmissionDetailState::summary() const
{
    if (!detail())
        return {};
    return detail()->summary().isEmpty() ? QStringLiteral("（暂无简介内容）") : detail()->summary();
}

// Works on its arguments alone and reads no member, so the page may close while the answer is on
// its way.
QCoro::Task<> SubmissionDetailState::fetch(QPointer<AppController> controller, qint64 id,
                                           QPointer<SubmissionDetailRequest> into)
{
    std::optional<SubmissionDetail> detail;
    QString error;
    try {
        // Thrown inside the try, so a closed page ends like a failed load and the request is still
        // finished.
        if (!controller)
            throw KelvuError(QStringLiteral("页面已关闭"));
        detail = co_await controller->submissionDetail(id);
    } catch (...) {
        error = PendingResult::messageOf(std::current_exception());
    }
    // The request may have been replaced and deleted in the meantime; its answer is then dropped.
    if (into)
        into->finish(std::move(detail), std::move(error));
}

SubmissionDetailRequest *SubmissionDetailState::request()
{
    // Deleted later, not at once, since the old request may still be sending its signal or have a
    // coroutine waiting on it.
    if (m_request)
        m_request->deleteLater();
    auto *request = new SubmissionDetailRequest(this);
    m_request = request;
    // Connected before the fetch starts: without a controller, fetch() can finish without ever
    // suspending. The comparison keeps a replaced request from signalling a change.
    connect(request, &SubmissionDetailRequest::finished, this, [this, request] {
        if (request == m_request)
            Q_EMIT changed();
    });
    // Tells the page that the old detail is gone and loading has begun.
    Q_EMIT changed();
    startDetached(fetch(m_controller, m_submissionId, QPointer<SubmissionDetailRequest>(request)));
    return request;
}

QCoro::Task<> SubmissionDetailState::reload()
{
    QPointer<SubmissionDetailRequest> shown = request();
    if (shown)
        co_await shown->wait();
}

// Waits for the load, asks for confirmation, deletes and then closes the page. Without a loaded
// detail it ends before asking, as the question needs the title. A failed deletion shows a notice
// and leaves the page open.
QCoro::Task<> SubmissionDetailState::deleteSubmission()
{
    QPointer<SubmissionDetailState> self(this);
    QPointer<SubmissionDetailRequest> shown = m_request;
    if (!shown)
        co_return;
    co_await shown->wait();
    if (!self || !shown || !shown->detail())
        co_return;
    ConfirmRequest question;
    question.title = QStringLiteral("删除投稿");
    question.message =
        QStringLiteral("确定删除投稿「") + shown->detail()->title() + QStringLiteral("」吗？删除后无法恢复。");
    question.confirmText = QStringLiteral("删除");
    question.destructive = true;
    const bool confirmed = co_await Dialogs::confirm(std::move(question));
    QPointer<AppController> controller = m_controller;
    if (!self || !confirmed || !controller)
        co_return;
    try {
        co_await controller->deleteSubmission(m_submissionId, m_type);
    } catch (...) {
        const QString message = PendingResult::messageOf(std::current_exception());
        if (self)
            NoticeHost::instance()->show(QStringLiteral("删除失败：") + message);
        co_return;
    }
    if (self)
        popOwnPage(this, true);
}

QCoro::Task<> SubmissionDetailState::edit()
{
    QPointer<SubmissionDetailState> self(this);
    QVariantMap arguments{{QStringLiteral("controller"), QVariant::fromValue<QObject *>(m_controllerObject)},
                          {QStringLiteral("type"), m_type},
                          // 0 for an id this page could not read: the editor refuses it, where one handed no id
                          // would create a new submission.
                          {QStringLiteral("submissionId"), m_submissionId}};
    const QVariant answer =
        co_await Navigator::instance()->pushForResult(QStringLiteral("SubmissionEditorPage"), std::move(arguments));
    // Only a Boolean true from the editor leads on; any other answer, including none, leaves the
    // page as it was.
    if (!self || answer.typeId() != QMetaType::Bool || !answer.toBool())
        co_return;
    co_await reload();
    // If the reload failed there is no detail, and the page stays open to show the error.
    if (self && detail())
        popOwnPage(this, true);
}

void SubmissionDetailState::start()
{
    // Only the first call loads; later loads go through startReload().
    if (m_started)
        return;
    m_started = true;
    request();
}

void SubmissionDetailState::startReload()
{
    startDetached(reload());
}

void SubmissionDetailState::startDelete()
{
    startDetached(deleteSubmission());
}

void SubmissionDetailState::startEdit()
{
    startDetached(edit());
}

void SubmissionDetailState::openTag(const QString &tag)
{
    Navigator::instance()->push(QStringLiteral("TagArticlesPage"),
                                {{QStringLiteral("controller"), QVariant::fromValue<QObject *>(m_controllerObject)},
                                 {QStringLiteral("tag"), tag}});
}
