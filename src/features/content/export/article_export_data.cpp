#include "features/content/export/article_export_data.h"

QString toString(ArticleExportFormat format)
{
    return format == ArticleExportFormat::markdown ? QStringLiteral("ArticleExportFormat.markdown")
                                                   : QStringLiteral("ArticleExportFormat.image");
}
