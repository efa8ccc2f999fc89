#pragma once

#include "features/home/records/category_node.h"
#include "shared_ui/keyed_list_model.h"

#include <QList>
#include <QtQml/qqmlregistration.h>

// The flattened category tree, keyed by identifier.
class CategoryListModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The controller owns its lists.")

public:
    enum Role {
        CategoryIdRole = Qt::UserRole + 1, // qint64
        NameRole,
        ParentIdRole, // qint64, or undefined for a top-level node
        NodeRole,     // the whole CategoryNode
    };
    Q_ENUM(Role)

    using KeyedListModel::KeyedListModel;

    const QList<CategoryNode> &items() const { return m_items; }
    void setItems(QList<CategoryNode> items);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<CategoryNode> m_items;
};
