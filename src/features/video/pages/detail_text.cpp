/*
 * Builds the count lines and sizes for the detail pages, each from its arguments alone, with no
 * state kept between calls.
 */
#include "features/video/pages/detail_text.h"

#include "features/content/export/comment_collector.h"

#include <algorithm>

DetailText::DetailText(QObject *parent) : QObject(parent)
{
}

QString DetailText::statisticsLine(const ContentPreview &item)
{
    QString line = (item.category().isEmpty() ? QStringLiteral("Kelvu") : item.category())
        + QStringLiteral(" · ") + QString::number(item.viewCount()) + QStringLiteral(" 播放 · ")
        + QString::number(item.commentCount()) + QStringLiteral(" 评论");
    // Without a date the separator is left out too, so the line ends after the comment count.
    if (item.createdAt())
        line += QStringLiteral(" · ") + formatExportDate(*item.createdAt());
    return line;
}

bool DetailText::descriptionNeedsToggle(const QString &text)
{
    return text.size() > descriptionFoldLength;
}

QString DetailText::relatedCounts(const ContentPreview &item)
{
    return QStringLiteral("%1 点赞  %2 评论  %3 浏览").arg(item.likeCount()).arg(item.commentCount()).arg(item.viewCount());
}

double DetailText::portraitPlayerHeight(double width, double windowHeight)
{
    // A width of 400 asks for 225; in a window 400 high the limit is 200, which wins.
    return std::min(width * 9.0 / 16.0, windowHeight * 0.5);
}
