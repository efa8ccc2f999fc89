/*
 * Drives a SubmissionEditorState from form input to the request body that reaches a fake HTTP
 * service, and judges it by the notices shown, the requests counted and the JSON sent. init()
 * scripts a successful reply for each endpoint and registers a recording page stack and file
 * selector; a test then overrides single replies, queues file picks and opens the editor with
 * openEditor(). Most tests wait on ready() before they edit or save, since categories and the
 * stored submission arrive asynchronously. The page stack, the selector and the notice history are
 * shared by the tests, so init() and cleanup() have to bring them back to empty between runs.
 */
#include "app/controller/controller_fixture.h"
#include "app/shell/dialogs.h"
#include "app/shell/notice_host.h"
#include "core/navigation/navigator.h"
#include "core/network/service_config.h"
#include "core/platform/platform_registry.h"
#include "features/contribute/submission_editor_state.h"
#include "support/fakes/recording_file_selector.h"
#include "support/fakes/recording_page_stack.h"
#include "support/json_fixtures.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace ControllerTest;

namespace {

// Each path serves twice, as the key under which a reply is scripted and as the key for counting
// or reading requests, so a changed endpoint is corrected here once.
const QString categoriesPath = QStringLiteral("/v1/category/all");
const QString detailPath = QStringLiteral("/v1/contribute/get");
const QString uploadImagePath = QStringLiteral("/v1/media/upload_image");
const QString authPath = QStringLiteral("/v1/contribute/video/get_upload_auth");
const QString completePath = QStringLiteral("/v1/contribute/video/upload_complete");
// The FileName of the credential scripted in init() with a leading slash. The two must agree, or
// the PUT misses its route and the lookups by this path find nothing.
const QString objectPath = QStringLiteral("/sv/demo/clip.mp4");

// Type 1 is a video and anything else an article: savePath(1, true) gives
// /v1/contribute/video/update, savePath(0, false) gives /v1/contribute/article/create.
QString savePath(int type, bool existing)
{
    return QStringLiteral("/v1/contribute/%1/%2")
        .arg(type == 1 ? QStringLiteral("video") : QStringLiteral("article"),
             existing ? QStringLiteral("update") : QStringLiteral("create"));
}

// Two top categories with one child each. The editor offers just the children, 短片 (11) and 数码
// (41); the parent ids 1 and 4 stay out of the list, which is what makes category_id 1 usable as a
// stored category without an entry.
Json categoryTree()
{
    return Json::parse("[{\"id\":1,\"name\":\"动画\",\"children\":[{\"id\":11,\"name\":\"短片\",\"parent_id\":1}]},{\"id\":4,\"name\":\"科技\",\"children\":[{\"id\":41,\"name\":\"数码\",\"parent_id\":4}]}]");
}

// The upload credential carries its two parts as base64 of a JSON text, not as nested objects.
QByteArray base64(const Json &object)
{
    return JsonText::dumpUtf8(object).toBase64();
}

} // namespace

// The editor over the controller and the fake service: the form's checks and the exact bodies it sends, what
// an existing submission loads, the article body's inline image, the cover, and the video parts' upload flow.
class TestSubmissionEditorState : public QObject
{
    Q_OBJECT
    RecordingPageStack stack;
    // Plays the platform's file dialog: answers holds the files queued for coming picks, picks
    // records the filters and limits each pick asked for. The registry is handed a pointer to this
    // member, so cleanup() unregisters it.
    RecordingFileSelector selector;
    // One directory serves the whole run. Tests that reuse a file name overwrite the earlier file,
    // because opening with WriteOnly truncates it.
    QTemporaryDir folder;
    // How many sheets answerSheet() has answered so far. It is compared with stack.sheets.size(),
    // so the counter and that list must be emptied together; a counter left at 2 beside an empty
    // list would make the next answer wait for a third sheet.
    int confirmations = 0;

    // The whole history since init() cleared it; lastNotice() gives an empty string when nothing
    // was shown, so a comparison fails instead of reading past the list.
    QStringList notices() const { return NoticeHost::instance()->history(); }
    QString lastNotice() const { return notices().isEmpty() ? QString() : notices().constLast(); }

    // The editor inside a pushed page, so that a save pops that page.
    // Without an id, a new submission.
    SubmissionEditorState *openEditor(Fixture &f, int type, QVariant id = {}, int inactivityMs = 20000)
    {
        // The push has to come before the editor is built, because the editor is constructed with
        // the page that is then last in stack.shown.
        Navigator::instance()->push(QStringLiteral("SubmissionEditorPage"), {});
        auto *editor = new SubmissionEditorState(stack.shown.constLast().data());
        // Controller, type, id and upload settings are all in place before start(), which sets the
        // loading going. Callers get the editor back while the replies are still outstanding.
        editor->setController(f.controller.get());
        editor->setType(type);
        editor->setSubmissionId(id);
        VodUploadSettings settings;
        settings.origin = KelvuTest::api().baseUrl();
        settings.inactivityLimit = std::chrono::milliseconds(inactivityMs);
        editor->setUploadSettings(settings);
        editor->setProgressInterval(std::chrono::milliseconds(1));
        editor->start();
        return editor;
    }
    // Says that loading has ended, not that it succeeded: it also turns true after a failed detail
    // load or an unreadable id, when canSave() is still false. A timeout returns false and fails
    // the caller's QVERIFY.
    bool ready(SubmissionEditorState *editor)
    {
        return KelvuTest::waitUntil([&] { return editor->categoriesReady() && !editor->detailLoading(); });
    }
    // Call this before openEditor() or retryDetail(), so that the reply is in place when the
    // editor asks for the submission.
    void serveDetail(const Json &contribute)
    {
        KelvuTest::api().setReply(detailPath, FakeReply::envelope(Json{{"contribute", contribute}}));
    }
    // Fills the file with size bytes of 'v', or leaves it empty for size 0. The QFile closes when
    // the function returns, which flushes the bytes, so the caller gets a path to a complete file.
    QString writeFile(const QString &name, qint64 size)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray(size, 'v'));
        return path;
    }
    // Queues one pick that returns one file. The name is passed apart from the path, and it has to
    // be queued before the editor starts the pick.
    void answerFile(const QString &path, const QString &name)
    {
        selector.answers.append({FileSelector::PickedFile{path, name}});
    }
    // Answers the confirmation or the part-title dialog the state opened.
    bool answerSheet(const QVariant &answer)
    {
        // Waits until more sheets are recorded than were answered, so an earlier sheet that is
        // still in the list is not answered a second time. False means that no new sheet came up
        // in time.
        if (!KelvuTest::waitUntil([&] { return stack.sheets.size() > confirmations; }))
            return false;
        ++confirmations;
        // The answer goes to the newest sheet, identified by its page: a string for the title
        // dialog, a bool for the removal confirmation.
        Navigator::instance()->sheetClosed(stack.sheets.constLast().page, answer);
        return true;
    }
    // The body of the latest request to the path, or a null Json if it was not JSON, so a wrong
    // body shows up as a failed comparison.
    Json sentBody(const QString &path) const
    {
        return KelvuTest::api().lastRequest(path).jsonBody().value_or(Json());
    }

private Q_SLOTS:
    // Qt Test runs no test function at all if this one fails, which spares the upload tests from
    // failing one by one for want of a directory.
    void initTestCase() { QVERIFY(folder.isValid()); }
    // Qt Test calls this before each test function and before each data row, so a row starts with
    // fresh request counts. The replies below are defaults, and a test replaces the ones it cares
    // about before opening the editor.
    void init()
    {
        resetServices();
        installTokenCheck(KelvuTest::api());
        KelvuTest::api().setReply(categoriesPath, FakeReply::envelope(categoryTree()));
        // All four save paths answer with success and no data, so a save fails only where a test
        // scripts a failure or the editor refuses it itself.
        for (int type : {0, 1}) {
            for (bool existing : {false, true})
                KelvuTest::api().setReply(savePath(type, existing), FakeReply::envelope(nullptr));
        }
        // AccessKeyId "AK" comes back in the Authorization header of the PUT, which is how
        // uploadAddsAPartAndSaves() sees that the credential was decoded and used.
        KelvuTest::api().route("POST", authPath, [](const FakeRequest &) {
            Json data = Json::object();
            data["VideoId"] = "vid-1";
            data["UploadAuth"] = base64(Json{{"AccessKeyId", "AK"}, {"AccessKeySecret", "SK"}, {"SecurityToken", "TK"}}).toStdString();
            data["UploadAddress"] =
                base64(Json{{"Endpoint", "https://oss.invalid"}, {"Bucket", "b"}, {"FileName", "sv/demo/clip.mp4"}}).toStdString();
            return FakeReply::envelope(data);
        });
        KelvuTest::api().route("PUT", objectPath, [](const FakeRequest &) { return FakeReply::raw({}, 200); });
        // Queued replies are used up before the standing one: the first two completion requests
        // hear that processing is unfinished, the third gets id 46100. An upload therefore
        // succeeds only if the editor asks again after a refusal.
        KelvuTest::api().enqueueReply(completePath, FakeReply::failure(0, QStringLiteral("视频处理未完成")));
        KelvuTest::api().enqueueReply(completePath, FakeReply::failure(0, QStringLiteral("视频处理未完成")));
        KelvuTest::api().setReply(completePath, FakeReply::envelope(Json{{"id", 46100}}));
        PlatformRegistry::registerService(FileSelector::serviceName(), &selector);
        selector.answers.clear();
        selector.picks.clear();
        Navigator::instance()->attach(&stack, &stack.root);
        NoticeHost::instance()->clearHistory();
        confirmations = 0;
    }
    void cleanup()
    {
        // Pages are popped while the stack is still attached. The records are cleared afterwards,
        // so that whatever popToRoot() adds to them does not count against the next test, where
        // saveNew() expects exactly one pop.
        Navigator::instance()->popToRoot();
        Navigator::instance()->detach(&stack);
        stack.pushes.clear();
        stack.sheets.clear();
        stack.pops = 0;
        PlatformRegistry::unregisterAll();
    }

    // Typing a separator commits at once; the input empties, the limit shows its notice.
    void tagInput()
    {
        // The editor here has no controller, type or page, since tags are handled without the
        // service.
        Fixture f;
        SubmissionEditorState editor;
        // An ASCII comma and a full-width one both separate, and a leading # is dropped: "a,B，#c"
        // becomes a, B and c.
        editor.setTagInput(QStringLiteral("a,B，#c"));
        QCOMPARE(editor.tags(), (QStringList{"a", "B", "c"}));
        QCOMPARE(editor.tagInput(), QString());
        // Without a separator the text is only pending. The comma in the next call commits it, and
        // b is dropped as a duplicate of B, because tags are compared without regard to case; the
        // input empties all the same.
        editor.setTagInput(QStringLiteral("b"));
        editor.setTagInput(QStringLiteral("b,"));
        QCOMPARE(editor.tags(), (QStringList{"a", "B", "c"}));
        QCOMPARE(editor.tagInput(), QString());
        // Blanks alone stay in the input.
        editor.setTagInput(QStringLiteral("  "));
        editor.commitTagInput();
        QCOMPARE(editor.tagInput(), QStringLiteral("  "));
        // Three tags are there already, so of these eight the seven from d to j fit and k is
        // turned away with the notice.
        editor.setTagInput(QStringLiteral("d,e,f,g,h,i,j,k"));
        QCOMPARE(editor.tags().size(), 10);
        QVERIFY(editor.tagsFull());
        QCOMPARE(lastNotice(), QStringLiteral("最多添加 10 个标签"));
        QCOMPARE(editor.tags().constLast(), QStringLiteral("j"));
        editor.removeTag(0);
        QVERIFY(!editor.tagsFull());
    }

    void titleIsCappedInCodePoints()
    {
        SubmissionEditorState editor;
        QString faces;
        for (int i = 0; i < 31; ++i)
            faces += QStringLiteral("😀");
        // QString::size() counts UTF-16 units and this face takes two of them, so 31 faces are 62
        // units. A result of 60 means 30 whole faces were kept; a cap of 30 units would have left
        // only 15.
        editor.setTitle(faces);
        QCOMPARE(editor.title().size(), 60);
    }

    // New submissions: the first failed check's notice and nothing sent, or the exact body.
    void saveNew_data()
    {
        // In the category column -1 chooses nothing, 0 chooses 短片 (11) and 1 chooses 数码 (41);
        // these are not list indexes. A null sent column means that no request may go out.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("category");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("cover");
        QTest::addColumn<QString>("tagInput");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<Json>("sent");
        QTest::newRow("no title") << 0 << "  " << 0 << "正文" << "" << "" << "请输入标题" << Json();
        QTest::newRow("no category") << 0 << "标题" << -1 << "正文" << "" << "" << "请选择分类" << Json();
        QTest::newRow("no body") << 0 << "标题" << 0 << " \n " << "" << "" << "请输入正文内容" << Json();
        // The notice names the missing part although the body is empty too and the cover is a bare
        // path, so this row also fixes which complaint comes first.
        QTest::newRow("a video without parts") << 1 << "标题" << 0 << "" << "/c.png" << "" << "请至少保留并上传一个分P" << Json();
        QTest::newRow("an article without tags or cover: exactly six keys")
            << 0 << " 标题 " << 0 << " 正文 " << " " << "" << "已保存"
            << Json::parse("{\"cid\":11,\"title\":\"标题\",\"content\":\"正文\",\"content_format\":\"markdown\",\"copyright\":2,\"draft\":false}");
        // "#新" has no separator, so it is still pending when save() runs; saving commits it as 新
        // instead of losing it. The blanks around the cover address are cut off.
        QTest::newRow("the pending tag and the cover go too")
            << 0 << "标题" << 1 << "正文" << " https://img.example.com/c.png " << "#新" << "已保存"
            << Json::parse("{\"cid\":41,\"title\":\"标题\",\"content\":\"正文\",\"content_format\":\"markdown\",\"copyright\":2,\"draft\":false,\"tags\":\"新\",\"cover\":\"https://img.example.com/c.png\"}");
    }
    void saveNew()
    {
        QFETCH(int, type);
        QFETCH(QString, title);
        QFETCH(int, category);
        QFETCH(QString, body);
        QFETCH(QString, cover);
        QFETCH(QString, tagInput);
        QFETCH(QString, notice);
        QFETCH(Json, sent);
        Fixture f;
        SubmissionEditorState *editor = openEditor(f, type);
        QVERIFY(ready(editor));
        // Sorted because the test does not depend on the order in which the editor lists the
        // categories; the choice below likewise finds its index by name.
        QStringList names = editor->categoryNames();
        names.sort();
        QCOMPARE(names, (QStringList{"数码", "短片"}));
        QCOMPARE(editor->categoryIndex(), -1);
        editor->setTitle(title);
        if (category >= 0)
            editor->chooseCategory(int(editor->categoryNames().indexOf(category == 0 ? QStringLiteral("短片") : QStringLiteral("数码"))));
        editor->setBody(body);
        editor->setCover(cover);
        editor->setTagInput(tagInput);
        KELVU_AWAIT(editor->save());
        QCOMPARE(lastNotice(), notice);
        const QString path = savePath(type, false);
        // A refused form must not reach the service, and an accepted one must reach it once,
        // without a repeat.
        QCOMPARE(KelvuTest::api().requestCount(path), sent.is_null() ? 0 : 1);
        if (!sent.is_null()) {
            QCOMPARE(JsonText::dump(sentBody(path)), JsonText::dump(sent));
            // A successful save closes the page that openEditor() pushed.
            QCOMPARE(stack.pops, 1);
        }
    }

    // Existing submissions: what the editor loads, the update it sends, and the two decisions on copyright
    // and draft.
    void saveExisting_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<Json>("stored");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<Json>("sent");
        // Stored content that is already an ops document goes back unchanged, and an empty cover
        // and tag text lose their keys. The video value is a JSON text inside the JSON body, so
        // the order of its keys is compared too: the extra field duration stands before type,
        // content and title. A video body has neither content_format nor draft.
        QTest::newRow("a video with an empty cover sends none")
            << 1
            << Json::parse("{\"id\":9,\"title\":\"夜景\",\"category_id\":41,\"copyright\":1,\"cover\":\"\",\"tags\":\"\",\"content\":\"{\\\"ops\\\":[{\\\"insert\\\":\\\"三个晚上\\\\n\\\"}]}\",\"videos\":[{\"type\":\"direct\",\"content\":46002,\"title\":\"第一夜\",\"duration\":30}]}")
            << "已保存"
            << Json::parse("{\"contribute_id\":9,\"cid\":41,\"title\":\"夜景\",\"content\":\"{\\\"ops\\\":[{\\\"insert\\\":\\\"三个晚上\\\\n\\\"}]}\",\"video\":\"[{\\\"duration\\\":30,\\\"type\\\":\\\"direct\\\",\\\"content\\\":46002,\\\"title\\\":\\\"第一夜\\\"}]\",\"copyright\":1}");
        QTest::newRow("an article without a stored copyright keeps 原创")
            << 0 << Json::parse("{\"id\":9,\"title\":\"文\",\"category_id\":11,\"content\":\"正文\",\"status\":1}")
            << "已保存"
            << Json::parse("{\"contribute_id\":9,\"cid\":11,\"title\":\"文\",\"content\":\"正文\",\"content_format\":\"markdown\",\"copyright\":2,\"draft\":false}");
        QTest::newRow("a video with a copyright out of range keeps 其他")
            << 1
            << Json::parse("{\"id\":9,\"title\":\"夜景\",\"category_id\":41,\"copyright\":7,\"content\":\"三个晚上\",\"videos\":[{\"type\":\"direct\",\"content\":46002,\"title\":\"第一夜\"}]}")
            << "已保存"
            << Json::parse("{\"contribute_id\":9,\"cid\":41,\"title\":\"夜景\",\"content\":\"{\\\"ops\\\":[{\\\"insert\\\":\\\"三个晚上\\\\n\\\"}]}\",\"video\":\"[{\\\"type\\\":\\\"direct\\\",\\\"content\\\":46002,\\\"title\\\":\\\"第一夜\\\"}]\",\"copyright\":0}");
        QTest::newRow("a stored draft stays a draft")
            << 0 << Json::parse("{\"id\":9,\"title\":\"文\",\"category_id\":11,\"content\":\"正文\",\"status\":1,\"copyright\":0,\"draft\":true}")
            << "已保存"
            << Json::parse("{\"contribute_id\":9,\"cid\":11,\"title\":\"文\",\"content\":\"正文\",\"content_format\":\"markdown\",\"copyright\":0,\"draft\":true}");
        QTest::newRow("status 0 without a flag is a draft")
            << 0 << Json::parse("{\"id\":9,\"title\":\"文\",\"category_id\":11,\"content\":\"正文\",\"status\":0,\"copyright\":2}")
            << "已保存"
            << Json::parse("{\"contribute_id\":9,\"cid\":11,\"title\":\"文\",\"content\":\"正文\",\"content_format\":\"markdown\",\"copyright\":2,\"draft\":true}");
        // Id 1 is a parent in the category tree, so no entry can show it as selected. The editor
        // still sends cid 1, so that saving another change does not move the submission elsewhere.
        QTest::newRow("a category no entry offers is kept and saved")
            << 0 << Json::parse("{\"id\":9,\"title\":\"文\",\"category_id\":1,\"content\":\"正文\",\"status\":1,\"copyright\":2,\"cover\":\"https://img.example.com/c.png\",\"tags\":\"甲\"}")
            << "已保存"
            << Json::parse("{\"contribute_id\":9,\"cid\":1,\"title\":\"文\",\"content\":\"正文\",\"content_format\":\"markdown\",\"copyright\":2,\"draft\":false,\"tags\":\"甲\",\"cover\":\"https://img.example.com/c.png\"}");
    }
    void saveExisting()
    {
        QFETCH(int, type);
        QFETCH(Json, stored);
        QFETCH(QString, notice);
        QFETCH(Json, sent);
        Fixture f;
        serveDetail(stored);
        SubmissionEditorState *editor = openEditor(f, type, 9);
        // The detail reply cannot have been handled yet at this point. Saving now would overwrite
        // the stored submission with an empty form.
        QVERIFY(!editor->canSave());
        QVERIFY(ready(editor));
        QVERIFY(editor->canSave());
        if (stored.value("category_id", 0) == 1)
            QCOMPARE(editor->categoryIndex(), -1);
        // Nothing is edited in between, so the body sent is purely what loading and saving make of
        // the stored submission.
        KELVU_AWAIT(editor->save());
        QCOMPARE(lastNotice(), notice);
        const QString path = savePath(type, true);
        QCOMPARE(KelvuTest::api().requestCount(path), sent.is_null() ? 0 : 1);
        if (!sent.is_null())
            QCOMPARE(JsonText::dump(sentBody(path)), JsonText::dump(sent));
    }

    void existingArticleLoads()
    {
        Fixture f;
        // Twelve stored tags exceed the limit of ten, so loading keeps 1 to 10 and drops 11 and
        // 12. The stored HTML is turned into Markdown for editing: the h2 heading becomes a line
        // starting with ##.
        serveDetail(Json::parse("{\"id\":9,\"title\":\"文\",\"category_id\":41,\"status\":1,\"copyright\":2,\"tags\":\"1,2,3,4,5,6,7,8,9,10,11,12\",\"content\":\"<h2>小标题</h2><p>一段</p>\"}"));
        SubmissionEditorState *editor = openEditor(f, 0, 9);
        QVERIFY(ready(editor));
        QCOMPARE(editor->tags().size(), 10);
        QCOMPARE(editor->tags().constLast(), QStringLiteral("10"));
        QCOMPARE(editor->categoryIndex(), int(editor->categoryNames().indexOf(QStringLiteral("数码"))));
        QVERIFY(editor->body().contains(QStringLiteral("## 小标题")));
        QCOMPARE(editor->pageTitle(), QStringLiteral("编辑文章投稿"));
    }

    // A failed load says so and offers a retry; nothing can be saved over the empty form meanwhile.
    void failedDetailLoad()
    {
        Fixture f;
        KelvuTest::api().setReply(detailPath, FakeReply::failure(500, QStringLiteral("服务繁忙")));
        SubmissionEditorState *editor = openEditor(f, 0, 9);
        QVERIFY(ready(editor));
        QCOMPARE(editor->detailError(), QStringLiteral("加载失败：服务繁忙"));
        QVERIFY(!editor->canSave());
        // The good reply takes the place of the failing one before the retry. retryDetail()
        // returns before the answer is in, hence the wait on canSave().
        serveDetail(Json::parse("{\"id\":9,\"title\":\"文\",\"category_id\":11,\"content\":\"正文\",\"copyright\":2}"));
        editor->retryDetail();
        QVERIFY(KelvuTest::waitUntil([&] { return editor->canSave(); }));
        QCOMPARE(editor->detailError(), QString());
        QCOMPARE(editor->title(), QStringLiteral("文"));
    }

    // Only an editor handed no id creates: one handed an id it cannot read edits no submission, says so, and
    // asks for, creates and updates nothing.
    void anIdThatNamesNoSubmission_data()
    {
        // Null and empty text count as no id. 9223372036854775808 is one more than the largest
        // signed 64-bit number, so it must be rejected and not wrap around or turn into 0; 0 is
        // refused both as text and as a number.
        QTest::addColumn<QVariant>("id");
        QTest::addColumn<bool>("isNew");
        QTest::newRow("none") << QVariant() << true;
        QTest::newRow("empty text") << QVariant(QString()) << true;
        QTest::newRow("past 64 bits") << QVariant(QStringLiteral("9223372036854775808")) << false;
        QTest::newRow("negative") << QVariant(QStringLiteral("-5")) << false;
        QTest::newRow("0 as text") << QVariant(QStringLiteral("0")) << false;
        QTest::newRow("0") << QVariant(qint64(0)) << false;
        QTest::newRow("fraction") << QVariant(QStringLiteral("12.5")) << false;
        QTest::newRow("text") << QVariant(QStringLiteral("abc")) << false;
    }
    void anIdThatNamesNoSubmission()
    {
        QFETCH(QVariant, id);
        QFETCH(bool, isNew);
        Fixture f;
        SubmissionEditorState *editor = openEditor(f, 0, id);
        QVERIFY(ready(editor));
        QCOMPARE(editor->isNew(), isNew);
        QCOMPARE(editor->pageTitle(), isNew ? QStringLiteral("发布文章") : QStringLiteral("编辑文章投稿"));
        QCOMPARE(editor->detailError(), isNew ? QString() : QStringLiteral("加载失败：投稿 ID 无效"));
        QCOMPARE(editor->canSave(), isNew);
        if (isNew)
            return;
        // The form is filled in completely, so that the bad id is the only thing left to stop the
        // save. The retry must not send a request either.
        editor->setTitle(QStringLiteral("标题"));
        editor->chooseCategory(0);
        editor->setBody(QStringLiteral("正文"));
        editor->retryDetail();
        KELVU_AWAIT(editor->save());
        QVERIFY(!editor->saving());
        // These counts cover the opening, the retry and the save together, and both the create and
        // the update path are checked, since falling back to create would silently make a second
        // submission.
        QCOMPARE(KelvuTest::api().requestCount(detailPath), 0);
        QCOMPARE(KelvuTest::api().requestCount(savePath(0, false)), 0);
        QCOMPARE(KelvuTest::api().requestCount(savePath(0, true)), 0);
    }

    // A rejection by the service leaves everything in place for another try: the reason is shown,
    // saving() is off again, the title is kept and the page is not popped.
    void failedSaveKeepsTheForm()
    {
        Fixture f;
        KelvuTest::api().setReply(savePath(0, false), FakeReply::failure(0, QStringLiteral("标题含有敏感词")));
        SubmissionEditorState *editor = openEditor(f, 0);
        QVERIFY(ready(editor));
        editor->setTitle(QStringLiteral("标题"));
        editor->chooseCategory(int(editor->categoryNames().indexOf(QStringLiteral("短片"))));
        editor->setBody(QStringLiteral("正文"));
        KELVU_AWAIT(editor->save());
        QCOMPARE(lastNotice(), QStringLiteral("保存失败：标题含有敏感词"));
        QVERIFY(!editor->saving());
        QCOMPARE(editor->title(), QStringLiteral("标题"));
        QCOMPARE(stack.pops, 0);
    }

    // The image lands at the selection that holds when its upload ends, its alternative text selected.
    void inlineImageAtTheLatestSelection()
    {
        Fixture f;
        KelvuTest::api().setReply(uploadImagePath, FakeReply::envelope(Json{{"file", {{"file_path", "/static/a.png"}}}}));
        // Holding the reply keeps the upload open long enough to move the cursor from 0 to 2 while
        // it runs.
        KelvuTest::api().holdReplies(uploadImagePath);
        SubmissionEditorState *editor = openEditor(f, 0);
        editor->setBody(QStringLiteral("开头结尾"));
        editor->setBodySelection(0, 0);
        answerFile(writeFile(QStringLiteral("a.png"), 16), QStringLiteral("a.png"));
        QSignalSpy selected(editor, &SubmissionEditorState::bodySelectionRequested);
        editor->startInsertArticleImage();
        QVERIFY(KelvuTest::api().waitForRequests(uploadImagePath, 1));
        QVERIFY(editor->imageUploading());
        editor->setBodySelection(2, 2);
        KelvuTest::api().releaseAllHeld(uploadImagePath);
        QVERIFY(KelvuTest::waitUntil([&] { return !editor->imageUploading(); }));
        // The service returns a bare path, and the body gets the full address under the CDN base.
        const QString image = QStringLiteral("![图片](") + ServiceConfig::current().cdnBase + QStringLiteral("/static/a.png)");
        QCOMPARE(editor->body(), QStringLiteral("开头") + image + QStringLiteral("结尾"));
        QCOMPARE(selected.size(), 1);
        // The image text goes in at 2, after 开头. Its "![" takes positions 2 and 3, so the
        // alternative text 图片 runs from 4 to 6.
        QCOMPARE(selected.at(0).at(0).toInt(), 4);
        QCOMPARE(selected.at(0).at(1).toInt(), 6);
        QCOMPARE(lastNotice(), QStringLiteral("图片已插入正文"));
        // An inline image is picked without a width limit, unlike a cover, which asks for at most
        // 1280 by 720.
        QVERIFY(!selector.picks.constLast().limits.maxWidth.has_value());
    }

    // A typed cover: the preview follows once the text stands still, and only an address the filter takes; a
    // path the service never gave is neither shown nor saved.
    void typedCover_data()
    {
        // An empty preview paired with the refusal means the address was rejected; paired with 已保存
        // it means there was no cover to check. The scheme-relative row starts with a blank, so it
        // tests trimming and the added https: at once.
        QTest::addColumn<QString>("cover");
        QTest::addColumn<QString>("preview");
        QTest::addColumn<QString>("notice");
        const QString refused = QStringLiteral("封面无法使用：请填写 http(s) 图片链接，或从相册选择封面上传");
        QTest::newRow("an https address") << "https://img.example.com/c.png" << "https://img.example.com/c.png" << "已保存";
        QTest::newRow("a scheme-relative address") << " //img.example.com/c.png" << "https://img.example.com/c.png" << "已保存";
        QTest::newRow("a local path") << "/tmp/kelvu/cover.png" << "" << refused;
        QTest::newRow("a path in the image host's shape") << "static/covers/c.png" << "" << refused;
        QTest::newRow("a file address") << "file:///tmp/kelvu/cover.png" << "" << refused;
        QTest::newRow("a script") << "javascript:alert(1)" << "" << refused;
        QTest::newRow("blanks: no cover") << "  " << "" << "已保存";
    }
    void typedCover()
    {
        QFETCH(QString, cover);
        QFETCH(QString, preview);
        QFETCH(QString, notice);
        Fixture f;
        SubmissionEditorState *editor = openEditor(f, 0);
        editor->setCoverSettleInterval(std::chrono::milliseconds(30));
        QVERIFY(ready(editor));
        editor->setTitle(QStringLiteral("标题"));
        editor->chooseCategory(0);
        editor->setBody(QStringLiteral("正文"));
        // The old address must be on show before typing starts. It gives every row a change to
        // signal, including those whose preview ends up empty.
        editor->setCover(QStringLiteral("https://img.example.com/old.png"));
        QVERIFY(KelvuTest::waitUntil([&] { return editor->coverPreviewUrl() == QStringLiteral("https://img.example.com/old.png"); }));
        QSignalSpy previews(editor, &SubmissionEditorState::coverPreviewChanged);
        // Types the text one character at a time without returning to the event loop, so no timer
        // can fire in between. The single preview change counted below shows that the prefixes
        // were not previewed.
        for (qsizetype length = 1; length <= cover.size(); ++length)
            editor->setCover(cover.left(length));
        // Still the earlier text's, until the typing has stopped for the interval.
        QCOMPARE(editor->coverPreviewUrl(), QStringLiteral("https://img.example.com/old.png"));
        QVERIFY(previews.wait(5000));
        QCOMPARE(previews.size(), 1);
        QCOMPARE(editor->coverPreviewUrl(), preview);
        KELVU_AWAIT(editor->save());
        QCOMPARE(lastNotice(), notice);
        QCOMPARE(KelvuTest::api().requestCount(savePath(0, false)), notice == QStringLiteral("已保存") ? 1 : 0);
        // Saving leaves the field as typed, leading blank included; trimming and completing the
        // address affect only the preview and the request.
        QCOMPARE(editor->cover(), cover);
    }

    void coverUpload()
    {
        Fixture f;
        KelvuTest::api().setReply(uploadImagePath, FakeReply::envelope(Json{{"file", {{"file_path", "static/c.png"}}}}));
        SubmissionEditorState *editor = openEditor(f, 1);
        answerFile(writeFile(QStringLiteral("c.png"), 16), QStringLiteral("c.png"));
        KELVU_AWAIT(editor->pickCover());
        QCOMPARE(editor->cover(), QStringLiteral("static/c.png"));
        // This path comes without a leading slash, so one is added between it and the CDN base.
        // The article image above gets a path that has its own slash, and neither case may end up
        // with two.
        QCOMPARE(editor->coverPreviewUrl(), ServiceConfig::current().cdnBase + QStringLiteral("/static/c.png"));
        QCOMPARE(lastNotice(), QStringLiteral("封面已上传"));
        // The service's path is usable; one of the same shape that it never gave is not.
        QVERIFY(editor->coverUsable(QStringLiteral("static/c.png")));
        QVERIFY(!editor->coverUsable(QStringLiteral("static/d.png")));
        const RecordingFileSelector::Pick pick = selector.picks.constLast();
        QCOMPARE(pick.limits.maxWidth.value_or(0), 1280);
        QCOMPARE(pick.limits.maxHeight.value_or(0), 720);
        QCOMPARE(pick.limits.quality.value_or(0), 85);

        // A second upload that fails must leave the first cover in place.
        KelvuTest::api().setReply(uploadImagePath, FakeReply::failure(0, QStringLiteral("图片过大")));
        answerFile(writeFile(QStringLiteral("d.png"), 16), QStringLiteral("d.png"));
        KELVU_AWAIT(editor->pickCover());
        QCOMPARE(lastNotice(), QStringLiteral("封面上传失败：图片过大"));
        QCOMPARE(editor->cover(), QStringLiteral("static/c.png"));
    }

    // "未完成" twice, then the id: the part, the PUT under the object key, and a new video's body in order.
    void uploadAddsAPartAndSaves()
    {
        Fixture f;
        SubmissionEditorState *editor = openEditor(f, 1);
        QVERIFY(ready(editor));
        // Two dots in the name show that only the last suffix is cut off for the part's title:
        // clip.final.mp4 becomes clip.final.
        const QString path = writeFile(QStringLiteral("clip.final.mp4"), 300 * 1024);
        answerFile(path, QStringLiteral("clip.final.mp4"));
        // nullopt adds a part at the end, while an index replaces the part at that place.
        KELVU_AWAIT(editor->pickVideo(std::nullopt));
        QCOMPARE(selector.picks.constLast().filters.constFirst().label,
                 QStringLiteral("Videos (*.avi,*.flv,*.mkv,*.mov,*.mp4,*.mpeg,*.webm,*.wmv)"));
        QCOMPARE(lastNotice(), QStringLiteral("分P上传完成"));
        QCOMPARE(editor->videoParts().size(), 1);
        QCOMPARE(editor->videoParts().at(0).title(), QStringLiteral("clip.final"));
        QCOMPARE(editor->videoParts().at(0).content(), Json(46100));
        QCOMPARE(editor->uploadProgress(), 1.0);
        QCOMPARE(KelvuTest::api().requestCount(completePath), 3);
        QCOMPARE(sentBody(authPath), Json({{"file_name", "clip.final.mp4"}, {"file_size", 300 * 1024}}));
        const FakeRequest put = KelvuTest::api().lastRequest(objectPath);
        // All 307200 bytes arrive in one PUT.
        QCOMPARE(put.body.size(), 300 * 1024);
        QVERIFY(put.header("authorization").startsWith("OSS AK:"));

        editor->setTitle(QStringLiteral("新视频"));
        editor->chooseCategory(int(editor->categoryNames().indexOf(QStringLiteral("数码"))));
        editor->setBody(QStringLiteral("简介"));
        editor->setCover(QStringLiteral("https://img.example.com/c.png"));
        KELVU_AWAIT(editor->save());
        QCOMPARE(JsonText::dump(sentBody(savePath(1, false))),
                 JsonText::dump(Json::parse("{\"cid\":41,\"title\":\"新视频\",\"content\":\"{\\\"ops\\\":[{\\\"insert\\\":\\\"简介\\\\n\\\"}]}\",\"cover\":\"https://img.example.com/c.png\",\"video\":\"[{\\\"type\\\":\\\"direct\\\",\\\"content\\\":46100,\\\"title\\\":\\\"clip.final\\\"}]\",\"copyright\":0}")));
    }

    void reuploadKeepsTitleAndPlace()
    {
        Fixture f;
        // The second part has meta and duration, which describe its old file; they are there to be
        // dropped by the upload.
        serveDetail(Json::parse("{\"id\":9,\"title\":\"夜景\",\"category_id\":41,\"copyright\":1,\"videos\":[{\"type\":\"direct\",\"content\":1,\"title\":\"第一\"},{\"type\":\"direct\",\"content\":2,\"title\":\"开场\",\"meta\":{\"w\":1},\"duration\":30}]}"));
        KelvuTest::api().setReply(completePath, FakeReply::envelope(Json{{"id", 46200}}));
        SubmissionEditorState *editor = openEditor(f, 1, 9);
        QVERIFY(ready(editor));
        answerFile(writeFile(QStringLiteral("new.mp4"), 1024), QStringLiteral("new.mp4"));
        // Index 1 is the second part, counted from 0. The title 开场 stays and is not replaced by
        // the new file's name.
        KELVU_AWAIT(editor->pickVideo(1));
        QCOMPARE(lastNotice(), QStringLiteral("分P重新上传完成"));
        QCOMPARE(editor->videoParts().size(), 2);
        const SubmissionVideoPart part = editor->videoParts().at(1);
        QCOMPARE(part.title(), QStringLiteral("开场"));
        QCOMPARE(part.content(), Json(46200));
        QCOMPARE(JsonText::dump(part.toJson()), JsonText::dump(Json::parse("{\"type\":\"direct\",\"content\":46200,\"title\":\"开场\"}")));
        QCOMPARE(editor->videoParts().at(0).title(), QStringLiteral("第一"));
    }

    // An empty file still asks for a credential; the transfer refuses it and the parts stay.
    void emptyFileFails()
    {
        Fixture f;
        SubmissionEditorState *editor = openEditor(f, 1);
        // Zero bytes, so there is nothing to transfer; uploading() must still go back to false, or
        // later saves would be refused as if an upload were running.
        answerFile(writeFile(QStringLiteral("empty.mp4"), 0), QStringLiteral("empty.mp4"));
        KELVU_AWAIT(editor->pickVideo(std::nullopt));
        QCOMPARE(KelvuTest::api().requestCount(authPath), 1);
        QCOMPARE(lastNotice(), QStringLiteral("视频上传失败：视频文件为空"));
        QVERIFY(editor->videoParts().isEmpty());
        QVERIFY(!editor->uploading());
    }

    // A save while the PUT is held is refused; the held PUT then hits the inactivity limit, and the form stays.
    void stalledUploadTimesOut()
    {
        Fixture f;
        // Only the PUT is held. The credential request is answered as usual, so the upload gets as
        // far as the transfer and stalls there.
        KelvuTest::api().holdReplies(objectPath);
        SubmissionEditorState *editor = openEditor(f, 1, {}, 300);
        QVERIFY(ready(editor));
        editor->setTitle(QStringLiteral("标题"));
        answerFile(writeFile(QStringLiteral("clip.mp4"), 64 * 1024), QStringLiteral("clip.mp4"));
        // The start call returns at once, which lets the test act in the middle of the upload;
        // awaiting pickVideo() would return only after it had ended.
        editor->startPickVideo(-1);
        QVERIFY(KelvuTest::api().waitForRequests(objectPath, 1));
        QVERIFY(editor->uploading());
        QVERIFY(editor->uploadLine().startsWith(QStringLiteral("上传中 ")));
        // Category and parts are missing as well, yet the notice is about the upload, so a running
        // upload is checked before them. The 300 ms limit has to outlast this save, or the timeout
        // notice would come first.
        KELVU_AWAIT(editor->save());
        QCOMPARE(lastNotice(), QStringLiteral("请等待视频上传完成"));
        QVERIFY(KelvuTest::waitUntil([&] { return !editor->uploading(); }));
        QCOMPARE(lastNotice(), QStringLiteral("视频上传失败：上传超时"));
        QVERIFY(editor->videoParts().isEmpty());
        QCOMPARE(editor->title(), QStringLiteral("标题"));
        // A transfer that timed out must not be reported to the service as complete.
        QCOMPARE(KelvuTest::api().requestCount(completePath), 0);
        KelvuTest::api().stopHolding(objectPath);
    }

    void renameAndRemoveParts()
    {
        Fixture f;
        // The meta field is there to show that a rename changes the title alone, whereas a new
        // upload discards it.
        serveDetail(Json::parse("{\"id\":9,\"title\":\"夜景\",\"category_id\":41,\"copyright\":1,\"videos\":[{\"type\":\"direct\",\"content\":1,\"title\":\"第一\",\"meta\":{\"w\":1}}]}"));
        SubmissionEditorState *editor = openEditor(f, 1, 9);
        QVERIFY(ready(editor));
        editor->startRenameVideoPart(0);
        QVERIFY(answerSheet(QStringLiteral("  片头  ")));
        QVERIFY(KelvuTest::waitUntil([&] { return editor->videoParts().at(0).title() == QStringLiteral("片头"); }));
        // The dialog counts parts from 1, so index 0 is shown as P1.
        QCOMPARE(stack.sheets.constLast().properties.value(QStringLiteral("title")).toString(), QStringLiteral("修改 P1 标题"));
        QCOMPARE(editor->videoParts().at(0).meta(), Json({{"w", 1}}));
        // A title of blanks is empty once trimmed and is ignored, so the part keeps the name it
        // got above.
        editor->startRenameVideoPart(0);
        QVERIFY(answerSheet(QStringLiteral("   ")));
        // For what must not happen, with nothing later to mark its moment; a late act would only pass here.
        QTest::qWait(30);
        QCOMPARE(editor->videoParts().at(0).title(), QStringLiteral("片头"));

        editor->startRemoveVideoPart(0);
        QVERIFY(answerSheet(true));
        QVERIFY(KelvuTest::waitUntil([&] { return editor->videoParts().isEmpty(); }));
        // Loading filled in the title and category, so the missing part is what stops this save.
        // The update path must see no request, or the stored submission would lose its video.
        KELVU_AWAIT(editor->save());
        QCOMPARE(lastNotice(), QStringLiteral("请至少保留并上传一个分P"));
        QCOMPARE(KelvuTest::api().requestCount(savePath(1, true)), 0);
    }
};

// The class with Q_OBJECT is declared in a .cpp, so its generated moc code has to be included
// here, after the class definition.
KELVU_TEST_MAIN(TestSubmissionEditorState)
#include "tst_submission_editor_state.moc"
