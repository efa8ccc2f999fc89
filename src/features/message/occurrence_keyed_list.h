#pragma once

#include "shared_ui/record_list_model.h"

#include <QHash>
#include <QList>
#include <QString>

// Records whose own key may repeat (a page the service sent with a member twice, messages without an
// identifier): each row's key is the record's key and its occurrence among the rows before it, so keys stay
// unique and a row keeps its key when rows are added after it.
template<typename T>
class OccurrenceKeyedList : public RecordListModel
{
public:
    using KeyOf = QString (*)(const T &);

    QList<T> items() const
    {
        QList<T> values;
        values.reserve(m_rows.size());
        for (const Row &row : m_rows)
            values.append(row.value);
        return values;
    }
    const T &at(int row) const { return m_rows.at(row).value; }
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }

    // A new list, applied by key.
    void setItems(QList<T> items)
    {
        QHash<QString, int> seen;
        QList<Row> next;
        next.reserve(items.size());
        for (T &item : items)
            next.append(keyed(std::move(item), seen));
        applyByKey(m_rows, std::move(next), [](const Row &row) { return row.key; });
        m_seen = std::move(seen);
    }

    // Rows after the last one: inserted, never a reset, so the rows shown stay where they are.
    void append(QList<T> items)
    {
        if (items.isEmpty())
            return;
        const int first = int(m_rows.size());
        beginInsertRows({}, first, first + int(items.size()) - 1);
        for (T &item : items)
            m_rows.append(keyed(std::move(item), m_seen));
        endInsertRows();
        Q_EMIT countChanged();
    }

protected:
    OccurrenceKeyedList(KeyOf keyOf, QByteArray idRole, QByteArray recordRole, QObject *parent)
        : RecordListModel(T::staticMetaObject, std::move(idRole), std::move(recordRole), parent), m_keyOf(keyOf)
    {
    }

    const void *gadgetAt(int row) const override { return &m_rows.at(row).value; }
    QVariant recordAt(int row) const override { return QVariant::fromValue(m_rows.at(row).value); }
    QString keyAt(int row) const override { return m_rows.at(row).key; }

private:
    struct Row
    {
        QString key;
        T value;
    };

    Row keyed(T item, QHash<QString, int> &seen) const
    {
        const QString own = m_keyOf(item);
        const int occurrence = seen.value(own, 0);
        seen.insert(own, occurrence + 1);
        return Row{own + QLatin1Char('#') + QString::number(occurrence), std::move(item)};
    }
    KeyOf m_keyOf;
    QList<Row> m_rows;
    QHash<QString, int> m_seen;
};
