// Opening a long article: a 200 KB HTML body with 50 pictures of 1600 x 900 from the fake CDN, in the real
// article page on the real root view, timed to its first screenful. The floor, in the same run and from the same
// point: a bare TextEdit laying out the same screenful as Markdown, the text blocks the page shows in its window
// (the page builds only the rows near its view, so the whole body would be other work). Before either is timed
// the floor lays the whole body out once, untimed, so neither side pays for loading the fonts or the Markdown
// reader. Then the page is scrolled end to end; its resident memory may grow by less than the 50 pictures would
// take decoded at the size they are shown, since only the rows near the view exist.

#include "core/navigation/navigator.h"
#include "core/network/content_preview.h"
#include "fake_service/fake_service.h"
#include "fake_service/routes/placeholder_image.h"
#include "features/content/rich_content_model.h"
#include "features/content/rich_content_normalizer.h"
#include "support/page_fixture.h"
#include "support/resident_memory.h"
#include "support/test_main.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <cstdio>

namespace {

constexpr int pictureCount = 50;
constexpr QSize pictureSize(1600, 900);
constexpr QSize windowSize(800, 900);

QString articleHtml(const QString &cdn)
{
    const QString sentence = QStringLiteral("长文的排版考验的是耐心：段落要短，图片要配说明，标题要分清层次，读者才愿意一直读下去。");
    QString html;
    int picture = 0;
    for (int paragraph = 0; html.toUtf8().size() < 200 * 1024; ++paragraph) {
        if (paragraph % 8 == 0)
            html += QStringLiteral("<h2>第 %1 节</h2>").arg(paragraph / 8 + 1);
        html += QStringLiteral("<p>第 %1 段。").arg(paragraph + 1) + sentence + sentence + QStringLiteral("</p>");
        if (paragraph % 4 == 3 && picture < pictureCount)
            html += QStringLiteral("<p><img src=\"%1/static/bench/%2.png\" alt=\"配图 %2\"></p>").arg(cdn).arg(++picture);
    }
    while (picture < pictureCount)
        html += QStringLiteral("<p><img src=\"%1/static/bench/%2.png\" alt=\"配图 %2\"></p>").arg(cdn).arg(++picture);
    return html;
}

// The frame is swapped on the render thread: heard here through the event loop, never by a spy that the render
// thread would append to while this thread reads or frees it.
bool waitForFrame(QQuickWindow *window)
{
    bool drawn = false;
    QObject heard;
    QObject::connect(window, &QQuickWindow::frameSwapped, &heard, [&] { drawn = true; }, Qt::QueuedConnection);
    window->requestUpdate();
    return QTest::qWaitFor([&] { return drawn; }, 10000);
}

// The floor: the same body as one Markdown text, laid out by a bare TextEdit of the card's text width.
double bareTextEditMs(const QString &markdown)
{
    QQuickView view;
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    QQmlComponent component(view.engine());
    component.setData("import QtQuick\nRectangle { color: \"white\"; property alias body: body.text\n"
                      "Flickable { anchors.fill: parent; contentHeight: body.height\n"
                      "TextEdit { id: body; width: 736; x: 32; readOnly: true; wrapMode: TextEdit.Wrap;"
                      " textFormat: TextEdit.MarkdownText; font.pixelSize: 16 } } }\n",
                      QUrl(QStringLiteral("qrc:/bench/bare.qml")));
    auto *root = qobject_cast<QQuickItem *>(component.create());
    if (!root)
        qFatal("the bare text view could not be built: %s", qPrintable(component.errorString()));
    view.setContent(QUrl(), &component, root);
    view.resize(windowSize);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view) || !waitForFrame(&view))
        qFatal("the bare text view never drew");
    QElapsedTimer clock;
    clock.start();
    root->setProperty("body", markdown);
    if (!waitForFrame(&view))
        qFatal("the bare text view never drew its text");
    return clock.nsecsElapsed() / 1e6;
}

// The root view's own pictures (the home tab's covers, which the fake CDN draws on this thread) are let
// finish first: the service's drawing is no part of the article page's time.
bool waitForQuietService(PageFixture &app, int quietMs)
{
    QElapsedTimer quiet;
    quiet.start();
    const QMetaObject::Connection reset =
        QObject::connect(&KelvuTest::api(), &FakeService::requestReceived, [&quiet] { quiet.restart(); });
    const bool settled = app.waitFor([&] { return quiet.elapsed() >= quietMs; }, 20000);
    QObject::disconnect(reset);
    return settled;
}

// The page's text blocks that show in its window.
int shownBlocks(PageFixture &app)
{
    const QRectF window(QPointF(0, 0), QSizeF(windowSize));
    int shown = 0;
    for (QQuickItem *item : app.items(QStringLiteral("richText"))) {
        if (item->isVisible() && item->height() > 0
            && item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).intersects(window))
            ++shown;
    }
    return shown;
}

// The first blocks of text of the Markdown, without its pictures, which the page's first screenful does not wait
// for either.
QString leadingText(const QString &markdown, int blocks)
{
    QStringList kept;
    for (const QString &block : markdown.split(QStringLiteral("\n\n"), Qt::SkipEmptyParts)) {
        if (kept.size() == blocks)
            break;
        if (!block.trimmed().startsWith(QStringLiteral("![")))
            kept.append(block);
    }
    return kept.join(QStringLiteral("\n\n"));
}

QQuickItem *firstParagraph(PageFixture &app)
{
    for (QQuickItem *item : app.items(QStringLiteral("richText")))
        if (item->isVisible() && item->height() > 0)
            return item;
    return nullptr;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QML_IMPORT_PATH", KELVU_DATA_DIR);
    qputenv("QT_QUICK_CONTROLS_STYLE", "Material");
    KelvuTest::prepareEnvironment();
    QGuiApplication application(argc, argv);
    KelvuTest::prepareApplication();

    // The pictures made before anything is timed, so the CDN answers at once.
    auto pictures = std::make_shared<QHash<QString, QByteArray>>();
    for (int i = 1; i <= pictureCount; ++i) {
        const QString path = QStringLiteral("/static/bench/%1.png").arg(i);
        pictures->insert(path, placeholderPng(path, pictureSize.width(), pictureSize.height()));
    }
    KelvuTest::api().route("GET", QStringLiteral("/static/bench/*"), [pictures](const FakeRequest &request) {
        return FakeReply::raw(pictures->value(request.path), 200, "image/png");
    });
    const QString html = articleHtml(KelvuTest::api().baseUrl().toString());
    Json article{{"id", 7001}, {"title", "一篇很长的文章"}, {"content", JsonText::toStd(html)},
                 {"view_count", 1}, {"comment_count", 0}, {"comment_area_id", nullptr}};
    KelvuTest::api().setReply(QStringLiteral("/v1/article/get"),
                              FakeReply::envelope(Json{{"article", article}, {"tags", Json::array()}}));

    PageFixture app(windowSize);
    if (!app.start() || !waitForQuietService(app, 500))
        return 1;
    const QString markdown = normalizeRichContent(html);
    bareTextEditMs(markdown);
    const qint64 rssBefore = KelvuTest::residentKiB();
    ContentPreview::Fields fields;
    fields.id = 7001;
    fields.type = ContentPreview::articleType;
    QElapsedTimer clock;
    // Where the page's time goes: until the service hears its request (the page built, its first frame, the
    // push's transition begun), then the reply converted and laid out.
    double askedMs = -1;
    const QMetaObject::Connection asked =
        QObject::connect(&KelvuTest::api(), &FakeService::requestReceived, [&](const FakeRequest &request) {
            if (askedMs < 0 && request.path == u"/v1/article/get")
                askedMs = clock.nsecsElapsed() / 1e6;
        });
    // The body's conversion, heard from the page's content model, looked for once a frame until the page has one;
    // the reply comes frames after the page exists.
    double convertStartMs = -1, convertEndMs = -1;
    QMetaObject::Connection lookForModel;
    QMetaObject::Connection converting;
    lookForModel = QObject::connect(&app.window(), &QQuickWindow::afterAnimating, [&] {
        const auto models = app.window().contentItem()->findChildren<RichContentModel *>();
        if (models.isEmpty())
            return;
        QObject::disconnect(lookForModel);
        RichContentModel *model = models.first();
        converting = QObject::connect(model, &RichContentModel::convertingChanged, [&, model] {
            double &mark = model->converting() ? convertStartMs : convertEndMs;
            if (mark < 0)
                mark = clock.nsecsElapsed() / 1e6;
        });
        if (model->converting())
            convertStartMs = clock.nsecsElapsed() / 1e6;
    });
    clock.start();
    Navigator::instance()->push(QStringLiteral("ArticleDetailPage"),
                                {{QStringLiteral("controller"), QVariant::fromValue<QObject *>(&app.controller())},
                                 {QStringLiteral("preview"), QVariant::fromValue(ContentPreview(fields))}});
    if (!app.waitFor([&] { return firstParagraph(app) != nullptr; }, 20000) || !waitForFrame(&app.window()))
        return 1;
    const double pageMs = clock.nsecsElapsed() / 1e6;
    // The marks are this function's locals, which go before the page does.
    QObject::disconnect(asked);
    QObject::disconnect(lookForModel);
    QObject::disconnect(converting);
    const qint64 rssFirst = KelvuTest::residentKiB();
    const int blocks = shownBlocks(app);
    const double floorMs = bareTextEditMs(leadingText(markdown, blocks));

    QQuickItem *list = app.item(QStringLiteral("articleList"));
    if (!list || !app.scrollToEnd(list))
        return 1;
    QTest::qWait(500);
    const qint64 rssAfter = KelvuTest::residentKiB();

    // A picture is shown at the card's text width, at its own proportions.
    const double shownWidth = windowSize.width() - 64;
    const double shownHeight = shownWidth * pictureSize.height() / pictureSize.width();
    const qint64 decodedKiB = qint64(pictureCount * shownWidth * shownHeight * 4 / 1024);

    const double ratio = pageMs / std::max(floorMs, 0.001);
    std::printf("first screenful of the article page               %8.1f ms\n", pageMs);
    std::printf("  the service heard the request at %.1f ms; the body converted from %.1f to %.1f ms\n", askedMs,
                convertStartMs, convertEndMs);
    std::printf("bare TextEdit laying out the same %2d blocks of Markdown %8.1f ms (floor)\n", blocks, floorMs);
    std::printf("ratio                                             %8.2f (at most 1.50)\n", ratio);
    std::printf("resident before / first screen / after scrolling  %lld / %lld / %lld KiB\n",
                static_cast<long long>(rssBefore), static_cast<long long>(rssFirst), static_cast<long long>(rssAfter));
    std::printf("growth while scrolling %lld KiB, the %d pictures decoded at their shown size %lld KiB\n",
                static_cast<long long>(rssAfter - rssFirst), pictureCount, static_cast<long long>(decodedKiB));
    const bool fast = ratio <= 1.5;
    const bool lean = rssAfter - rssFirst < decodedKiB;
    std::printf("%s\n", fast && lean ? "PASS" : "FAIL");
    return fast && lean ? 0 : 1;
}
