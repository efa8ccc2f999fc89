/*
 * Turns each new task list into the smallest fitting set of model signals. setItems() compares the
 * ordered task ids: equal ids lead to data changes only, while different ids go through a keyed
 * diff that either resets the model or removes and inserts runs of rows. Changed rows are
 * collected in ascending order and handed to emitChangedRows(), which merges neighbours.
 */
#include "features/download/download_task_list_model.h"

#include "features/download/download_task_view.h"

#include <QHash>

namespace {

QStringList keysOf(const QList<DownloadTask> &tasks)
{
    QStringList keys;
    keys.reserve(tasks.size());
    for (const DownloadTask &task : tasks)
        keys.append(task.taskId);
    return keys;
}

} // namespace

void DownloadTaskListModel::setItems(QList<DownloadTask> items)
{
    const QStringList oldKeys = keysOf(m_items);
    const QStringList newKeys = keysOf(items);
    const int before = int(m_items.size());

    // The usual case, a progress record: the same tasks in the same order.
    if (oldKeys == newKeys) {
        QList<int> changed;
        for (int row = 0; row < int(items.size()); ++row) {
            if (!(items.at(row) == m_items.at(row)))
                changed.append(row);
        }
        m_items = std::move(items);
        emitChangedRows(changed);
        return;
    }

    const KeyedListDiff diff = KeyedListDiff::between(oldKeys, newKeys);
    if (diff.reset) {
        beginResetModel();
        m_items = std::move(items);
        endResetModel();
    } else {
        // The old tasks are saved by id first, because the removals and insertions below edit
        // m_items in place and row numbers shift.
        QHash<QString, DownloadTask> previous;
        for (const DownloadTask &task : std::as_const(m_items))
            previous.insert(task.taskId, task);
        for (const KeyedListDiff::Run &run : diff.removed) {
            beginRemoveRows({}, run.first, run.last);
            // Runs are inclusive at both ends: first 2 and last 4 removes 3 rows.
            m_items.remove(run.first, run.last - run.first + 1);
            endRemoveRows();
        }
        for (const KeyedListDiff::Run &run : diff.inserted) {
            beginInsertRows({}, run.first, run.last);
            // Inserted runs are numbered by position in the new list, so the same row index serves
            // both lists.
            for (int row = run.first; row <= run.last; ++row)
                m_items.insert(row, items.at(row));
            endInsertRows();
        }
        // The ids now line up with the new list; this assignment brings the fresh contents to the
        // rows that were kept.
        m_items = std::move(items);
        QList<int> changed;
        for (const KeyedListDiff::Run &run : diff.kept) {
            for (int row = run.first; row <= run.last; ++row) {
                // Only kept rows are compared, since inserted rows were announced with their new
                // contents already.
                if (!(previous.value(m_items.at(row).taskId) == m_items.at(row)))
                    changed.append(row);
            }
        }
        emitChangedRows(changed);
    }
    // Swapping one task for another leaves the size equal, so no count signal is sent.
    if (int(m_items.size()) != before)
        Q_EMIT countChanged();
}

void DownloadTaskListModel::emitChangedRows(const QList<int> &rows)
{
    // Rows must be ascending. For 2, 3, 4, 7 this emits one signal for 2 to 4 and another for 7;
    // an empty list emits nothing.
    qsizetype i = 0;
    while (i < rows.size()) {
        qsizetype j = i;
        while (j + 1 < rows.size() && rows.at(j + 1) == rows.at(j) + 1)
            ++j;
        Q_EMIT dataChanged(index(rows.at(i)), index(rows.at(j)));
        i = j + 1;
    }
}

int DownloadTaskListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant DownloadTaskListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const DownloadTask &task = m_items.at(index.row());
    switch (role) {
    case TaskIdRole:
        return task.taskId;
    case TaskRole:
        return QVariant::fromValue(DownloadTaskView(task));
    case StatusRole:
        return int(task.status);
    default:
        return {};
    }
}

QHash<int, QByteArray> DownloadTaskListModel::roleNames() const
{
    return {{TaskIdRole, "taskId"}, {TaskRole, "task"}, {StatusRole, "status"}};
}
