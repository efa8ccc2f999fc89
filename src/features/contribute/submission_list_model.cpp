/*
 * Holds the rows together with the moment given to setItems and turns a row into display values
 * whenever a view asks for a role. Time labels thus depend on that stored moment, not on the clock
 * at reading time.
 */
#include "features/contribute/submission_list_model.h"

#include "features/contribute/submission_text.h"
#include "shared_ui/safe_address.h"

QVariant SubmissionListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const SubmissionItem &item = m_rows.at(index.row());
    switch (role) {
    case SubmissionIdRole:
        return item.id();
    case TitleRole:
        return item.title();
    case ShownTitleRole:
        // The substitute exists in this role alone; TitleRole still delivers the empty title.
        return item.title().isEmpty() ? QStringLiteral("未命名投稿") : item.title();
    case StatusLabelRole:
        return item.statusLabel();
    case TimeLabelRole:
        return item.createdAt() ? SubmissionText::submissionTime(*item.createdAt(), m_now) : QString();
    case CoverRole:
        return SafeAddress::http(item.cover()).toString();
    default:
        return {};
    }
}

QHash<int, QByteArray> SubmissionListModel::roleNames() const
{
    return {
        {SubmissionIdRole, "submissionId"}, {TitleRole, "title"},         {ShownTitleRole, "shownTitle"},
        {StatusLabelRole, "statusLabel"},   {TimeLabelRole, "timeLabel"}, {CoverRole, "cover"},
    };
}

void SubmissionListModel::setItems(QList<SubmissionItem> items, const QDateTime &now)
{
    // Stored before the rows are applied, so that data read during the update already measures
    // against the new moment.
    m_now = now;
    applyByKey(m_rows, std::move(items), [](const SubmissionItem &item) { return QString::number(item.id()); });
}
