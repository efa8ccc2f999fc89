/*
 * Flattens an article's body and its comment cards into one list of rows, each holding just a kind
 * and an index; data() fetches the values from the source models when asked. m_rows is split at
 * m_fixedCount: fixedRows describes what lies before it, commentRows what lies after. When a
 * source or the layout changes, refillFixed or refillComments builds its side anew and hands it to
 * replaceRange, which announces the rows that differ. The first fill by refill is a plain reset
 * instead.
 */
#include "features/video/pages/article_rows_model.h"

#include "features/content/rich_content_model.h"
#include "features/video/comments/comment_section_state.h"

ArticleRowsModel::ArticleRowsModel(RichContentModel *body, QObject *parent)
    : QAbstractListModel(parent), m_body(body)
{
    // Resets and data changes are the two signals followed, so the number of blocks may change
    // only through a reset of the body.
    connect(body, &QAbstractItemModel::modelReset, this, &ArticleRowsModel::refillFixed);
    connect(body, &QAbstractItemModel::dataChanged, this, &ArticleRowsModel::blocksChanged);
}

// Two blocks with a date line, no tags and no comment area give six rows: info, block 0, block 1,
// date, actions, noComments.
QList<ArticleRowsModel::Row> ArticleRowsModel::fixedRows() const
{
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

QList<ArticleRowsModel::Row> ArticleRowsModel::commentRows() const
{
    QList<Row> rows;
    if (!m_layout.commentArea)
        return rows;
    // Header and end are there even with no cards, so an empty comment area still takes two rows.
    rows.append({commentHeaderKind});
    const int cards = m_cards ? m_cards->rowCount() : 0;
    for (int i = 0; i < cards; ++i)
        rows.append({commentKind, i});
    rows.append({commentEndKind});
    return rows;
}

void ArticleRowsModel::setLayout(const Layout &layout)
{
    m_layout = layout;
    refill();
}

void ArticleRowsModel::setComments(CommentCardListModel *cards)
{
    if (cards == m_cards)
        return;
    if (m_cards)
        disconnect(m_cards, nullptr, this, nullptr);
    m_cards = cards;
    if (cards) {
        connect(cards, &QAbstractItemModel::modelReset, this, &ArticleRowsModel::refillComments);
        connect(cards, &QAbstractItemModel::rowsInserted, this, &ArticleRowsModel::refillComments);
        connect(cards, &QAbstractItemModel::rowsRemoved, this, &ArticleRowsModel::refillComments);
        // Qt clears QPointers before it sends destroyed, so commentRows sees no cards and the
        // comment rows go.
        connect(cards, &QObject::destroyed, this, &ArticleRowsModel::refillComments);
    }
    refillComments();
}

void ArticleRowsModel::refill()
{
    // fixedRows returns at least three rows or so many as the layout asks, never none, so an empty
    // m_rows means nothing was filled yet.
    if (m_rows.isEmpty()) {
        // Nothing shows yet: one reset is the cheapest start.
        beginResetModel();
        m_rows = fixedRows();
        m_fixedCount = int(m_rows.size());
        m_rows += commentRows();
        endResetModel();
        Q_EMIT countChanged();
        return;
    }
    // The fixed side goes first, because refillComments finds its range from m_fixedCount.
    refillFixed();
    refillComments();
}

void ArticleRowsModel::refillFixed()
{
    const QList<Row> rows = fixedRows();
    // The old rows still fill this many places in m_rows; with the new count the replaced range
    // would cut into the comment rows or leave fixed rows behind.
    const int before = m_fixedCount;
    m_fixedCount = int(rows.size());
    replaceRange(0, before, rows);
    // A fixed row that stayed may show another block now.
    const int blocks = m_body ? m_body->rowCount() : 0;
    const int first = firstRowOf(blockKind);
    if (first >= 0 && blocks > 0)
        Q_EMIT dataChanged(index(first), index(first + blocks - 1));
}

void ArticleRowsModel::refillComments()
{
    replaceRange(m_fixedCount, int(m_rows.size()) - m_fixedCount, commentRows());
}

// The rows of the range that differ go out and in; those alike at either end stay, so the views of rows
// outside the change, and the list's place, are untouched. Comment rows never stay: a reload makes new
// cards, so a row of the same place shows another card.
void ArticleRowsModel::replaceRange(int first, int count, const QList<Row> &rows)
{
    // Compares kinds, not indices: a block row stays in place even when its index changes, and the
    // new index is copied in below.
    const auto same = [](const Row &a, const Row &b) { return a.kind == b.kind && a.kind != commentKind; };
    int head = 0;
    while (head < count && head < rows.size() && same(m_rows.at(first + head), rows.at(head)))
        ++head;
    // The tail search stops where the head ended, so no row is counted at both ends.
    int tail = 0;
    while (tail < count - head && tail < rows.size() - head
           && same(m_rows.at(first + count - 1 - tail), rows.at(rows.size() - 1 - tail)))
        ++tail;
    // Kept rows take the new values (a block's index moves with the rows before it).
    for (int i = 0; i < head; ++i)
        m_rows[first + i] = rows.at(i);
    // Written before anything is removed, while the tail still sits at the end of the old range.
    for (int i = 0; i < tail; ++i)
        m_rows[first + count - 1 - i] = rows.at(rows.size() - 1 - i);

    // Going from info, block, block, actions to info, block, block, block, date, actions gives
    // head 3 and tail 1: nothing is removed, and two rows go in at first + 3.
    const int removed = count - head - tail;
    const int inserted = int(rows.size()) - head - tail;
    if (removed > 0) {
        // Removal is finished before insertion begins, so the row count agrees with the signals at
        // each stage. Qt takes the last row inclusively, hence the - 1.
        beginRemoveRows({}, first + head, first + head + removed - 1);
        m_rows.remove(first + head, removed);
        endRemoveRows();
    }
    if (inserted > 0) {
        beginInsertRows({}, first + head, first + head + inserted - 1);
        // With the differing rows gone, first + head is where the kept tail begins; the new rows
        // go in before it.
        m_rows = m_rows.first(first + head) + rows.mid(head, inserted) + m_rows.sliced(first + head);
        endInsertRows();
    }
    if (removed > 0 || inserted > 0)
        Q_EMIT countChanged();
}

void ArticleRowsModel::blocksChanged(const QModelIndex &from, const QModelIndex &to, const QList<int> &roles)
{
    const int first = firstRowOf(blockKind);
    if (first < 0)
        return;
    // Block rows are contiguous and in body order: with the info row at 0, first is 1 and body row
    // 2 is row 3 here. The roles pass unchanged because data() answers the body's own role
    // numbers.
    Q_EMIT dataChanged(index(first + from.row()), index(first + to.row()), roles);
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
    return row >= 0 && row < m_rows.size() && m_rows.at(row).kind == blockKind ? m_rows.at(row).index : -1;
}

QString ArticleRowsModel::linkAddress(int row, const QString &href) const
{
    const int block = blockAt(row);
    return block >= 0 && m_body ? m_body->linkAddress(block, href) : QString();
}

int ArticleRowsModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: no row has children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ArticleRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows.at(index.row());
    if (role == RowKindRole)
        return row.kind;
    if (role == CardRole) {
        // Rows of other kinds give a null QObject pointer rather than an invalid QVariant.
        QObject *card = row.kind == commentKind && m_cards ? m_cards->cardAt(row.index) : nullptr;
        return QVariant::fromValue(card);
    }
    if (role < RichContentModel::BlockKindRole || role >= RichContentModel::BlockRoleEnd)
        return {};
    // Rows that are no block read a blank block, so every delegate finds values of the right type.
    const QList<RichBlock> none;
    const QList<RichBlock> &blocks = m_body ? m_body->blocks() : none;
    const int block = blockAt(index.row());
    // After the body has shrunk, a row not yet removed may hold an index past its end, for example
    // when a view reads during the removal signals. Such a row reads as a blank block with index
    // -1.
    const bool isBlock = block >= 0 && block < blocks.size();
    return RichContentModel::blockValue(isBlock ? blocks.at(block) : RichBlock(), role, isBlock ? block : -1,
                                        int(blocks.size()));
}

QHash<int, QByteArray> ArticleRowsModel::roleNames() const
{
    QHash<int, QByteArray> names = RichContentModel::blockRoleNames();
    names.insert(RowKindRole, "rowKind");
    names.insert(CardRole, "card");
    return names;
}
