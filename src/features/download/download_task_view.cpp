/*
 * Derives the display values of a download card from the task record it holds. Wording, tones,
 * chips and buttons come from DownloadLabels, and the lists are repacked as variant maps whose
 * keys QML reads. Nothing is cached, so each read works from the stored record.
 */
#include "features/download/download_task_view.h"

#include "features/content/rich_content_normalizer.h"
#include "features/download/download_labels.h"

QUrl DownloadTaskView::cover() const
{
    // An address that safeHttpUri() rejects becomes an empty URL.
    return safeHttpUri(m_task.cover).value_or(QUrl());
}

QString DownloadTaskView::qualityTag() const
{
    return m_task.qualityLabel.isEmpty() ? m_task.quality : m_task.qualityLabel;
}

QString DownloadTaskView::partsTag() const
{
    return QStringLiteral("%1 个分P").arg(m_task.totalPartCount());
}

QString DownloadTaskView::statusLabel() const
{
    // The error message goes along with the status, so the label can depend on both.
    return DownloadLabels::statusLabel(m_task.status, m_task.errorMessage);
}

int DownloadTaskView::statusTone() const
{
    return DownloadLabels::statusTone(m_task.status);
}

bool DownloadTaskView::showsProgress() const
{
    // Any other status, failed included, hides the bytes and the bar.
    return m_task.status == DownloadStatus::pending || m_task.status == DownloadStatus::downloading;
}

QString DownloadTaskView::note() const
{
    return DownloadLabels::cardNote(m_task);
}

int DownloadTaskView::noteTone() const
{
    return m_task.status == DownloadStatus::failed ? DownloadLabels::Error : DownloadLabels::Muted;
}

QVariantList DownloadTaskView::chips() const
{
    QVariantList chips;
    for (const DownloadPartTask &part : m_task.parts) {
        const DownloadLabels::Chip chip = DownloadLabels::partChip(part);
        // The tone is stored as a plain int, the same form statusTone and noteTone have.
        chips.append(QVariantMap{{QStringLiteral("text"), chip.text}, {QStringLiteral("tone"), int(chip.tone)}});
    }
    return chips;
}

QVariantList DownloadTaskView::actions() const
{
    QVariantList actions;
    for (const DownloadLabels::Action &action : DownloadLabels::actionButtons(m_task.status)) {
        // The action value is passed through unchanged, and the buttons keep the order
        // DownloadLabels gives them.
        actions.append(QVariantMap{{QStringLiteral("text"), action.text},
                                   {QStringLiteral("icon"), action.icon},
                                   {QStringLiteral("action"), action.action}});
    }
    return actions;
}
