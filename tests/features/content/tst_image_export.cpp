/*
 * Tests the export of an article as one tall PNG, from the tile arithmetic to the stored file.
 * Whole runs go through runImage(), which drives ArticleExporter while images come from a local
 * fake service. Expected sizes are not hard-coded: pageHeight() lays out the same Markdown, and
 * ImageExporter::pixelRatio and tilePlan turn that height into pixels and tiles. Page heights are
 * logical pixels, picture sizes are logical pixels times the ratio, and many checks convert
 * between the two.
 */
#include "core/common/app_paths.h"
#include "fake_service/fake_service.h"
#include "features/content/export/article_exporter.h"
#include "features/content/export/export_article_widget.h"
#include "features/content/export/image_downloader.h"
#include "features/content/export/image_exporter.h"
#include "core/theme/theme.h"
#include "support/await_task.h"
#include "support/test_main.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <cmath>

namespace {

// One flat colour lets a test find the image in the finished picture by looking for that colour.
// The bytes are a real PNG, so they pass through normal decoding.
QByteArray pngOf(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Callers append paths such as "/img/wide.png", so a slash kept here would be doubled and the
// address would differ from the registered route.
QString base()
{
    return KelvuTest::api().baseUrl().toString(QUrl::StripTrailingSlash);
}

// Paragraphs enough for a page of at least the height (each is well under 60 logical pixels).
QString paragraphs(int count)
{
    QStringList blocks;
    for (int i = 0; i < count; ++i)
        blocks.append(QStringLiteral("第 %1 段：长图导出的正文。").arg(i + 1));
    return blocks.join(QStringLiteral("\n\n"));
}

// Code blocks of the line count each: filled boxes that cross the seams between tiles.
QString codeBlocks(int blocks, int lines)
{
    QStringList code;
    for (int i = 0; i < lines; ++i)
        code.append(QStringLiteral("line %1").arg(i));
    QStringList out;
    for (int b = 0; b < blocks; ++b)
        out.append(QStringLiteral("```\n") + code.join(u'\n') + QStringLiteral("\n```"));
    return out.join(QStringLiteral("\n\n"));
}

// The cancellation is held by reference and the reports by pointer across the wait, so both have
// to outlive the task; callers keep them as locals around KELVU_AWAIT. Downloader and exporter
// live in the coroutine frame until the export ends.
QCoro::Task<QList<ExportResult>> runImage(ArticleExportData data, const ExportCancellation &cancellation,
                                          QStringList *reports, QList<ArticleExportComment> comments = {},
                                          bool footer = false, double scale = 1.0)
{
    ImageDownloader downloader;
    ArticleExporter exporter(downloader);
    ArticleExportOptions options;
    options.format = ArticleExportFormat::image;
    // Has to be read before the list is moved into exportArticle() below; afterwards the list
    // could look empty and comments would be switched off.
    options.includeComments = !comments.isEmpty();
    options.includeFooter = footer;
    options.contentScale = scale;
    auto task = exporter.exportArticle(std::move(data), options, cancellation, std::move(comments),
                                       [reports](const QString &text) {
                                           if (reports)
                                               reports->append(text);
                                       });
    co_return co_await std::move(task);
}

// Predicts the logical height of an export. The prediction holds just for exports that lay out the
// same content, which is why tests comparing exact heights use the title "T" with no author or
// source.
int pageHeight(const QString &markdown, double scale = 1.0)
{
    ExportArticleWidget::Content content;
    content.data.title = QStringLiteral("T");
    content.markdown = markdown;
    content.contentScale = scale;
    return ExportArticleWidget(std::move(content)).height();
}

} // namespace

// QTest data columns store values by meta type, which the tile plans in tilePlan_data() rely on.
Q_DECLARE_METATYPE(ImageExporter::Tile)

// The long image: its tile plan and pixel budget, the page it paints, and whole runs with HOME in a
// temporary folder against the fake service's images.
class TestImageExport : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_home;

    // An empty name gives the folder itself, which the tests use to list it or to check that it
    // does not exist.
    QString pictures(const QString &name) const
    {
        return QDir(m_home->path()).filePath(QStringLiteral("Pictures/Kelvu Client/") + name);
    }

private Q_SLOTS:
    // The routes are registered after the service is reset, and HOME is set before a test starts
    // an export, since the destination depends on it.
    void init()
    {
        KelvuTest::clearStandardFolders();
        KelvuTest::api().reset();
        m_home = std::make_unique<QTemporaryDir>();
        qunsetenv("USERPROFILE");
        qputenv("HOME", m_home->path().toUtf8());
        KelvuTest::api().route("GET", "/img/wide.png",
                               [](const FakeRequest &) { return FakeReply::raw(pngOf({1600, 800}, Qt::blue), 200, "image/png"); });
        KelvuTest::api().route("GET", "/img/gone.png", [](const FakeRequest &) { return FakeReply::raw("no", 404); });
    }

    // A tile is an offset and a height. For 5000 two full tiles cover 4096 and the last takes the
    // remaining 904. An exact multiple must not add an empty tile at the end.
    void tilePlan_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<QList<ImageExporter::Tile>>("plan");
        using Tile = ImageExporter::Tile;
        QTest::newRow("5000") << 5000 << QList<Tile>{{0, 2048}, {2048, 2048}, {4096, 904}};
        QTest::newRow("an exact multiple") << 4096 << QList<Tile>{{0, 2048}, {2048, 2048}};
        QTest::newRow("1") << 1 << QList<Tile>{{0, 1}};
    }
    void tilePlan()
    {
        QFETCH(int, height);
        QFETCH(QList<ImageExporter::Tile>, plan);
        QCOMPARE(ImageExporter::tilePlan(height, 2048), plan);
    }

    // The width is 720 times the ratio, so 1080 means 1.5. At 20,000 the width 805 means about
    // 1.118, and 720 × 20,000 × 1.118² is about 18 million pixels, the same total as 11,111 at
    // 1.5. The tile count uses logical height: 20,000 / 2048 rounds up to 10.
    void pixelBudget_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("tiles");
        QTest::newRow("1000") << 1000 << 1080 << 1;
        QTest::newRow("5000") << 5000 << 1080 << 3;
        QTest::newRow("11,111 still at 1.5") << 11111 << 1080 << 6;
        QTest::newRow("20,000") << 20000 << 805 << 10;
        QTest::newRow("100,000 reaches the floor") << 100000 << 360 << 49;
        QTest::newRow("150,000 stays at the floor") << 150000 << 360 << 74;
    }
    void pixelBudget()
    {
        QFETCH(int, height);
        QFETCH(int, width);
        QFETCH(int, tiles);
        const double ratio = ImageExporter::pixelRatio(height);
        QCOMPARE(ImageExporter::outputWidth(ratio), width);
        QCOMPARE(int(ImageExporter::tilePlan(height, ImageExporter::tileHeight).size()), tiles);
        QVERIFY(ratio >= 0.5);
        // At the floor of 0.5 the budget may be exceeded: a height of 150,000 still gives 27
        // million pixels. The budget is therefore checked above the floor, with 1 added for
        // floating-point rounding.
        if (ratio > 0.5)
            QVERIFY(720.0 * height * ratio * ratio <= ImageExporter::pixelBudget + 1);
    }

    // Lightness is held between 0.28 and 0.52. The first colour has about 0.92 and drops to the
    // upper bound, the second about 0.06 and rises to the lower one; 0.4 lies between and stays.
    void onWhite_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<double>("lightness");
        QTest::newRow("too light") << QColor("#FFD6E4") << 0.52;
        QTest::newRow("too dark") << QColor("#1A0510") << 0.28;
        QTest::newRow("readable already") << QColor::fromHslF(0.9, 0.6, 0.4) << 0.4;
    }
    void onWhite()
    {
        QFETCH(QColor, colour);
        QFETCH(double, lightness);
        const QColor shown = ::onWhite(colour).toHsl();
        // The tolerance allows for rounding when the colour is converted between RGB and HSL.
        QVERIFY2(std::abs(shown.lightnessF() - lightness) < 0.01, qPrintable(QString::number(shown.lightnessF())));
        QVERIFY(std::abs(shown.hslHueF() - colour.toHsl().hslHueF()) < 0.01);
    }

    void textScalesButImagesDoNot()
    {
        ExportArticleWidget::Content content;
        content.data.title = QStringLiteral("T");
        content.markdown = paragraphs(20) + QStringLiteral("\n\n![](http://x.example/a.png)");
        content.images.insert(QStringLiteral("http://x.example/a.png"), QImage(300, 200, QImage::Format_RGB32));
        // Copies the content for every page because the widget takes its content by move, and
        // later calls need the original intact.
        auto page = [&](double scale) {
            ExportArticleWidget::Content copy = content;
            copy.contentScale = scale;
            return std::make_unique<ExportArticleWidget>(std::move(copy));
        };
        const auto normal = page(1.0);
        const auto doubled = page(2.0);
        QCOMPARE(normal->imageBoxes().first().size(), QSizeF(300, 200));
        QCOMPARE(doubled->imageBoxes().first().size(), QSizeF(300, 200));
        // The image keeps its size at any scale, so its share is taken off both heights before the
        // growth of the text is compared.
        const int imageShare = 200 + 20;
        QVERIFY(doubled->height() - imageShare > 1.7 * (normal->height() - imageShare - 200));
        // Clamped to 0.4 … 3.0.
        QCOMPARE(page(5.0)->height(), page(3.0)->height());
        QCOMPARE(page(0.1)->height(), page(0.4)->height());
    }

    void aShortArticleIsOneTileAt1080()
    {
        QStringList reports;
        ExportCancellation cancellation;
        const QList<ExportResult> results = KELVU_AWAIT(
            runImage({QStringLiteral("短文"), QStringLiteral("作者"),
                      QStringLiteral("正文\n\n![图](%1/img/wide.png)").arg(base()), QStringLiteral("https://m.example/article/1")},
                     cancellation, &reports));
        QCOMPARE(results.size(), 1);
        QCOMPARE(results.first().path(), pictures("短文.png"));
        QCOMPARE(results.first().mimeType(), QStringLiteral("image/png"));
        QCOMPARE(results.first().failedImageCount(), 0);
        // The list fixes the order of the stages: download, paint, join, save, store. The last
        // text is the one ExportStorage::persist reports, so storing happens after the PNG is
        // complete.
        QCOMPARE(reports, (QStringList{"正在下载图片 1/1", "正在生成第 1/1 张图片…", "正在合成长图…", "正在保存图片…",
                                       "正在保存到本地（1/1）…"}));
        const QImage picture(results.first().path());
        QCOMPARE(picture.width(), 1080);
        // One tile is at most 2048 logical pixels, which at ratio 1.5 is 3072 rows.
        QVERIFY(picture.height() < 2048 * 1.5);
        // The 1600-wide image is drawn 640 logical pixels wide: blue at its centre, the page white beside it.
        const int y = picture.height() / 2;
        bool blue = false;
        // Searches the centre column, 540 of 1080, since the image's row depends on the text above
        // it. A 1600 by 800 image drawn 640 wide is 320 high, or 480 rows here, so steps of four
        // cannot miss it.
        for (int row = 0; row < picture.height() && !blue; row += 4)
            blue = picture.pixelColor(int(360 * 1.5), row) == QColor(Qt::blue);
        QVERIFY(blue);
        QCOMPARE(picture.pixelColor(2, y), QColor(Qt::white));
        // Only the PNG is stored; the downloaded image stays in the working folder.
        QVERIFY(QFileInfo::exists(ArticleExporter::exportRoot() + "/短文/.images/img_001.png"));
        QCOMPARE(QDir(pictures({})).entryList(QDir::Files), QStringList{"短文.png"});
    }

    void aMissingImageShowsItsPlaceholder()
    {
        ExportCancellation cancellation;
        const QList<ExportResult> results = KELVU_AWAIT(
            runImage({QStringLiteral("缺图"), {}, QStringLiteral("![坏图](%1/img/gone.png)").arg(base()), {}},
                     cancellation, nullptr));
        // A 404 does not stop the export; it is counted in the result, and the picture is still
        // written.
        QCOMPARE(results.first().failedImageCount(), 1);
        const QImage picture(results.first().path());
        // The placeholder's light grey fill, 120 logical pixels high, below the title and rule.
        bool grey = false;
        // Column 150 is searched from the top. The box is 180 rows high at ratio 1.5, so looking
        // at every second row is enough.
        for (int row = 0; row < picture.height() && !grey; row += 2)
            grey = picture.pixelColor(int(100 * 1.5), row) == QColor(0xF3, 0xF4, 0xF6);
        QVERIFY(grey);
    }

    void aLongPageIsTiledWithinTheBudget()
    {
        const QString body = paragraphs(600);
        const int height = pageHeight(body);
        // The table above has 11,111 still at full ratio. The page must be taller than that, or
        // the later check for a width below 1080 could not hold.
        QVERIFY2(height > 11111, qPrintable(QString::number(height)));
        QStringList reports;
        ExportCancellation cancellation;
        const QList<ExportResult> results =
            KELVU_AWAIT(runImage({QStringLiteral("T"), {}, body, {}}, cancellation, &reports), 60000);
        const double ratio = ImageExporter::pixelRatio(height);
        const int tiles = int(ImageExporter::tilePlan(height, 2048).size());
        // Asking the reader for the size takes it from the PNG header, without decoding the tall
        // picture.
        QImageReader reader(results.first().path());
        QCOMPARE(reader.size().width(), ImageExporter::outputWidth(ratio));
        QCOMPARE(reader.size().height(), int(std::lround(height * ratio)));
        QVERIFY(ImageExporter::outputWidth(ratio) < 1080);
        // The filter text matches the reports for tiles but not the one for saving, which lacks
        // the first character. A single arg() call fills both %1 places in the next line.
        QCOMPARE(reports.filter(QStringLiteral("张图片…")).size(), tiles);
        QCOMPARE(reports.filter(QStringLiteral("张图片…")).last(), QStringLiteral("正在生成第 %1/%1 张图片…").arg(tiles));
    }

    // Compares the picture joined from tiles with strips that the same page paints in one piece,
    // so a shifted, missing or doubled row at a seam shows up as a different pixel.
    void tilesMeetWithoutSeamsBeyondThePainterLimit()
    {
        // Boxes of code cross every seam of a picture taller than 32,767 pixels.
        const QString body = codeBlocks(14, 180);
        const int height = pageHeight(body);
        const double ratio = ImageExporter::pixelRatio(height);
        QVERIFY2(std::lround(height * ratio) > 32767, qPrintable(QString::number(height)));
        ExportCancellation cancellation;
        const QList<ExportResult> results =
            KELVU_AWAIT(runImage({QStringLiteral("T"), {}, body, {}}, cancellation, nullptr), 120000);
        QImageReader reader(results.first().path());
        // Zero switches off Qt's memory limit for decoded images, which could otherwise refuse a
        // picture this tall.
        reader.setAllocationLimit(0);
        const QImage picture = reader.read();
        QVERIFY(!picture.isNull());
        QCOMPARE(picture.height(), int(std::lround(height * ratio)));
        // Around every seam the picture holds exactly the rows the page paints there in one piece.
        ExportArticleWidget::Content content;
        content.data.title = QStringLiteral("T");
        content.markdown = body;
        content.brand = Theme::instance()->palette().brand();
        const ExportArticleWidget page(std::move(content));
        // The height came from pageHeight(), which sets no brand colour. If that changed the
        // layout, the seams computed from the height would be in the wrong place.
        QCOMPARE(page.height(), height);
        const QList<ImageExporter::Tile> plan = ImageExporter::tilePlan(height, 2048);
        const int x = int(std::lround(46 * ratio));
        int boxed = 0;
        // The first tile starts at offset 0 and has no seam above it, so the loop begins with the
        // second.
        for (const ImageExporter::Tile &tile : plan.mid(1)) {
            // Offsets are logical, so they are scaled and rounded to a picture row: at a ratio of
            // 0.75, for example, offset 2048 is row 1536.
            const int seam = int(std::lround(tile.offset * ratio));
            QImage reference(picture.width(), 40, QImage::Format_RGB32);
            reference.fill(Qt::white);
            {
                // The painter is scaled, so paint() gets its range in logical pixels: 40 picture
                // rows, starting 20 above the seam. The inner block ends the painter before the
                // strip's pixels are read.
                QPainter painter(&reference);
                painter.scale(ratio, ratio);
                page.paint(painter, (seam - 20) / ratio, 40 / ratio);
            }
            for (int y = 0; y < 40; ++y)
                QCOMPARE(picture.pixelColor(x, seam - 20 + y), reference.pixelColor(x, y));
            // Counts seams where this column is not white. If there were none, the comparison
            // would have matched white with white and shown nothing about the boxes.
            if (picture.pixelColor(x, seam) != QColor(Qt::white))
                ++boxed;
        }
        QVERIFY(boxed > 0);
    }

    void cancellingDuringTheThirdTileStopsBeforeTheFourth()
    {
        const QString body = paragraphs(250);
        // More than four full tiles guarantees that a fourth would follow the third; on a shorter
        // page the export might simply end there.
        QVERIFY(pageHeight(body) > 4 * 2048);
        QStringList reports;
        ExportCancellation cancellation;
        ImageDownloader downloader;
        ArticleExporter exporter(downloader);
        ArticleExportOptions options;
        options.format = ArticleExportFormat::image;
        // Calls the exporter directly because the progress callback itself has to request the
        // cancellation, which the callback in runImage() does not do.
        const auto error = KELVU_AWAIT_FAILURE(ExportCancelledException, 
            exporter.exportArticle({QStringLiteral("取消"), {}, body, {}}, options, cancellation, {},
                                   [&](const QString &text) {
                                       reports.append(text);
                                       // The slash after the 3 ties the match to tile 3 and leaves
                                       // out numbers such as 30.
                                       if (text.startsWith(QStringLiteral("正在生成第 3/")))
                                           cancellation.requestCancel();
                                   }),
            60000);
        QVERIFY(reports.last().startsWith(QStringLiteral("正在生成第 3/")));
        QStringList left;
        // Hidden files are listed too, so a leftover partial file with a leading dot would be
        // found. The iterator stays in the article's own folder and does not enter subfolders.
        for (QDirIterator it(ArticleExporter::exportRoot() + "/取消", QDir::Files | QDir::Hidden); it.hasNext();)
            left.append(it.next());
        QVERIFY2(left.isEmpty(), qPrintable(left.join(u',')));
        // The destination folder is missing altogether, so the cancelled run ended before the
        // storing step created it.
        QVERIFY(!QFileInfo::exists(pictures({})));
    }

    void theSameTitleReplacesTheEarlierPicture()
    {
        ExportCancellation cancellation;
        KELVU_AWAIT(runImage({QStringLiteral("同名"), {}, paragraphs(2), {}}, cancellation, nullptr));
        // The height is read before the second run overwrites the file. Both pages are short
        // enough for the full ratio, so 30 paragraphs instead of 2 must give more rows. The single
        // name in the folder then rules out a second, renamed copy.
        const int first = QImageReader(pictures("同名.png")).size().height();
        KELVU_AWAIT(runImage({QStringLiteral("同名"), {}, paragraphs(30), {}}, cancellation, nullptr));
        QVERIFY(QImageReader(pictures("同名.png")).size().height() > first);
        QCOMPARE(QDir(pictures({})).entryList(QDir::Files), QStringList{"同名.png"});
    }

    void aSampleWithCommentsAndFooterForReview()
    {
        // The data includes incomplete entries: a reply with a blank name, no text and no time,
        // and a comment without a name or time. The export has to get through them.
        const QList<ArticleExportComment> comments{
            {QStringLiteral("读者甲"), QStringLiteral("写得很好，**受益匪浅**。\n\n![评论图片](https://x.example/c.png)"),
             QDateTime(QDate(2024, 5, 1), QTime(8, 30)),
             {{QStringLiteral("作者"), QStringLiteral("谢谢支持"), QDateTime(QDate(2024, 5, 1), QTime(9, 0)), {}},
              {QStringLiteral(" "), QString(), std::nullopt, {}}}},
            {QString(), QStringLiteral("匿名的一条评论"), std::nullopt, {}}};
        const QString body = QStringLiteral(
            "# 一级标题\n\n正文段落，带有[链接](https://example.com)和`行内代码`。\n\n## 二级标题\n\n"
            "> 引用的一段话，颜色更浅。\n\n- 列表一\n- 列表二\n\n```\nint main() { return 0; }\n```\n\n"
            "![示例图](%1/img/wide.png)\n\n![缺失的图](%1/img/gone.png)\n\n---\n\n| 列 | 值 |\n|---|---|\n| a | 1 |")
                                 .arg(base());
        ExportCancellation cancellation;
        const QList<ExportResult> results = KELVU_AWAIT(
            runImage({QStringLiteral("样张：带评论与说明"), QStringLiteral("导出作者"), body,
                      QStringLiteral("https://m.example/article/7")},
                     cancellation, nullptr, comments, true, 1.0));
        const QString artifact = QDir(KelvuTest::artifactsDir()).filePath(QStringLiteral("long_image_sample.png"));
        // QFile::copy does not overwrite, so a sample from an earlier run has to go first. The
        // result is ignored because on a first run there is nothing to remove.
        QFile::remove(artifact);
        QVERIFY(QFile::copy(results.first().path(), artifact));
        // Full width shows that the page, even with comments and footer, stays short enough for
        // ratio 1.5.
        QCOMPARE(QImage(artifact).width(), 1080);
    }
};

// These tests lay out and paint text, which in Qt needs a GUI application object, hence the GUI
// form of the entry point.
KELVU_GUI_TEST_MAIN(TestImageExport)
#include "tst_image_export.moc"
