/*
 * Rank and podium are computed from the proxy row at each read and stored nowhere, so a change of
 * rows must be announced for those two roles; other roles pass to the source list.
 */
#include "features/discover/ranking_model.h"

RankingModel::RankingModel(QObject *parent) : QSortFilterProxyModel(parent)
{
    // sort() runs once here; the dynamic setting keeps the order when source rows arrive or
    // change.
    setDynamicSortFilter(true);
    sort(0, Qt::DescendingOrder);
    // A rank is a position: rows above a moved row change their numbers too.
    const auto renumber = [this] {
        // With no rows the last index would be invalid, so an emptied list announces nothing.
        if (rowCount() > 0)
            Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, 0), {RankRole, PodiumRole});
    };
    connect(this, &QAbstractItemModel::rowsInserted, this, renumber);
    connect(this, &QAbstractItemModel::rowsRemoved, this, renumber);
    connect(this, &QAbstractItemModel::layoutChanged, this, renumber);
}

void RankingModel::setItems(ContentListModel *items)
{
    if (items == m_items)
        return;
    m_items = items;
    setSourceModel(items);
    Q_EMIT itemsChanged();
}

bool RankingModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    // Compares ascending; the descending sort turns it round, so 500 views come before 20.
    return left.data(ContentListModel::ViewCountRole).toLongLong()
        < right.data(ContentListModel::ViewCountRole).toLongLong();
}

QVariant RankingModel::data(const QModelIndex &index, int role) const
{
    switch (role) {
    case RankRole:
        return index.row() + 1;
    case PodiumRole:
        return index.row() < podiumSize;
    default:
        return QSortFilterProxyModel::data(index, role);
    }
}

QHash<int, QByteArray> RankingModel::roleNames() const
{
    QHash<int, QByteArray> names = QSortFilterProxyModel::roleNames();
    names.insert(RankRole, "rank");
    names.insert(PodiumRole, "podium");
    return names;
}
