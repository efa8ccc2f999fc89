/*
 * Holds the choice made in the picker, a quality and a set of parts, beside the existing download
 * of that quality, and derives the chips, texts and button state from them on request. The setters
 * fill in the inputs; start() then connects to the engine, looks up the task and probes the size.
 * Later changes come from the chips or from the engine's task list and are announced by changed().
 * startSubmit() runs submitFlow(), which closes, resumes, retries or enqueues according to the
 * task's status. Qualities are matched by their normalised key, not by the label shown.
 */
#include "features/download/download_picker_state.h"

#include "app/controller/pending_result.h"
#include "app/shell/notice_host.h"
#include "core/common/detached_task.h"
#include "core/common/id_text.h"
#include "core/common/variant_lists.h"
#include "core/download/download_exception.h"
#include "core/download/download_manager.h"
#include "core/download/format_bytes.h"
#include "core/navigation/navigator.h"
#include "features/download/download_labels.h"
#include "features/download/mobile_data_confirmation.h"

#include <QSet>
#include <QVariantMap>
#include <algorithm>

DownloadPickerState::DownloadPickerState(QObject *parent) : QObject(parent)
{
    // One run per start: onTasks() arms it again for the next change. The task is read when the
    // timer fires, so the last of several changes within the interval is the one shown.
    m_taskRefresh.setSingleShot(true);
    connect(&m_taskRefresh, &QTimer::timeout, this, [this] {
        refreshTask();
        Q_EMIT changed();
    });
}

QObject *DownloadPickerState::managerObject() const
{
    return m_manager;
}

void DownloadPickerState::setManagerObject(QObject *manager)
{
    auto *typed = qobject_cast<DownloadManager *>(manager);
    // Once started, the signal connection belongs to one engine. Switching later would read tasks
    // from one engine and hear changes from another, so it is refused. An object of another type
    // casts to null, meaning the process-wide manager.
    if (typed == m_manager || m_started)
        return;
    m_manager = typed;
    Q_EMIT inputsChanged();
}

DownloadManager &DownloadPickerState::manager() const
{
    return m_manager ? *m_manager : DownloadManager::instance();
}

void DownloadPickerState::setVideoId(const QVariant &videoId)
{
    // An id that cannot be read becomes 0, which errorText() and buttonEnabled() treat as no valid
    // video.
    const qint64 id = idFromValue(videoId).value_or(0);
    if (id == m_videoId)
        return;
    m_videoId = id;
    Q_EMIT inputsChanged();
}

void DownloadPickerState::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    Q_EMIT inputsChanged();
}

void DownloadPickerState::setCover(const QString &cover)
{
    if (cover == m_cover)
        return;
    m_cover = cover;
    Q_EMIT inputsChanged();
}

void DownloadPickerState::setQualities(QList<VideoQuality> qualities)
{
    m_qualities = std::move(qualities);
    // New qualities may bring other part numbers, so any earlier selection is replaced by all
    // parts.
    selectAll();
    Q_EMIT inputsChanged();
    Q_EMIT changed();
}

QVariantList DownloadPickerState::qualitiesValue() const
{
    return toVariantList(m_qualities);
}

void DownloadPickerState::setQualitiesValue(const QVariantList &qualities)
{
    QList<VideoQuality> list;
    for (const QVariant &quality : qualities) {
        if (quality.metaType() == QMetaType::fromType<VideoQuality>())
            list.append(quality.value<VideoQuality>());
    }
    setQualities(std::move(list));
}

void DownloadPickerState::setInitialQuality(const VideoQuality &quality)
{
    m_chosen = quality;
    // The key must be updated with the quality: lookups and chips go by the key, while the request
    // takes its label from m_chosen.
    m_qualityKey = keyOf(quality);
    Q_EMIT inputsChanged();
    Q_EMIT changed();
}

QVariant DownloadPickerState::initialQualityValue() const
{
    return QVariant::fromValue(m_chosen);
}

void DownloadPickerState::setInitialQualityValue(const QVariant &quality)
{
    // A value of another type leaves the earlier choice in place.
    if (quality.metaType() == QMetaType::fromType<VideoQuality>())
        setInitialQuality(quality.value<VideoQuality>());
}

void DownloadPickerState::setTaskRefreshIntervalMs(int msecs)
{
    if (msecs == m_taskRefreshInterval)
        return;
    m_taskRefreshInterval = std::max(0, msecs);
    Q_EMIT inputsChanged();
}

QString DownloadPickerState::labelOf(const VideoQuality &quality)
{
    return DownloadTask::qualityLabelFromLabels(quality.name(), quality.label());
}

// Two entries whose labels normalise to the same key count as one quality throughout the picker.
QString DownloadPickerState::keyOf(const VideoQuality &quality)
{
    return DownloadTask::normalizeQualityKey(labelOf(quality));
}

// The distinct part numbers over all qualities, ascending: entries for parts 2, 1, 2 give 1, 2. A
// part is listed even if the chosen quality does not offer it; request() leaves it out later.
QList<int> DownloadPickerState::allParts() const
{
    QList<int> parts;
    for (const VideoQuality &quality : m_qualities) {
        if (!parts.contains(quality.part()))
            parts.append(quality.part());
    }
    std::sort(parts.begin(), parts.end());
    return parts;
}

// Can be empty, when the chosen quality lacks the part, or hold several entries, of which
// request() uses the first.
QList<VideoQuality> DownloadPickerState::qualityForPart(int part) const
{
    QList<VideoQuality> entries;
    for (const VideoQuality &quality : m_qualities) {
        if (quality.part() == part && keyOf(quality) == m_qualityKey)
            entries.append(quality);
    }
    return entries;
}

// Use the pointer at once and do not keep it across a co_await: refreshTask() replaces the m_task
// it comes from.
const DownloadPartTask *DownloadPickerState::taskPartOf(int part) const
{
    return m_task ? m_task->findPart(part) : nullptr;
}

// selectAll() also selects parts the task already has, so the plain size of the selection would be
// too high. With 1, 2, 3 selected and 1, 2 in the task, the count is 1.
int DownloadPickerState::newlySelectedCount() const
{
    return int(std::count_if(m_selected.cbegin(), m_selected.cend(), [this](int part) { return !taskPartOf(part); }));
}

// Describes only what is still to be fetched: selected parts that the task does not have and the
// chosen quality offers.
DownloadRequest DownloadPickerState::request() const
{
    DownloadRequest request;
    request.videoId = m_videoId;
    request.title = m_title;
    request.cover = m_cover;
    request.quality = m_qualityKey;
    request.qualityLabel = labelOf(m_chosen);
    QList<int> parts = m_selected;
    // The selection is in the order of pressing. Sorting makes equal choices give equal requests,
    // which the comparison in probe() relies on.
    std::sort(parts.begin(), parts.end());
    for (const int part : std::as_const(parts)) {
        if (taskPartOf(part))
            continue;
        const QList<VideoQuality> entries = qualityForPart(part);
        if (!entries.isEmpty())
            request.parts.append({part, entries.first().url()});
    }
    return request;
}

QVariantList DownloadPickerState::qualityChips() const
{
    QVariantList chips;
    QSet<QString> seen;
    for (const VideoQuality &quality : m_qualities) {
        const QString key = keyOf(quality);
        // The first entry of a key supplies the chip's label, and selectQuality() picks the same
        // first entry.
        if (seen.contains(key))
            continue;
        seen.insert(key);
        chips.append(QVariantMap{{QStringLiteral("key"), key},
                                 {QStringLiteral("label"), labelOf(quality)},
                                 {QStringLiteral("selected"), key == m_qualityKey}});
    }
    return chips;
}

QVariantList DownloadPickerState::partChips() const
{
    QVariantList chips;
    for (const int part : allParts()) {
        // A part the task already has is shown with its state and is neither selectable nor
        // selected, even though m_selected may contain it.
        const DownloadPartTask *existing = taskPartOf(part);
        chips.append(QVariantMap{
            {QStringLiteral("part"), part},
            {QStringLiteral("text"),
             existing ? DownloadLabels::pickerPartLabel(*existing) : QStringLiteral("P%1").arg(part)},
            {QStringLiteral("selectable"), !existing},
            {QStringLiteral("selected"), !existing && m_selected.contains(part)},
            {QStringLiteral("completed"), existing && existing->status == DownloadStatus::completed}});
    }
    return chips;
}

bool DownloadPickerState::allSelected() const
{
    const QList<int> parts = allParts();
    // True for an empty list as well, but showsAllToggle() offers the toggle only from two parts
    // on.
    return std::all_of(parts.cbegin(), parts.cend(), [this](int part) { return m_selected.contains(part); });
}

bool DownloadPickerState::showsAllToggle() const
{
    return !m_task && allParts().size() > 1;
}

QString DownloadPickerState::allToggleText() const
{
    return allSelected() ? QStringLiteral("全不选") : QStringLiteral("全选");
}

QString DownloadPickerState::sizeText() const
{
    QString size;
    if (m_probing)
        size = QStringLiteral("正在获取大小…");
    else if (m_estimate)
        size = QStringLiteral("约 ") + formatBytes(*m_estimate);
    else
        size = QStringLiteral("大小未知（服务端未提供）");
    return QStringLiteral("预计大小：") + size;
}

QString DownloadPickerState::buttonLabel() const
{
    const auto selectedText = [](int count) { return QStringLiteral("下载选中的 %1 个分P").arg(count); };
    if (!m_task)
        return selectedText(int(m_selected.size()));
    const int count = newlySelectedCount();
    // A new status needs its case here, in willEnqueue() and in submitFlow(), or the label
    // promises something other than what the press does. Failed and canceled tasks share the last
    // line.
    switch (m_task->status) {
    case DownloadStatus::pending:
    case DownloadStatus::downloading:
        return QStringLiteral("已在下载队列中");
    case DownloadStatus::paused:
        return count == 0 ? QStringLiteral("继续下载") : selectedText(count);
    case DownloadStatus::completed:
        return count == 0 ? QStringLiteral("已下载，前往下载管理") : QStringLiteral("补下选中的 %1 个分P").arg(count);
    case DownloadStatus::failed:
    case DownloadStatus::canceled:
        break;
    }
    return count == 0 ? QStringLiteral("重新下载") : selectedText(count);
}

// Tells whether a press would send a request(). False means that submitFlow() closes the sheet,
// resumes or retries, none of which needs new parts.
bool DownloadPickerState::willEnqueue() const
{
    if (!m_task)
        return true;
    if (m_task->status == DownloadStatus::pending || m_task->status == DownloadStatus::downloading)
        return false;
    return newlySelectedCount() > 0;
}

QString DownloadPickerState::errorText() const
{
    // An invalid id goes before any error kept from an earlier attempt.
    if (m_videoId <= 0)
        return QStringLiteral("内容 ID 无效，无法下载");
    return m_error.value_or(QString());
}

// A paused task with nothing new picked keeps the button enabled, since willEnqueue() is false and
// the empty request does not matter. With no task and no part picked it is disabled.
bool DownloadPickerState::buttonEnabled() const
{
    // A request without parts would fetch nothing, one without a video would be kept under nobody's id:
    // there is nothing to press for.
    return m_videoId > 0 && !m_submitting && !(willEnqueue() && request().parts.isEmpty());
}

void DownloadPickerState::start()
{
    if (m_started)
        return;
    m_started = true;
    connect(&manager(), &DownloadManager::tasksChanged, this, &DownloadPickerState::onTasks);
    // Has to come before probe(), because request() leaves out the parts found in the task.
    refreshTask();
    Q_EMIT changed();
    startDetached(probe());
}

void DownloadPickerState::refreshTask()
{
    // Without a valid id the engine is not asked and the quality counts as not downloaded.
    m_task = m_videoId > 0 ? manager().findTask(m_qualityKey, m_videoId) : std::nullopt;
}

// A running timer is left alone: restarting it on each signal would postpone the refresh for as
// long as changes arrive faster than the interval.
void DownloadPickerState::onTasks()
{
    // A download publishes its list many times a second; the chips follow a few times a second.
    if (!m_taskRefresh.isActive())
        m_taskRefresh.start(m_taskRefreshInterval);
}

void DownloadPickerState::selectAll()
{
    m_selected = allParts();
}

void DownloadPickerState::selectQuality(const QString &key)
{
    if (key == m_qualityKey)
        return;
    for (const VideoQuality &quality : std::as_const(m_qualities)) {
        if (keyOf(quality) != key)
            continue;
        m_chosen = quality;
        // The key is set before refreshTask(), which searches by it, and both come before probe(),
        // which builds its request from them. An unknown key never gets here and changes nothing.
        m_qualityKey = key;
        selectAll();
        refreshTask();
        Q_EMIT changed();
        startDetached(probe());
        return;
    }
}

void DownloadPickerState::togglePart(int part)
{
    // Parts of the existing task are fixed, and numbers that no quality lists are ignored.
    if (taskPartOf(part) || !allParts().contains(part))
        return;
    if (!m_selected.removeOne(part))
        m_selected.append(part);
    Q_EMIT changed();
    // Returns at once if a probe is running; that one notices the changed choice by itself.
    startDetached(probe());
}

void DownloadPickerState::toggleAll()
{
    // A partial selection is completed first: with 1 of 3 parts picked, one press selects all
    // three and the next clears them.
    if (allSelected())
        m_selected.clear();
    else
        selectAll();
    Q_EMIT changed();
}

QCoro::Task<> DownloadPickerState::probe()
{
    // One probe at a time. A call made during a running one can be dropped because the loop below
    // compares the choice after each answer.
    if (m_probing || m_videoId <= 0)
        co_return;
    QPointer<DownloadPickerState> self(this);
    m_probing = true;
    // The old size belonged to another choice and must not reappear while the new one is fetched.
    m_estimate.reset();
    Q_EMIT changed();
    DownloadManager &engine = manager();
    // Asks until the choice stayed the same during the wait. If parts 1 and 2 were asked for and 2
    // is dropped meanwhile, the answer is thrown away and part 1 is asked for alone.
    for (;;) {
        const DownloadRequest asked = request();
        const std::optional<qint64> size = co_await engine.probeVideoSize(asked);
        if (!self)
            co_return;
        // The choice changed while the servers answered: that size is not the one shown next.
        const DownloadRequest now = request();
        if (now.quality == asked.quality && now.parts == asked.parts) {
            m_estimate = size;
            break;
        }
    }
    m_probing = false;
    Q_EMIT changed();
}

void DownloadPickerState::openDownloads()
{
    Navigator::instance()->push(QStringLiteral("DownloadPage"),
                                {{QStringLiteral("manager"), QVariant::fromValue<QObject *>(m_manager.data())}});
}

void DownloadPickerState::startSubmit(bool force)
{
    QPointer<DownloadPickerState> self(this);
    // Receives what submitFlow() does not catch itself. Such an error skips the flow's last lines,
    // so m_submitting is reset here, or the button would stay disabled.
    startDetached(submitFlow(force), [self](std::exception_ptr error) {
        if (!self)
            return;
        self->m_submitting = false;
        self->m_error = PendingResult::messageOf(error);
        Q_EMIT self->changed();
    });
}

void DownloadPickerState::close(const QString &notice)
{
    // The sheet may go away in response to this signal, so no member is used after it.
    Q_EMIT closeRequested();
    if (!notice.isEmpty())
        NoticeHost::instance()->show(notice);
}

QCoro::Task<> DownloadPickerState::submitFlow(bool force)
{
    // Checked again here because the flow can be started without going through the button's
    // enabled state.
    if (m_submitting || !buttonEnabled())
        co_return;
    QPointer<DownloadPickerState> self(this);
    DownloadManager &engine = manager();
    if (m_task) {
        const int count = newlySelectedCount();
        // Copied because m_task can be refreshed or emptied while the flow waits. The statuses
        // below either finish the flow or, when new parts are picked, break out to the enqueueing
        // that follows.
        const QString taskId = m_task->taskId;
        switch (m_task->status) {
        case DownloadStatus::pending:
        case DownloadStatus::downloading:
            close(QStringLiteral("该清晰度已在下载队列中"));
            co_return;
        case DownloadStatus::completed:
            if (count == 0) {
                close(QStringLiteral("该清晰度已下载完成"));
                co_return;
            }
            break;
        case DownloadStatus::paused:
            if (count == 0) {
                // The lambda's own force is the one given by the confirmation and hides the flow's
                // parameter.
                MobileDataConfirmation::Action resume = [&engine, taskId](bool force) {
                    return engine.resume(taskId, force);
                };
                const bool resumed = co_await MobileDataConfirmation::run(this, engine, std::move(resume));
                // When the action was not carried out the sheet stays open, so the user can choose
                // again.
                if (self && resumed)
                    close({});
                co_return;
            }
            break;
        case DownloadStatus::failed:
        case DownloadStatus::canceled:
            if (count == 0) {
                MobileDataConfirmation::Action retry = [&engine, taskId](bool force) {
                    return engine.retry(taskId, force);
                };
                const bool retried = co_await MobileDataConfirmation::run(this, engine, std::move(retry));
                if (self && retried)
                    close({});
                co_return;
            }
            break;
        }
    }

    m_submitting = true;
    Q_EMIT changed();
    // Built once before the question, so that changes made to the chips while it is open do not
    // alter what is queued.
    const DownloadRequest asked = request();
    try {
        // This lambda is itself a coroutine and reads its captures from the closure object, which
        // therefore has to live until the task has finished.
        MobileDataConfirmation::Action enqueue = [&engine, asked](bool again) -> QCoro::Task<> {
            co_await engine.enqueue(asked, again);
        };
        const bool queued = co_await MobileDataConfirmation::run(this, engine, std::move(enqueue), force);
        if (self && queued)
            close(QStringLiteral("已加入下载队列"));
    } catch (const DownloadException &error) {
        if (!self)
            co_return;
        // Shown through errorText() with the sheet still open. Errors of other types leave the
        // flow and reach the handler in startSubmit().
        m_error = error.message();
    }
    if (!self)
        co_return;
    // Reached after queueing, after a refusal and after a DownloadException, but only if the
    // object survived close().
    m_submitting = false;
    Q_EMIT changed();
}
