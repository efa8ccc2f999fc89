/*
 * Renders an article as one tall PNG. The text is normalised on a worker, its images are
 * downloaded and decoded, and the page is laid out once so that its height is known. That height
 * sets the pixel ratio, and the page is then painted in horizontal tiles that go to the PNG writer
 * one by one, so the whole picture is never held in memory as one image. Cancellation is looked at
 * before each download and each tile, and raises an exception.
 */
#include "features/content/export/image_exporter.h"

#include "features/content/conversion_worker.h"
#include "features/content/export/comment_collector.h"
#include "features/content/export/export_article_widget.h"
#include "features/content/export/image_downloader.h"
#include "features/content/export/markdown_exporter.h"
#include "features/content/export/png_stream_writer.h"
#include "features/content/rich_content_normalizer.h"
#include "core/common/value_converters.h"

#include <QCoroFuture>
#include <QCoroTimer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <cmath>

namespace {

void report(const ExportProgress &onProgress, const QString &text)
{
    // Calling an empty std::function would throw, and the callback is optional.
    if (onProgress)
        onProgress(text);
}

// The rows of the picture a logical offset starts at; tiles meet without a gap or an overlap.
int pixelRow(double logical, double ratio)
{
    return int(std::lround(logical * ratio));
}

} // namespace

QList<ImageExporter::Tile> ImageExporter::tilePlan(int totalHeight, int tile)
{
    QList<Tile> plan;
    if (totalHeight <= 0 || tile <= 0)
        return plan;
    // Rounds up so that a remainder gets its own shorter tile: 2500 rows in tiles of 1000 give
    // three, at 0, 1000 and 2000, the last 500 high.
    const int count = (totalHeight + tile - 1) / tile;
    plan.reserve(count);
    for (int i = 0; i < count; ++i)
        plan.append(Tile{i * tile, std::min(tile, totalHeight - i * tile)});
    return plan;
}

double ImageExporter::pixelRatio(int pageHeight)
{
    const double width = ExportArticleWidget::pageWidth;
    if (width * pageHeight * 1.5 * 1.5 <= pixelBudget)
        return 1.5;
    // Solves width × height × ratio² = budget for the ratio. A page that would need four times the
    // budget at 1.5 gets 1.5 / 2 = 0.75. The result never drops below 0.5, however tall the page.
    return std::max(0.5, std::sqrt(pixelBudget / (width * pageHeight)));
}

int ImageExporter::outputWidth(double ratio)
{
    return int(std::lround(ExportArticleWidget::pageWidth * ratio));
}

std::optional<QImage> ImageExporter::decodeImage(const QString &path, int maxWidth)
{
    try {
        QImageReader reader(path);
        reader.setAutoTransform(true);
        const QSize size = reader.size();
        // Scaling inside the reader can avoid building the full-size picture: 4000 × 3000 at a
        // limit of 960 is read as 960 × 720. The height is at least 1, as a 10000 × 4 strip would
        // otherwise round to 0.
        if (size.isValid() && size.width() > maxWidth)
            reader.setScaledSize(QSize(maxWidth, std::max(1, int(std::lround(double(size.height()) * maxWidth / size.width())))));
        QImage image = reader.read();
        if (image.isNull())
            return std::nullopt;
        // The size asked for above is the stored one, before the orientation is applied. A photo
        // stored 800 × 3000 and turned on its side passes that test but arrives 3000 wide, so it
        // is narrowed here. The same holds for formats that report no size in advance.
        if (image.width() > maxWidth)
            image = image.scaledToWidth(maxWidth, Qt::SmoothTransformation);
        return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    } catch (...) {
        return std::nullopt;
    }
}

// The cancellation flag and the downloader are held by reference across the waits, so the caller
// must keep both alive until the task has finished.
QCoro::Task<QList<ExportResult>> ImageExporter::exportArticle(ArticleExportData data,
                                                              const ExportCancellation &cancellation,
                                                              QList<ArticleExportComment> comments,
                                                              ImageDownloader &downloader, bool includeFooter,
                                                              double contentScale, ExportProgress onProgress,
                                                              QString workingRoot, QColor brand)
{
    struct Texts
    {
        QString body;
        QList<ArticleExportComment> comments;
        QStringList addresses;
    };
    // The content is copied into the job because the article data is used again below; the
    // comments are needed only there and are moved.
    QFuture<Texts> converting = ConversionWorker::run([content = data.content, comments = std::move(comments)] {
        Texts texts;
        texts.body = stickerCodesFromPlaceholders(normalizeRichContent(content));
        if (trimmedText(texts.body).isEmpty())
            return texts;
        texts.comments = textOnlyComments(comments);
        texts.addresses = extractImageUrls(texts.body);
        return texts;
    });
    Texts texts = co_await converting;
    // The job returns early on a blank body, and the same test here turns that into the error the
    // caller sees, before any folder is made.
    if (trimmedText(texts.body).isEmpty())
        throw ArticleExportException(QStringLiteral("文章内容为空，无法导出"));
    const double scale = std::clamp(contentScale, 0.4, 3.0);
    const QString name = exportName(data.title);
    const QString folder = freshWorkingFolder(workingRoot, name);

    ExportArticleWidget::Content content;
    content.data = data;
    content.markdown = std::move(texts.body);
    content.comments = std::move(texts.comments);
    content.includeFooter = includeFooter;
    content.contentScale = scale;
    content.brand = brand;

    // Decoded once, at the widest the page can draw them (640 logical pixels at the largest ratio).
    const int decodeWidth = int(std::lround(ExportArticleWidget::imageMaxWidth * 1.5));
    const QStringList addresses = std::move(texts.addresses);
    int failures = 0;
    if (!addresses.isEmpty()) {
        const QString imagesFolder = QDir(folder).filePath(QStringLiteral(".images"));
        if (!QDir().mkpath(imagesFolder))
            throw ExportFileException(QStringLiteral("无法创建文件夹：") + imagesFolder);
        const qsizetype count = addresses.size();
        for (qsizetype i = 0; i < count; ++i) {
            if (cancellation.cancelled())
                throw ExportCancelledException();
            report(onProgress, QStringLiteral("正在下载图片 %1/%2").arg(i + 1).arg(count));
            // Padded to three digits: the first image is "img_001", and the 1000th simply grows to
            // "img_1000".
            const QString baseName = QStringLiteral("img_") + QStringLiteral("%1").arg(i + 1, 3, 10, QLatin1Char('0'));
            QCoro::Task<std::optional<QString>> download = downloader.download(baseName, imagesFolder, addresses.at(i));
            const std::optional<QString> path = co_await std::move(download);
            const std::optional<QImage> image = path ? decodeImage(*path, decodeWidth) : std::nullopt;
            // Keyed by the extracted address, under which the page looks its images up. A failed
            // image does not stop the export; it is only counted.
            if (image)
                content.images.insert(addresses.at(i), *image);
            else
                ++failures;
        }
    }

    // Made only after the last image is in, since the layout happens in the constructor and is not
    // repeated.
    const ExportArticleWidget page(std::move(content));
    const int height = page.height();
    if (height <= 0)
        throw ArticleExportException(QStringLiteral("文章渲染失败，请重试"));
    const double ratio = pixelRatio(height);
    const int width = outputWidth(ratio);
    const QList<Tile> plan = tilePlan(height, tileHeight);
    const QString fileName = name + QStringLiteral(".png");
    const QString path = QDir(folder).filePath(fileName);

    PngStreamWriter writer;
    // The full size is declared up front, so the bands below must add up to exactly this many
    // rows.
    writer.begin(path, width, pixelRow(height, ratio));
    const qsizetype tiles = plan.size();
    for (qsizetype k = 0; k < tiles; ++k) {
        // The short sleep that ends each round lets the event loop deliver a cancel request, which
        // is noticed here.
        if (cancellation.cancelled())
            throw ExportCancelledException();
        report(onProgress, QStringLiteral("正在生成第 %1/%2 张图片…").arg(k + 1).arg(tiles));
        const Tile &tile = plan.at(k);
        const int firstRow = pixelRow(tile.offset, ratio);
        // The difference of two rounded edges, not a rounded height. At ratio 1.5, tiles of 333
        // end at rows 500 and 999, so they take 500 and 499 rows; rounding each height would give
        // 1000.
        const int rows = pixelRow(tile.offset + tile.viewport, ratio) - firstRow;
        QImage band(width, rows, QImage::Format_RGB32);
        band.fill(Qt::white);
        {
            // The inner scope ends the painter before the band is handed to the writer.
            QPainter painter(&band);
            painter.scale(ratio, ratio);
            // From the tile's first pixel row, so that tiles meet exactly.
            page.paint(painter, firstRow / ratio, rows / ratio);
        }
        writer.appendRows(band);
        // The tile is freed here, before the next one is painted; a frame passes meanwhile.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    }
    report(onProgress, QStringLiteral("正在合成长图…"));
    report(onProgress, QStringLiteral("正在保存图片…"));
    writer.finish();
    // The directory path stays empty, so storing this result copies the single PNG and leaves the
    // downloaded images in the working folder.
    co_return QList<ExportResult>{ExportResult(path, fileName, QStringLiteral("image/png"), QString(), failures)};
}
