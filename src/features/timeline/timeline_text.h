#pragma once

#include "core/common/clock.h"
#include "features/latest/latest_kelvu_item.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The texts of the timeline tab's cards, built from a record and, for times, a clock.
class TimelineText : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit TimelineText(QObject *parent = nullptr);

    // "刚刚" under a minute (and for a time in the future or none), then minutes, hours and days ago up to a
    // week, else the local date as yyyy-MM-dd.
    static QString timelineTime(const std::optional<QDateTime> &time, const Clock &clock);

    // "动态" for a feed, "视频" for a video, "文章" for every other type.
    Q_INVOKABLE static QString feedType(int type);
    // The item's content without HTML tags, its white space folded into single blanks.
    Q_INVOKABLE static QString latestExcerpt(const LatestKelvuItem &item);
    // The title, or the excerpt when the title is empty.
    Q_INVOKABLE static QString latestHeadline(const LatestKelvuItem &item);
    // "视频", "文章", or "动态" for every other type.
    Q_INVOKABLE static QString latestKind(const LatestKelvuItem &item);
    // "12 赞 · 3 评论 · 456 浏览"
    Q_INVOKABLE static QString latestCounts(const LatestKelvuItem &item);
    // The flag row under a card with marks; "" without marks.
    Q_INVOKABLE static QString latestFlag(const LatestKelvuItem &item);
    // The folded row of an item the member marked.
    Q_INVOKABLE static QString latestFolded(const LatestKelvuItem &item);
};
