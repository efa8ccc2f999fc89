/*
 * Holds the choices made in the export dialog, gathers the article's comments while the box is
 * ticked, and hands both over in one signal when the user confirms. Ticking the box clears the
 * last collection and starts a coroutine whose outcome feeds the subtitle and the final result.
 * The comment area id is read at that moment, so it has to be set before the box is ticked. After
 * a wait the code checks that the object still exists before it touches a member.
 */
#include "features/content/export/export_dialog_state.h"

#include "app/controller/app_controller.h"
#include "app/controller/qml_values.h"
#include "app/shell/dialogs.h"
#include "core/common/detached_task.h"
#include "features/content/export/comment_collector.h"

#include <algorithm>
#include <cmath>

namespace {

QCoro::Task<bool> askWithDialogs(QVariantMap request)
{
    auto answer = Dialogs::confirm(ConfirmRequest::fromMap(request));
    co_return co_await std::move(answer);
}

} // namespace

ExportDialogState::ExportDialogState(QObject *parent) : QObject(parent), m_confirm(askWithDialogs)
{
}

void ExportDialogState::setController(QObject *controller)
{
    if (controller == m_controllerObject)
        return;
    // Both pointers are kept: the plain one answers the property and the repeat check, the cast
    // one serves the loading. An object of another type casts to null, and loading then ends as
    // failed.
    m_controllerObject = controller;
    m_controller = qobject_cast<AppController *>(controller);
    Q_EMIT controllerChanged();
}

void ExportDialogState::setCommentAreaId(const QVariant &id)
{
    m_commentAreaId = QmlValues::optionalId(id);
    Q_EMIT controllerChanged();
}

QString ExportDialogState::format() const
{
    return m_format == ArticleExportFormat::markdown ? QStringLiteral("markdown") : QStringLiteral("image");
}

void ExportDialogState::setFormat(const QString &format)
{
    // Any text other than "markdown" selects the image format.
    const ArticleExportFormat chosen =
        format == u"markdown" ? ArticleExportFormat::markdown : ArticleExportFormat::image;
    if (chosen == m_format)
        return;
    m_format = chosen;
    Q_EMIT changed();
}

void ExportDialogState::setIncludeFooter(bool include)
{
    if (include == m_includeFooter)
        return;
    m_includeFooter = include;
    Q_EMIT changed();
}

void ExportDialogState::setContentScale(double scale)
{
    // The slider's steps are tenths; a drag may land between them.
    const double stepped = std::clamp(std::round(scale * 10.0) / 10.0, 0.5, 2.0);
    // Compared after rounding, so a drag within one step emits nothing: 1.26 and 1.31 both become
    // 1.3, and 2.4 is held at 2.0.
    if (qFuzzyCompare(stepped, m_contentScale))
        return;
    m_contentScale = stepped;
    Q_EMIT changed();
}

int ExportDialogState::countAll(const QList<ArticleExportComment> &comments)
{
    int count = 0;
    // A comment with three replies and one with none give (1 + 3) + (1 + 0) = 5.
    for (const ArticleExportComment &comment : comments)
        count += 1 + int(comment.replies.size());
    return count;
}

QString ExportDialogState::commentSubtitle() const
{
    if (m_loadingComments)
        return QStringLiteral("正在获取评论…");
    if (m_commentsFailed)
        return QStringLiteral("获取评论失败，导出时可不包含评论");
    return QStringLiteral("包含评论数量：%1 条").arg(m_comments ? countAll(*m_comments) : 0);
}

QString ExportDialogState::scaleText() const
{
    return QStringLiteral("×") + QString::number(m_contentScale, 'f', 1);
}

void ExportDialogState::toggleComments(bool include)
{
    // Raised on every call, also when the box is cleared, so a collection still under way finds
    // its number outdated and leaves the new state alone.
    ++m_generation;
    m_includeComments = include;
    m_comments.reset();
    m_loadingComments = false;
    m_commentsFailed = false;
    // Without a comment area there is nothing to fetch: the list is present but empty, which
    // counts as loaded with 0 comments.
    if (include && !m_commentAreaId)
        m_comments = QList<ArticleExportComment>();
    else if (include)
        m_loadingComments = true;
    Q_EMIT changed();
    // Started last, once the flags are set and announced, because the coroutine may run at once
    // and compares itself with this state.
    if (m_loadingComments)
        startDetached(loadComments(*m_commentAreaId));
}

QCoro::Task<> ExportDialogState::loadComments(qint64 areaId)
{
    QPointer<ExportDialogState> self(this);
    // Taken before the first wait; read later it would match whatever toggle came in between.
    const quint64 generation = m_generation;
    QPointer<AppController> controller = m_controller;
    std::optional<QList<ArticleExportComment>> collected;
    try {
        // The throw lands in the catch below, so a missing controller and a failed collection both
        // leave the optional empty and end as a failure.
        if (!controller)
            throw KelvuError(QStringLiteral("评论加载已中断"));
        auto collection = ArticleCommentCollector::collect(areaId, *controller);
        collected = co_await std::move(collection);
    } catch (...) {
    }
    // The object is tested first, since the other two conditions read its members.
    if (!self || generation != m_generation || !m_includeComments)
        co_return;
    m_loadingComments = false;
    if (collected)
        m_comments = std::move(collected);
    else
        m_commentsFailed = true;
    Q_EMIT changed();
}

void ExportDialogState::submit()
{
    startDetached(submitChoices());
}

QCoro::Task<> ExportDialogState::submitChoices()
{
    QPointer<ExportDialogState> self(this);
    // Confirming while comments are still loading does nothing; the dialog stays open.
    if (m_loadingComments)
        co_return;
    bool includeComments = m_includeComments;
    // Copied before the question is asked, so a toggle made while it is open cannot change what
    // this submission carries.
    QList<ArticleExportComment> comments = m_comments.value_or(QList<ArticleExportComment>());
    if (includeComments && m_commentsFailed) {
        ConfirmRequest request;
        request.title = QStringLiteral("获取评论失败");
        request.message = QStringLiteral("无法获取评论，是否仍然导出文章？");
        request.confirmText = QStringLiteral("继续导出");
        request.cancelText = QStringLiteral("取消");
        const bool goOn = co_await m_confirm(request.toMap());
        if (!self || !goOn)
            co_return;
        // Going on after a failure exports as if the box were clear, so the options and the list
        // agree.
        includeComments = false;
        comments.clear();
    }
    ExportDialogResult result;
    result.options.format = m_format;
    result.options.includeComments = includeComments;
    result.options.includeFooter = m_includeFooter;
    result.options.contentScale = m_contentScale;
    result.comments = std::move(comments);
    Q_EMIT submitted(QVariant::fromValue(result));
}
