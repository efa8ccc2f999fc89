#pragma once

#include "features/content/export/article_export_data.h"
#include "features/home/records/community_comment.h"

#include <QCoroTask>
#include <functional>

class AppController;

// A date-time as "yyyy-MM-dd HH:mm" in local time, as the exports and the detail pages write it.
QString formatExportDate(const QDateTime &dateTime);

// One comment's runs and images as Markdown: stickers as "[code]", mentions as "@name", images appended.
QString commentContentMarkdown(const CommunityComment &comment);
// The comments block of a Markdown export; "" for no comments.
QString buildCommentsMarkdown(const QList<ArticleExportComment> &comments);
// The comments without their image links, for exports that cannot show them.
QList<ArticleExportComment> textOnlyComments(const QList<ArticleExportComment> &comments);

// Gathers every comment of an article and every reply of each, one request at a time.
class ArticleCommentCollector
{
public:
    using PageFetcher = std::function<QCoro::Task<QList<CommunityComment>>(int page)>;
    static constexpr int maxPages = 100;

    // Fails with the service's exception when any page fails, or with KelvuError once the controller is gone.
    static QCoro::Task<QList<ArticleExportComment>> collect(qint64 areaId, AppController &controller);
    // Pages 1, 2, … up to maxPages, until the first empty one.
    static QCoro::Task<QList<CommunityComment>> fetchAllCommentPages(PageFetcher fetchPage);
};
