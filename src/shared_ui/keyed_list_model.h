#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <optional>

// Which row changes turn one list into another, read from the rows' keys. The kept rows are a longest
// common subsequence of both key lists, so a prepend, an append or a cut at either end moves no kept row.
struct KeyedListDiff
{
    struct Run
    {
        int first = 0;
        int last = 0;
        bool operator==(const Run &) const = default;
    };

    // Nothing in common between two non-empty lists (or too long to compare): the rows are replaced whole.
    bool reset = false;
    // Rows of the old list to remove, last run first, so each index holds when its run is removed.
    QList<Run> removed;
    // Rows of the new list to insert, first run first, after the removals.
    QList<Run> inserted;
    // Rows of the new list that were in the old one too; their values may have changed.
    QList<Run> kept;

    static KeyedListDiff between(const QStringList &oldKeys, const QStringList &newKeys);
};

// A list the pages show, with the state of the requests that fill it. A new list is applied by key: rows that
// stay are never removed and inserted again, so views keep their scroll position; only an unrelated list resets.
class KeyedListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged FINAL)
    // The first batch or page is loading.
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged FINAL)
    // A further batch or page is loading.
    Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY loadingMoreChanged FINAL)
    // The text of the last failed request; "" with hasError false when none is held.
    Q_PROPERTY(QString error READ errorText NOTIFY errorChanged FINAL)
    Q_PROPERTY(bool hasError READ hasError NOTIFY errorChanged FINAL)
    // No further page exists. Lists fetched in endless batches never reach it.
    Q_PROPERTY(bool atEnd READ atEnd NOTIFY atEndChanged FINAL)
    // A first load has had its answer, items or an error. Until then an empty list is not known to be empty: a
    // list asked for at start shows it as loading, also while its request waits for something else.
    Q_PROPERTY(bool answered READ answered NOTIFY answeredChanged FINAL)

public:
    using QAbstractListModel::QAbstractListModel;

    int count() const { return rowCount(); }
    bool loading() const { return m_loading; }
    bool loadingMore() const { return m_loadingMore; }
    const std::optional<QString> &error() const { return m_error; }
    QString errorText() const { return m_error.value_or(QString()); }
    bool hasError() const { return m_error.has_value(); }
    bool atEnd() const { return m_atEnd; }
    bool answered() const { return m_answered; }

    void setLoading(bool loading);
    void setLoadingMore(bool loadingMore);
    void setError(std::optional<QString> error);
    void setAtEnd(bool atEnd);
    void setAnswered(bool answered);

Q_SIGNALS:
    void countChanged();
    void loadingChanged();
    void loadingMoreChanged();
    void errorChanged();
    void atEndChanged();
    void answeredChanged();

protected:
    // Turns rows into next with the row signals of KeyedListDiff.
    template<typename T, typename KeyOf>
    void applyByKey(QList<T> &rows, QList<T> next, KeyOf keyOf)
    {
        QStringList oldKeys;
        QStringList newKeys;
        for (const T &row : rows)
            oldKeys.append(keyOf(row));
        for (const T &row : next)
            newKeys.append(keyOf(row));
        const int before = int(rows.size());
        const KeyedListDiff diff = KeyedListDiff::between(oldKeys, newKeys);
        if (diff.reset) {
            beginResetModel();
            rows = std::move(next);
            endResetModel();
        } else {
            for (const KeyedListDiff::Run &run : diff.removed) {
                beginRemoveRows({}, run.first, run.last);
                rows.remove(run.first, run.last - run.first + 1);
                endRemoveRows();
            }
            for (const KeyedListDiff::Run &run : diff.inserted) {
                beginInsertRows({}, run.first, run.last);
                for (int row = run.first; row <= run.last; ++row)
                    rows.insert(row, next.at(row));
                endInsertRows();
            }
            rows = std::move(next);
            for (const KeyedListDiff::Run &run : diff.kept)
                Q_EMIT dataChanged(index(run.first), index(run.last));
        }
        if (int(rows.size()) != before)
            Q_EMIT countChanged();
    }

private:
    bool m_loading = false;
    bool m_loadingMore = false;
    std::optional<QString> m_error;
    bool m_atEnd = false;
    bool m_answered = false;
};
