// The long image of synthetic articles 5,000, 20,000 and 100,000 logical pixels high, each in a process of its
// own: time, the picture's pixel count, one tile's bytes and the growth of the peak resident memory. The floor,
// in the same process after the export: Qt's own PNG encoder writing the same picture once. The peak may grow by
// at most three tiles (there are no images), whatever the page's height.

#include "features/content/export/article_exporter.h"
#include "features/content/export/export_article_widget.h"
#include "features/content/export/image_downloader.h"
#include "features/content/export/image_exporter.h"
#include "features/content/export/markdown_exporter.h"
#include "features/content/rich_content_normalizer.h"
#include "bench_figures.h"
#include "support/resident_memory.h"

#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>

namespace {

QString body(int paragraphs)
{
    QStringList blocks;
    for (int i = 0; i < paragraphs; ++i) {
        if (i % 12 == 0)
            blocks.append(QStringLiteral("## 第 %1 节").arg(i / 12 + 1));
        blocks.append(QStringLiteral("第 %1 段：长图的每一段都按导出的样式排版，文字随内容大小缩放，图片与间距不变。").arg(i + 1));
    }
    return blocks.join(QStringLiteral("\n\n"));
}

ArticleExportData articleOf(const QString &markdown)
{
    return {QStringLiteral("基准"), QStringLiteral("作者"), markdown, {}};
}

// The page the exporter paints for that body: the same data, the body read as the exporter reads it.
int heightOf(const QString &markdown)
{
    ExportArticleWidget::Content content;
    content.data = articleOf(markdown);
    content.markdown = stickerCodesFromPlaceholders(normalizeRichContent(markdown));
    return ExportArticleWidget(std::move(content)).height();
}

// The body whose page is at least the height.
QString bodyOfHeight(int target)
{
    int paragraphs = 8;
    const int sample = heightOf(body(paragraphs));
    paragraphs = std::max(1, int(std::ceil(double(target) * paragraphs / sample)));
    while (heightOf(body(paragraphs)) < target)
        paragraphs += std::max(1, paragraphs / 50);
    return body(paragraphs);
}

template<typename T>
QCoro::Task<> store(QCoro::Task<T> task, std::optional<T> *value, QEventLoop *loop)
{
    *value = co_await std::move(task);
    loop->quit();
}

template<typename T>
T run(QCoro::Task<T> task)
{
    QEventLoop loop;
    std::optional<T> value;
    auto running = store(std::move(task), &value, &loop);
    if (!value)
        loop.exec();
    return *value;
}

int measure(int target, const QTemporaryDir &home)
{
    const QString markdown = bodyOfHeight(target);
    const int height = heightOf(markdown);
    const double ratio = ImageExporter::pixelRatio(height);
    const int width = ImageExporter::outputWidth(ratio);
    const qint64 tileBytes = qint64(width) * std::lround(ImageExporter::tileHeight * ratio) * 4;
    const qint64 pixels = qint64(width) * std::lround(height * ratio);
    const int tiles = int(ImageExporter::tilePlan(height, ImageExporter::tileHeight).size());

    ImageDownloader downloader;
    ExportCancellation cancellation;
    const qint64 startKiB = KelvuTest::residentKiB();
    const bool kernelPeak = KelvuTest::resetResidentHighWater();
    KelvuTest::ResidentPeak peak;
    QElapsedTimer timer;
    timer.start();
    const QList<ExportResult> results = run(ImageExporter::exportArticle(
        articleOf(markdown), cancellation, {}, downloader, false, 1.0, {},
        ArticleExporter::exportRoot(), QColor(0xFB, 0x72, 0x99)));
    const qint64 ms = timer.elapsed();
    qint64 growth = peak.growthKiB();
    if (kernelPeak)
        growth = std::max(growth, KelvuTest::residentHighWaterKiB() - startKiB);
    growth *= 1024;
    const bool within = growth >= 0 && growth <= 3 * tileBytes;

    // The floor: the same pixels through Qt's encoder, read back once the peak is known.
    const QImage picture = results.isEmpty() ? QImage() : QImage(results.first().path());
    const bool complete = picture.width() == width && qint64(picture.width()) * picture.height() == pixels;
    QElapsedTimer floorTimer;
    floorTimer.start();
    QImageWriter floor(QDir(home.path()).filePath(QStringLiteral("floor.png")), "png");
    const bool floorWritten = complete && floor.write(picture);
    const qint64 floorMs = floorTimer.elapsed();

    std::printf("long image %6d px: %6lld ms (floor %5lld ms, %d tiles), %10lld pixels, tile %9lld bytes, "
                "peak growth %10lld bytes (%s 3 tiles, %s)\n",
                height, static_cast<long long>(ms), static_cast<long long>(floorMs), tiles,
                static_cast<long long>(pixels), static_cast<long long>(tileBytes), static_cast<long long>(growth),
                within ? "within" : "ABOVE", kernelPeak ? "kernel's high-water mark" : "sampled");
    if (!complete)
        std::printf("the picture written is not %d pixels wide with %lld pixels\n", width,
                    static_cast<long long>(pixels));
    const bool passed = within && complete && floorWritten;
    std::printf("%s\n", passed ? "PASS" : "FAIL");
    return passed ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    const std::optional<QString> size = bench::sizeArgument(argc, argv);
    if (!size)
        return bench::eachSizeApart(argc, argv, {QStringLiteral("5000"), QStringLiteral("20000"), QStringLiteral("100000")});
    // The page is painted off screen: no display is needed.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    QGuiApplication app(argc, argv);
    return measure(size->toInt(), home);
}
