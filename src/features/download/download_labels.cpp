/*
 * Maps download statuses, byte counts and progress to the words, icon names, actions and tones
 * that the download views show. The functions work from their arguments and keep no state between
 * calls. Tones stay symbolic until toneColor() resolves them against a palette and a scheme. The
 * switches over a status name the same six values and have no default, so the return after each
 * switch serves the last cases and anything unlisted.
 */
#include "features/download/download_labels.h"

#include "core/download/format_bytes.h"
#include "features/download/download_task_view.h"

#include <QJSEngine>
#include <algorithm>
#include <cmath>

DownloadLabels::DownloadLabels(QObject *parent) : QObject(parent) {}

DownloadLabels *DownloadLabels::create(QQmlEngine *, QJSEngine *engine)
{
    // Only pure functions: one instance per engine, owned by it.
    return new DownloadLabels(engine);
}

double DownloadLabels::progressOf(qint64 downloaded, qint64 total)
{
    // An unknown size counts as no progress, which also avoids dividing by zero. The clamp covers
    // counts beyond the total: 50 of 200 gives 0.25, 120 of 100 gives 1.
    if (total <= 0)
        return 0;
    return std::clamp(double(downloaded) / double(total), 0.0, 1.0);
}

int DownloadLabels::percentOf(double progress)
{
    // std::round rounds halves away from zero.
    return int(std::round(progress * 100));
}

QString DownloadLabels::statusLabel(DownloadStatus status, const QString &errorMessage)
{
    // Only the bare word appears when there is a message, as cardNote() returns the message
    // itself. A failure without one falls through to the status's own label.
    if (status == DownloadStatus::failed && !errorMessage.isEmpty())
        return QStringLiteral("失败");
    return status.label();
}

DownloadLabels::Tone DownloadLabels::statusTone(DownloadStatus status)
{
    switch (status) {
    case DownloadStatus::failed:
        return Error;
    case DownloadStatus::completed:
        return Success;
    case DownloadStatus::downloading:
        return Primary;
    case DownloadStatus::pending:
    case DownloadStatus::paused:
    case DownloadStatus::canceled:
        break;
    }
    return Muted;
}

QList<DownloadLabels::Action> DownloadLabels::actionButtons(DownloadStatus status)
{
    // The second and third strings are not interchangeable: 继续 carries play and then resume, while
    // 播放 carries play_circle and then play. A caller that mixed them up would take resuming for
    // playing.
    const Action pause{QStringLiteral("暂停"), QStringLiteral("pause"), QStringLiteral("pause")};
    const Action resume{QStringLiteral("继续"), QStringLiteral("play"), QStringLiteral("resume")};
    const Action cancel{QStringLiteral("取消"), QStringLiteral("close"), QStringLiteral("cancel")};
    const Action play{QStringLiteral("播放"), QStringLiteral("play_circle"), QStringLiteral("play")};
    const Action exportAction{QStringLiteral("导出"), QStringLiteral("share"), QStringLiteral("export")};
    const Action remove{QStringLiteral("删除"), QStringLiteral("delete"), QStringLiteral("delete")};
    const Action retry{QStringLiteral("重试"), QStringLiteral("refresh"), QStringLiteral("retry")};
    switch (status) {
    case DownloadStatus::pending:
    case DownloadStatus::downloading:
        return {pause, cancel};
    case DownloadStatus::paused:
        return {resume, cancel};
    case DownloadStatus::completed:
        return {play, exportAction, remove};
    case DownloadStatus::failed:
    case DownloadStatus::canceled:
        break;
    }
    // Failed and cancelled tasks share these two, so a cancelled task can be started again or
    // removed.
    return {retry, remove};
}

DownloadLabels::Chip DownloadLabels::partChip(const DownloadPartTask &part)
{
    // The trailing space separates the number from what follows: part 3 at 0.456 reads "P3 46%".
    // The second percent sign in "%1%" is no place marker and stays as text.
    const QString name = QStringLiteral("P%1 ").arg(part.part);
    switch (part.status) {
    case DownloadStatus::completed:
        return {name + QStringLiteral("✓"), Success};
    case DownloadStatus::downloading:
        return {name + QStringLiteral("%1%").arg(percentOf(part.progress())), Primary};
    case DownloadStatus::paused:
        return {name + QStringLiteral("已暂停"), Muted};
    case DownloadStatus::failed:
        return {name + QStringLiteral("失败"), Error};
    case DownloadStatus::canceled:
        return {name + QStringLiteral("已取消"), Muted};
    case DownloadStatus::pending:
        break;
    }
    return {name + QStringLiteral("等待"), Muted};
}

// Differs from partChip() in the word for a pending part, 排队中 instead of 等待, and in returning no
// tone. A change to the other words has to be made in both.
QString DownloadLabels::pickerPartLabel(const DownloadPartTask &part)
{
    const QString name = QStringLiteral("P%1 ").arg(part.part);
    switch (part.status) {
    case DownloadStatus::pending:
        return name + QStringLiteral("排队中");
    case DownloadStatus::downloading:
        return name + QStringLiteral("%1%").arg(percentOf(part.progress()));
    case DownloadStatus::paused:
        return name + QStringLiteral("已暂停");
    case DownloadStatus::completed:
        return name + QStringLiteral("✓");
    case DownloadStatus::failed:
        return name + QStringLiteral("失败");
    case DownloadStatus::canceled:
        break;
    }
    return name + QStringLiteral("已取消");
}

QString DownloadLabels::cardNote(const DownloadTask &task)
{
    if (task.status == DownloadStatus::paused)
        return QStringLiteral("已下载 %1，点击继续从断点恢复").arg(formatBytes(task.downloadedBytes));
    if (task.status == DownloadStatus::failed)
        return task.errorMessage.isEmpty() ? QStringLiteral("下载失败，请重试") : task.errorMessage;
    // The other statuses have no note, and callers get an empty string for them.
    return {};
}

QString DownloadLabels::progressLine(qint64 downloaded, qint64 total, double speed)
{
    // Without a known total only the downloaded amount is shown, with no slash.
    QString line = total <= 0 ? formatBytes(downloaded)
                              : formatBytes(downloaded) + QStringLiteral(" / ") + formatBytes(total);
    // A speed of zero or less leaves the suffix out. The fraction is cut off for formatting, so
    // 0.5 still gets a suffix, with 0 bytes.
    if (speed > 0)
        line += QStringLiteral(" · ") + formatBytes(qint64(speed)) + QStringLiteral("/s");
    return line;
}

QString DownloadLabels::percentText(qint64 downloaded, qint64 total)
{
    // Tells an unknown size apart from a download that has not begun, since progressOf() returns 0
    // for both.
    if (total <= 0)
        return QStringLiteral("--");
    return QStringLiteral("%1%").arg(percentOf(progressOf(downloaded, total)));
}

DownloadLabels::ButtonVisual DownloadLabels::buttonVisual(const std::optional<DownloadTask> &task)
{
    // No record means the item was never queued or its task is gone, so the button offers the
    // download.
    if (!task)
        return {QStringLiteral("download"), QStringLiteral("下载"), Muted};
    switch (task->status) {
    case DownloadStatus::pending:
        return {QStringLiteral("hourglass"), QStringLiteral("排队中"), Muted};
    case DownloadStatus::downloading:
        return {QStringLiteral("downloading"), QStringLiteral("下载中 %1%").arg(percentOf(task->progress())), Primary};
    case DownloadStatus::paused:
        return {QStringLiteral("pause_circle"), QStringLiteral("已暂停"), Muted};
    case DownloadStatus::completed:
        return {QStringLiteral("check_circle"), QStringLiteral("已下载"), Success};
    case DownloadStatus::failed:
        return {QStringLiteral("error_outline"), QStringLiteral("下载失败"), Error};
    case DownloadStatus::canceled:
        break;
    }
    return {QStringLiteral("replay_circle"), QStringLiteral("已取消"), Muted};
}

QColor DownloadLabels::toneColor(Tone tone, const AppPalette &palette, const AppColorScheme &scheme)
{
    switch (tone) {
    case Primary:
        return palette.brand();
    case Success:
        // The success colour is a constant and does not follow the theme, unlike the other three.
        // fromRgba() also takes over the constant's alpha, which the plain QColor constructor
        // would ignore.
        return QColor::fromRgba(successColor);
    case Error:
        return scheme.error;
    case Muted:
        break;
    }
    return palette.muted();
}

QString DownloadLabels::bytes(qint64 bytes)
{
    return formatBytes(bytes);
}

QVariantMap DownloadLabels::buttonVisualOf(const QVariant &task)
{
    std::optional<DownloadTask> record;
    // Tests for the exact type, so null, undefined or another kind of value leaves the record
    // empty and yields the same visual as no task.
    if (task.metaType() == QMetaType::fromType<DownloadTaskView>())
        record = task.value<DownloadTaskView>().task();
    const ButtonVisual visual = buttonVisual(record);
    // The tone travels as a plain int, the form in which fillOf() takes it back.
    return {{QStringLiteral("icon"), visual.icon},
            {QStringLiteral("label"), visual.label},
            {QStringLiteral("tone"), int(visual.tone)}};
}

QColor DownloadLabels::fillOf(int tone, const AppPalette &palette, const AppColorScheme &scheme)
{
    QColor color = toneColor(Tone(tone), palette, scheme);
    // Replaces the alpha instead of scaling it, so a tone colour that is already translucent also
    // ends at a tenth.
    color.setAlphaF(0.1f);
    return color;
}
