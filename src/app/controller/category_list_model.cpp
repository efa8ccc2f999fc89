/*
 * Serves a flat list of category nodes to views, one row per node: setItems hands the new nodes
 * and the id-as-text key to the inherited applyByKey, and rowCount and data read m_items.
 */
#include "app/controller/category_list_model.h"

namespace {

QString keyOf(const CategoryNode &node)
{
    return QString::number(node.id());
}

} // namespace

void CategoryListModel::setItems(QList<CategoryNode> items)
{
    applyByKey(m_items, std::move(items), &keyOf);
}

int CategoryListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant CategoryListModel::data(const QModelIndex &index, int role) const
{
    // Refuses an invalid index, a row out of range and an index with a parent, so the at() below
    // stays inside m_items.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const CategoryNode &node = m_items.at(index.row());
    switch (role) {
    case CategoryIdRole:
        return node.id();
    case Qt::DisplayRole:
    case NameRole:
        return node.name();
    case ParentIdRole:
        return node.parentId() ? QVariant(*node.parentId()) : QVariant();
    case NodeRole:
        return QVariant::fromValue(node);
    default:
        return {};
    }
}

QHash<int, QByteArray> CategoryListModel::roleNames() const
{
    return {
        {CategoryIdRole, "categoryId"},
        {NameRole, "name"},
        {ParentIdRole, "parentId"},
        {NodeRole, "node"},
    };
}
