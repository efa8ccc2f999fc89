#pragma once

#include "core/platform/share_service.h"
#include "features/content/export/article_export_data.h"
#include "features/content/export/export_result.h"
#include "features/content/export/export_storage.h"

#include <QCoroTask>

class ImageDownloader;

// Runs one article export and hands its files to ExportStorage. One exporter per run, over the run's
// downloader.
class ArticleExporter
{
public:
    explicit ArticleExporter(ImageDownloader &downloader) : m_downloader(downloader) {}

    ImageDownloader &downloader() const { return m_downloader; }

    // The stored results. Throws ArticleExportException, ExportCancelledException or ExportFileException.
    // The cancellation must outlive the call.
    QCoro::Task<QList<ExportResult>> exportArticle(ArticleExportData data, ArticleExportOptions options,
                                                   const ExportCancellation &cancellation,
                                                   QList<ArticleExportComment> comments, ExportProgress onProgress);

    // Every result's file in one share sheet; completes once the sheet call returns, with where the files
    // went. Nothing for an empty list. Throws ShareServiceError when the sheet fails or no share service is
    // registered.
    static QCoro::Task<ShareService::Delivery> share(QList<ExportResult> results);

    // The working root: "kelvu_exports" in this user's private cache folder, created when missing.
    static QString exportRoot();

    QCoro::Task<ExportResult> exportMarkdown(ArticleExportData data, const ExportCancellation &cancellation,
                                             QList<ArticleExportComment> comments, bool includeFooter,
                                             ExportProgress onProgress);
    // The long image, painted in the theme's brand colour.
    QCoro::Task<QList<ExportResult>> exportImage(ArticleExportData data, const ExportCancellation &cancellation,
                                                 QList<ArticleExportComment> comments, bool includeFooter,
                                                 double contentScale, ExportProgress onProgress);

private:
    ImageDownloader &m_downloader;
};
