#pragma once

#include "core/network/content_preview.h"
#include "shared_ui/keyed_list_model.h"

#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Cards of videos, articles and feeds, keyed by type and identifier.
class ContentListModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The controller owns its lists.")

public:
    enum Role {
        ContentIdRole = Qt::UserRole + 1, // qint64
        ContentTypeRole,                  // int: 0 article, 1 video, 3 feed, 4 comment
        ContentKeyRole,                   // QString, keyOf
        TitleRole,
        SummaryRole,
        CoverRole,
        AuthorNameRole,
        AuthorIdRole, // qint64, or undefined
        AuthorAvatarRole,
        CategoryRole,
        LikeCountRole,
        CommentCountRole,
        ViewCountRole,
        CreatedAtRole, // QDateTime, or undefined
        PreviewRole,   // the whole ContentPreview, for opening the item
    };
    Q_ENUM(Role)

    using KeyedListModel::KeyedListModel;

    // Two cards are the same item when their keys are equal: the type, ":" and the identifier ("1:345").
    static QString keyOf(const ContentPreview &preview);

    const QList<ContentPreview> &items() const { return m_items; }
    void setItems(QList<ContentPreview> items);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<ContentPreview> m_items;
};
