/*
 * Drives the article export without a screen. One group of tests works on ExportDialogState
 * directly: its defaults, comment collection and submitted choices. The other goes through
 * ExportRow, which stands in for the dialogs: VideoActionsState asks it to open one by name, and
 * it answers from fields the test filled in beforehand. Replies come from the fake service, and
 * tests hold them back to look at a state in between. The fake service, notice history, share
 * recorder and HOME are shared by the whole process, so init() resets them before each test.
 */
#include "app/controller/controller_fixture.h"
#include "app/shell/dialogs.h"
#include "app/shell/notice_host.h"
#include "core/common/detached_task.h"
#include "core/platform/platform_registry.h"
#include "features/content/export/export_dialog_state.h"
#include "features/content/export/export_progress_state.h"
#include "features/video/actions/video_actions_state.h"
#include "support/fakes/recording_share_service.h"

#include <QBuffer>
#include <QCoroSignal>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace ControllerTest;

namespace {

const QString listPath = QStringLiteral("/v1/comment/list");
const QString replyPath = QStringLiteral("/v1/comment/reply_list");

// No trailing slash, because callers append paths that begin with one, as in "%1/img/a.png".
QString base()
{
    return KelvuTest::api().baseUrl().toString(QUrl::StripTrailingSlash);
}

// Encodes a real 4×4 picture in memory, so the image routes return bytes that decode as PNG.
QByteArray pngBytes()
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The content field is a string holding JSON, hence the dump(): the Quill operations are
// serialised on their own and then embedded as text. Each text gets a closing newline, so an empty
// one becomes a body of just "\n".
Json comment(qint64 id, const char *name, const char *text, qint64 replies)
{
    Json ops = Json::array();
    ops.push_back(Json{{"insert", std::string(text) + "\n"}});
    return Json{{"id", id}, {"user_name", name}, {"content", Json{{"ops", ops}}.dump()}, {"reply_count", replies},
                {"created_at", "2024-05-01 08:00:00"}, {"images", Json::array()}};
}

// Page 1 holds `count` comments, the first of them with two replies; later pages are empty.
void routeComments(int count)
{
    // The handler runs long after this function has returned, so it captures the count by value.
    KelvuTest::api().route("GET", listPath, [count](const FakeRequest &request) {
        Json list = Json::array();
        if (request.queryValue("page") == "1") {
            for (int i = 1; i <= count; ++i)
                list.push_back(comment(i, "读者", "好文", i == 1 ? 2 : 0));
        }
        return FakeReply::envelope(list);
    });
    // Any comment asked about gets these same two replies; only the first comment announces some,
    // through its reply_count of 2.
    KelvuTest::api().route("GET", replyPath, [](const FakeRequest &request) {
        Json list = Json::array();
        if (request.queryValue("page") == "1") {
            list.push_back(comment(101, "甲", "同意", 0));
            // A blank reply on purpose: it still counts, so routeComments(2) gives 2 comments + 2
            // replies = 4.
            list.push_back(comment(102, "乙", "", 0));
        }
        return FakeReply::envelope(list);
    });
}

// The title matters beyond display: the saved folder and file are both named after it, as in
// 导出测试/导出测试.md.
ContentPreview article()
{
    ContentPreview::Fields fields;
    fields.id = 42;
    fields.type = 0;
    fields.title = QStringLiteral("导出测试");
    fields.authorName = QStringLiteral("作者");
    return ContentPreview(fields);
}

// The history starts empty in each test, as init() clears it, so last() is a notice of the running
// test. Calling last() needs at least one entry.
QStringList notices()
{
    return NoticeHost::instance()->history();
}

// Every file below the folder, relative to it; none when it does not exist.
QStringList filesBelow(const QString &folder)
{
    // Hidden files are listed too, so a temporary file left behind would also show up. Sorting
    // gives a fixed order, which the iterator does not promise.
    QStringList files;
    for (QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
        files.append(QDir(folder).relativeFilePath(it.next()));
    files.sort();
    return files;
}

// The interaction row of an article with scripted dialogs: the export dialog answers with `choices`, the
// progress dialog stays until the run closes it and records the reports, the share question answers `share`.
struct ExportRow
{
    // Declared before the state so that it is destroyed after it: the state is given a plain
    // pointer to this fixture's controller.
    Fixture fixture;
    // Held by pointer so that a test can destroy the state in the middle of a run while the rest
    // of the row lives on.
    std::unique_ptr<VideoActionsState> state = std::make_unique<VideoActionsState>();
    QVariant choices;
    // Starts as a plain "no"; an invalid QVariant stands for a question that was dismissed without
    // an answer.
    QVariant share = false;
    QStringList opened;
    QStringList reports;
    QString shareDetail;
    QPointer<ExportProgressState> run;
    bool progressClosed = false;
    // Called from within the progress signal, after the text has been recorded, so a test can act
    // on the run at an exact step, such as cancelling it.
    std::function<void(ExportProgressState *, const QString &)> onReport;

    explicit ExportRow(const QString &content)
    {
        state->setController(fixture.controller.get());
        state->setPreview(article());
        state->setArticleContent(content);
        state->setCommentAreaId(7);
        // Through a member: the row's opener may go with the row while a dialog is still open.
        state->setOpener([this](QString name, QVariantMap properties) { return open(std::move(name), std::move(properties)); });
    }

    // A coroutine taking its parameters by value: they move into its frame and stay valid while
    // the progress branch is suspended. The other branches answer without suspending.
    QCoro::Task<QVariant> open(QString name, QVariantMap properties)
    {
        opened.append(name);
        if (name == VideoActionsState::exportDialogName)
            co_return choices;
        if (name == Dialogs::confirmName) {
            shareDetail = properties.value(QStringLiteral("detail")).toString();
            co_return share;
        }
        if (name != VideoActionsState::exportProgressName)
            co_return QVariant();
        // The run travels in the property map as a plain QObject pointer under "run" and has to be
        // cast back to its type.
        auto *progress = qobject_cast<ExportProgressState *>(properties.value(QStringLiteral("run")).value<QObject *>());
        run = progress;
        reports.clear();
        // With the progress object as context, the connection ends when that object does. The
        // lambda also uses the row, so the row must outlive the run.
        QObject::connect(progress, &ExportProgressState::progressChanged, progress, [this, progress] {
            reports.append(progress->progress());
            if (onReport)
                onReport(progress, progress->progress());
        });
        QObject::connect(progress, &ExportProgressState::closeRequested, progress, [this] { progressClosed = true; });
        // As the dialog does once it has risen.
        progress->markShown();
        // Suspends here for the length of the run; nothing but the run's own close request ends
        // this dialog.
        co_await qCoro(progress, &ExportProgressState::closeRequested);
        co_return QVariant();
    }

    // Prepares the export dialog's answer; call it before starting the run. Whether comments are
    // included follows from the list: an empty one means no.
    void choose(ArticleExportFormat format, QList<ArticleExportComment> comments = {}, bool includeFooter = false)
    {
        ExportDialogResult result;
        result.options.format = format;
        // Read before the list is moved into the result below, since a moved-from list can no
        // longer tell whether there were comments.
        result.options.includeComments = !comments.isEmpty();
        result.options.includeFooter = includeFooter;
        result.options.contentScale = 1.0;
        result.comments = std::move(comments);
        choices = QVariant::fromValue(result);
    }

    // Runs the export entry to its end: the last notice shown.
    bool exportToEnd()
    {
        // The return value tells whether the run added a notice, not which one; callers read the
        // text from notices().last(). Comparing sizes keeps an earlier notice from passing for a
        // new one.
        const qsizetype before = notices().size();
        auto task = state->runMoreItem(QStringLiteral("export_article"));
        KelvuTest::await(std::move(task));
        return notices().size() > before;
    }
};

} // namespace

// The export dialog's choices and comment collection, and the run behind the more sheet's export entry:
// its reports, outcomes and share question, against the fake service with HOME in a temporary folder.
class TestExportDialog : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_home;
    // Registered by address once for all tests, so it lives in the test object and its settings
    // carry over until init() resets them.
    RecordingShareService m_share;

    QString home(const QString &relative) const { return QDir(m_home->path()).filePath(relative); }

private Q_SLOTS:
    void initTestCase() { PlatformRegistry::registerService(ShareService::serviceName(), &m_share); }

    void init()
    {
        KelvuTest::clearStandardFolders();
        KelvuTest::api().reset();
        NoticeHost::instance()->clearHistory();
        // Replacing the pointer deletes the previous test's folder with its contents, so no export
        // finds files from an earlier test.
        m_home = std::make_unique<QTemporaryDir>();
        // On Windows, Qt looks at USERPROFILE before HOME, so the HOME set below would otherwise
        // have no effect.
        qunsetenv("USERPROFILE");
        qputenv("HOME", m_home->path().toUtf8());
        m_share.failShares = false;
        m_share.delivery = ShareService::Delivery::Sheet;
        m_share.fileShares.clear();
        KelvuTest::api().route("GET", "/img/a.png",
                               [](const FakeRequest &) { return FakeReply::raw(pngBytes(), 200, "image/png"); });
        // The address for failed downloads: a 404 whose body is no picture.
        KelvuTest::api().route("GET", "/img/gone.png", [](const FakeRequest &) { return FakeReply::raw("no", 404); });
    }

    void startsWithTheImageAtDoubleSize()
    {
        ExportDialogState state;
        QVERIFY(state.exportFormat() == ArticleExportFormat::image);
        QCOMPARE(state.contentScale(), 2.0);
        QCOMPARE(state.scaleText(), QStringLiteral("×2.0"));
        QVERIFY(!state.includeComments());
        QVERIFY(!state.includeFooter());
        // The slider's tenths, within its range; the value survives a switch of format.
        state.setContentScale(0.74);
        // Text is shown to one decimal, so 0.74 reads as ×0.7.
        QCOMPARE(state.scaleText(), QStringLiteral("×0.7"));
        // 0.1 lies below the range and is raised to its lower end, 0.5.
        state.setContentScale(0.1);
        QCOMPARE(state.contentScale(), 0.5);
        state.setFormat(QStringLiteral("markdown"));
        state.setFormat(QStringLiteral("image"));
        QCOMPARE(state.contentScale(), 0.5);
    }

    void collectsCommentsWithTheirReplies()
    {
        Fixture fixture;
        routeComments(2);
        ExportDialogState state;
        state.setController(fixture.controller.get());
        state.setCommentAreaId(7);
        // Holding must begin before the switch is turned on; otherwise the reply could arrive
        // before the loading state is checked.
        KelvuTest::api().holdReplies(listPath);
        state.toggleComments(true);
        QVERIFY(state.loadingComments());
        QCOMPARE(state.commentSubtitle(), QStringLiteral("正在获取评论…"));
        KelvuTest::api().stopHolding(listPath);
        QVERIFY(KelvuTest::waitUntil([&] { return !state.loadingComments(); }));
        // Two comments, the first with two replies (one of them blank).
        QCOMPARE(state.commentSubtitle(), QStringLiteral("包含评论数量：4 条"));
        QCOMPARE(KelvuTest::api().lastRequest(listPath).queryValue("area_id"), QStringLiteral("7"));

        QSignalSpy submitted(&state, &ExportDialogState::submitted);
        state.setIncludeFooter(true);
        KELVU_AWAIT(state.submitChoices());
        QCOMPARE(submitted.size(), 1);
        const auto result = submitted.first().first().value<ExportDialogResult>();
        QVERIFY(result.options.includeComments);
        QVERIFY(result.options.includeFooter);
        QVERIFY(result.options.format == ArticleExportFormat::image);
        QCOMPARE(result.options.contentScale, 2.0);
        // countAll includes replies: 2 comments + 2 replies = 4, the same number the subtitle
        // showed.
        QCOMPARE(ExportDialogState::countAll(result.comments), 4);
    }

    // The area id is never set here, so the collection ends inside toggleComments() itself,
    // without a request and without a loading state to wait for.
    void withoutACommentAreaCountsNoneAtOnce()
    {
        Fixture fixture;
        ExportDialogState state;
        state.setController(fixture.controller.get());
        state.toggleComments(true);
        QVERIFY(!state.loadingComments());
        QCOMPARE(state.commentSubtitle(), QStringLiteral("包含评论数量：0 条"));
        QCOMPARE(KelvuTest::api().requestCount(listPath), 0);
    }

    void onlyTheLatestCollectionApplies()
    {
        Fixture fixture;
        // Counts requests for page 1 only, so it numbers the collections rather than the requests.
        // The route refers to this local, and init() resets the service before the next test.
        int calls = 0;
        // The first collection would find one comment, the second three.
        KelvuTest::api().route("GET", listPath, [&calls](const FakeRequest &request) {
            Json list = Json::array();
            if (request.queryValue("page") == "1") {
                const int count = ++calls == 1 ? 1 : 3;
                for (int i = 1; i <= count; ++i)
                    list.push_back(comment(i, "读者", "好文", 0));
            }
            return FakeReply::envelope(list);
        });
        ExportDialogState state;
        state.setController(fixture.controller.get());
        state.setCommentAreaId(7);
        KelvuTest::api().holdReplies(listPath);
        state.toggleComments(true);
        QVERIFY(KelvuTest::api().waitForRequests(listPath, 1));
        // Abandons the first collection while its reply is still held; the count has to read 0 at
        // once, without waiting for that reply.
        state.toggleComments(false);
        QCOMPARE(state.commentSubtitle(), QStringLiteral("包含评论数量：0 条"));
        state.toggleComments(true);
        QVERIFY(KelvuTest::api().waitForRequests(listPath, 2));
        KelvuTest::api().stopHolding(listPath);
        QVERIFY(KelvuTest::waitUntil([&] { return !state.loadingComments(); }));
        // Four requests are two collections of two pages each: page 1, then the empty page 2 that
        // ends the paging. The abandoned collection goes on asking too; only its result is
        // ignored.
        QVERIFY(KelvuTest::waitUntil([&] { return KelvuTest::api().requestCount(listPath) == 4; }));
        // Nothing shows when the late reply has been taken; a change it made after this would only pass here.
        QTest::qWait(50);
        QCOMPARE(state.commentSubtitle(), QStringLiteral("包含评论数量：3 条"));

        // Switched off while collecting: the late result is dropped.
        KelvuTest::api().holdReplies(listPath);
        state.toggleComments(true);
        QVERIFY(KelvuTest::api().waitForRequests(listPath, 5));
        state.toggleComments(false);
        KelvuTest::api().stopHolding(listPath);
        // Request 5 was page 1 of the third collection and 6 is its page 2, sent although the
        // switch is already off.
        QVERIFY(KelvuTest::waitUntil([&] { return KelvuTest::api().requestCount(listPath) == 6; }));
        // Nothing shows when the late reply has been taken; a change it made after this would only pass here.
        QTest::qWait(50);
        QVERIFY(!state.includeComments());
        QVERIFY(!state.comments());
    }

    void aFailedCollectionAsksBeforeExportingWithoutComments_data()
    {
        QTest::addColumn<bool>("goOn");
        QTest::newRow("取消 keeps the dialog") << false;
        QTest::newRow("继续导出 exports without comments") << true;
    }

    void aFailedCollectionAsksBeforeExportingWithoutComments()
    {
        QFETCH(bool, goOn);
        Fixture fixture;
        // The service's own message does not reach the user here; the subtitle checked below is a
        // fixed text.
        KelvuTest::api().setReply(listPath, FakeReply::failure(500, QStringLiteral("评论区已关闭")));
        ExportDialogState state;
        state.setController(fixture.controller.get());
        state.setCommentAreaId(7);
        QVariantMap asked;
        // Stands in for the confirmation dialog: keeps what was asked for the checks below and
        // answers with the row's value.
        state.setConfirm([&](QVariantMap request) -> QCoro::Task<bool> {
            asked = request;
            co_return goOn;
        });
        state.toggleComments(true);
        QVERIFY(KelvuTest::waitUntil([&] { return state.commentsFailed(); }));
        QCOMPARE(state.commentSubtitle(), QStringLiteral("获取评论失败，导出时可不包含评论"));

        QSignalSpy submitted(&state, &ExportDialogState::submitted);
        KELVU_AWAIT(state.submitChoices());
        QCOMPARE(asked.value("title").toString(), QStringLiteral("获取评论失败"));
        QCOMPARE(asked.value("message").toString(), QStringLiteral("无法获取评论，是否仍然导出文章？"));
        QCOMPARE(asked.value("confirmText").toString(), QStringLiteral("继续导出"));
        QCOMPARE(submitted.size(), goOn ? 1 : 0);
        // Either way the choices stay as the user set them.
        QVERIFY(state.includeComments());
        // The submitted options differ from the dialog's own state on purpose: comments are off in
        // the result while the switch stays on.
        if (goOn) {
            const auto result = submitted.first().first().value<ExportDialogResult>();
            QVERIFY(!result.options.includeComments);
            QVERIFY(result.comments.isEmpty());
        }
    }

    void aBlankBodyNeverOpensTheDialog()
    {
        // Only spaces and a line break, which count as empty. The dialog is requested directly
        // because the more sheet does not offer the entry for such a body.
        ExportRow row(QStringLiteral("  \n "));
        KELVU_AWAIT(row.state->showExportDialog());
        QVERIFY(row.opened.isEmpty());
        QCOMPARE(notices().last(), QStringLiteral("文章内容为空，无法导出"));
        QVERIFY(!row.state->moreItems().contains(QStringLiteral("export_article")));
    }

    void aMarkdownRunReportsItsStepsAndSavesTheFile()
    {
        // The same address appears twice in the body but is downloaded once, hence "1/1" in the
        // reports and a single assets/image_001.png.
        ExportRow row(QStringLiteral("正文 ![图](%1/img/a.png) 与 ![图](%1/img/a.png)").arg(base()));
        QCOMPARE(row.state->moreItems(),
                 (QStringList{"forward", "export_article", "copy", "refresh"}));
        row.choose(ArticleExportFormat::markdown);
        QVERIFY(row.exportToEnd());
        QCOMPARE(row.opened, (QStringList{VideoActionsState::exportDialogName, VideoActionsState::exportProgressName,
                                          Dialogs::confirmName}));
        QCOMPARE(row.reports, (QStringList{"正在下载图片 1/1", "正在写入 Markdown 文件…", "正在保存到本地（1/1）…"}));
        QVERIFY(row.progressClosed);
        QCOMPARE(notices().last(), QStringLiteral("导出成功，文件已保存到本地"));
        const QString saved = home("Documents/Kelvu Client/导出测试/导出测试.md");
        QCOMPARE(row.shareDetail, saved);
        QVERIFY(QFileInfo::exists(saved));
        QVERIFY(QFile(saved).open(QIODevice::ReadOnly));
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Finding the relative path shows that the text was rewritten to point at the stored
        // picture.
        QVERIFY(file.readAll().contains("assets/image_001.png"));
    }

    void theShareAnswerDecidesTheNotice_data()
    {
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<bool>("failShare");
        QTest::addColumn<bool>("serviceCopies"); // no sheet: the service copied the paths instead
        QTest::addColumn<QString>("image");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("shares"); // share sheets asked for
        QTest::newRow("shared") << QVariant(true) << false << false << "a.png" << "导出成功，已打开分享面板" << 1;
        QTest::newRow("copied by the service") << QVariant(true) << false << true << "a.png"
                                               << "系统分享不可用，分享内容已复制" << 1;
        QTest::newRow("not shared") << QVariant(false) << false << false << "a.png" << "导出成功，文件已保存到本地" << 0;
        QTest::newRow("dismissed counts as not shared")
            << QVariant() << false << false << "a.png" << "导出成功，文件已保存到本地" << 0;
        // A failed picture decides the notice whatever the share answer is; this row and the next
        // two differ only in sharing.
        QTest::newRow("images failed, not shared")
            << QVariant(false) << false << false << "gone.png" << "文章已导出，但部分图片下载失败" << 0;
        QTest::newRow("images failed, shared")
            << QVariant(true) << false << false << "gone.png" << "文章已导出，但部分图片下载失败" << 1;
        QTest::newRow("images failed, copied by the service")
            << QVariant(true) << false << true << "gone.png" << "文章已导出，但部分图片下载失败" << 1;
        // The %1 stands for the path of the saved file, known only once the test has its temporary
        // folder.
        QTest::newRow("share fails") << QVariant(true) << true << false << "a.png" << "导出成功：%1" << 1;
    }

    void theShareAnswerDecidesTheNotice()
    {
        QFETCH(QVariant, answer);
        QFETCH(bool, failShare);
        QFETCH(bool, serviceCopies);
        QFETCH(QString, image);
        QFETCH(QString, expected);
        QFETCH(int, shares);
        m_share.failShares = failShare;
        m_share.delivery = serviceCopies ? ShareService::Delivery::Clipboard : ShareService::Delivery::Sheet;
        ExportRow row(QStringLiteral("正文 ![](%1/img/%2)").arg(base(), image));
        row.choose(ArticleExportFormat::markdown);
        row.share = answer;
        QVERIFY(row.exportToEnd());
        const QString saved = home("Documents/Kelvu Client/导出测试/导出测试.md");
        // Filled in only where there is a placeholder, as QString::arg() warns when it finds none.
        QCOMPARE(notices().last(), expected.contains("%1") ? expected.arg(saved) : expected);
        // Attempts are counted, not successes: the row whose share fails still expects 1.
        QCOMPARE(int(m_share.fileShares.size()), shares);
        // first() needs a non-empty list, so the path is compared only where a share was expected.
        if (shares)
            QCOMPARE(m_share.fileShares.first().first().path, saved);
    }

    void cancellingWhileImagesDownloadStoresNothing()
    {
        ExportRow row(QStringLiteral("正文 ![](%1/img/a.png) ![](%1/img/b.png)").arg(base()));
        KelvuTest::api().route("GET", "/img/b.png",
                               [](const FakeRequest &) { return FakeReply::raw(pngBytes(), 200, "image/png"); });
        row.choose(ArticleExportFormat::markdown);
        // Matches the first picture's report whatever the total, here "1/2". Cancelling inside the
        // signal comes before the second download starts, which is why b.png is expected to have
        // no requests.
        row.onReport = [](ExportProgressState *run, const QString &text) {
            if (text.startsWith(QStringLiteral("正在下载图片 1/")))
                run->cancel();
        };
        QVERIFY(row.exportToEnd());
        QCOMPARE(notices().last(), QStringLiteral("已取消导出"));
        QVERIFY(row.progressClosed);
        QVERIFY(!row.opened.contains(Dialogs::confirmName));
        QCOMPARE(KelvuTest::api().requestCount("/img/b.png"), 0);
        QVERIFY(filesBelow(home("Documents")).isEmpty());
        QVERIFY(filesBelow(home("Pictures")).isEmpty());
    }

    void exportFailuresBecomeNotices()
    {
        // The body is checked by the exporter too: an empty Quill document slips past the row's check.
        ExportRow row(QStringLiteral("{\"ops\":[{\"insert\":\"\\n\"}]}"));
        // The body is JSON text and therefore not blank, yet its only insert is a line break. The
        // run starts, fails in the exporter, and the notice puts "导出失败：" before the exporter's
        // message.
        row.choose(ArticleExportFormat::markdown);
        QVERIFY(row.exportToEnd());
        QCOMPARE(notices().last(), QStringLiteral("导出失败：文章内容为空，无法导出"));
        QVERIFY(row.progressClosed);
    }

    void leavingThePageMidRunShowsNothingAfterwards()
    {
        ExportRow row(QStringLiteral("正文 ![](%1/img/a.png)").arg(base()));
        row.choose(ArticleExportFormat::markdown);
        KelvuTest::api().holdReplies("/img/a.png");
        // Started detached because the state is destroyed before the task ends; awaiting it here
        // would block while the picture is held.
        startDetached(row.state->runMoreItem(QStringLiteral("export_article")));
        QVERIFY(KelvuTest::api().waitForRequests("/img/a.png", 1));
        // Only the state goes, as when the page is left. The row stays, since its suspended open()
        // and the progress connections still use it.
        row.state.reset();
        KelvuTest::api().stopHolding("/img/a.png");
        const QString saved = home("Documents/Kelvu Client/导出测试/导出测试.md");
        // The run completes, but neither the share question nor a notice follows.
        QVERIFY(KelvuTest::waitUntil([&] { return QFileInfo::exists(saved); }));
        // For what must not happen, with nothing later to mark its moment; a late act would only pass here.
        QTest::qWait(100);
        QVERIFY(!row.opened.contains(Dialogs::confirmName));
        // Stricter than checking the last notice: the whole history must be empty, so a success,
        // failure or cancel notice would each fail the test.
        QVERIFY(notices().isEmpty());
    }
};

KELVU_TEST_MAIN(TestExportDialog)
#include "tst_export_dialog.moc"
