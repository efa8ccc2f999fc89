#include "app/shell/notice_host.h"
#include "core/navigation/navigator.h"
#include "core/network/content_preview.h"
#include "core/theme/theme.h"
#include "features/content/rich_content_model.h"
#include "fake_service/fake_service.h"
#include "support/encoded_picture.h"
#include "support/page_fixture.h"
#include "support/test_main.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTimer>
#include <cmath>
#include <optional>

namespace {

const QString articlePath = QStringLiteral("/v1/article/get");

Json articleReply()
{
    Json article{{"id", 902},
                 {"title", "导出对话框的文章"},
                 {"content", "# 标题\n\n一段正文，用来导出。\n"},
                 {"view_count", 10},
                 {"comment_count", 1},
                 {"created_at", "2024-03-05 09:07:00"}};
    return Json{{"article", article}, {"user", {{"id", 106}, {"name", "晚风与猫"}}}};
}

// An article with what the long image drew wrong: inline code in a paragraph and in a table cell, a numbered
// list and a task list.
const char *const markedArticle = "运行 `git status` 查看状态。\n\n"
                                  "1. 第一步\n2. 第二步\n3. 第三步\n\n"
                                  "- [x] 已完成\n- [ ] 未完成\n\n"
                                  "| 命令 | 说明 |\n|---|---|\n| `git add` | 暂存 |\n";

bool isInk(QColor colour)
{
    return qGray(colour.rgb()) < 100;
}

bool isColour(QColor colour, QColor wanted)
{
    return std::abs(colour.red() - wanted.red()) <= 2 && std::abs(colour.green() - wanted.green()) <= 2
           && std::abs(colour.blue() - wanted.blue()) <= 2;
}

// The bounding box of the dark text pixels within the area.
QRect inkBox(const QImage &image, QRect area)
{
    area = area.intersected(image.rect());
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (isInk(image.pixelColor(x, y)))
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// The ink of the first inline code within the area at or below the row: the first run of rows that holds the
// code's background, within the columns it fills there.
QRect codeInk(const QImage &image, QRect area, QColor background)
{
    area = area.intersected(image.rect());
    const auto holds = [&](int y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (isColour(image.pixelColor(x, y), background))
                return true;
        }
        return false;
    };
    int top = area.top();
    while (top <= area.bottom() && !holds(top))
        ++top;
    int bottom = top;
    while (bottom + 1 <= area.bottom() && holds(bottom + 1))
        ++bottom;
    int left = area.right();
    int right = area.left();
    for (int y = top; y <= bottom; ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (isColour(image.pixelColor(x, y), background)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    return top > area.bottom() ? QRect() : inkBox(image, QRect(QPoint(left, top), QPoint(right, bottom)));
}

// The runs of rows that hold text, top to bottom.
QList<QPair<int, int>> inkBands(const QImage &image)
{
    QList<QPair<int, int>> bands;
    std::optional<int> start;
    for (int y = 0; y < image.height(); ++y) {
        bool ink = false;
        for (int x = 0; x < image.width() && !ink; ++x)
            ink = isInk(image.pixelColor(x, y));
        if (ink && !start)
            start = y;
        if (!ink && start) {
            bands.append({*start, y - 1});
            start.reset();
        }
    }
    return bands;
}

// The ink at the band's start up to the first gap of at least the width: a list item's marker.
QRect leadingInk(const QImage &image, QPair<int, int> band, int gap)
{
    const auto column = [&](int x) {
        for (int y = band.first; y <= band.second; ++y) {
            if (isInk(image.pixelColor(x, y)))
                return true;
        }
        return false;
    };
    int x = 0;
    while (x < image.width() && !column(x))
        ++x;
    const int left = x;
    int right = x;
    for (int blank = 0; x < image.width() && blank < gap; ++x) {
        if (column(x)) {
            right = x;
            blank = 0;
        } else {
            ++blank;
        }
    }
    return inkBox(image, QRect(QPoint(left, band.first), QPoint(right, band.second)));
}

// The item's area in the window's pixels.
QRect areaOf(const QQuickItem *item, qreal ratio)
{
    const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    return QRectF(box.topLeft() * ratio, box.size() * ratio).toAlignedRect();
}

ContentPreview preview()
{
    ContentPreview::Fields fields;
    fields.id = 902;
    fields.title = QStringLiteral("导出对话框的文章");
    fields.authorName = QStringLiteral("晚风与猫");
    fields.type = ContentPreview::articleType;
    return ContentPreview(fields);
}

} // namespace

// The export entry of the article's more sheet on screen: the dialog and its choices, Esc, a run to the share
// question and its notice.
class TestExportDialogView : public QObject
{
    Q_OBJECT
    PageFixture app;

    bool openArticle(const Json &reply)
    {
        KelvuTest::api().setReply(articlePath, FakeReply::envelope(reply));
        Navigator::instance()->push(QStringLiteral("ArticleDetailPage"),
                                    {{QStringLiteral("controller"), QVariant::fromValue<QObject *>(&app.controller())},
                                     {QStringLiteral("preview"), QVariant::fromValue(preview())}});
        // The row offers the export once the body has arrived, with the article's list; a long body puts the
        // row below the view.
        if (!app.waitForItem(QStringLiteral("articleList"))) {
            qInfo("no body");
            return false;
        }
        if (!app.waitForTransitions() || !app.scrollToEnd(app.item(QStringLiteral("articleList")))
            || !app.waitForItem(QStringLiteral("moreAction"))) {
            qInfo("no more action");
            return false;
        }
        return true;
    }
    bool openExportDialog() { return openArticle(articleReply()) && openDialog(); }
    bool openDialog()
    {
        if (!app.tap(QStringLiteral("moreAction")) || !app.waitForItem(QStringLiteral("moreItem_export_article"))) {
            qInfo("no export item");
            return false;
        }
        if (!app.waitForTransitions() || !app.tap(QStringLiteral("moreItem_export_article"))) {
            qInfo("export item not tapped");
            return false;
        }
        return app.waitForItem(QStringLiteral("exportConfirm")) && app.waitForTransitions();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(app.start()); }
    void cleanup() { app.finishTest(); }

    void theDialogShowsItsChoicesAndClosesOnEsc()
    {
        QVERIFY(openExportDialog());
        QVERIFY(app.itemWithText(QStringLiteral("导出文章")));
        QVERIFY(app.isShown(app.item(QStringLiteral("scaleSection"))));
        QCOMPARE(app.item(QStringLiteral("scaleValue"))->property("text").toString(), QStringLiteral("×2.0"));
        QVERIFY(app.screenshot(QStringLiteral("export_dialog_image")));

        // Markdown hides the text size; the footer's box takes a tap on its row.
        QVERIFY(app.tap(QStringLiteral("formatMarkdown")));
        QVERIFY(app.waitFor([&] { return !app.isShown(app.item(QStringLiteral("scaleSection"))); }));
        QVERIFY(app.accessiblePress(QStringLiteral("exportFooter")));
        QVERIFY(app.waitFor([&] { return app.item(QStringLiteral("exportFooter"))->property("on").toBool(); }));
        QVERIFY(app.tap(QStringLiteral("exportComments")));
        QVERIFY(app.waitForText(QStringLiteral("包含评论数量：0 条")));
        QVERIFY(app.screenshot(QStringLiteral("export_dialog_markdown")));

        app.key(Qt::Key_Escape);
        QVERIFY(app.waitFor([&] { return !app.item(QStringLiteral("exportConfirm")); }));
        QCOMPARE(app.topPageName(), QStringLiteral("ArticleDetailPage"));
    }

    void aMarkdownExportEndsWithTheShareQuestion()
    {
        QVERIFY(openExportDialog());
        QVERIFY(app.tap(QStringLiteral("formatMarkdown")));
        QVERIFY(app.tap(QStringLiteral("exportConfirm")));
        QVERIFY(app.waitForText(QStringLiteral("导出完成")));
        QVERIFY(app.waitForTransitions());
        QVERIFY(app.itemWithText(QStringLiteral("文章已保存到本地，是否分享？")));
        const QString saved = QDir::home().filePath(QStringLiteral("Documents/Kelvu Client/导出对话框的文章/导出对话框的文章.md"));
        QVERIFY(QFileInfo::exists(saved));
        QVERIFY(app.screenshot(QStringLiteral("export_share_question")));
        QVERIFY(app.tap(QStringLiteral("cancelButton")));
        QVERIFY(app.waitFor([&] {
            return NoticeHost::instance()->history().contains(QStringLiteral("导出成功，文件已保存到本地"));
        }));
    }

    void theImageExportShowsItsProgress()
    {
        QVERIFY(openExportDialog());
        QVERIFY(app.tap(QStringLiteral("exportConfirm")));
        QVERIFY(app.waitForText(QStringLiteral("导出完成")));
        const QString saved = QDir::home().filePath(QStringLiteral("Pictures/Kelvu Client/导出对话框的文章.png"));
        QVERIFY(QFileInfo::exists(saved));
        QVERIFY(app.waitForTransitions());
        QVERIFY(app.screenshot(QStringLiteral("export_image_done")));
        app.key(Qt::Key_Escape);
        QVERIFY(app.waitFor([&] {
            return NoticeHost::instance()->history().contains(QStringLiteral("导出成功，文件已保存到本地"));
        }));
    }

    // An article of 8,000 pictures exports while the window goes on drawing: its normalisation and picture
    // scans ran on the GUI thread, each scan taking time growing with the square of the pictures, before the
    // first download and after the last. The pictures are 100 small ones served at once, so that the run is
    // mostly conversion.
    void manyPicturesExportWhileTheWindowDraws_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("saved");
        QTest::newRow("Markdown") << "formatMarkdown" << "Documents/Kelvu Client/八千张图/八千张图.md";
        QTest::newRow("long image") << "formatImage" << "Pictures/Kelvu Client/八千张图.png";
    }
    void manyPicturesExportWhileTheWindowDraws()
    {
        QFETCH(QString, format);
        QFETCH(QString, saved);
        const QByteArray picture = KelvuTest::encoded(QSize(8, 6), "PNG");
        KelvuTest::api().route("GET", "/img/small.png",
                               [picture](const FakeRequest &) { return FakeReply::raw(picture, 200, "image/png"); });
        const std::string address = KelvuTest::api().baseUrl().toString(QUrl::StripTrailingSlash).toStdString()
                                  + "/img/small.png?n=";
        std::string body;
        for (int i = 1; i <= 8000; ++i)
            body += "![图" + std::to_string(i) + "](" + address + std::to_string(i % 100) + ")\n\n";
        Json reply = articleReply();
        reply["article"]["title"] = "八千张图";
        reply["article"]["content"] = body;
        QVERIFY(openArticle(reply));
        QVERIFY(openDialog());
        QVERIFY(app.tap(format));

        // The window's own timer, as an animation would tick; the widest gap between two ticks.
        QElapsedTimer sinceTick;
        qint64 widestGap = 0;
        QTimer ticks;
        ticks.setTimerType(Qt::PreciseTimer);
        ticks.setInterval(16);
        QString during;
        QObject::connect(&ticks, &QTimer::timeout, [&] {
            const qint64 gap = sinceTick.restart();
            if (gap > widestGap) {
                QQuickItem *text = app.item(QStringLiteral("exportProgressText"));
                during = text ? text->property("text").toString() : QStringLiteral("(no progress)");
            }
            widestGap = std::max(widestGap, gap);
        });
        sinceTick.start();
        ticks.start();
        QVERIFY(app.tap(QStringLiteral("exportConfirm")));
        QVERIFY(app.waitForText(QStringLiteral("导出完成"), 120000));
        ticks.stop();
        QVERIFY(QFileInfo::exists(QDir::home().filePath(saved)));
        QVERIFY(app.screenshot(QStringLiteral("export_many_pictures_") + format));
        // A tile of the long image holds the window while it is painted, and a loaded machine stops a thread
        // now and then; the conversions and scans on it stopped the window for seconds.
        QVERIFY2(widestGap < 600, qPrintable(QStringLiteral("the window stood still for %1 ms, up to \"%2\"")
                                                 .arg(widestGap)
                                                 .arg(during)));
        QVERIFY(KelvuTest::api().requestCount("/img/small.png") >= 100);
        app.key(Qt::Key_Escape);
        QVERIFY(app.waitFor([&] {
            return NoticeHost::instance()->history().contains(QStringLiteral("导出成功，文件已保存到本地"));
        }));
    }

    // The page is left while the export converts on its worker: the run still ends and stores its file, but
    // its result changes nothing on screen, no share question and no notice.
    void aConversionEndingAfterThePageWasLeftChangesNothing()
    {
        const QString folder = QDir::home().filePath(QStringLiteral("Documents/Kelvu Client/导出对话框的文章"));
        QDir(folder).removeRecursively();
        QVERIFY(openExportDialog());
        QVERIFY(app.tap(QStringLiteral("formatMarkdown")));
        RichContentModel::holdConversions(true);
        auto release = qScopeGuard([] { RichContentModel::holdConversions(false); });
        QVERIFY(app.tap(QStringLiteral("exportConfirm")));
        QVERIFY(app.waitFor([] { return RichContentModel::heldConversions() == 1; }));
        QVERIFY(app.waitForItem(QStringLiteral("exportProgressText")));
        Navigator::instance()->popToRoot();
        QVERIFY(app.waitFor([&] { return app.topPageName() != QStringLiteral("ArticleDetailPage"); }));
        QVERIFY(app.waitForTransitions());
        QVERIFY(app.waitFor([&] { return !app.item(QStringLiteral("articleList")); }));
        NoticeHost::instance()->clearHistory();
        release.dismiss();
        RichContentModel::holdConversions(false);

        const QString saved = QDir(folder).filePath(QStringLiteral("导出对话框的文章.md"));
        QVERIFY(app.waitFor([&] { return QFileInfo::exists(saved) && !app.item(QStringLiteral("exportProgressText")); }));
        QVERIFY(app.waitForTransitions());
        QVERIFY(!app.itemWithText(QStringLiteral("导出完成")));
        QVERIFY(NoticeHost::instance()->history().isEmpty());
        QVERIFY(app.screenshot(QStringLiteral("export_after_the_page_was_left")));
    }

    // While the long image's tiles are painted, the progress shows as an opaque dialog over the dimmed page,
    // the export dialog gone, in both themes: the painting holds the event loop, and the dialogs' transitions
    // stood still half way meanwhile.
    void theProgressIsAnOpaqueDialogOverTheDimmedPage_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void theProgressIsAnOpaqueDialogOverTheDimmedPage()
    {
        QFETCH(bool, dark);
        app.setDarkTheme(dark);
        Json reply = articleReply();
        std::string body;
        for (int i = 1; i <= 40; ++i)
            body += "第 " + std::to_string(i) + " 段：长图导出的正文。\n\n";
        reply["article"]["content"] = body;
        QVERIFY(openArticle(reply));
        const QImage before = app.window().grabWindow();
        QVERIFY(openDialog());
        QVERIFY(app.tap(QStringLiteral("exportConfirm")));
        static const QRegularExpression tile(QStringLiteral("^正在生成第 (\\d+)/(\\d+) 张图片…$"));
        QRegularExpressionMatch match;
        QVERIFY(app.waitFor(
            [&] {
                QQuickItem *text = app.item(QStringLiteral("exportProgressText"));
                match = tile.match(text ? text->property("text").toString() : QString());
                // A tile before the last, so that the dialog still shows when the window is taken.
                return match.hasMatch() && match.captured(1).toInt() < match.captured(2).toInt();
            }));
        QVERIFY(app.screenshot(dark ? QStringLiteral("export_progress_dark") : QStringLiteral("export_progress_light")));

        const QImage shown = app.window().grabWindow();
        const qreal dpr = shown.devicePixelRatio();
        // Fully risen, and above the text, inside the dialog, the card's colour itself.
        QQuickItem *progressText = app.item(QStringLiteral("exportProgressText"));
        qreal opacity = 1;
        for (const QQuickItem *item = progressText; item; item = item->parentItem())
            opacity *= item->opacity();
        QCOMPARE(opacity, 1.0);
        const QPointF inside = progressText->mapToScene(QPointF(2, -6)) * dpr;
        QCOMPARE(shown.pixelColor(inside.toPoint()), Theme::instance()->palette().card());
        QVERIFY(!app.item(QStringLiteral("exportConfirm")));
        // The page around it is dimmed.
        const QPoint corner = (QPointF(8, shown.height() / dpr - 8) * dpr).toPoint();
        QVERIFY2(qGray(shown.pixelColor(corner).rgb()) < qGray(before.pixelColor(corner).rgb()) - 10,
                 qPrintable(shown.pixelColor(corner).name() + QLatin1Char(' ') + before.pixelColor(corner).name()));

        QVERIFY(app.waitForText(QStringLiteral("导出完成"), 30000));
        app.key(Qt::Key_Escape);
        QVERIFY(app.waitFor([&] { return !NoticeHost::instance()->history().isEmpty(); }));
    }

    // The long image draws inline code, list numbers and task marks as the page does, its text sizes divided
    // by the content scale within a pixel or two of the page's: code at 13 against the page's 14, the
    // markers at 16.
    void theLongImageDrawsWhatThePageDraws()
    {
        Json reply = articleReply();
        reply["article"]["title"] = "长图对照";
        reply["article"]["content"] = markedArticle;
        QVERIFY(openArticle(reply));
        QVERIFY(app.waitForItem(QStringLiteral("richTable")));
        QVERIFY(app.waitForTransitions());

        // The page: the code's, the numbers' and the marks' ink in the window.
        QVERIFY(app.screenshot(QStringLiteral("long_image_page")));
        const QImage window = app.window().grabWindow();
        const qreal dpr = window.devicePixelRatio();
        QQuickItem *paragraph = nullptr;
        for (QQuickItem *text : app.items(QStringLiteral("richText"))) {
            if (text->property("text").toString().contains(QStringLiteral("git")))
                paragraph = text;
        }
        QVERIFY(paragraph);
        // The code's background, as the page's model wrote it into the text.
        static const QRegularExpression background(QStringLiteral("background-color:(#[0-9a-fA-F]{6})"));
        const QColor pageCode(background.match(paragraph->property("text").toString()).captured(1));
        QVERIFY(pageCode.isValid());
        const QRect pageParagraphCode = codeInk(window, areaOf(paragraph, dpr), pageCode);
        const QRect pageCellCode = codeInk(window, areaOf(app.item(QStringLiteral("richTable")), dpr), pageCode);
        const QStringList markers{QStringLiteral("1."), QStringLiteral("2."), QStringLiteral("3."), QStringLiteral("☑"),
                                  QStringLiteral("☐")};
        QList<QRect> pageMarkers;
        for (const QString &marker : markers) {
            QQuickItem *label = app.itemWithText(marker);
            QVERIFY2(label, qPrintable(marker));
            pageMarkers.append(inkBox(window, areaOf(label, dpr)));
        }
        QVERIFY(!pageParagraphCode.isEmpty() && !pageCellCode.isEmpty());

        // The long image at the dialog's scale.
        QVERIFY(openDialog());
        const double scale = app.item(QStringLiteral("scaleValue"))->property("text").toString().mid(1).toDouble();
        QCOMPARE(scale, 2.0);
        QVERIFY(app.tap(QStringLiteral("exportConfirm")));
        QVERIFY(app.waitForText(QStringLiteral("导出完成")));
        const QString saved = QDir::home().filePath(QStringLiteral("Pictures/Kelvu Client/长图对照.png"));
        const QImage picture(saved);
        QVERIFY(!picture.isNull());
        const QString artifact = QDir(KelvuTest::artifactsDir()).filePath(QStringLiteral("long_image_export.png"));
        QFile::remove(artifact);
        QVERIFY(QFile::copy(saved, artifact));
        app.key(Qt::Key_Escape);
        QVERIFY(app.waitFor([&] { return !NoticeHost::instance()->history().isEmpty(); }));

        const qreal factor = scale * picture.width() / 720.0;
        const QColor brand = Theme::instance()->palette().brand();
        const auto tint = [](int channel) { return int(std::lround(channel * 0.08 + 255 * 0.92)); };
        const QColor imageCode(tint(brand.red()), tint(brand.green()), tint(brand.blue()));
        const auto alike = [factor](QSize image, QSize page) {
            return std::abs(image.width() / factor - page.width()) <= 2
                   && std::abs(image.height() / factor - page.height()) <= 2;
        };
        const auto sizes = [factor](QSize image, QSize page) {
            return QStringLiteral("image %1×%2 against the page's %3×%4")
                .arg(image.width() / factor, 0, 'f', 1)
                .arg(image.height() / factor, 0, 'f', 1)
                .arg(page.width())
                .arg(page.height());
        };

        // Code: heights only, as 13 against 14 makes a word of it some pixels narrower.
        const QRect paragraphCode = codeInk(picture, picture.rect(), imageCode);
        QVERIFY2(std::abs(paragraphCode.height() / factor - pageParagraphCode.height()) <= 2,
                 qPrintable(sizes(paragraphCode.size(), pageParagraphCode.size())));
        // The title, the paragraph, then one band per item, then the table.
        const QList<QPair<int, int>> bands = inkBands(picture);
        QVERIFY2(bands.size() >= 2 + markers.size(), qPrintable(QString::number(bands.size())));
        const QRect table(0, bands.at(1 + markers.size()).second + 1, picture.width(), picture.height());
        const QRect cellCode = codeInk(picture, table, imageCode);
        QVERIFY2(std::abs(cellCode.height() / factor - pageCellCode.height()) <= 2,
                 qPrintable(sizes(cellCode.size(), pageCellCode.size())));

        // An item's marker is the ink before its text.
        for (int i = 0; i < markers.size(); ++i) {
            const bool number = markers.at(i).endsWith(u'.');
            const QRect marker = leadingInk(picture, bands.at(2 + i), int(std::lround((number ? 6 : 3) * factor)));
            QVERIFY2(alike(marker.size(), pageMarkers.at(i).size()),
                     qPrintable(markers.at(i) + u' ' + sizes(marker.size(), pageMarkers.at(i).size())));
        }
    }
};

KELVU_GUI_TEST_MAIN(TestExportDialogView)
#include "tst_export_dialog_view.moc"
