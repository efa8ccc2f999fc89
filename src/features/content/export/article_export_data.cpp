/*
 * Names the export formats and compares comments by value, replies included.
 */
#include "features/content/export/article_export_data.h"

QString toString(ArticleExportFormat format)
{
    return format == ArticleExportFormat::markdown ? QStringLiteral("ArticleExportFormat.markdown")
                                                   : QStringLiteral("ArticleExportFormat.image");
}

bool operator==(const ArticleExportComment &a, const ArticleExportComment &b)
{
    if (a.userName != b.userName || a.content != b.content || a.createdAt != b.createdAt
        || a.replies.size() != b.replies.size())
        return false;
    for (qsizetype i = 0; i < a.replies.size(); ++i) {
        // Comes back to this operator through !=, so replies are compared in depth and in order.
        if (a.replies.at(i) != b.replies.at(i))
            return false;
    }
    return true;
}
