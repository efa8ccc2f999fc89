#include "core/navigation/navigator.h"
#include "core/network/content_preview.h"
#include "fake_service/fake_service.h"
#include "support/page_fixture.h"
#include "support/test_main.h"

#include <QBuffer>
#include <QImage>

namespace {

const QString bombPath = QStringLiteral("/static/picture/bomb.png");

QString cdn(const QString &path)
{
    return KelvuTest::api().baseUrl().toString() + path;
}

// A picture that Qt would decode and show without complaint, one pixel wider than the bound allows.
const QByteArray &bomb()
{
    static const QByteArray png = [] {
        QImage image(16385, 12, QImage::Format_RGB32);
        image.fill(Qt::darkMagenta);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }();
    return png;
}

} // namespace

// A picture whose header declares more than the bound, served wherever the client shows one from the
// service: refused before it is decoded, and the place's fallback shows.
class TestImageNetworkView : public QObject
{
    Q_OBJECT
    PageFixture app;

    bool shownText(const QString &text) { return app.waitForText(text); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(!bomb().isEmpty());
        QVERIFY(app.start());
    }
    void init()
    {
        KelvuTest::api().setReply(bombPath, FakeReply::raw(bomb(), 200, "image/png"));
        app.expectQmlWarning(QRegularExpression(QStringLiteral("QQuickImage: Operation canceled")));
    }
    void cleanup() { app.finishTest(); }

    void aCoverShowsItsFallback()
    {
        const Json card{{"type", 1}, {"id", 990001}, {"title", "一张大得离谱的封面"}, {"view_count", 1},
                        {"cover", JsonText::toStd(cdn(bombPath))}};
        KelvuTest::api().enqueueReply(QStringLiteral("/v1/recommend/get"),
                                      FakeReply::envelope(Json{{"list", Json::array({card})}}));
        QVERIFY(app.tap(QStringLiteral("refreshButton")));
        QVERIFY(shownText(QStringLiteral("一张大得离谱的封面")));
        QQuickItem *shown = nullptr;
        for (QQuickItem *cover : app.items(QStringLiteral("coverImage"))) {
            if (cover->property("source").toUrl() == QUrl(cdn(bombPath)))
                shown = cover;
        }
        QVERIFY(shown);
        QVERIFY(app.waitFor([&] { return shown->property("status").toInt() == 3; })); // Image.Error
        QQuickItem *fallback = nullptr;
        for (QQuickItem *candidate : app.items(QStringLiteral("coverFallback"))) {
            if (shown->parentItem()->isAncestorOf(candidate))
                fallback = candidate;
        }
        QVERIFY(fallback && app.isShown(fallback));
        QVERIFY(app.screenshot(QStringLiteral("picture_bomb_cover")));
    }

    void anArticlePictureSaysItFailed()
    {
        const Json article{{"id", 990002}, {"title", "正文里的大图"},
                           {"content", JsonText::toStd(QStringLiteral("开头。\n\n![大图](%1)\n\n结尾。").arg(cdn(bombPath)))},
                           {"comment_area_id", nullptr}};
        KelvuTest::api().setReply(QStringLiteral("/v1/article/get"),
                                  FakeReply::envelope(Json{{"article", article}, {"user", {{"id", 106}, {"name", "晚风"}}}}));
        ContentPreview::Fields fields;
        fields.id = 990002;
        fields.title = QStringLiteral("正文里的大图");
        fields.type = ContentPreview::articleType;
        Navigator::instance()->push(QStringLiteral("ArticleDetailPage"),
                                    {{QStringLiteral("controller"), QVariant::fromValue<QObject *>(&app.controller())},
                                     {QStringLiteral("preview"), QVariant::fromValue(ContentPreview(fields))}});
        QVERIFY(shownText(QStringLiteral("大图 加载失败")));
        QVERIFY(app.screenshot(QStringLiteral("picture_bomb_article")));
    }

    void thePreviewSaysItFailed()
    {
        Navigator::instance()->push(QStringLiteral("ImagePreviewPage"),
                                    {{QStringLiteral("uri"), cdn(bombPath)}, {QStringLiteral("title"), QStringLiteral("动态图片")}});
        QVERIFY(shownText(QStringLiteral("图片加载失败")));
        QVERIFY(app.screenshot(QStringLiteral("picture_bomb_preview")));
    }
};

KELVU_GUI_TEST_MAIN(TestImageNetworkView)
#include "tst_image_network_view.moc"
