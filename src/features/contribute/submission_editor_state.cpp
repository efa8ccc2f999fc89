/*
 * Holds the form behind the submission editor page and runs its asynchronous work: loading the
 * stored detail, uploading images and videos, and saving. The page sets controller, type and id
 * first and then calls start, which picks the defaults and launches the loads. User actions enter
 * through the start… methods, which run the matching coroutine detached, so a coroutine can
 * outlive this object and tests a guarded pointer after a wait before touching members. The busy
 * flags (saving, uploading and the like) keep these flows from overlapping. Uploaded covers and
 * video parts change the form alone; they become part of the submission when save sends it.
 */
#include "features/contribute/submission_editor_state.h"

#include "app/controller/app_controller.h"
#include "app/controller/pending_result.h"
#include "app/shell/dialogs.h"
#include "app/shell/notice_host.h"
#include "core/common/detached_task.h"
#include "core/common/id_text.h"
#include "core/common/value_converters.h"
#include "core/navigation/navigator.h"
#include "core/network/service_config.h"
#include "core/platform/platform_registry.h"
#include "features/content/rich_content_normalizer.h"
#include "features/feed/own_page.h"
#include "shared_ui/safe_address.h"

#include <QFileInfo>
#include <cmath>

namespace {

void notice(const QString &text)
{
    NoticeHost::instance()->show(text);
}

// Throws instead of returning null, so a platform without a file picker ends in the callers' catch
// blocks and is reported like a failed upload.
FileSelector *fileSelector()
{
    auto *selector = PlatformRegistry::service<FileSelector>(FileSelector::serviceName());
    if (!selector)
        throw FileSelectorError(QStringLiteral("无法打开文件选择"));
    return selector;
}

} // namespace

SubmissionEditorState::SubmissionEditorState(QObject *parent) : QObject(parent)
{
    m_uploadSettings.origin = ServiceConfig::current().uploadOrigin;
    m_progressTimer.setSingleShot(true);
    m_progressTimer.setInterval(std::chrono::milliseconds(100));
    // The upload callback stores the raw fraction and starts this timer only when it is idle, so
    // the page hears at most once per interval. With callbacks at 0, 30 and 60 ms, one signal goes
    // out at 100 ms and carries the value from 60 ms. Restarting the timer on each callback would
    // hold the signal back for as long as callbacks kept coming.
    connect(&m_progressTimer, &QTimer::timeout, this, [this] {
        if (m_reportedProgress == m_uploadProgress)
            return;
        m_reportedProgress = m_uploadProgress;
        Q_EMIT progressChanged();
    });
    m_coverSettle.setSingleShot(true);
    m_coverSettle.setInterval(std::chrono::milliseconds(600));
    connect(&m_coverSettle, &QTimer::timeout, this, &SubmissionEditorState::updateCoverPreview);
}

QList<FileSelector::TypeFilter> SubmissionEditorState::videoFilters()
{
    // The label repeats the glob list by hand, so a new extension has to be added in both places.
    return {{QStringLiteral("Videos (*.avi,*.flv,*.mkv,*.mov,*.mp4,*.mpeg,*.webm,*.wmv)"),
             {QStringLiteral("*.avi"), QStringLiteral("*.flv"), QStringLiteral("*.mkv"), QStringLiteral("*.mov"),
              QStringLiteral("*.mp4"), QStringLiteral("*.mpeg"), QStringLiteral("*.webm"), QStringLiteral("*.wmv")}}};
}

void SubmissionEditorState::setController(QObject *controller)
{
    if (controller == m_controllerObject)
        return;
    // Drops the watch on the previous controller; otherwise its changes would still refresh this
    // page's categories.
    disconnect(m_controllerWatch);
    m_controllerObject = controller;
    // Yields null for an object of another type. The loads and uploads then return without doing
    // anything, and the category list is empty.
    m_controller = qobject_cast<AppController *>(controller);
    // The category list may still be loading for another page; it shows up when it lands.
    if (m_controller)
        m_controllerWatch = connect(m_controller, &AppController::changed, this, &SubmissionEditorState::categoriesChanged);
    Q_EMIT controllerChanged();
}

void SubmissionEditorState::setType(int type)
{
    if (type == m_type)
        return;
    m_type = type;
    Q_EMIT controllerChanged();
}

void SubmissionEditorState::setSubmissionId(const QVariant &id)
{
    // Editing depends on whether an id was handed over, not on whether it can be read. Null and ""
    // mean a new submission; an unreadable text such as "abc" gives editing with id 0, so a bad id
    // can't turn into the creation of a second submission.
    const bool editing = !id.isNull() && !(id.typeId() == QMetaType::QString && id.toString().isEmpty());
    const qint64 submissionId = editing ? idFromValue(id).value_or(0) : 0;
    if (editing == m_editing && submissionId == m_submissionId)
        return;
    m_editing = editing;
    m_submissionId = submissionId;
    Q_EMIT controllerChanged();
    // canSave depends on isNew, so its readers must be told as well when the mode changes.
    Q_EMIT busyChanged();
}

QVariant SubmissionEditorState::submissionIdValue() const
{
    return m_submissionId > 0 ? QVariant(m_submissionId) : QVariant();
}

QString SubmissionEditorState::pageTitle() const
{
    if (m_type == 1)
        return isNew() ? QStringLiteral("发布视频") : QStringLiteral("编辑视频投稿");
    return isNew() ? QStringLiteral("发布文章") : QStringLiteral("编辑文章投稿");
}

void SubmissionEditorState::setTitle(const QString &title)
{
    const QString capped = SubmissionText::cappedTitle(title);
    // Compares the capped text, so typing past the limit leaves the stored title as it is. The
    // signal is still sent then, because the field shows more than was kept.
    if (capped == m_title) {
        // The field may hold more than was kept; it reads the kept text again.
        if (capped != title)
            Q_EMIT formChanged();
        return;
    }
    m_title = capped;
    Q_EMIT formChanged();
}

void SubmissionEditorState::setBody(const QString &body)
{
    if (body == m_body)
        return;
    m_body = body;
    Q_EMIT formChanged();
}

void SubmissionEditorState::setTagInput(const QString &text)
{
    if (text == m_tagInput)
        return;
    m_tagInput = text;
    Q_EMIT formChanged();
    // A separator typed or pasted into the field commits the text at once. The commit clears
    // m_tagInput directly and not through this setter, so it can't recurse.
    if (SubmissionText::hasTagSeparator(text))
        commitTagInput();
}

void SubmissionEditorState::setCover(const QString &cover)
{
    if (cover == m_cover)
        return;
    m_cover = cover;
    Q_EMIT formChanged();
    // Restarts the wait on each change. With the default 600 ms, edits at 0 and 400 ms lead to one
    // preview update at 1000 ms, not to an image request for every half-typed address.
    m_coverSettle.start();
}

// Registers the path so that coverUsable and the preview accept it though it need not be a full
// address. It doesn't emit formChanged; the callers do that once their other fields are set.
void SubmissionEditorState::takeServiceCover(const QString &cover)
{
    m_cover = cover;
    // Stored trimmed because the lookups trim too; a path kept with outer spaces would never
    // match.
    if (!cover.trimmed().isEmpty())
        m_serviceCovers.insert(cover.trimmed());
    // A pending wait from earlier typing is dropped, since the preview is refreshed right here.
    m_coverSettle.stop();
    updateCoverPreview();
}

// An empty cover passes. Whether a cover is required is decided separately in save, and there only
// for new videos.
bool SubmissionEditorState::coverUsable(const QString &cover) const
{
    const QString text = cover.trimmed();
    return text.isEmpty() || m_serviceCovers.contains(text) || safeHttpUri(text).has_value();
}

void SubmissionEditorState::updateCoverPreview()
{
    const QString text = m_cover.trimmed();
    // A typed path would be read as one on the image host; only the service's own paths are.
    QString preview;
    if (m_serviceCovers.contains(text))
        preview = SafeAddress::http(coverUrl(text)).toString();
    else if (const std::optional<QUrl> address = safeHttpUri(text))
        preview = address->toString();
    // Skips the signal when the result is the same, for example when only spaces around the
    // address changed, so the view isn't told to show the same image again.
    if (preview == m_coverPreview)
        return;
    m_coverPreview = preview;
    Q_EMIT coverPreviewChanged();
}

bool SubmissionEditorState::tagsFull() const
{
    return m_tags.size() >= SubmissionText::maxTags;
}

void SubmissionEditorState::setDraft(bool draft)
{
    if (draft == m_draft)
        return;
    m_draft = draft;
    Q_EMIT formChanged();
}

int SubmissionEditorState::copyrightIndex() const
{
    return int(copyrightValues.indexOf(m_copyright));
}

// Computed afresh from the controller on each call, so names, index and choice follow the list as
// it is now. chooseCategory relies on this order being the one that categoryNames shows.
QList<CategoryNode> SubmissionEditorState::offeredCategories() const
{
    return m_controller ? SubmissionText::leafCategories(m_controller->categories()) : QList<CategoryNode>();
}

QStringList SubmissionEditorState::categoryNames() const
{
    QStringList names;
    for (const CategoryNode &node : offeredCategories())
        names.append(node.name());
    return names;
}

int SubmissionEditorState::categoryIndex() const
{
    if (!m_categoryId)
        return -1;
    const QList<CategoryNode> offered = offeredCategories();
    for (int i = 0; i < offered.size(); ++i) {
        if (offered.at(i).id() == *m_categoryId)
            return i;
    }
    // Also reached while the list is still loading. The form keeps its category id regardless, and
    // the index resolves once categoriesChanged is sent with the list in place.
    return -1;
}

QString SubmissionEditorState::detailError() const
{
    return m_detailError ? QStringLiteral("加载失败：") + *m_detailError : QString();
}

void SubmissionEditorState::setPreview(bool preview)
{
    if (preview == m_preview)
        return;
    m_preview = preview;
    Q_EMIT busyChanged();
}

// Takes the flag by reference so that one helper serves several flags, and signals only on a real
// change. The uploading flag doesn't go through here, because its readers listen to partsChanged.
void SubmissionEditorState::setBusy(bool &flag, bool value)
{
    if (flag == value)
        return;
    flag = value;
    Q_EMIT busyChanged();
}

// Builds display rows in the order of m_parts, so a row number can be passed back as the index for
// renaming, replacing or removing. The fallback title is for display and is not written into the
// part.
QVariantList SubmissionEditorState::parts() const
{
    QVariantList rows;
    for (const SubmissionVideoPart &part : m_parts) {
        rows.append(QVariantMap{
            {QStringLiteral("title"), part.title().isEmpty() ? QStringLiteral("未命名分P") : part.title()},
            {QStringLiteral("typeText"), part.type() == u"direct" ? QStringLiteral("直传视频") : part.type()},
        });
    }
    return rows;
}

QString SubmissionEditorState::partsHeader() const
{
    return QStringLiteral("分P管理（%1）").arg(m_parts.size());
}

QString SubmissionEditorState::uploadLine() const
{
    // Uses the reported fraction, not the raw one, so the text agrees with the last progress
    // signal. A fraction of 0.456 reads as 46%.
    return (m_replaceIndex ? QStringLiteral("重新上传") : QStringLiteral("上传")) + QStringLiteral("中 ")
        + QString::number(std::lround(m_reportedProgress * 100)) + QStringLiteral("% · ") + m_pickedName;
}

void SubmissionEditorState::start()
{
    if (m_started)
        return;
    m_started = true;
    // Articles start as own work, videos as "其他"; an existing submission takes what it stored, when it
    // stored one.
    m_copyright = m_type == 1 ? 0 : 2;
    Q_EMIT formChanged();
    startDetached(loadCategories());
    if (!isNew())
        startDetached(loadDetail());
}

QCoro::Task<> SubmissionEditorState::loadCategories()
{
    QPointer<SubmissionEditorState> self(this);
    QPointer<AppController> controller = m_controller;
    if (!controller)
        co_return;
    // When another page's load is already running, this neither starts a second one nor waits for
    // it. The categories then count as ready while the list may still be empty, and the watch set
    // in setController announces them later.
    if (controller->categories().isEmpty() && !controller->categoriesLoading())
        co_await controller->loadCategories();
    if (!self)
        co_return;
    m_categoriesReady = true;
    Q_EMIT categoriesChanged();
}

// Fills the form from the stored submission, replacing what it holds. It is also the retry path,
// so the old error is cleared first, and a call while a load is running returns at once.
QCoro::Task<> SubmissionEditorState::loadDetail()
{
    QPointer<SubmissionEditorState> self(this);
    QPointer<AppController> controller = m_controller;
    if (!controller || isNew() || m_detailLoading)
        co_return;
    m_detailError.reset();
    setBusy(m_detailLoading, true);
    try {
        const SubmissionDetail detail = co_await controller->submissionDetail(m_submissionId);
        if (!self)
            co_return;
        m_title = SubmissionText::cappedTitle(detail.title());
        // The type decides which stored text is edited: type 0 takes the content, normalized
        // first, and any other type takes the summary.
        m_body = m_type == 0 ? normalizeRichContent(detail.content()) : detail.summary();
        m_categoryId = detail.categoryId();
        m_tags = detail.tags().mid(0, SubmissionText::maxTags);
        takeServiceCover(detail.cover());
        m_parts = detail.videos();
        m_copyright = detail.copyright().value_or(m_copyright);
        // When the detail has no draft flag, status 0 counts as a draft.
        m_draft = detail.draft().value_or(detail.status() == 0);
        // The remembered offsets belong to the replaced text and could point past the end of the
        // new one.
        m_bodySelection.reset();
        // Unlocks canSave for an existing submission. It is set after the fields are filled, so a
        // save can't overwrite the stored submission with a half-filled form.
        m_detailLoaded = true;
        m_detailLoading = false;
        Q_EMIT formChanged();
        Q_EMIT categoriesChanged();
        Q_EMIT partsChanged();
        Q_EMIT busyChanged();
    } catch (...) {
        const QString message = PendingResult::messageOf(std::current_exception());
        if (!self)
            co_return;
        // Set before the loading flag drops, so the page finds the error in place when it hears
        // that loading has ended.
        m_detailError = message;
        setBusy(m_detailLoading, false);
        Q_EMIT busyChanged();
    }
}

void SubmissionEditorState::retryDetail()
{
    startDetached(loadDetail());
}

void SubmissionEditorState::chooseCategory(int index)
{
    const QList<CategoryNode> offered = offeredCategories();
    if (index < 0 || index >= offered.size())
        return;
    m_categoryId = offered.at(index).id();
    Q_EMIT categoriesChanged();
}

void SubmissionEditorState::chooseCopyright(int index)
{
    if (index < 0 || index >= copyrightValues.size())
        return;
    m_copyright = copyrightValues.at(index);
    Q_EMIT formChanged();
}

// Blank input is left alone, so a field with only spaces keeps them. Otherwise the whole input is
// cleared, including pieces that no longer fitted, and the notice tells the user about the limit.
void SubmissionEditorState::commitTagInput()
{
    if (m_tagInput.trimmed().isEmpty())
        return;
    const bool limitHit = SubmissionText::addTags(m_tags, SubmissionText::tagPieces(m_tagInput));
    m_tagInput.clear();
    Q_EMIT formChanged();
    if (limitHit)
        notice(QStringLiteral("最多添加 10 个标签"));
}

void SubmissionEditorState::removeTag(int index)
{
    if (index < 0 || index >= m_tags.size())
        return;
    m_tags.removeAt(index);
    Q_EMIT formChanged();
}

void SubmissionEditorState::setBodySelection(int start, int end)
{
    m_bodySelection = std::make_pair(start, end);
}

void SubmissionEditorState::applyEdit(const SubmissionText::Edit &edit)
{
    m_body = edit.text;
    m_bodySelection = std::make_pair(edit.selectionStart, edit.selectionEnd);
    // The new text has to reach the view before the selection request, because the range counts in
    // the edited text.
    Q_EMIT formChanged();
    Q_EMIT bodySelectionRequested(edit.selectionStart, edit.selectionEnd);
}

void SubmissionEditorState::wrapSelection(const QString &prefix, const QString &suffix, const QString &placeholder)
{
    // Without a remembered caret, -1 is passed for both ends, which makes the edit act at the end
    // of the body.
    const auto [start, end] = m_bodySelection.value_or(std::make_pair(-1, -1));
    applyEdit(SubmissionText::wrapSelection(m_body, start, end, prefix, suffix, placeholder));
}

void SubmissionEditorState::prefixLines(const QString &prefix)
{
    const auto [start, end] = m_bodySelection.value_or(std::make_pair(-1, -1));
    applyEdit(SubmissionText::prefixLines(m_body, start, end, prefix));
}

// Checks the form in a fixed order and stops at the first problem, so the user sees one notice at
// a time. The values are then copied, and type and mode select the call: type 1 uses the video
// calls, any other type the article calls, each as create or update. A failure unlocks the form
// for another try; success pops the page.
QCoro::Task<> SubmissionEditorState::save()
{
    if (m_saving || !canSave())
        co_return;
    if (m_uploading) {
        notice(QStringLiteral("请等待视频上传完成"));
        co_return;
    }
    if (m_title.trimmed().isEmpty()) {
        notice(QStringLiteral("请输入标题"));
        co_return;
    }
    if (!m_categoryId) {
        notice(QStringLiteral("请选择分类"));
        co_return;
    }
    if (m_type == 0 && m_body.trimmed().isEmpty()) {
        notice(QStringLiteral("请输入正文内容"));
        co_return;
    }
    if (m_type == 1 && m_parts.isEmpty()) {
        notice(QStringLiteral("请至少保留并上传一个分P"));
        co_return;
    }
    // Only a new video must have a cover; an existing one may be saved with the field empty.
    if (m_type == 1 && isNew() && m_cover.trimmed().isEmpty()) {
        notice(QStringLiteral("视频投稿必须上传封面图"));
        co_return;
    }
    if (!coverUsable(m_cover)) {
        notice(QStringLiteral("封面无法使用：请填写 http(s) 图片链接，或从相册选择封面上传"));
        co_return;
    }
    QPointer<AppController> controller = m_controller;
    if (!controller)
        co_return;
    // Takes in a tag that was typed but not yet committed. It has to run before the tags are
    // copied, or that tag would be missing from what is sent.
    commitTagInput();
    const QStringList tags = m_tags;
    const QString title = m_title.trimmed();
    const QString body = m_body.trimmed();
    const QString cover = m_cover.trimmed();
    const qint64 category = *m_categoryId;
    const int copyright = m_copyright;
    const QList<SubmissionVideoPart> parts = m_parts;
    QPointer<SubmissionEditorState> self(this);
    // Set before the first wait, which makes canSave false and turns away a second tap on save.
    setBusy(m_saving, true);
    try {
        if (m_type == 1 && isNew())
            co_await controller->createVideoSubmission(category, title, body, cover, copyright, tags, parts);
        else if (m_type == 1)
            co_await controller->updateVideoSubmission(m_submissionId, category, title, body, cover, copyright, tags,
                                                       parts);
        else if (isNew())
            co_await controller->createArticleSubmission(category, title, body, cover, copyright, m_draft, tags);
        else
            co_await controller->updateArticleSubmission(m_submissionId, category, title, body, cover, copyright,
                                                         m_draft, tags);
    } catch (...) {
        const QString message = PendingResult::messageOf(std::current_exception());
        if (!self)
            co_return;
        setBusy(m_saving, false);
        notice(QStringLiteral("保存失败：") + message);
        co_return;
    }
    if (!self)
        co_return;
    // saving stays set: the page is on its way out.
    notice(QStringLiteral("已保存"));
    popOwnPage(this, true);
}

// Lets the user pick an image, uploads it and puts the returned path into the cover field. A
// cancelled pick ends silently; an exception from picking, reading or uploading becomes a notice
// and leaves the cover as it was.
QCoro::Task<> SubmissionEditorState::pickCover()
{
    if (m_coverUploading)
        co_return;
    QPointer<SubmissionEditorState> self(this);
    try {
        FileSelector::ImageLimits limits;
        limits.maxWidth = coverMaxWidth;
        limits.maxHeight = coverMaxHeight;
        limits.quality = coverQuality;
        const std::optional<FileSelector::PickedFile> picked = co_await fileSelector()->pickImage(limits);
        if (!self || !picked)
            co_return;
        QByteArray bytes = readPickedImage(picked->path);
        QPointer<AppController> controller = m_controller;
        if (!controller)
            co_return;
        // Raised only after the pick, so a cancelled dialog returns with the flag still down.
        setBusy(m_coverUploading, true);
        const QString path = co_await controller->uploadImage(std::move(bytes), picked->name);
        if (!self)
            co_return;
        takeServiceCover(path);
        Q_EMIT formChanged();
        notice(QStringLiteral("封面已上传"));
    } catch (...) {
        const QString message = PendingResult::messageOf(std::current_exception());
        if (!self)
            co_return;
        notice(QStringLiteral("封面上传失败：") + message);
    }
    // Reached after success and after failure. Once the flag is raised, the only returns before
    // this line are those where the object is gone; a new early return in between would leave the
    // button locked.
    setBusy(m_coverUploading, false);
}

QCoro::Task<> SubmissionEditorState::insertArticleImage()
{
    if (m_imageUploading)
        co_return;
    QPointer<SubmissionEditorState> self(this);
    try {
        const std::optional<FileSelector::PickedFile> picked = co_await fileSelector()->pickImage({});
        if (!self || !picked)
            co_return;
        QPointer<AppController> controller = m_controller;
        if (!controller)
            co_return;
        // As with the cover, the flag goes up after the pick, and each later path on a living
        // object lowers it at the end.
        setBusy(m_imageUploading, true);
        QByteArray bytes = readPickedImage(picked->path);
        const QString path = co_await controller->uploadImage(std::move(bytes), picked->name);
        if (!self)
            co_return;
        // At the selection that holds now: the member may have typed on while the image uploaded.
        wrapSelection(QStringLiteral("!["), QStringLiteral("](") + coverUrl(path) + QStringLiteral(")"), QStringLiteral("图片"));
        notice(QStringLiteral("图片已插入正文"));
    } catch (...) {
        const QString message = PendingResult::messageOf(std::current_exception());
        if (!self)
            co_return;
        notice(QStringLiteral("正文图片上传失败：") + message);
    }
    setBusy(m_imageUploading, false);
}

QCoro::Task<> SubmissionEditorState::pickVideo(std::optional<int> replaceIndex)
{
    if (m_uploading)
        co_return;
    QPointer<SubmissionEditorState> self(this);
    std::optional<FileSelector::PickedFile> picked;
    try {
        picked = co_await fileSelector()->openFile(videoFilters());
    } catch (...) {
        const QString message = PendingResult::messageOf(std::current_exception());
        if (self)
            notice(QStringLiteral("视频上传失败：") + message);
        co_return;
    }
    // The upload flag is tested again because another pick may have started its upload while this
    // dialog was open. Going on would overwrite the picked file and the replace index of that
    // upload.
    if (!self || !picked || picked->path.isEmpty() || m_uploading)
        co_return;
    m_pickedPath = picked->path;
    m_pickedName = picked->name.isEmpty() ? QFileInfo(picked->path).fileName() : picked->name;
    m_replaceIndex = replaceIndex;
    // Both fractions go back to zero so that the line for the new file doesn't begin at the
    // previous upload's 100%.
    m_uploadProgress = m_reportedProgress = 0;
    Q_EMIT progressChanged();
    co_await uploadVideo();
}

// Works in three steps: get an authorization for the name and size, send the file to storage, then
// report completion and receive the media id. m_parts is not touched until the last step has
// succeeded, so a failed replacement leaves the old part in place.
QCoro::Task<> SubmissionEditorState::uploadVideo()
{
    QPointer<AppController> controller = m_controller;
    if (m_pickedPath.isEmpty() || m_pickedName.isEmpty() || m_uploading || !controller)
        co_return;
    QPointer<SubmissionEditorState> self(this);
    // Set before the first wait. From here on, save, picking, and new renames or removals are
    // refused, which keeps the replace index pointing at the intended part.
    m_uploading = true;
    Q_EMIT partsChanged();
    const QString path = m_pickedPath;
    const QString name = m_pickedName;
    qint64 mediaId = 0;
    try {
        const qint64 size = QFileInfo(path).size();
        const VideoUploadAuth auth = co_await controller->videoUploadAuth(name, size);
        if (!self)
            co_return;
        // Captures the guarded pointer and not this, since the transfer may still report after the
        // page has closed.
        UploadProgress progress = [self](qint64 sent, qint64 total) {
            if (!self)
                return;
            // A total of zero counts as no progress, which avoids dividing by zero.
            self->m_uploadProgress = total > 0 ? double(sent) / double(total) : 0;
            if (!self->m_progressTimer.isActive())
                self->m_progressTimer.start();
        };
        co_await uploadVideoToOss(auth, path, std::move(progress), m_uploadSettings);
        if (!self || !controller)
            co_return;
        mediaId = co_await controller->completeVideoUpload(auth.videoId());
    } catch (...) {
        const QString message = PendingResult::messageOf(std::current_exception());
        if (!self)
            co_return;
        m_uploading = false;
        // Forgotten on failure too, so the next upload can't inherit an old target.
        m_replaceIndex.reset();
        m_progressTimer.stop();
        Q_EMIT partsChanged();
        Q_EMIT progressChanged();
        notice(QStringLiteral("视频上传失败：") + message);
        co_return;
    }
    if (!self)
        co_return;
    const std::optional<int> replace = m_replaceIndex;
    // The index is checked against the list as it is now; if it no longer fits, the video is
    // appended as a new part.
    const bool replacing = replace && *replace >= 0 && *replace < m_parts.size();
    QString title = SubmissionText::partTitleFromFileName(name);
    // A replaced part keeps its title unless that is blank. Replacing a part called "Intro" with
    // take2.mp4 leaves "Intro"; a new or untitled part is named after the file.
    if (replacing && !m_parts.at(*replace).title().trimmed().isEmpty())
        title = m_parts.at(*replace).title();
    SubmissionVideoPart part = SubmissionVideoPart::direct(mediaId, title);
    if (replacing)
        m_parts[*replace] = std::move(part);
    else
        m_parts.append(std::move(part));
    m_uploading = false;
    m_progressTimer.stop();
    // The timer is stopped, so the final value is written to both fractions and signalled by hand.
    // Otherwise the line could stay at the last reported percentage.
    m_uploadProgress = m_reportedProgress = 1;
    m_replaceIndex.reset();
    Q_EMIT partsChanged();
    Q_EMIT progressChanged();
    notice(replace ? QStringLiteral("分P重新上传完成") : QStringLiteral("分P上传完成"));
}

QCoro::Task<> SubmissionEditorState::renameVideoPart(int index)
{
    if (m_uploading || index < 0 || index >= m_parts.size())
        co_return;
    QPointer<SubmissionEditorState> self(this);
    // Titles count from 1 while indexes count from 0, so index 0 asks about P1.
    QVariantMap arguments{{QStringLiteral("title"), QStringLiteral("修改 P%1 标题").arg(index + 1)},
                          {QStringLiteral("text"), m_parts.at(index).title()}};
    const QVariant answer = co_await Navigator::instance()->pushForResult(QStringLiteral("SubmissionPartTitleDialog"),
                                                                          std::move(arguments));
    // An answer that isn't a string counts as no rename, and the index is checked again because
    // the list may have shrunk while the dialog was open.
    if (!self || answer.typeId() != QMetaType::QString || index >= m_parts.size())
        co_return;
    const QString title = answer.toString().trimmed();
    if (title.isEmpty())
        co_return;
    m_parts[index] = m_parts.at(index).withTitle(title);
    Q_EMIT partsChanged();
}

QCoro::Task<> SubmissionEditorState::removeVideoPart(int index)
{
    if (m_uploading || index < 0 || index >= m_parts.size())
        co_return;
    QPointer<SubmissionEditorState> self(this);
    ConfirmRequest question;
    question.title = QStringLiteral("删除分P");
    question.message = QStringLiteral("保存后该分P将从投稿中移除，已直传的视频不会立即从媒体库删除。");
    question.confirmText = QStringLiteral("删除");
    question.destructive = true;
    const bool confirmed = co_await Dialogs::confirm(std::move(question));
    // An upload may have started while the question was open. With three parts and part index 2
    // being replaced, removing index 0 would leave two parts, and the upload would append its
    // video instead of replacing.
    if (!self || !confirmed || m_uploading || index >= m_parts.size())
        co_return;
    m_parts.removeAt(index);
    Q_EMIT partsChanged();
}

void SubmissionEditorState::startSave()
{
    startDetached(save());
}

void SubmissionEditorState::startPickCover()
{
    startDetached(pickCover());
}

void SubmissionEditorState::startInsertArticleImage()
{
    startDetached(insertArticleImage());
}

void SubmissionEditorState::startPickVideo(int replaceIndex)
{
    // Any negative index means a new part and becomes an empty optional; 0 is a valid target, the
    // first part.
    startDetached(pickVideo(replaceIndex >= 0 ? std::optional<int>(replaceIndex) : std::nullopt));
}

void SubmissionEditorState::startRenameVideoPart(int index)
{
    startDetached(renameVideoPart(index));
}

void SubmissionEditorState::startRemoveVideoPart(int index)
{
    startDetached(removeVideoPart(index));
}
