#pragma once

#include "features/home/records/submission_item.h"
#include "shared_ui/keyed_list_model.h"

#include <QDateTime>
#include <QList>
#include <QtQml/qqmlregistration.h>

// The rows of the submissions list, keyed by id: what a card shows, its texts made and its cover filtered.
class SubmissionListModel : public KeyedListModel
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role { SubmissionIdRole = Qt::UserRole + 1, TitleRole, ShownTitleRole, StatusLabelRole, TimeLabelRole, CoverRole };

    using KeyedListModel::KeyedListModel;

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<SubmissionItem> &items() const { return m_rows; }
    // Time labels are told against now.
    void setItems(QList<SubmissionItem> items, const QDateTime &now);

private:
    QList<SubmissionItem> m_rows;
    QDateTime m_now;
};
