/*
 * Lays an article and its surrounding cards out as one flat list in two parts: a fixed front
 * computed from m_body and m_layout, and a tail that callers append. A body reset or a new layout
 * recomputes the front through rebuild() and drops the tail, so callers must append their rows
 * again afterwards. m_fixedCount marks the border, which removeRows() does not cross. Block rows
 * store just an index, and data() reads the block from the body when asked.
 */
#include "features/video/article_rows_model.h"

#include "features/content/rich_content_model.h"

ArticleRowsModel::ArticleRowsModel(RichContentModel *body, QObject *parent)
    : QAbstractListModel(parent), m_body(body)
{
    // The list stays empty until the first body reset or setLayout(), as nothing is built here.
    // Block rows are added or dropped on a reset alone; dataChanged merely repaints rows that
    // exist.
    connect(body, &QAbstractItemModel::modelReset, this, &ArticleRowsModel::rebuild);
    connect(body, &QAbstractItemModel::dataChanged, this, &ArticleRowsModel::blocksChanged);
}

QList<ArticleRowsModel::Row> ArticleRowsModel::fixedRows() const
{
    // With two blocks, a date line and a comment area but no tags, the rows are info, block 0,
    // block 1, date, actions. Block rows must stay together and in body order, because
    // blocksChanged() finds them by offset.
    QList<Row> rows;
    rows.append({infoKind});
    const int blocks = m_body ? m_body->rowCount() : 0;
    if (blocks == 0)
        rows.append({emptyBodyKind});
    for (int i = 0; i < blocks; ++i)
        rows.append({blockKind, i});
    if (m_layout.dateLine)
        rows.append({dateKind});
    rows.append({actionsKind});
    if (m_layout.tags)
        rows.append({tagsKind});
    if (!m_layout.commentArea)
        rows.append({noCommentsKind});
    return rows;
}

void ArticleRowsModel::setLayout(const Layout &layout)
{
    m_layout = layout;
    rebuild();
}

void ArticleRowsModel::rebuild()
{
    beginResetModel();
    m_rows = fixedRows();
    // Taken before any row is appended, so it counts the fixed rows and nothing else.
    m_fixedCount = int(m_rows.size());
    endResetModel();
    Q_EMIT countChanged();
}

void ArticleRowsModel::blocksChanged(const QModelIndex &from, const QModelIndex &to, const QList<int> &roles)
{
    const int first = firstRowOf(blockKind);
    if (first < 0)
        return;
    // The block rows are contiguous, so a body row maps by adding the offset: with the header at
    // row 0, first is 1 and block 2 is row 3.
    Q_EMIT dataChanged(index(first + from.row()), index(first + to.row()), roles);
}

int ArticleRowsModel::appendRows(const QString &kind, const QVariantList &payloads)
{
    const int first = int(m_rows.size());
    // An empty list would give beginInsertRows() a last row before the first, which Qt does not
    // allow.
    if (payloads.isEmpty())
        return first;
    beginInsertRows({}, first, first + int(payloads.size()) - 1);
    for (const QVariant &payload : payloads)
        m_rows.append({kind, -1, payload});
    endInsertRows();
    Q_EMIT countChanged();
    return first;
}

void ArticleRowsModel::removeRows(const QString &kind)
{
    // Going from the end keeps the indexes still to be visited valid. With 5 fixed rows and a tail
    // of kinds a, a, b, a in rows 5 to 8, asking for a removes row 8, skips row 7, then removes 5
    // to 6 together.
    for (int row = int(m_rows.size()) - 1; row >= m_fixedCount; --row) {
        if (m_rows.at(row).kind != kind)
            continue;
        // Runs of the kind go in one step each.
        int first = row;
        while (first - 1 >= m_fixedCount && m_rows.at(first - 1).kind == kind)
            --first;
        beginRemoveRows({}, first, row);
        m_rows.remove(first, row - first + 1);
        endRemoveRows();
        row = first;
    }
    Q_EMIT countChanged();
}

QString ArticleRowsModel::kindAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).kind : QString();
}

int ArticleRowsModel::firstRowOf(const QString &kind) const
{
    for (int row = 0; row < m_rows.size(); ++row) {
        if (m_rows.at(row).kind == kind)
            return row;
    }
    return -1;
}

int ArticleRowsModel::blockAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).block : -1;
}

QString ArticleRowsModel::linkAddress(int row, const QString &href) const
{
    const int block = blockAt(row);
    return block >= 0 && m_body ? m_body->linkAddress(block, href) : QString();
}

int ArticleRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ArticleRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows.at(index.row());
    if (role == RowKindRole)
        return row.kind;
    if (role == PayloadRole)
        return row.payload;
    if (role < RichContentModel::BlockKindRole || role >= RichContentModel::BlockRoleEnd)
        return {};
    // Rows that are no block read a blank block, so every delegate finds values of the right type.
    const QList<RichBlock> none;
    const QList<RichBlock> &blocks = m_body ? m_body->blocks() : none;
    // The bounds check gives the blank block with index -1 to fixed and appended rows, and also to
    // a block row whose body is gone.
    const bool isBlock = row.block >= 0 && row.block < blocks.size();
    return RichContentModel::blockValue(isBlock ? blocks.at(row.block) : RichBlock(), role,
                                        isBlock ? row.block : -1, int(blocks.size()));
}

QHash<int, QByteArray> ArticleRowsModel::roleNames() const
{
    QHash<int, QByteArray> names = RichContentModel::blockRoleNames();
    names.insert(RowKindRole, "rowKind");
    names.insert(PayloadRole, "payload");
    return names;
}
