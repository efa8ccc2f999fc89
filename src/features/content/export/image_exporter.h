#pragma once

#include "features/content/export/article_export_data.h"
#include "features/content/export/export_result.h"
#include "features/content/export/export_storage.h"

#include <QColor>
#include <QCoroTask>
#include <QImage>
#include <QList>
#include <optional>

class ImageDownloader;

// The long image: the article's page painted tile by tile and streamed into one PNG, so memory stays within
// one tile (plus the decoded images) however long the page is.
class ImageExporter
{
public:
    ImageExporter() = delete;

    static constexpr int tileHeight = 2048;
    static constexpr double pixelBudget = 18'000'000;

    struct Tile
    {
        int offset = 0;
        int viewport = 0;
        friend bool operator==(const Tile &, const Tile &) = default;
    };

    // ceil(h / t) tiles; tile i starts at i × t and is min(t, h − i × t) high.
    static QList<Tile> tilePlan(int totalHeight, int tileHeight);
    // 1.5 while the picture stays within the budget, else what keeps it there, never below 0.5.
    static double pixelRatio(int pageHeight);
    // 720 × ratio, halves away from zero.
    static int outputWidth(double ratio);

    // One result: <root>/<name>/<name>.png. Throws ArticleExportException, ExportCancelledException (before
    // an image download or a tile) or ExportFileException; a cancel or failure leaves no PNG behind.
    static QCoro::Task<QList<ExportResult>> exportArticle(ArticleExportData data,
                                                         const ExportCancellation &cancellation,
                                                         QList<ArticleExportComment> comments,
                                                         ImageDownloader &downloader, bool includeFooter,
                                                         double contentScale, ExportProgress onProgress,
                                                         QString workingRoot, QColor brand);

    // The first frame of the file, at most maxWidth pixels wide; none when it does not decode.
    static std::optional<QImage> decodeImage(const QString &path, int maxWidth);
};
