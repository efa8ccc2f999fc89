/*
 * Drives the creator pages in a real window with taps and typing, then checks both what is drawn
 * and what the fake service received. A video and a picture are written to a temporary folder
 * once, uploads are pointed at the fake service, and the app is started a single time for all the
 * tests. Every test then opens the submissions list through openList and works on from there. A
 * picked file is an answer queued on the platform's file selector before the tap that asks for it.
 * Checks on image traffic note the length of the request log and look only at what follows.
 */
#include "core/navigation/navigation_route.h"
#include "core/navigation/navigator.h"
#include "core/network/service_config.h"
#include "fake_service/fake_service.h"
#include "features/contribute/submission_editor_state.h"
#include "support/page_fixture.h"
#include "support/test_main.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdlib>

namespace {

// The demo's first upload of a run goes under this key.
const QString objectPath = QStringLiteral("/sv/demo/demo-video-1.mp4");

} // namespace

// The creator pages in the real root view against the demo service: both tabs, the detail, a new video from
// a picked file through its upload to the list, and an article's edit and preview.
class TestSubmissionPagesView : public QObject
{
    Q_OBJECT
    PageFixture app;
    // Removed with its contents when the test object is destroyed, so the files in it last for
    // every test.
    QTemporaryDir folder;
    // Both paths are filled in by initTestCase and point into folder.
    QString clip;
    QString picture;

    // Keeps the order app.items gives, which says nothing about the place on screen: a caller that
    // wants the topmost card compares scene positions. The result can be empty, so constFirst and
    // constLast need a wait for the page's content before them.
    QList<QQuickItem *> shown(const QString &name) const
    {
        QList<QQuickItem *> found;
        for (QQuickItem *item : app.items(name)) {
            if (app.isShown(item))
                found.append(item);
        }
        return found;
    }
    // The GET requests since the mark whose path starts the given one: what the typing of it asked for.
    QStringList imageRequestsToward(qsizetype mark, const QString &path) const
    {
        QStringList paths;
        const QList<FakeRequest> requests = KelvuTest::api().requests();
        for (qsizetype i = mark; i < requests.size(); ++i) {
            // A request for any beginning of the path counts, so a fetch made halfway through the
            // typing is caught: for /static/a.png, a request for /static/a is listed too. The size
            // check drops "/", which begins every absolute path and would match unrelated
            // requests.
            if (requests.at(i).method == "GET" && path.startsWith(requests.at(i).path) && requests.at(i).path.size() > 1)
                paths.append(requests.at(i).path);
        }
        return paths;
    }
    // Returns false as soon as one step fails, so callers wrap it in QVERIFY. The wait for the
    // transition comes last, so that later taps meet a page at rest.
    bool openList()
    {
        if (!app.signIn())
            return false;
        // The type is spelled out so that the variant holds a plain QObject pointer, not one of
        // the controller's own class.
        const QVariantMap properties{{QStringLiteral("controller"), QVariant::fromValue<QObject *>(&app.controller())}};
        return Navigator::instance()->push(QStringLiteral("SubmissionsPage"), properties) && app.waitForTransitions();
    }

    // The mean colour of the item as drawn in the window.
    QColor meanColour(const QQuickItem *item)
    {
        // The grab is of the whole window, so whatever is drawn over the item goes into the mean
        // as well.
        const QImage window = app.window().grabWindow();
        const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        // Scene coordinates are device independent while the grab is in physical pixels. At a
        // ratio of 2, an item at (10, 20) sized 100 by 50 covers the pixels from (20, 40), 200 by
        // 100. The intersection keeps pixelColor inside the image when the item reaches past the
        // window's edge.
        const QRect pixels = QRectF(box.topLeft() * window.devicePixelRatio(), box.size() * window.devicePixelRatio())
                                 .toAlignedRect()
                                 .intersected(window.rect());
        // 64 bits, since a channel adds up to 255 for each pixel and a 32-bit sum could overflow
        // at about 8.4 million pixels.
        qint64 red = 0, green = 0, blue = 0;
        for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
            for (int x = pixels.left(); x <= pixels.right(); ++x) {
                const QColor colour = window.pixelColor(x, y);
                red += colour.red();
                green += colour.green();
                blue += colour.blue();
            }
        }
        // An item wholly outside the window leaves no pixels; counting at least one avoids
        // dividing by zero and gives black.
        const qint64 count = std::max<qint64>(1, qint64(pixels.width()) * pixels.height());
        return QColor(int(red / count), int(green / count), int(blue / count));
    }
    // Each channel may differ by up to 12 of 255, because one picture scaled to two sizes does not
    // average to exactly the same colour. A red of 48 matches 60 but not 61.
    static bool alike(const QColor &a, const QColor &b)
    {
        return std::abs(a.red() - b.red()) <= 12 && std::abs(a.green() - b.green()) <= 12
               && std::abs(a.blue() - b.blue()) <= 12;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        clip = folder.filePath(QStringLiteral("clip.mp4"));
        QFile file(clip);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Only the size matters: newVideoFromAPickedFile compares the uploaded body with the same
        // 3 MiB, so the two numbers change together.
        file.write(QByteArray(3 * 1024 * 1024, '\x42'));
        // Closing flushes the buffered bytes, so the app later reads the file at its full length.
        file.close();
        // 64 by 36 is 16:9, the shape of the detail's cover box.
        QImage image(64, 36, QImage::Format_RGB32);
        image.fill(QColor(0x30, 0x70, 0xc0));
        picture = folder.filePath(QStringLiteral("cover.png"));
        QVERIFY(image.save(picture, "PNG"));
        // Works on a copy of the current settings so that only the upload origin changes, and puts
        // it in force before the app starts.
        ServiceConfig config = ServiceConfig::current();
        config.uploadOrigin = KelvuTest::api().baseUrl();
        ServiceConfig::setCurrent(config);
        QVERIFY(app.start());
    }
    void cleanup()
    {
        // Runs after failed tests too. A test that stops between holdReplies and releaseAllHeld
        // would otherwise leave the storage's replies held for the tests after it.
        KelvuTest::api().stopHolding(objectPath);
        app.finishTest();
    }

    // Each stage starts from the page the one before left open: list, detail and back, editor,
    // upload, save, list again. A failed step therefore ends the whole flow.
    void newVideoFromAPickedFile()
    {
        auto &api = KelvuTest::api();
        QVERIFY(openList());
        QVERIFY(app.waitForText(QStringLiteral("入门手绘：三步画出有光感的水杯")));
        QVERIFY(app.screenshot(QStringLiteral("submissions_articles")));

        QVERIFY(app.tap(app.itemWithText(QStringLiteral("视频"))));
        QVERIFY(app.waitForText(QStringLiteral("五分钟学会家常番茄炒蛋")));
        QVERIFY(app.screenshot(QStringLiteral("submissions_videos")));

        QVERIFY(app.tap(app.itemWithText(QStringLiteral("五分钟学会家常番茄炒蛋"))));
        QVERIFY(app.waitForItem(QStringLiteral("submissionDetailTitle")));
        QVERIFY(app.waitForText(QStringLiteral("资源 ID 45951")));
        QVERIFY(app.screenshot(QStringLiteral("submission_detail")));
        // More than one page can own a backButton, so the last shown one is tapped and the wait
        // for the top page confirms where it led.
        QVERIFY(app.tap(shown(QStringLiteral("backButton")).constLast()));
        QVERIFY(app.waitFor([&] { return app.topPageName() == QStringLiteral("SubmissionsPage"); }));

        QVERIFY(app.tap(QStringLiteral("submissionAdd")));
        QVERIFY(app.waitForText(QStringLiteral("发布视频")));
        app.platform().fileSelector.answers.append({FileSelector::PickedFile{clip, QStringLiteral("clip.mp4")}});
        // With the reply held, the upload cannot finish, and the progress bar stays up for the
        // check and the screenshot. The key belongs to the first upload of a run, so a test that
        // uploads a video before this one would make the wait below miss its request.
        api.holdReplies(objectPath);
        QVERIFY(app.tap(QStringLiteral("addPart")));
        QVERIFY(api.waitForRequests(objectPath, 1));
        // The bar is looked up again at each poll, since it need not exist yet just after the tap.
        QVERIFY(app.waitFor([&] {
            QQuickItem *bar = app.item(QStringLiteral("uploadProgress"));
            return bar && app.isShown(bar) && bar->property("value").toDouble() > 0.5;
        }));
        QVERIFY(app.screenshot(QStringLiteral("submission_video_uploading")));
        // The body has arrived in full although its answer is still held back.
        QCOMPARE(api.lastRequest(objectPath).body.size(), 3 * 1024 * 1024);
        // The part shows once the storage has answered and the service has confirmed the upload, at its
        // first ask: the demo registers an upload when its file lands.
        QElapsedTimer sinceAnswer;
        api.releaseAllHeld(objectPath);
        sinceAnswer.start();
        // The part is titled with the file name less its extension: clip.mp4 gives clip.
        QVERIFY(app.waitFor([&] { return app.itemWithText(QStringLiteral("clip")) != nullptr; }));
        // The time is only logged; the one limit on it is that of the waitFor above.
        qInfo("the part showed %lld ms after the storage's answer", qint64(sinceAnswer.elapsed()));
        QCOMPARE(api.requestCount(QStringLiteral("/v1/contribute/video/upload_complete")), 1);
        QVERIFY(app.notices().contains(QStringLiteral("分P上传完成")));

        QVERIFY(app.typeInto(app.item(QStringLiteral("submissionTitleField")), QStringLiteral("新的视频投稿")));
        QVERIFY(app.tap(QStringLiteral("submissionCategory")));
        QVERIFY(app.waitForText(QStringLiteral("短片")));
        QVERIFY(app.tap(app.itemWithText(QStringLiteral("短片"))));
        app.platform().fileSelector.answers.append({FileSelector::PickedFile{picture, QStringLiteral("cover.png")}});
        QVERIFY(app.tap(QStringLiteral("submissionPickCover")));
        QVERIFY(app.waitFor([&] { return app.notices().contains(QStringLiteral("封面已上传")); }));
        QVERIFY(app.tap(QStringLiteral("submissionSave")));
        QVERIFY(app.waitFor([&] { return app.notices().contains(QStringLiteral("已保存")); }));
        QVERIFY(app.waitFor([&] { return app.topPageName() == QStringLiteral("SubmissionsPage"); }));
        QVERIFY(app.waitFor([&] {
            // The topmost card, whatever order the list made its rows in.
            QQuickItem *top = nullptr;
            for (QQuickItem *title : shown(QStringLiteral("submissionTitle"))) {
                if (!top || title->mapToScene({0, 0}).y() < top->mapToScene({0, 0}).y())
                    top = title;
            }
            return top && top->property("text").toString() == QStringLiteral("新的视频投稿");
        }));
    }

    // The detail shows the cover the list shows: the same picture, loaded, filling the 16:9 box.
    void theDetailShowsTheListsCover()
    {
        QVERIFY(openList());
        QVERIFY(app.waitForText(QStringLiteral("入门手绘：三步画出有光感的水杯")));
        // The topmost card and its own cover: the items' order is the order they were made in, not shown in.
        QQuickItem *card = nullptr;
        QQuickItem *listCover = nullptr;
        // The search for the topmost card compares positions, which mean nothing until the rows
        // have been laid out.
        QVERIFY(app.waitForLayout());
        // Card and cover are both looked up afresh at each poll, so no pointer to a row the list
        // has since replaced is carried over.
        QVERIFY(app.waitFor([&] {
            card = nullptr;
            for (QQuickItem *candidate : shown(QStringLiteral("submissionCard"))) {
                if (!card || candidate->mapToScene({0, 0}).y() < card->mapToScene({0, 0}).y())
                    card = candidate;
            }
            listCover = nullptr;
            for (QQuickItem *cover : shown(QStringLiteral("submissionCover"))) {
                // Every card has a cover of the same name; the ancestor check picks the one inside
                // the chosen card.
                if (card && card->isAncestorOf(cover))
                    listCover = cover;
            }
            // Status 1 is Ready for a Qt Quick Image: loaded, not merely requested.
            return listCover && listCover->property("status").toInt() == 1;
        }));
        // Measured before the tap, while the list is still the page on screen.
        const QColor listColour = meanColour(listCover);

        QVERIFY(app.tap(card));
        QVERIFY(app.waitForItem(QStringLiteral("submissionDetailTitle")));
        // A grab taken during the transition would mix the two pages' colours.
        QVERIFY(app.waitForTransitions());
        QQuickItem *box = app.item(QStringLiteral("submissionDetailCover"));
        QVERIFY(box && app.isShown(box));
        // The width is a floating point number and the product is formed first, so nothing is cut
        // to a whole number: 320 wide must be 180 high.
        QCOMPARE(box->height(), box->width() * 9 / 16);
        QVERIFY(app.waitFor([&] {
            QQuickItem *picture = app.item(QStringLiteral("submissionDetailCoverImage"));
            return picture && picture->property("status").toInt() == 1 && app.isShown(picture);
        }));
        QVERIFY(app.screenshot(QStringLiteral("submission_detail_cover")));
        // The box is measured, not the image in it, so a strip the picture leaves uncovered would
        // shift the mean away from the list's.
        const QColor detailColour = meanColour(box);
        QVERIFY2(alike(detailColour, listColour), qPrintable(detailColour.name() + QLatin1Char(' ') + listColour.name()));
    }

    void articleEditAndPreview()
    {
        QVERIFY(openList());
        QVERIFY(app.waitForText(QStringLiteral("入门手绘：三步画出有光感的水杯")));
        QVERIFY(app.tap(shown(QStringLiteral("submissionEdit")).constFirst()));
        QVERIFY(app.waitForText(QStringLiteral("编辑文章投稿")));
        // The page's heading can show before the article's text is in, so the wait is for a piece
        // of the body's raw Markdown.
        QVERIFY(app.waitFor([&] {
            QQuickItem *body = app.item(QStringLiteral("articleBodyField"));
            return body && body->property("text").toString().contains(QStringLiteral("## 准备"));
        }));
        QVERIFY(app.screenshot(QStringLiteral("submission_article_edit")));
        QVERIFY(app.tap(QStringLiteral("articleMode_预览")));
        QVERIFY(app.waitFor([&] { return app.isShown(app.item(QStringLiteral("articlePreview"))); }));
        QVERIFY(app.screenshot(QStringLiteral("submission_article_preview")));
    }

    // The cover field: a typed address is fetched once, after the typing stops; a typed path is never fetched
    // and cannot be saved; an uploaded cover saves.
    void theCoverField()
    {
        auto &api = KelvuTest::api();
        QVERIFY(openList());
        QVERIFY(app.waitForText(QStringLiteral("入门手绘：三步画出有光感的水杯")));
        QVERIFY(app.tap(shown(QStringLiteral("submissionEdit")).constFirst()));
        QVERIFY(app.waitForText(QStringLiteral("编辑文章投稿")));
        QVERIFY(app.waitFor([&] { return app.item(QStringLiteral("submissionSave"))->isEnabled(); }));
        QVERIFY(app.reveal(app.item(QStringLiteral("submissionEditorScroll")), app.item(QStringLiteral("submissionCoverField"))));
        QQuickItem *field = app.item(QStringLiteral("submissionCoverField"));
        QQuickItem *preview = app.item(QStringLiteral("submissionCoverPreview"));

        const QString typedPath = QStringLiteral("/static/covers/typed-cover.png");
        const QString address = api.baseUrl().toString() + typedPath;
        qsizetype mark = api.requests().size();
        // Typing nothing puts the focus in the field; Ctrl+A then selects the old address so that
        // the new one replaces it.
        QVERIFY(app.typeInto(field, QString()));
        app.key(Qt::Key_A, Qt::ControlModifier);
        app.type(address);
        QCOMPARE(field->property("text").toString(), address);
        // Runs straight after the last key, inside the pause the field leaves before it fetches. A
        // fetch for each key would already show here.
        QVERIFY(imageRequestsToward(mark, typedPath).isEmpty());
        QVERIFY(app.waitFor([&] { return !imageRequestsToward(mark, typedPath).isEmpty(); }));
        QVERIFY(app.waitFor([&] { return app.isShown(preview); }));
        QVERIFY(app.waitFor([&] {
            const QList<QQuickItem *> parts = preview->childItems();
            return std::any_of(parts.cbegin(), parts.cend(), [](QQuickItem *part) {
                return part->inherits("QQuickImage") && part->property("status").toInt() == 1;
            });
        }));
        // Equality with a list of one rules out a second fetch of the address as well as one for a
        // half-typed beginning of it.
        QCOMPARE(imageRequestsToward(mark, typedPath), QStringList{typedPath});
        QVERIFY(app.screenshot(QStringLiteral("submission_cover_typed_address")));

        const QString localPath = QStringLiteral("/tmp/kelvu/cover.png");
        // A fresh mark leaves the fetches of the typed address out of the checks below.
        mark = api.requests().size();
        app.key(Qt::Key_A, Qt::ControlModifier);
        app.type(localPath);
        QVERIFY(app.waitFor([&] { return !preview->isVisible(); }));
        QVERIFY(imageRequestsToward(mark, localPath).isEmpty());
        QVERIFY(app.tap(QStringLiteral("submissionSave")));
        const QString refused = QStringLiteral("封面无法使用：请填写 http(s) 图片链接，或从相册选择封面上传");
        QVERIFY(app.waitFor([&] { return app.notices().contains(refused); }));
        QCOMPARE(api.requestCount(QStringLiteral("/v1/contribute/article/update")), 0);
        QCOMPARE(field->property("text").toString(), localPath);
        // Pictured once the notice has faded in: early in its fade its words do not show yet.
        QVERIFY(app.waitFor([&] {
            QQuickItem *notice = app.itemWithText(refused);
            // Opacity multiplies down the item tree, so the notice is fully drawn only when it and
            // all its ancestors are at 1. With no notice yet, the loop is skipped and the final
            // return gives false.
            for (QQuickItem *level = notice; level; level = level->parentItem()) {
                if (level->opacity() < 1)
                    return false;
            }
            return notice != nullptr;
        }));
        QVERIFY(app.screenshot(QStringLiteral("submission_cover_refused")));
        // Asked a second time after the save and the notice, so that a fetch delayed past the
        // first check is caught too.
        QVERIFY(imageRequestsToward(mark, localPath).isEmpty());

        app.platform().fileSelector.answers.append({FileSelector::PickedFile{picture, QStringLiteral("cover.png")}});
        QVERIFY(app.tap(QStringLiteral("submissionPickCover")));
        QVERIFY(app.waitFor([&] { return app.notices().contains(QStringLiteral("封面已上传")); }));
        QVERIFY(app.waitFor([&] { return app.isShown(preview); }));
        // The name comes from the upload, so it is read from the field and later compared with
        // what the save sends. It is a bare path like the refused one, yet it saves.
        const QString uploaded = field->property("text").toString();
        QVERIFY(uploaded.startsWith(QStringLiteral("/uploads/images/")));
        QVERIFY(app.tap(QStringLiteral("submissionSave")));
        QVERIFY(app.waitFor([&] { return app.notices().contains(QStringLiteral("已保存")); }));
        const std::optional<Json> sent = api.lastRequest(QStringLiteral("/v1/contribute/article/update")).jsonBody();
        QVERIFY(sent);
        QCOMPARE(JsonText::toQString(sent->value("cover", std::string())), uploaded);
    }
};

// The class is declared in a source file, so the moc output has to be included here, after it.
KELVU_GUI_TEST_MAIN(TestSubmissionPagesView)
#include "tst_submission_pages_view.moc"
