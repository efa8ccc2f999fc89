/*
 * Keeps a download button in step with the task that belongs to one video at one quality. The
 * inputs that can change that pair end in refresh(), which asks the source again and signals only
 * when the answer differs from the task held. The source is a thin layer over the process-wide
 * download manager, so a task change elsewhere takes the same path as a new input. The label, the
 * view and the picker arguments are derived from the held state on demand.
 */
#include "features/video/actions/download_entry_state.h"

#include "core/common/detached_task.h"
#include "core/common/id_text.h"
#include "core/common/variant_lists.h"
#include "core/download/download_manager.h"
#include "features/download/download_labels.h"
#include "features/download/download_task_view.h"
#include "core/navigation/navigator.h"

#include <QtMath>
#include <algorithm>

namespace {

class ManagerTaskSource final : public DownloadTaskSource
{
public:
    ManagerTaskSource()
    {
        connect(&DownloadManager::instance(), &DownloadManager::tasksChanged, this, &DownloadTaskSource::tasksChanged);
    }

    std::optional<DownloadTask> findTask(const QString &qualityKey, qint64 videoId) const override
    {
        return DownloadManager::instance().findTask(qualityKey, videoId);
    }
};

// Two absent qualities count as the same, one absent and one present do not. Only name and label
// are compared, the two values the task key is built from, so records that differ elsewhere lead
// to the same lookup.
bool sameQuality(const std::optional<VideoQuality> &a, const std::optional<VideoQuality> &b)
{
    if (!a || !b)
        return !a && !b;
    return a->name() == b->name() && a->label() == b->label();
}

} // namespace

DownloadTaskSource *DownloadTaskSource::manager()
{
    // Made on the first call and shared by later ones. It has no parent, so no state that uses it
    // takes it down.
    static ManagerTaskSource *source = new ManagerTaskSource;
    return source;
}

DownloadEntryState::DownloadEntryState(QObject *parent) : QObject(parent)
{
}

void DownloadEntryState::setSource(DownloadTaskSource *source)
{
    // The old source is cut off first, or its changes would go on triggering lookups in the new
    // one.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source)
        connect(source, &DownloadTaskSource::tasksChanged, this, &DownloadEntryState::refresh);
    // After a null source, refresh() falls back to the manager.
    refresh();
}

void DownloadEntryState::setVideoId(const QVariant &id)
{
    // An id that cannot be read becomes 0, for which refresh() looks up nothing and drops the task
    // held.
    const qint64 videoId = idFromValue(id).value_or(0);
    if (videoId == m_videoId)
        return;
    m_videoId = videoId;
    Q_EMIT inputsChanged();
    refresh();
}

void DownloadEntryState::setTitle(const QString &title)
{
    m_title = title;
    Q_EMIT inputsChanged();
}

void DownloadEntryState::setCover(const QString &cover)
{
    m_cover = cover;
    Q_EMIT inputsChanged();
}

void DownloadEntryState::setQualities(const QVariantList &qualities)
{
    // Taken before the list is replaced. While a quality is selected, a new list cannot change the
    // one shown, so no lookup follows.
    const std::optional<VideoQuality> before = shownQuality();
    m_qualities = fromVariantList<VideoQuality>(qualities);
    Q_EMIT inputsChanged();
    if (!sameQuality(before, shownQuality()))
        refresh();
}

void DownloadEntryState::setSelectedQuality(const QVariant &quality)
{
    std::optional<VideoQuality> next;
    if (quality.isValid() && !quality.isNull() && quality.canConvert<VideoQuality>())
        next = quality.value<VideoQuality>();
    // A new record of the same quality keeps the task shown.
    const bool changed = !sameQuality(m_selected, next);
    m_selected = next;
    if (!changed)
        return;
    Q_EMIT inputsChanged();
    refresh();
}

QVariantList DownloadEntryState::qualitiesValue() const
{
    return toVariantList(m_qualities);
}

QVariant DownloadEntryState::selectedQualityValue() const
{
    return m_selected ? QVariant::fromValue(*m_selected) : QVariant();
}

std::optional<VideoQuality> DownloadEntryState::shownQuality() const
{
    if (m_selected)
        return m_selected;
    if (!m_qualities.isEmpty())
        return m_qualities.first();
    return std::nullopt;
}

QString DownloadEntryState::qualityKey() const
{
    const std::optional<VideoQuality> quality = shownQuality();
    return quality ? DownloadTask::qualityKeyFromLabels(quality->name(), quality->label()) : QString();
}

void DownloadEntryState::refresh()
{
    // setSource() calls refresh() itself, so on first use the task is already set by that inner
    // call and the lookup below normally finds no difference.
    if (!m_source)
        setSource(DownloadTaskSource::manager());
    std::optional<DownloadTask> found;
    if (m_videoId > 0 && shownQuality())
        found = m_source->findTask(qualityKey(), m_videoId);
    if (found == m_task)
        return;
    m_task = std::move(found);
    Q_EMIT taskChanged();
}

QString DownloadEntryState::labelFor(const std::optional<DownloadTask> &task)
{
    return DownloadLabels::buttonVisual(task).label;
}

QVariant DownloadEntryState::taskView() const
{
    return m_task ? QVariant::fromValue(DownloadTaskView(*m_task)) : QVariant();
}

QString DownloadEntryState::label() const
{
    return labelFor(m_task);
}

DownloadPickerSheet::Arguments DownloadEntryState::pickerArguments() const
{
    DownloadPickerSheet::Arguments arguments;
    arguments.videoId = m_videoId;
    arguments.title = m_title;
    arguments.cover = m_cover;
    arguments.qualities = m_qualities;
    if (const std::optional<VideoQuality> initial = shownQuality())
        arguments.initialQuality = *initial;
    else if (!m_qualities.isEmpty())
        arguments.initialQuality = m_qualities.first();
    return arguments;
}

void DownloadEntryState::openPicker()
{
    // The sheet starts the downloads itself; the task stream brings their state back.
    startDetached(DownloadPickerSheet::show(pickerArguments()));
}
