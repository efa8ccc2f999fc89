/*
 * Carries out the actions on a content item: reactions, favorites, coins, forwarding, copying the
 * link, deleting a feed and exporting an article. They are coroutines that check their
 * preconditions, may open a sheet or dialog through m_open and wait for its answer, and report the
 * outcome as a notice. The object can be destroyed during an await, so they hold a QPointer to it
 * and look at that before using members again. After a reaction or favorite change, loadStatus()
 * reads the state back instead of flipping it locally. m_busy keeps reactions and favorites from
 * overlapping; m_rewarding marks a coin payment separately.
 */
#include "features/video/actions/video_actions_state.h"

#include "app/controller/app_controller.h"
#include "app/controller/pending_result.h"
#include "app/controller/qml_values.h"
#include "app/shell/dialogs.h"
#include "app/shell/notice_host.h"
#include "app/shell/share_notice.h"
#include "core/common/detached_task.h"
#include "core/config/user_preferences.h"
#include "core/navigation/navigator.h"
#include "core/network/service_config.h"
#include "core/platform/clipboard.h"
#include "core/platform/platform_registry.h"
#include "features/content/export/article_exporter.h"
#include "features/content/export/export_dialog_state.h"
#include "features/content/export/export_progress_state.h"
#include "features/content/export/image_downloader.h"
#include "features/home/records/favorite_folder.h"
#include "features/home/records/reaction_action.h"

#include <QCoroSignal>

#include <memory>

namespace {

const QString loginNotice = QStringLiteral("请先在“我的”页面登录");

void notice(const QString &text)
{
    NoticeHost::instance()->show(text);
}

QString failureText(std::exception_ptr error)
{
    return PendingResult::messageOf(error);
}

// Gives a copy, or nothing when no folder has the id. changeFavorite() uses it for the folder
// chosen and again on the reloaded list.
std::optional<FavoriteFolder> folderById(const QList<FavoriteFolder> &folders, qint64 id)
{
    for (const FavoriteFolder &folder : folders) {
        if (folder.id() == id)
            return folder;
    }
    return std::nullopt;
}

} // namespace

VideoActionsState::Opener VideoActionsState::navigatorOpener()
{
    // Name and properties are taken by value so that the coroutine frame owns them while the page
    // is open; references could dangle once the caller's statement ends.
    return [](QString name, QVariantMap properties) -> QCoro::Task<QVariant> {
        auto shown = Navigator::instance()->pushForResult(std::move(name), std::move(properties));
        co_return co_await std::move(shown);
    };
}

VideoActionsState::VideoActionsState(QObject *parent) : QObject(parent), m_open(navigatorOpener())
{
}

void VideoActionsState::setController(QObject *controller)
{
    if (controller == m_controllerObject)
        return;
    m_controllerObject = controller;
    // An object of another class leaves m_controller null: start() then does nothing and
    // ensureSignedIn() fails.
    m_controller = qobject_cast<AppController *>(controller);
    Q_EMIT controllerChanged();
}

void VideoActionsState::setPreview(const ContentPreview &preview)
{
    m_preview = preview;
    Q_EMIT itemChanged();
    Q_EMIT statusChanged();
}

void VideoActionsState::setResourceType(int type)
{
    // A negative number clears the explicit type, so -1 makes effectiveResourceType() go by the
    // preview again, while 0 is kept as a type of its own.
    m_resourceType = type < 0 ? std::nullopt : std::optional<int>(type);
    Q_EMIT itemChanged();
}

void VideoActionsState::setLinkPath(const QString &path)
{
    m_linkPath = path;
    Q_EMIT itemChanged();
}

void VideoActionsState::setArticleContent(const QVariant &content)
{
    m_articleContent = content.isNull() ? std::nullopt : std::optional<QString>(content.toString());
    Q_EMIT itemChanged();
}

void VideoActionsState::setCommentAreaId(const QVariant &id)
{
    m_commentAreaId = QmlValues::optionalId(id);
    Q_EMIT itemChanged();
}

void VideoActionsState::setQualities(const QVariantList &qualities)
{
    m_qualities = qualities;
    Q_EMIT itemChanged();
}

void VideoActionsState::setSelectedQuality(const QVariant &quality)
{
    m_selectedQuality = quality;
    Q_EMIT itemChanged();
}

int VideoActionsState::effectiveResourceType() const
{
    // An explicit type wins over the preview. Without one the answer is video or article, so an
    // item of the feed type needs its type set.
    if (m_resourceType)
        return *m_resourceType;
    return m_preview.isVideo() ? ContentPreview::videoType : ContentPreview::articleType;
}

bool VideoActionsState::canReward() const
{
    const int type = effectiveResourceType();
    return type == ContentPreview::articleType || type == ContentPreview::videoType;
}

QString VideoActionsState::linkPath() const
{
    if (!m_linkPath.isEmpty())
        return m_linkPath;
    return m_preview.isVideo() ? QStringLiteral("video") : QStringLiteral("article");
}

QString VideoActionsState::articleLink() const
{
    // With the path "video" and the item id "7" this gives the base followed by "video/7". No
    // slash is put between base and path, so one of the two has to bring it.
    return ServiceConfig::current().mobileWebBase + linkPath() + u'/' + itemId();
}

bool VideoActionsState::canExportArticle() const
{
    return !m_preview.isVideo() && m_articleContent && !m_articleContent->trimmed().isEmpty();
}

void VideoActionsState::start()
{
    // A row made before its item is known starts once it has both.
    if (m_started || !m_controller || m_preview.id() == 0)
        return;
    // Set before the load begins, so a repeated start() does not ask again.
    m_started = true;
    startDetached(loadStatus());
    m_showDislike = UserPreferences::loadShowDislike();
    Q_EMIT showDislikeChanged();
}

QStringList VideoActionsState::moreItems() const
{
    // These keys are also what runMoreItem() accepts, so a new entry needs a branch there as well.
    // An article with text that is no feed gets forward, export_article, copy, refresh, in that
    // order.
    QStringList items{QStringLiteral("forward")};
    if (canExportArticle())
        items.append(QStringLiteral("export_article"));
    items.append({QStringLiteral("copy"), QStringLiteral("refresh")});
    if (isFeed())
        items.append(QStringLiteral("delete"));
    return items;
}

void VideoActionsState::startAction(QCoro::Task<> task)
{
    startDetached(std::move(task));
}

bool VideoActionsState::ensureSignedIn() const
{
    // A missing controller counts as signed out, so after a true result a caller may use
    // m_controller without a check of its own until its next await.
    if (m_controller && m_controller->session())
        return true;
    notice(loginNotice);
    return false;
}

void VideoActionsState::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void VideoActionsState::setRewarding(bool rewarding)
{
    if (rewarding == m_rewarding)
        return;
    // Shares busyChanged with m_busy, so a listener cannot tell from the signal which of the two
    // flags moved.
    m_rewarding = rewarding;
    Q_EMIT busyChanged();
}

QCoro::Task<> VideoActionsState::loadStatus()
{
    QPointer<VideoActionsState> self(this);
    QPointer<AppController> controller = m_controller;
    if (!controller || !controller->session())
        co_return;
    // Read before the first await, so both requests name the same item even if the preview is
    // replaced meanwhile.
    const qint64 id = m_preview.id();
    const int type = effectiveResourceType();
    try {
        // Both asked together, applied together.
        auto status = controller->reactionStatus(id, type);
        auto favorite = controller->isFavorite(id, type);
        const ResourceReactionStatus reaction = co_await std::move(status);
        const bool favorited = co_await std::move(favorite);
        if (!self)
            co_return;
        // Written only once both answers are in. If either request throws, the empty catch keeps
        // the last known state and shows no notice.
        m_status = reaction;
        m_favorited = favorited;
        Q_EMIT statusChanged();
    } catch (...) {
    }
}

QCoro::Task<> VideoActionsState::react(bool dislike)
{
    QPointer<VideoActionsState> self(this);
    if (!ensureSignedIn() || m_busy)
        co_return;
    QPointer<AppController> controller = m_controller;
    // Tapping the active reaction cancels it, otherwise the tapped one is sent. A like on a
    // disliked item therefore sends like directly, with no cancel before it.
    const bool wasActive = dislike ? disliked() : liked();
    const ReactionAction action =
        wasActive ? ReactionAction::cancel : (dislike ? ReactionAction::dislike : ReactionAction::like);
    setBusy(true);
    try {
        // The re-read that follows swallows its own failures, so a reaction that went through is
        // not reported as failed because its status could not be loaded.
        co_await controller->setReaction(action, m_preview.id(), effectiveResourceType());
        if (self)
            co_await loadStatus();
    } catch (...) {
        if (self)
            notice(QStringLiteral("操作失败：") + failureText(std::current_exception()));
    }
    // Reached after success and failure alike, since the catch does not return. With the flag left
    // set, later reactions and favorite changes would be ignored.
    if (self)
        setBusy(false);
}

QCoro::Task<> VideoActionsState::changeFavorite()
{
    QPointer<VideoActionsState> self(this);
    if (!ensureSignedIn() || m_busy)
        co_return;
    QPointer<AppController> controller = m_controller;
    setBusy(true);
    // Fixed before the awaits: loadStatus() rewrites m_favorited further down, and the notice must
    // still know which direction was asked for.
    const bool removing = m_favorited;
    try {
        co_await controller->loadFavoriteFolders();
        if (!self || !controller)
            co_return;
        // A copy from before the change. It resolves the chosen id and supplies the old count for
        // the comparison after the reload.
        const QList<FavoriteFolder> folders = controller->favoriteFolders();
        if (folders.isEmpty()) {
            notice(removing ? QStringLiteral("没有可移出的收藏夹") : QStringLiteral("请先在“我的收藏”创建收藏夹"));
            setBusy(false);
            co_return;
        }
        QVariantList shown;
        for (const FavoriteFolder &folder : folders)
            shown.append(QVariant::fromValue(folder));
        QVariantMap sheet;
        sheet.insert(QStringLiteral("removing"), removing);
        sheet.insert(QStringLiteral("folders"), shown);
        const QVariant chosen = co_await m_open(folderSheetName, sheet);
        if (!self || !controller)
            co_return;
        // The sheet answers with a folder id. An answer without an id, or an id that is not in the
        // list, gives no folder and ends the action with the busy flag released.
        const std::optional<qint64> chosenId = QmlValues::optionalId(chosen);
        const std::optional<FavoriteFolder> folder = chosenId ? folderById(folders, *chosenId) : std::nullopt;
        if (!folder) {
            setBusy(false);
            co_return;
        }
        if (removing)
            co_await controller->removeFavorite(folder->id(), m_preview.id(), effectiveResourceType());
        else
            co_await controller->addFavorite(folder->id(), m_preview.id(), effectiveResourceType());
        if (!self || !controller)
            co_return;
        co_await loadStatus();
        if (!self || !controller)
            co_return;
        // Loaded a second time because the counts in the copied list date from before the change.
        co_await controller->loadFavoriteFolders();
        if (!self || !controller)
            co_return;
        if (!removing) {
            notice(QStringLiteral("已收藏到「") + folder->name() + QStringLiteral("」"));
        } else {
            // The folders cannot say which of them held the item: the re-read decides what the notice claims.
            const std::optional<FavoriteFolder> after = folderById(controller->favoriteFolders(), folder->id());
            // A count going from 5 to 4 shows that the folder let go of an item. The content may
            // sit in several folders, so m_favorited can stay true after a real removal, and the
            // count settles that case. A folder no longer in the list proves nothing here and
            // leaves the decision to m_favorited.
            const bool fell = after && after->count() < folder->count();
            if (!m_favorited || fell)
                notice(QStringLiteral("已从「") + folder->name() + QStringLiteral("」取消收藏"));
            else
                notice(QStringLiteral("「") + folder->name() + QStringLiteral("」中没有此内容"));
        }
    } catch (...) {
        if (!self)
            co_return;
        notice((m_favorited ? QStringLiteral("取消收藏失败：") : QStringLiteral("收藏失败："))
               + failureText(std::current_exception()));
    }
    if (self)
        setBusy(false);
}

QCoro::Task<> VideoActionsState::giveCoins()
{
    QPointer<VideoActionsState> self(this);
    // The type is checked first, so an item that takes no coins ends here without a login notice.
    if (!canReward() || !ensureSignedIn() || m_rewarding)
        co_return;
    QPointer<AppController> controller = m_controller;
    const QVariant chosen = co_await m_open(coinSheetName, QVariantMap());
    if (!self || !controller || !chosen.isValid() || !chosen.canConvert<int>())
        co_return;
    const int coins = chosen.toInt();
    // Zero and negative numbers stop here, so the controller is only asked for a positive number
    // of coins.
    if (coins <= 0)
        co_return;
    // Set after the sheet has answered, so the flag covers the payment and not the time spent
    // choosing.
    setRewarding(true);
    try {
        // A message from the controller is shown as it is; the fixed text stands in when it is
        // empty.
        const QString message = co_await controller->reward(m_preview.id(), effectiveResourceType(), coins);
        if (self)
            notice(message.isEmpty() ? QStringLiteral("投币成功") : message);
    } catch (...) {
        if (self)
            notice(QStringLiteral("投币失败：") + failureText(std::current_exception()));
    }
    if (self)
        setRewarding(false);
}

QCoro::Task<> VideoActionsState::more()
{
    QPointer<VideoActionsState> self(this);
    QVariantMap sheet;
    sheet.insert(QStringLiteral("items"), moreItems());
    const QVariant chosen = co_await m_open(moreSheetName, sheet);
    // The type is checked strictly because toString() would also turn a number into text, and only
    // a string can be a key.
    if (!self || chosen.typeId() != QMetaType::QString)
        co_return;
    co_await runMoreItem(chosen.toString());
}

QCoro::Task<> VideoActionsState::runMoreItem(QString key)
{
    // The list is built anew, as the item may have changed while the sheet was open. The key
    // export_article, for example, is refused once the article text is gone.
    if (!moreItems().contains(key))
        co_return;
    if (key == u"forward")
        co_await forwardToFeed();
    else if (key == u"copy")
        co_await copyLink();
    else if (key == u"refresh")
        co_await loadStatus();
    else if (key == u"delete")
        co_await confirmDeleteFeed();
    else if (key == u"export_article")
        co_await showExportDialog();
}

QCoro::Task<> VideoActionsState::forwardToFeed()
{
    QPointer<VideoActionsState> self(this);
    if (!ensureSignedIn())
        co_return;
    QPointer<AppController> controller = m_controller;
    const int type = effectiveResourceType();
    // A feed has no title: its text stands for it.
    const QString title = type == ContentPreview::feedType ? m_preview.summary() : m_preview.title();
    QVariantMap page;
    page.insert(QStringLiteral("controller"), QVariant::fromValue(m_controllerObject.data()));
    page.insert(QStringLiteral("resourceId"), m_preview.id());
    page.insert(QStringLiteral("resourceType"), type);
    page.insert(QStringLiteral("title"), title);
    page.insert(QStringLiteral("cover"), m_preview.cover());
    const QVariant forwarded = co_await m_open(QStringLiteral("FeedForwardPage"), page);
    if (!self)
        co_return;
    // Only a real boolean true counts as forwarded. The feed list is then reloaded detached, since
    // nothing here depends on its result.
    if (controller && forwarded.typeId() == QMetaType::Bool && forwarded.toBool())
        startDetached(controller->loadFeeds());
}

QCoro::Task<> VideoActionsState::copyLink()
{
    QPointer<VideoActionsState> self(this);
    auto *clipboard = PlatformRegistry::service<Clipboard>(Clipboard::serviceName());
    if (!clipboard)
        co_return;
    try {
        // The link is built before the wait, so the copy needs nothing from the row afterwards;
        // only the notices depend on it still being there.
        co_await clipboard->setText(articleLink());
    } catch (...) {
        if (self)
            notice(QStringLiteral("复制失败：") + failureText(std::current_exception()));
        co_return;
    }
    if (self)
        notice(QStringLiteral("链接已复制"));
}

QCoro::Task<> VideoActionsState::confirmDeleteFeed()
{
    QPointer<VideoActionsState> self(this);
    ConfirmRequest request;
    request.title = QStringLiteral("删除动态");
    request.message = QStringLiteral("删除后无法恢复，确定删除这条动态吗？");
    request.confirmText = QStringLiteral("删除");
    request.cancelText = QStringLiteral("取消");
    request.destructive = true;
    const QVariant answer = co_await m_open(Dialogs::confirmName, request.toMap());
    // Fetched after the answer, so a controller replaced while the dialog was open is the one that
    // gets the request.
    QPointer<AppController> controller = m_controller;
    if (!self || !controller || answer.typeId() != QMetaType::Bool || !answer.toBool())
        co_return;
    try {
        co_await controller->deleteFeed(m_preview.id());
    } catch (...) {
        if (self)
            notice(QStringLiteral("删除失败：") + failureText(std::current_exception()));
        co_return;
    }
    if (!self)
        co_return;
    // A failed deletion has returned above, so the page is left only when the feed is gone.
    notice(QStringLiteral("动态已删除"));
    Navigator::instance()->pop();
}

QCoro::Task<> VideoActionsState::showExportDialog()
{
    QPointer<VideoActionsState> self(this);
    // runExport() would take a missing text as an empty string and go on, so an empty article has
    // to be stopped here.
    if (!m_articleContent || m_articleContent->trimmed().isEmpty()) {
        notice(QStringLiteral("文章内容为空，无法导出"));
        co_return;
    }
    QVariantMap dialog;
    dialog.insert(QStringLiteral("controller"), QVariant::fromValue(m_controllerObject.data()));
    dialog.insert(QStringLiteral("commentAreaId"), commentAreaId());
    const QVariant chosen = co_await m_open(exportDialogName, dialog);
    if (!self || !chosen.canConvert<ExportDialogResult>())
        co_return;
    const ExportDialogResult result = chosen.value<ExportDialogResult>();
    co_await runExport(result.options, result.comments);
}

// Raises the progress dialog, waits until it is shown or closed, exports, closes the dialog, and
// then reports or shares. Options and comments are taken by value so that they stay valid in the
// coroutine frame across these waits.
QCoro::Task<> VideoActionsState::runExport(ArticleExportOptions options, QList<ArticleExportComment> comments)
{
    QPointer<VideoActionsState> self(this);
    // Both live in the coroutine frame for the whole run. The downloader is declared first and so
    // is destroyed after the exporter that was built on it.
    ImageDownloader downloader;
    ArticleExporter exporter(downloader);
    // Collected before the first await, so a preview or text replaced during the run does not get
    // mixed into the export.
    ArticleExportData data{m_preview.title(), m_preview.authorName(), m_articleContent.value_or(QString()),
                           articleLink()};
    const QString title = options.format == ArticleExportFormat::markdown ? QStringLiteral("正在导出 Markdown…")
                                                                          : QStringLiteral("正在生成图片…");
    // The run owns its progress; the dialog only points at it and may close (a pop to the root) before the end.
    std::unique_ptr<ExportProgressState, void (*)(ExportProgressState *)> run(
        new ExportProgressState(title), [](ExportProgressState *state) { state->deleteLater(); });
    // For code that can outlive run: the detached coroutine and the progress callback find null
    // here instead of a deleted object.
    QPointer<ExportProgressState> progress(run.get());
    // Shared because the detached coroutine clears it when the dialog closes and the guard reads
    // it, and either may be the last to hold it.
    auto progressOpen = std::make_shared<bool>(true);
    QVariantMap dialog;
    dialog.insert(QStringLiteral("run"), QVariant::fromValue(static_cast<QObject *>(run.get())));
    // The lambda captures nothing and gets all it needs as parameters. Parameters are moved into
    // the coroutine frame, whereas captures would die with the temporary lambda at the end of this
    // statement, while the coroutine still waits.
    startDetached([](QCoro::Task<QVariant> shown, std::shared_ptr<bool> open,
                     QPointer<ExportProgressState> progress) -> QCoro::Task<> {
        co_await std::move(shown);
        *open = false;
        // A dialog that closed before it had risen holds the run up no longer.
        if (progress)
            progress->markShown();
    }(m_open(exportProgressName, dialog), progressOpen, progress));
    // Painting the long image holds the event loop, and the dialogs' transitions stand still meanwhile: the
    // export dialog would stay half faded out under a see-through progress dialog for the whole run.
    if (!progress->shown())
        co_await qCoro(progress.data(), &ExportProgressState::shownChanged);

    // Closes the dialog on every way out, an exception that is no export failure included. Also once the row
    // is gone: a modal dialog left open would hold the whole window.
    struct CloseGuard
    {
        CloseGuard(QPointer<ExportProgressState> shown, std::shared_ptr<bool> isOpen)
            : progress(std::move(shown)), open(std::move(isOpen))
        {
        }
        // A copied guard would run the destructor twice and could call finish() a second time.
        CloseGuard(const CloseGuard &) = delete;
        CloseGuard &operator=(const CloseGuard &) = delete;
        QPointer<ExportProgressState> progress;
        std::shared_ptr<bool> open;
        ~CloseGuard()
        {
            if (progress && *open)
                progress->finish();
        }
    };
    // Held in an optional so that reset() can close the dialog before the share question comes up,
    // while an earlier exit still closes it through the destructor.
    std::optional<CloseGuard> guard;
    guard.emplace(progress, progressOpen);

    QList<ExportResult> results;
    QString message;
    // The outcome is kept in message and shown only after the progress dialog is closed; an empty
    // message means success. The specific handlers stand before std::exception, which would
    // otherwise catch whatever derives from it.
    try {
        auto task = exporter.exportArticle(std::move(data), options, run->cancellation(), std::move(comments),
                                           [progress](const QString &text) {
                                               if (progress)
                                                   progress->report(text);
                                           });
        results = co_await std::move(task);
    } catch (const ExportCancelledException &) {
        message = QStringLiteral("已取消导出");
    } catch (const ArticleExportException &error) {
        message = QStringLiteral("导出失败：") + error.message();
    } catch (const std::exception &) {
        message = QStringLiteral("导出失败，请稍后重试");
    }
    // The guard goes first because it calls finish() on the state that run owns. The deleter of
    // run only schedules the deletion, so the object stays valid until the event loop gets to it.
    guard.reset();
    run.reset();
    if (!self)
        co_return;
    if (!message.isEmpty()) {
        notice(message);
        co_return;
    }
    const bool share = co_await confirmShare(results);
    if (!self)
        co_return;
    // Summed over all files: results with 0 and 3 failed pictures give 3, and anything above 0
    // selects the partial text.
    int failed = 0;
    for (const ExportResult &result : std::as_const(results))
        failed += result.failedImageCount();
    const QString partial = QStringLiteral("文章已导出，但部分图片下载失败");
    if (!share) {
        notice(failed == 0 ? QStringLiteral("导出成功，文件已保存到本地") : partial);
        co_return;
    }
    ShareService::Delivery delivery = ShareService::Delivery::Nothing;
    try {
        delivery = co_await ArticleExporter::share(results);
    } catch (...) {
        // The files are already saved when sharing fails, so the notice names the first path
        // instead of reporting an error.
        if (self)
            notice(QStringLiteral("导出成功：") + (results.isEmpty() ? QString() : results.first().path()));
        co_return;
    }
    // Lost pictures outweigh where the files went, as they do after a sheet.
    if (self)
        notice(failed == 0 ? ShareNotice::after(delivery, QStringLiteral("导出成功，已打开分享面板")) : partial);
}

QCoro::Task<bool> VideoActionsState::confirmShare(QList<ExportResult> results)
{
    QStringList paths;
    for (const ExportResult &result : std::as_const(results))
        paths.append(result.path());
    ConfirmRequest request;
    request.title = QStringLiteral("导出完成");
    request.message = QStringLiteral("文章已保存到本地，是否分享？");
    request.detail = paths.join(u'\n');
    request.confirmText = QStringLiteral("分享");
    request.cancelText = QStringLiteral("不分享");
    const QVariant answer = co_await m_open(Dialogs::confirmName, request.toMap());
    // Anything other than a boolean true counts as not sharing, so an answer of another type
    // leaves the files just saved.
    co_return answer.typeId() == QMetaType::Bool && answer.toBool();
}
