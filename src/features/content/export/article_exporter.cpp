/*
 * Runs an export in two stages: the exporter for the chosen format produces files under a private
 * working root, then ExportStorage stores them and its results go back to the caller. Both formats
 * end as a list, so the second stage is the same for each. Sharing is a separate, static step that
 * works on any list of results and needs no exporter.
 */
#include "features/content/export/article_exporter.h"

#include "core/common/app_paths.h"
#include "core/platform/platform_registry.h"
#include "core/platform/share_service.h"
#include "core/theme/theme.h"
#include "features/content/export/image_exporter.h"
#include "features/content/export/markdown_exporter.h"

#include <QDir>
#include <QFile>

QString ArticleExporter::exportRoot()
{
    const QString root = QDir(AppPaths::cacheDir()).filePath(QStringLiteral("kelvu_exports"));
    // mkpath also succeeds when the folder is already there, so later exports pass here too and
    // the permissions below are set again each time.
    if (!QDir().mkpath(root))
        throw ExportFileException(QStringLiteral("无法创建文件夹：") + root);
    // Other users of the machine have no business reading unfinished exports.
    QFile::setPermissions(root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return root;
}

QCoro::Task<QList<ExportResult>> ArticleExporter::exportArticle(ArticleExportData data, ArticleExportOptions options,
                                                                const ExportCancellation &cancellation,
                                                                QList<ArticleExportComment> comments,
                                                                ExportProgress onProgress)
{
    // From here on an empty list means no comments; the exporters get no separate flag for it.
    if (!options.includeComments)
        comments.clear();
    QList<ExportResult> results;
    if (options.format == ArticleExportFormat::markdown) {
        // The progress callback is copied here, not moved, because the storing stage below reports
        // through it as well.
        QCoro::Task<ExportResult> task =
            exportMarkdown(std::move(data), cancellation, std::move(comments), options.includeFooter, onProgress);
        // A failed or cancelled export throws out of this await, so nothing is handed to the
        // storage in that case. Markdown gives a single result, which becomes a list of one.
        results.append(co_await std::move(task));
    } else {
        // The content scale goes only to this branch; Markdown ignores it.
        QCoro::Task<QList<ExportResult>> task = exportImage(std::move(data), cancellation, std::move(comments),
                                                            options.includeFooter, options.contentScale, onProgress);
        results = co_await std::move(task);
    }
    // Replaces the exporter's results: the caller receives what the storage returns, not the list
    // moved in here.
    QCoro::Task<QList<ExportResult>> stored = ExportStorage::persist(std::move(results), onProgress);
    co_return co_await std::move(stored);
}

QCoro::Task<ExportResult> ArticleExporter::exportMarkdown(ArticleExportData data,
                                                          const ExportCancellation &cancellation,
                                                          QList<ArticleExportComment> comments, bool includeFooter,
                                                          ExportProgress onProgress)
{
    // The working root is made while the arguments are evaluated, so a folder that cannot be
    // created fails the task before the exporter begins.
    QCoro::Task<ExportResult> task = MarkdownExporter::exportArticle(
        std::move(data), cancellation, std::move(comments), m_downloader, includeFooter, std::move(onProgress),
        exportRoot());
    co_return co_await std::move(task);
}

QCoro::Task<QList<ExportResult>> ArticleExporter::exportImage(ArticleExportData data,
                                                              const ExportCancellation &cancellation,
                                                              QList<ArticleExportComment> comments, bool includeFooter,
                                                              double contentScale, ExportProgress onProgress)
{
    QCoro::Task<QList<ExportResult>> task = ImageExporter::exportArticle(
        std::move(data), cancellation, std::move(comments), m_downloader, includeFooter, contentScale,
        std::move(onProgress), exportRoot(), Theme::instance()->palette().brand());
    co_return co_await std::move(task);
}

QCoro::Task<ShareService::Delivery> ArticleExporter::share(QList<ExportResult> results)
{
    // Checked before the service is looked up, so an empty list gives Nothing even where no share
    // service is registered.
    if (results.isEmpty())
        co_return ShareService::Delivery::Nothing;
    auto *sheet = PlatformRegistry::service<ShareService>(ShareService::serviceName());
    if (!sheet)
        throw ShareServiceError(QStringLiteral("分享功能不可用"));
    // Keeps the order of the results. The list lives in this coroutine until the sheet call has
    // completed.
    QList<ShareService::SharedFile> files;
    for (const ExportResult &result : std::as_const(results))
        files.append(ShareService::SharedFile{result.path(), result.mimeType()});
    auto open = sheet->shareFiles(files);
    co_return co_await std::move(open);
}
