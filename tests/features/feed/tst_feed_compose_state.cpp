/*
 * Exercises writing a feed post and forwarding existing content, from the picker through the
 * upload to the published request. openPage pushes a page, creates the state with that page as its
 * parent and connects it to the fixture's controller; the test then fills in fields, awaits a task
 * and inspects the requests the fake service received, the notices shown and the page stack. The
 * navigator, the notice history and the fake service are shared across tests, so init sets their
 * starting point and cleanup takes the pages down again. A signed-in fixture comes before the
 * states that send anything.
 */
#include "app/controller/controller_fixture.h"
#include "app/shell/notice_host.h"
#include "core/navigation/navigator.h"
#include "core/network/service_config.h"
#include "core/platform/platform_registry.h"
#include "features/feed/feed_compose_state.h"
#include "features/feed/feed_forward_state.h"
#include "support/fakes/recording_file_selector.h"
#include "support/fakes/recording_page_stack.h"
#include "support/json_fixtures.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

using namespace ControllerTest;

// failedPicks_data keeps a whole reply in a column, and Qt Test stores column values through the
// meta-type system.
Q_DECLARE_METATYPE(FakeReply)

namespace {

const QString uploadPath = QStringLiteral("/v1/media/upload_image");
const QString createPath = QStringLiteral("/v1/feeds/create");
const QString forwardPath = QStringLiteral("/v1/feeds/forward");

// A request without a JSON body gives a null Json, not an exception at this point.
Json bodyOf(const FakeRequest &request)
{
    return request.jsonBody().value_or(Json());
}

} // namespace

// The composer and the forwarder over the controller and the fake service: the tags sent, the image picks
// and uploads, the busy flags, what a failure keeps and how a success closes the page.
class TestFeedComposeState : public QObject
{
    Q_OBJECT
    RecordingPageStack stack;
    // Kept for the whole class and registered by address, so its queued answers and recorded picks
    // have to be cleared between tests.
    RecordingFileSelector selector;
    QTemporaryDir folder;
    QString picture;
    QByteArray pictureBytes;

    QStringList notices() const { return NoticeHost::instance()->history(); }

    // A page pushed on the stack with the state inside it, as the page file declares it.
    template<typename State>
    State *openPage(Fixture &f, const QString &name)
    {
        Navigator::instance()->push(name, {});
        // The page becomes the parent and owns the state. A successful publish closes the page, so
        // the tests do not use the returned pointer after one.
        auto *state = new State(stack.shown.constLast().data());
        state->setController(f.controller.get());
        return state;
    }
    void answerPicture()
    {
        // Queues one answer for one pick. With nothing queued, a pick behaves as if the user had
        // cancelled it.
        selector.answers.append({FileSelector::PickedFile{picture, QStringLiteral("晚霞.png")}});
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        QImage image(8, 6, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        picture = folder.filePath(QStringLiteral("晚霞.png"));
        QVERIFY(image.save(picture, "PNG"));
        QFile file(picture);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Read back from disk, because the upload must match the encoded PNG byte for byte, not
        // the pixels.
        pictureBytes = file.readAll();
    }
    void init()
    {
        resetServices();
        installTokenCheck(KelvuTest::api());
        // Default answers for the three endpoints; a test that cares about the outcome sets its
        // own afterwards.
        KelvuTest::api().setReply(uploadPath, FakeReply::envelope(Json{{"file", {{"file_path", "/uploads/images/x.png"}}}}));
        KelvuTest::api().setReply(createPath, FakeReply::envelope(nullptr));
        KelvuTest::api().setReply(forwardPath, FakeReply::envelope(nullptr));
        PlatformRegistry::registerService(FileSelector::serviceName(), &selector);
        selector.answers.clear();
        selector.picks.clear();
        selector.failPicks = false;
        // Has to happen before openPage, which pushes through the navigator and then takes the
        // newest page from this stack.
        Navigator::instance()->attach(&stack, &stack.root);
        NoticeHost::instance()->clearHistory();
    }
    void cleanup()
    {
        // Pages still open are removed while the stack is attached. This can itself count as a
        // pop, so the counters are cleared after it.
        Navigator::instance()->popToRoot();
        Navigator::instance()->detach(&stack);
        stack.pushes.clear();
        stack.pops = 0;
        PlatformRegistry::unregisterAll();
    }

    void tags_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("tags");
        QTest::newRow("none") << "" << QStringList();
        QTest::newRow("blanks and commas only") << " ,， , " << QStringList();
        // Both comma forms separate, each piece is trimmed and the empty one between ",," is
        // dropped, but a repeated tag stays.
        QTest::newRow("both commas, blanks, an empty piece, duplicates")
            << " 日常， 摄影 ,,晚霞，日常 " << QStringList{"日常", "摄影", "晚霞", "日常"};
        // The eleventh tag, "k", is dropped silently and is not reported as an error.
        QTest::newRow("eleven: the first ten")
            << "a,b,c,d,e,f,g,h,i,j,k" << QStringList{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};
    }
    void tags()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, tags);
        QCOMPARE(FeedComposeState::tagsOf(text), tags);
    }

    // What goes out: the trimmed text as one run, the images as a list text, the tags joined, or no tag key.
    void publishedBody_data()
    {
        QTest::addColumn<QString>("tagsText");
        QTest::addColumn<bool>("withImage");
        QTest::addColumn<Json>("tags");
        QTest::addColumn<QString>("images");
        // A null Json in the tags column means that the key must be absent from the body, not that
        // it is sent empty.
        QTest::newRow("no tags, no images") << "" << false << Json() << QStringLiteral("[]");
        // The full-width comma typed by the user goes out as a plain one, and the images travel as
        // a string that contains a JSON list.
        QTest::newRow("tags and an image") << "猫，狗,猫" << true << Json("猫,狗,猫")
                                           << QStringLiteral("[\"/uploads/images/demo-1.png\"]");
    }
    void publishedBody()
    {
        QFETCH(QString, tagsText);
        QFETCH(bool, withImage);
        QFETCH(Json, tags);
        QFETCH(QString, images);
        Fixture f;
        f.signIn(QStringLiteral("A"), 7);
        auto *state = openPage<FeedComposeState>(f, QStringLiteral("FeedComposePage"));
        if (withImage) {
            // Replaces the default answer before the pick, because pickImage() uploads straight
            // away and publish() later sends the path the service returned.
            KelvuTest::api().setReply(uploadPath, FakeReply::envelope(Json{{"file", {{"file_path", "/uploads/images/demo-1.png"}}}}));
            answerPicture();
            KELVU_AWAIT(state->pickImage());
        }
        state->setText(QStringLiteral("  今天的晚霞  "));
        state->setTagsText(tagsText);
        // Taken before publishing, since the route is no longer the top one afterwards; the
        // guarded pointer turns null if it is destroyed.
        QPointer<NavigationRoute> route = Navigator::instance()->topRoute();
        QVariant result;
        // Connected before publish(), which completes the route while it runs; a later connection
        // would miss the signal.
        connect(route, &NavigationRoute::completed, this, [&result](const QVariant &value) { result = value; });
        KELVU_AWAIT(state->publish());

        const Json body = bodyOf(KelvuTest::api().lastRequest(createPath));
        const QString content = JsonText::toQString(body.value("content", std::string()));
        // The second half catches untrimmed text, which the first half alone would accept.
        QVERIFY2(content.contains(QStringLiteral("今天的晚霞")) && !content.contains(QStringLiteral("  今天")),
                 qPrintable(content));
        QCOMPARE(JsonText::toQString(body.value("images", std::string())), images);
        QCOMPARE(body.contains("tags"), !tags.is_null());
        if (!tags.is_null())
            QCOMPARE(body.at("tags"), tags);
        QCOMPARE(notices().constLast(), QStringLiteral("动态已发布"));
        // The page hands true back to whoever opened it, which tells a finished post from a page
        // that was merely left.
        QCOMPARE(result, QVariant(true));
        QCOMPARE(stack.pops, 1);
    }

    // The pick asks for 1920×1920 at 88; the upload is the picked file's bytes under its name, as a PNG.
    void pickAndUpload()
    {
        Fixture f;
        f.signIn(QStringLiteral("A"), 7);
        auto *state = openPage<FeedComposeState>(f, QStringLiteral("FeedComposePage"));
        auto &api = KelvuTest::api();
        api.setReply(uploadPath, FakeReply::envelope(Json{{"file", {{"file_path", "/uploads/images/a.png"}}}}));
        answerPicture();
        KELVU_AWAIT(state->pickImage());

        QCOMPARE(selector.picks.size(), 1);
        QCOMPARE(selector.picks.constFirst().kind, RecordingFileSelector::Kind::image);
        // The limits are passed to the picker; the selector here records them and returns the file
        // as it is, so no scaling shows up in the bytes.
        QCOMPARE(selector.picks.constFirst().limits.maxWidth, std::optional<int>(1920));
        QCOMPARE(selector.picks.constFirst().limits.maxHeight, std::optional<int>(1920));
        QCOMPARE(selector.picks.constFirst().limits.quality, std::optional<int>(88));
        const FakeRequest upload = api.lastRequest(uploadPath);
        QVERIFY(upload.header("content-type").startsWith("multipart/form-data; boundary="));
        QVERIFY(upload.body.contains("Content-Disposition: form-data; name=\"file\"; filename=\""));
        // The blank line ends the headers of the part and the last line break belongs to the next
        // boundary, so the bytes in between must be the complete file and nothing else.
        QVERIFY(upload.body.contains("Content-Type: image/png\r\n\r\n" + pictureBytes + "\r\n"));
        QCOMPARE(state->images(), QStringList{QStringLiteral("/uploads/images/a.png")});
        // The state keeps the relative path for publishing and adds the CDN base for display
        // alone.
        QCOMPARE(state->thumbnails(), QStringList{ServiceConfig::current().cdnBase + QStringLiteral("/uploads/images/a.png")});
        QVERIFY(!state->uploading());
        QVERIFY(notices().isEmpty());
    }

    void failedPicks_data()
    {
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<bool>("pickFails");
        QTest::addColumn<FakeReply>("upload");
        QTest::addColumn<QString>("notice");
        // Leaving the picker is a choice and not a failure, so no notice is expected.
        QTest::newRow("cancelled") << true << false << FakeReply::envelope(nullptr) << QString();
        QTest::newRow("the picker fails") << false << true << FakeReply::envelope(nullptr)
                                          << QStringLiteral("图片上传失败：");
        QTest::newRow("the upload fails") << false << false << FakeReply::failure(0, QStringLiteral("图片过大"))
                                          << QStringLiteral("图片上传失败：图片过大");
        // The service reports success here, but without a path there is nothing to attach, so it
        // is treated as a failed upload.
        QTest::newRow("no path in the answer") << false << false << FakeReply::envelope(Json::object())
                                               << QStringLiteral("图片上传失败：图片上传响应中没有 file_path");
    }
    void failedPicks()
    {
        QFETCH(bool, cancelled);
        QFETCH(bool, pickFails);
        QFETCH(FakeReply, upload);
        QFETCH(QString, notice);
        Fixture f;
        f.signIn(QStringLiteral("A"), 7);
        auto *state = openPage<FeedComposeState>(f, QStringLiteral("FeedComposePage"));
        KelvuTest::api().setReply(uploadPath, upload);
        // The failing row also has an answer queued, so the failure comes from this switch and not
        // from an empty queue.
        selector.failPicks = pickFails;
        if (!cancelled)
            answerPicture();
        KELVU_AWAIT(state->pickImage());
        // A cancelled or failed pick never reaches the service; in the other two rows the upload
        // is sent once and then fails.
        QCOMPARE(KelvuTest::api().requestCount(uploadPath), cancelled || pickFails ? 0 : 1);
        QVERIFY(state->images().isEmpty());
        // The busy flag must fall on each of these ways out, or the composer would stay locked.
        QVERIFY(!state->uploading());
        if (notice.isEmpty())
            QVERIFY(notices().isEmpty());
        else
            QVERIFY2(notices().constLast().startsWith(notice), qPrintable(notices().join(u'|')));
    }

    // Nine images: the button reads "最多 9 张图片" and picks nothing; removing one brings it back.
    void nineImagesAtMost()
    {
        Fixture f;
        f.signIn(QStringLiteral("A"), 7);
        auto *state = openPage<FeedComposeState>(f, QStringLiteral("FeedComposePage"));
        for (int i = 0; i < 9; ++i) {
            // Each upload gets its own path, so the removal below can tell which image went.
            const std::string path = "/uploads/images/" + std::to_string(i) + ".png";
            KelvuTest::api().enqueueReply(uploadPath, FakeReply::envelope(Json{{"file", {{"file_path", path}}}}));
            answerPicture();
            KELVU_AWAIT(state->pickImage());
        }
        QCOMPARE(state->images().size(), 9);
        QVERIFY(!state->canAddImage());
        QCOMPARE(state->addImageText(), QStringLiteral("最多 9 张图片"));
        // An answer is ready for the tenth pick, so it would succeed if the limit did not stop it
        // before the picker opens.
        answerPicture();
        KELVU_AWAIT(state->pickImage());
        QCOMPARE(selector.picks.size(), 9);

        const QString second = state->images().at(1);
        // Removing from the front moves the others down by one, and the former second image
        // becomes the first.
        state->removeImage(0);
        QCOMPARE(state->images().size(), 8);
        QCOMPARE(state->images().constFirst(), second);
        QVERIFY(state->canAddImage());
        QCOMPARE(state->addImageText(), QStringLiteral("添加图片"));
        // With eight images the last index is 7, so 8 lies just past the end and must be ignored.
        state->removeImage(8);
        QCOMPARE(state->images().size(), 8);
    }

    // While an upload runs, neither a second pick nor a publish starts anything.
    void anUploadHoldsPickAndPublish()
    {
        Fixture f;
        f.signIn(QStringLiteral("A"), 7);
        auto *state = openPage<FeedComposeState>(f, QStringLiteral("FeedComposePage"));
        auto &api = KelvuTest::api();
        // The held reply keeps the upload under way for as long as the checks need, without
        // depending on timing.
        api.holdReplies(uploadPath);
        answerPicture();
        // The second answer is for the pick that must not happen; with an empty queue that pick
        // would look like a cancelled one.
        answerPicture();
        // The task runs while the test goes on, and is awaited after the reply has been released.
        auto running = state->pickImage();
        QVERIFY(api.waitForRequests(uploadPath, 1));
        QVERIFY(state->uploading());
        QVERIFY(!state->canPublish());
        QVERIFY(!state->canAddImage());
        // Without text, publish() would be refused as blank and the test would not show that the
        // upload holds it back.
        state->setText(QStringLiteral("等图片"));
        // Both calls must return at once while the upload is held; waiting for it here would never
        // end, as the release comes later.
        KELVU_AWAIT(state->publish());
        KELVU_AWAIT(state->pickImage());
        QCOMPARE(api.requestCount(createPath), 0);
        QCOMPARE(selector.picks.size(), 1);
        api.releaseAllHeld(uploadPath);
        KELVU_AWAIT(std::move(running));
        QVERIFY(state->canPublish());
        // One image from the first pick; the calls made in between left no trace.
        QCOMPARE(state->images().size(), 1);
    }

    // A blank text is refused before anything is sent; a failed publish keeps everything and frees the button.
    void refusalsAndFailures()
    {
        Fixture f;
        f.signIn(QStringLiteral("A"), 7);
        auto *state = openPage<FeedComposeState>(f, QStringLiteral("FeedComposePage"));
        auto &api = KelvuTest::api();
        // Line breaks and tabs count as blank too, not just spaces.
        state->setText(QStringLiteral(" \n\t "));
        KELVU_AWAIT(state->publish());
        QCOMPARE(notices(), QStringList{QStringLiteral("说点什么吧")});
        QCOMPARE(api.requestCount(createPath), 0);

        answerPicture();
        KELVU_AWAIT(state->pickImage());
        state->setText(QStringLiteral("第一条动态"));
        state->setTagsText(QStringLiteral("日常"));
        // The upload before this one succeeded, so the failure belongs to publishing alone and
        // there is an image that could be lost.
        api.setReply(createPath, FakeReply::failure(0, QStringLiteral("内容违规")));
        KELVU_AWAIT(state->publish());
        QCOMPARE(notices().constLast(), QStringLiteral("发布失败：内容违规"));
        QVERIFY(!state->publishing());
        QCOMPARE(state->text(), QStringLiteral("第一条动态"));
        QCOMPARE(state->tagsText(), QStringLiteral("日常"));
        QCOMPARE(state->images().size(), 1);
        // The page stays open, so the user can change the text and try again.
        QCOMPARE(stack.pops, 0);
    }

    // The page popped while the upload runs: the answer changes nothing and says nothing.
    void aClosedComposerIgnoresTheUpload()
    {
        Fixture f;
        f.signIn(QStringLiteral("A"), 7);
        auto *state = openPage<FeedComposeState>(f, QStringLiteral("FeedComposePage"));
        auto &api = KelvuTest::api();
        api.holdReplies(uploadPath);
        // A failure is used because it would normally produce a notice, which makes any late
        // handling visible.
        api.setReply(uploadPath, FakeReply::failure(0, QStringLiteral("图片过大")));
        answerPicture();
        auto running = state->pickImage();
        QVERIFY(api.waitForRequests(uploadPath, 1));
        // Deleted after the request has left and before its answer: the task must notice that its
        // state is gone when it resumes.
        delete state;
        api.releaseAllHeld(uploadPath);
        // The task still has to finish normally although its state no longer exists.
        KELVU_AWAIT(std::move(running));
        QVERIFY(notices().isEmpty());
    }

    void forwardTitles_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("shown");
        // The title is trimmed for display. Types 0, 1 and 3 are article, video and feed.
        QTest::newRow("article") << 0 << " 长文 " << "文章" << "长文";
        QTest::newRow("blank video") << 1 << "  " << "视频" << "未命名视频";
        QTest::newRow("blank feed") << 3 << "" << "动态" << "未命名动态";
        // An unknown type is displayed like a feed; it is refused later, when publishing.
        QTest::newRow("another type") << 2 << "" << "动态" << "未命名动态";
    }
    void forwardTitles()
    {
        QFETCH(int, type);
        QFETCH(QString, title);
        QFETCH(QString, label);
        QFETCH(QString, shown);
        // Labels depend on type and title alone, so neither a page nor a controller is needed.
        FeedForwardState state;
        state.setResourceType(type);
        state.setTitle(title);
        QCOMPARE(state.typeLabel(), label);
        QCOMPARE(state.shownTitle(), shown);
    }

    void forwardRefusals_data()
    {
        QTest::addColumn<QString>("comment");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("notice");
        // The type is a valid one, so the blank comment is the sole reason for the refusal; the
        // next row has it the other way round.
        QTest::newRow("a blank comment") << "  " << 1 << QStringLiteral("说点什么吧");
        QTest::newRow("type 2") << "看看" << 2 << QStringLiteral("转发失败：仅支持文章、视频或动态");
    }
    void forwardRefusals()
    {
        QFETCH(QString, comment);
        QFETCH(int, type);
        QFETCH(QString, notice);
        Fixture f;
        f.signIn(QStringLiteral("A"), 7);
        auto *state = openPage<FeedForwardState>(f, QStringLiteral("FeedForwardPage"));
        state->setResourceId(5);
        state->setResourceType(type);
        state->setText(comment);
        KELVU_AWAIT(state->publish());
        // Compares the full history: one refusal gives one notice, with no second message from a
        // later check.
        QCOMPARE(notices(), QStringList{notice});
        QCOMPARE(KelvuTest::api().requestCount(forwardPath), 0);
        QVERIFY(!state->publishing());
        QCOMPARE(state->text(), comment);
    }

    void forwardSentAndFailed()
    {
        Fixture f;
        f.signIn(QStringLiteral("A"), 7);
        auto *state = openPage<FeedForwardState>(f, QStringLiteral("FeedForwardPage"));
        state->setResourceId(21);
        state->setResourceType(0);
        state->setText(QStringLiteral("  值得一读  "));
        auto &api = KelvuTest::api();
        // Queued replies are used in turn: this one for the first attempt, the one queued below
        // for the second.
        api.enqueueReply(forwardPath, FakeReply::failure(0, QStringLiteral("转发的内容不存在")));
        KELVU_AWAIT(state->publish());
        QCOMPARE(notices().constLast(), QStringLiteral("转发失败：转发的内容不存在"));
        QVERIFY(!state->publishing());
        // The blanks at both ends are still there, because trimming applies to what is sent and
        // not to the field.
        QCOMPARE(state->text(), QStringLiteral("  值得一读  "));

        QPointer<NavigationRoute> route = Navigator::instance()->topRoute();
        QVariant result;
        connect(route, &NavigationRoute::completed, this, [&result](const QVariant &value) { result = value; });
        api.enqueueReply(forwardPath, FakeReply::envelope(nullptr));
        // The same state is used again without setting anything anew, which shows that the failure
        // left it ready for another try.
        KELVU_AWAIT(state->publish());
        QCOMPARE(notices().constLast(), QStringLiteral("已转发到动态"));
        QCOMPARE(result, QVariant(true));
        // The last request is the second attempt, the one that was accepted.
        const Json body = bodyOf(api.lastRequest(forwardPath));
        QCOMPARE(body.value("resource_id", 0), 21);
        // Type 0 is a real value, so the fallback is -1; with 0 a missing key would pass
        // unnoticed.
        QCOMPARE(body.value("resource_type", -1), 0);
    }
};

KELVU_TEST_MAIN(TestFeedComposeState)
#include "tst_feed_compose_state.moc"
