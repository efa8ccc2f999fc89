/*
 * Fits the generic RecordList to favourite folders by giving it a key function and two names; the
 * extern declaration keeps each including source from instantiating the template again.
 */
#pragma once

#include "features/home/records/favorite_folder.h"
#include "shared_ui/record_list_model.h"

#include <QtQml/qqmlregistration.h>

// Made once, in record_list_model.cpp.
extern template class RecordList<FavoriteFolder>;

// The member's favourite folders, keyed by identifier.
class FavoriteFolderListModel : public RecordList<FavoriteFolder>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The controller owns its lists.")

public:
    explicit FavoriteFolderListModel(QObject *parent = nullptr) : RecordList(&keyOf, "folderId", "folder", parent) {}

    static QString keyOf(const FavoriteFolder &item) { return QString::number(item.id()); }
};
