#pragma once

#include "core/download/download_task.h"
#include "shared_ui/keyed_list_model.h"

#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Download tasks in the manager's order, keyed by task identifier. A new list changes only the rows whose
// task changed, so a progress record repaints one card and nothing else.
class DownloadTaskListModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The download controller owns its lists.")

public:
    enum Role {
        TaskIdRole = Qt::UserRole + 1, // QString
        TaskRole,                      // DownloadTaskView
        StatusRole,                    // int, a DownloadStatus value
    };
    Q_ENUM(Role)

    using KeyedListModel::KeyedListModel;

    const QList<DownloadTask> &items() const { return m_items; }
    void setItems(QList<DownloadTask> items);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    // One dataChanged per run of consecutive rows.
    void emitChangedRows(const QList<int> &rows);

    QList<DownloadTask> m_items;
};
