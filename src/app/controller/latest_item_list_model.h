#pragma once

#include "features/latest/latest_kelvu_item.h"
#include "shared_ui/record_list_model.h"

#include <QtQml/qqmlregistration.h>

// Made once, in record_list_model.cpp.
extern template class RecordList<LatestKelvuItem>;

// Items of the latest-content feed, keyed by stableId.
class LatestItemListModel : public RecordList<LatestKelvuItem>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The controller owns its lists.")

public:
    explicit LatestItemListModel(QObject *parent = nullptr) : RecordList(&keyOf, "itemId", "item", parent) {}

    static QString keyOf(const LatestKelvuItem &item) { return item.stableId(); }
};
