#pragma once

#include "features/home/records/timeline_feed.h"
#include "shared_ui/record_list_model.h"

#include <QtQml/qqmlregistration.h>

// Made once, in record_list_model.cpp.
extern template class RecordList<TimelineFeed>;

// Posts of the timeline, keyed by identifier. Repeats a reply delivers stay as rows of their own.
class TimelineFeedListModel : public RecordList<TimelineFeed>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The controller owns its lists.")

public:
    explicit TimelineFeedListModel(QObject *parent = nullptr) : RecordList(&keyOf, "feedId", "feed", parent) {}

    static QString keyOf(const TimelineFeed &item) { return QString::number(item.id()); }
};
