#pragma once

#include "app/controller/content_list_model.h"

#include <QPointer>
#include <QSortFilterProxyModel>
#include <QtQml/qqmlregistration.h>

// The hot ranking as shown: the cards sorted by view count, highest first, numbered from 1. The list beneath
// keeps the service's order.
class RankingModel : public QSortFilterProxyModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ContentListModel *items READ items WRITE setItems NOTIFY itemsChanged FINAL)

public:
    enum Role {
        RankRole = ContentListModel::PreviewRole + 100, // int, from 1
        PodiumRole,                                     // bool: ranks 1 to 3
    };
    Q_ENUM(Role)

    static constexpr int podiumSize = 3;

    explicit RankingModel(QObject *parent = nullptr);

    ContentListModel *items() const { return m_items; }
    void setItems(ContentListModel *items);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void itemsChanged();

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    QPointer<ContentListModel> m_items;
};
