/*
 * Serves content cards of mixed types as one flat list. setItems passes the new cards to the
 * inherited applyByKey together with keyOf, and data answers each role from the card at the row,
 * using the same keyOf for ContentKeyRole.
 */
#include "app/controller/content_list_model.h"

// The id alone would confuse article 7 with video 7; with the type they are "0:7" and "1:7". The
// colon keeps type 1, id 23 apart from type 12, id 3.
QString ContentListModel::keyOf(const ContentPreview &preview)
{
    return QString::number(preview.type()) + QLatin1Char(':') + QString::number(preview.id());
}

void ContentListModel::setItems(QList<ContentPreview> items)
{
    applyByKey(m_items, std::move(items), &ContentListModel::keyOf);
}

int ContentListModel::rowCount(const QModelIndex &parent) const
{
    // Rows have no children, so a valid parent has none to count.
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant ContentListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ContentPreview &item = m_items.at(index.row());
    switch (role) {
    case ContentIdRole:
        return item.id();
    case ContentTypeRole:
        return item.type();
    case ContentKeyRole:
        return keyOf(item);
    case Qt::DisplayRole:
    case TitleRole:
        return item.title();
    case SummaryRole:
        return item.summary();
    case CoverRole:
        return item.cover();
    case AuthorNameRole:
        return item.authorName();
    case AuthorIdRole:
        // The QVariant wrapper gives both branches one type; a missing author id becomes an
        // invalid QVariant.
        return item.authorId() ? QVariant(*item.authorId()) : QVariant();
    case AuthorAvatarRole:
        return item.authorAvatar();
    case CategoryRole:
        return item.category();
    case LikeCountRole:
        return item.likeCount();
    case CommentCountRole:
        return item.commentCount();
    case ViewCountRole:
        return item.viewCount();
    case CreatedAtRole:
        return item.createdAt() ? QVariant(*item.createdAt()) : QVariant();
    case PreviewRole:
        return QVariant::fromValue(item);
    default:
        return {};
    }
}

// The names QML delegates bind to. A new role needs an entry here and a case in data.
QHash<int, QByteArray> ContentListModel::roleNames() const
{
    return {
        {ContentIdRole, "contentId"},
        {ContentTypeRole, "contentType"},
        {ContentKeyRole, "contentKey"},
        {TitleRole, "title"},
        {SummaryRole, "summary"},
        {CoverRole, "cover"},
        {AuthorNameRole, "authorName"},
        {AuthorIdRole, "authorId"},
        {AuthorAvatarRole, "authorAvatar"},
        {CategoryRole, "category"},
        {LikeCountRole, "likeCount"},
        {CommentCountRole, "commentCount"},
        {ViewCountRole, "viewCount"},
        {CreatedAtRole, "createdAt"},
        {PreviewRole, "preview"},
    };
}
