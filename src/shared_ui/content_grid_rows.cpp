/*
 * Cuts a flat list of cards into grid rows for a list view. Each setter that changes the cards,
 * the fresh count or the columns ends in relayout, which has layout build a complete new row list
 * and then tells the view how it differs from m_rows. Rows hold only positions, so data reads the
 * cards from the source when asked. The tile height plays no part in the layout and only refreshes
 * the height role.
 */
#include "shared_ui/content_grid_rows.h"

#include "shared_ui/grid_geometry.h"

#include <algorithm>

ContentGridRows::ContentGridRows(QObject *parent) : QAbstractListModel(parent) {}

// Seven cards, three fresh, in two columns give Cards 0-1, Cards 2, Junction at 3, Cards 3-4,
// Cards 5-6. The fresh section may end in a short row, since the rest starts a row of its own.
QList<ContentGridRows::Row> ContentGridRows::layout(int count, int fresh, int columns)
{
    QList<Row> rows;
    if (columns < 1 || count < 1)
        return rows;
    // A fresh count above the number of cards puts the junction last, and a negative one counts as
    // none.
    const int shownFresh = std::clamp(fresh, 0, count);
    const auto addCards = [&](int from, int to) {
        for (int first = from; first < to; first += columns)
            rows.append({Kind::Cards, first, std::min(columns, to - first)});
    };
    addCards(0, shownFresh);
    if (shownFresh > 0)
        rows.append({Kind::Junction, shownFresh, 0});
    addCards(shownFresh, count);
    return rows;
}

void ContentGridRows::setSource(ContentListModel *source)
{
    if (source == m_source)
        return;
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (m_source) {
        // One slot serves every kind of change, since the rows are rebuilt as a whole.
        connect(m_source, &QAbstractItemModel::rowsInserted, this, &ContentGridRows::relayout);
        connect(m_source, &QAbstractItemModel::rowsRemoved, this, &ContentGridRows::relayout);
        connect(m_source, &QAbstractItemModel::rowsMoved, this, &ContentGridRows::relayout);
        connect(m_source, &QAbstractItemModel::modelReset, this, &ContentGridRows::relayout);
        connect(m_source, &QAbstractItemModel::layoutChanged, this, &ContentGridRows::relayout);
        connect(m_source, &QAbstractItemModel::dataChanged, this, &ContentGridRows::relayout);
    }
    relayout();
}

void ContentGridRows::setFreshCount(int fresh)
{
    if (fresh == m_fresh)
        return;
    m_fresh = fresh;
    relayout();
}

void ContentGridRows::setColumns(int columns)
{
    if (columns == m_columns)
        return;
    m_columns = columns;
    relayout();
}

void ContentGridRows::setTileHeight(qreal height)
{
    if (height == m_tileHeight)
        return;
    m_tileHeight = height;
    // Without rows the last index would be -1, so nothing is announced.
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1), {RowHeightRole});
}

int ContentGridRows::cardCount() const
{
    return m_source ? m_source->rowCount() : 0;
}

void ContentGridRows::relayout()
{
    QList<Row> next = layout(cardCount(), m_fresh, m_columns);
    const int common = int(std::min(m_rows.size(), next.size()));
    bool sameShape = true;
    // Only the rows both lists have are compared. Four cards in two columns going from no fresh to
    // two turn Cards, Cards into Cards, Junction, Cards: row 1 differs, so the model resets.
    for (int row = 0; row < common && sameShape; ++row)
        sameShape = m_rows.at(row).kind == next.at(row).kind;
    if (!sameShape) {
        beginResetModel();
        m_rows = std::move(next);
        endResetModel();
        return;
    }
    // The same kinds in the same places: only rows at the end come or go, the others show new cards.
    if (next.size() > m_rows.size()) {
        beginInsertRows({}, int(m_rows.size()), int(next.size()) - 1);
        m_rows = std::move(next);
        endInsertRows();
    } else if (next.size() < m_rows.size()) {
        beginRemoveRows({}, int(next.size()), int(m_rows.size()) - 1);
        m_rows = std::move(next);
        endRemoveRows();
    } else {
        m_rows = std::move(next);
    }
    // Sent even for rows whose numbers are equal, as other cards may now stand at those positions.
    if (common > 0)
        Q_EMIT dataChanged(index(0), index(common - 1), {PreviewsRole, FirstIndexRole});
}

int ContentGridRows::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ContentGridRows::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case KindRole:
        return QVariant::fromValue(row.kind);
    case PreviewsRole: {
        QVariantList previews;
        if (m_source) {
            const QList<ContentPreview> &items = m_source->items();
            // The second bound covers a row that is older than a shrunken source. A junction has
            // count 0 and yields an empty list.
            for (int card = row.first; card < row.first + row.count && card < items.size(); ++card)
                previews.append(QVariant::fromValue(items.at(card)));
        }
        return previews;
    }
    case FirstIndexRole:
        return row.first;
    case RowHeightRole:
        return row.kind == Kind::Junction ? junctionRowHeight : m_tileHeight + GridGeometry::rowSpacing;
    default:
        return {};
    }
}

QHash<int, QByteArray> ContentGridRows::roleNames() const
{
    return {
        {KindRole, "kind"},
        {PreviewsRole, "previews"},
        {FirstIndexRole, "firstIndex"},
        {RowHeightRole, "rowHeight"},
    };
}
