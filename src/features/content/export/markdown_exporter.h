#pragma once

#include "features/content/export/article_export_data.h"
#include "features/content/export/export_result.h"
#include "features/content/export/export_storage.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QStringList>

class ImageDownloader;

// The matches of the pattern that a Markdown reader takes as written: those whose first character no
// backslash escapes. After an escaped one the search goes on from the character after it.
QList<QRegularExpressionMatch> unescapedMatches(const QRegularExpression &pattern, const QString &markdown);

// Web image addresses of Markdown images, stickers left out, each once, in order of first appearance.
QStringList extractImageUrls(const QString &markdown);
// Images whose address is in the map point at the mapped path; the others stay exactly as written.
QString replaceImageUrls(const QString &markdown, const QHash<QString, QString> &addressMap);
// Sticker placeholders become their code in brackets; a "(" or ":" after one is escaped, so that the code
// never becomes a link or a reference definition with the text after it.
QString stickerCodesFromPlaceholders(const QString &markdown);
// The sanitized title of an export, "kelvu_article" for a blank one.
QString exportName(const QString &title);
// <root>/<name>, emptied of an earlier export of the same name and created. Throws ExportFileException.
QString freshWorkingFolder(const QString &workingRoot, const QString &name);

// Writes an article as <root>/<name>/<name>.md with its images in assets/ beside it.
class MarkdownExporter
{
public:
    MarkdownExporter() = delete;

    // Throws ArticleExportException for an empty body, ExportCancelledException when cancelled before an
    // image or the file, ExportFileException when the folder or file cannot be written.
    static QCoro::Task<ExportResult> exportArticle(ArticleExportData data, const ExportCancellation &cancellation,
                                                   QList<ArticleExportComment> comments,
                                                   ImageDownloader &downloader, bool includeFooter,
                                                   ExportProgress onProgress, QString workingRoot);

    static QString footer();
};
