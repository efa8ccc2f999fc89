/*
 * Runs the download pages in a live QML window: taps, long presses and screen reader presses go
 * in, texts and colours are checked and screenshots taken. A test lays out stored tasks with
 * writeTaskFile() or has the media server stall a reply, starts the manager and gives it to a page
 * as an argument. Items are found by object name and visible text, so renaming either in the QML
 * breaks the tests. Stored tasks, the connection kind and transport settings are set before
 * fixture.start(), so that the manager starts with them. The gallery and the player error need no
 * manager and get their data as page arguments.
 */
#include "app/shell/notice_host.h"
#include "core/download/download_storage.h"
#include "core/download/manager_fixture.h"
#include "core/theme/theme.h"
#include "core/navigation/navigator.h"
#include "core/navigation/page_registry.h"
#include "features/download/download_picker_sheet.h"
#include "features/download/download_task_view.h"
#include "support/await_task.h"
#include "support/media_server.h"
#include "support/page_fixture.h"
#include "support/test_main.h"

#include <QDir>
#include <QFile>

namespace {

const QString cover = QStringLiteral("https://127.0.0.1:1/cover.jpg");

// Sizes stay 0 for a part that hasn't begun. No path is set here; finished() adds one for parts
// that need a real file.
DownloadPartTask part(int number, DownloadStatus status, qint64 downloaded = 0, qint64 total = 0)
{
    DownloadPartTask made;
    made.part = number;
    made.status = status;
    made.downloadedBytes = downloaded;
    made.totalBytes = total;
    return made;
}

// The task's byte counts are the sums over its parts: 1024 of 1024, 300 of 2048 and an unstarted
// part give 1324 of 3072.
DownloadTask task(int n, DownloadStatus status, QList<DownloadPartTask> parts, const QString &error = {})
{
    DownloadTask made;
    made.videoId = n;
    made.quality = QStringLiteral("1080p");
    made.qualityLabel = n == 6 ? QString() : QStringLiteral("1080P 高清");
    made.taskId = DownloadTask::buildTaskId(made.quality, n);
    made.title = QStringLiteral("【%1】城市夜景延时摄影合集：从黄昏到黎明的二十四小时").arg(n);
    made.status = status;
    made.errorMessage = error;
    made.createdAt = QDateTime(QDate(2026, 12, 1), QTime(8, n));
    made.updatedAt = made.createdAt;
    for (const DownloadPartTask &p : parts) {
        made.downloadedBytes += p.downloadedBytes;
        made.totalBytes += p.totalBytes;
    }
    // Comes after the loop, because moving the list leaves nothing in parts to sum.
    made.parts = std::move(parts);
    return made;
}

// A missing item reads as an empty string, so a waiting condition can ask for one that the page
// hasn't created yet.
QString textOf(QQuickItem *item)
{
    return item ? item->property("text").toString() : QString();
}

} // namespace

// The download pages on the real root view: the download page empty, with tasks and in selection mode,
// the card and the button in every state, the picker over a paused task, the settings page and the
// local player.
class TestDownloadPagesView : public QObject
{
    Q_OBJECT
    PageFixture app;
    MediaServer media;
    ManagerFixture fixture{media};
    QTemporaryDir files;

    // Writes a file of 1536 KB, that is 1.5 MB, where a finished download of this part would lie,
    // and returns its path. Two of them make the 3 MB in the space figure.
    QString finishedFile(int video, int number)
    {
        const QString path = DownloadStorage([root = fixture.root()] { return root; })
                                 .filePathFor(video, number, QStringLiteral("1080p"),
                                              QStringLiteral("https://cdn.example.com/v.mp4"));
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray(1536 * 1024, 'v'));
        return path;
    }

    // The recorded sizes equal the length of the file, so the list and the disk agree.
    DownloadPartTask finished(int video, int number)
    {
        DownloadPartTask made = part(number, DownloadStatus::completed, 1536 * 1024, 1536 * 1024);
        made.filePath = finishedFile(video, number);
        return made;
    }

    // The manager must be running before this is called. A bool is returned because a QVERIFY in
    // here would only leave the helper; the caller's own QVERIFY ends the test.
    bool openDownloadPage()
    {
        Navigator::instance()->push(QStringLiteral("DownloadPage"),
                                    {{QStringLiteral("manager"), QVariant::fromValue<QObject *>(&fixture.manager())}});
        return app.waitForItem(QStringLiteral("downloadTabs"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(media.start());
        // The gallery is a QML page from the test data, registered under a name so that it can be
        // pushed like any page of the app.
        PageRegistry::app().registerPage(QStringLiteral("DownloadGallery"),
                                         QUrl::fromLocalFile(KELVU_FINDTESTDATA("gallery/DownloadGallery.qml")));
        QVERIFY(app.start());
    }
    // Replies and counted requests from an earlier test must go, as several tests use /v.mp4 and
    // compare how many requests came.
    void init()
    {
        fixture.reset();
        media.reset();
    }
    // Pages opened by a test hold a pointer to the manager, so the app is finished first and the
    // fixture stopped after it. Two tests reach this without having started a manager.
    void cleanup()
    {
        app.finishTest();
        fixture.stop();
    }

    // No tab is tapped before the first check, so the finished tab's empty text shows that the
    // page opens there.
    void theEmptyPageOpensOnTheFinishedTab()
    {
        fixture.start();
        QVERIFY(openDownloadPage());
        QVERIFY(app.waitForText(QStringLiteral("暂无已下载视频")));
        QCOMPARE(textOf(app.item(QStringLiteral("statsCompleted"))), QStringLiteral("已下载 0 个视频"));
        QCOMPARE(textOf(app.item(QStringLiteral("statsUsed"))), QStringLiteral("占用 0 B"));
        QCOMPARE(textOf(app.item(QStringLiteral("activeTab"))), QStringLiteral("下载中（0）"));
        QCOMPARE(textOf(app.item(QStringLiteral("completedTab"))), QStringLiteral("已下载（0）"));
        QVERIFY(app.itemWithText(QStringLiteral("下载管理")));
        QVERIFY(app.screenshot(QStringLiteral("download_page_empty")));
        QVERIFY(app.tap(QStringLiteral("activeTab")));
        QVERIFY(app.waitForText(QStringLiteral("暂无下载任务\n从视频详情页点击“下载”开始缓存视频")));
    }

    // Lists three stored tasks and one live download: task 1 is finished, 2, 3 and 4 fall in the
    // active tab, hence 1 and 3 in the tab titles.
    void tasksShowInTheirTabsAndFinishedOnesPlay()
    {
        // A download that stays under way: its server sends a quarter and then nothing.
        media.setFile(QStringLiteral("/running.mp4"), QByteArray(400 * 1024, 'r'));
        media.setReply(QStringLiteral("/running.mp4"), MediaReply{.stallAfterBytes = 100 * 1024});
        // Longer than the test is expected to last, or the silent server could end the download as
        // a failure.
        fixture.settings.transport.silenceLimit = std::chrono::seconds(60);
        // Every chunk is recorded, so the stall shows as progress.
        fixture.settings.timings.progressBytes = 16 * 1024;
        fixture.writeTaskFile({task(1, DownloadStatus::completed, {finished(1, 1), finished(1, 2)}),
                               task(2, DownloadStatus::paused,
                                    {part(1, DownloadStatus::completed, 1024, 1024), part(2, DownloadStatus::paused, 300, 2048),
                                     part(3, DownloadStatus::pending)}),
                               task(3, DownloadStatus::failed, {part(1, DownloadStatus::failed)},
                                    QStringLiteral("网络连接已断开"))});
        DownloadManager &manager = fixture.start();
        KELVU_AWAIT(manager.updatePolicy({false, 2}));
        DownloadRequest running = fixture.request(4, {QStringLiteral("/running.mp4")});
        running.title = QStringLiteral("正在下载的视频");
        KELVU_AWAIT(manager.enqueue(running));

        QVERIFY(openDownloadPage());
        QVERIFY(app.waitForText(QStringLiteral("已下载（1）")));
        // The finished 3 MB and the 100 KB under way.
        QVERIFY(app.waitForText(QStringLiteral("占用 3.1 MB")));
        QVERIFY(app.screenshot(QStringLiteral("download_page_completed")));

        QVERIFY(app.tap(QStringLiteral("activeTab")));
        QVERIFY(app.waitForText(QStringLiteral("下载中（3）")));
        // Under way: some bytes of the known size, never all of them.
        QVERIFY(app.waitFor(
            [&] {
                // Before the label exists the text is empty and fails endsWith(), so the wait goes
                // on; the two other conditions rule out the start and a finished download.
                const QString percent = textOf(app.item(QStringLiteral("progressPercent")));
                return percent.endsWith(u'%') && percent != u"0%" && percent != u"100%";
            }));
        QVERIFY(textOf(app.item(QStringLiteral("progressLine"))).contains(QStringLiteral(" / 400.0 KB")));
        // Task 2 has part 1 done and part 3 pending; its card must name part 2.
        QVERIFY(app.itemWithText(QStringLiteral("P2 已暂停")));
        QVERIFY(app.itemWithText(QStringLiteral("网络连接已断开")));
        QVERIFY(app.screenshot(QStringLiteral("download_page_active")));

        // Selection across both tabs, with the card's own buttons still there.
        QVERIFY(app.longPress(app.items(QStringLiteral("taskCard")).value(0)));
        QVERIFY(app.waitForText(QStringLiteral("删除所选（1）")));
        QList<QQuickItem *> toggles = app.items(QStringLiteral("selectToggle"));
        // The long press has selected the first card, so the toggle of the second brings the count
        // to two.
        QVERIFY(app.tap(toggles.value(1)));
        QVERIFY(app.waitForText(QStringLiteral("删除所选（2）")));
        QVERIFY(app.screenshot(QStringLiteral("download_page_selection")));

        QVERIFY(app.tap(QStringLiteral("completedTab")));
        // Selection mode is still on here, and play must open the player rather than toggle the
        // card.
        QVERIFY(app.tap(QStringLiteral("taskAction_play")));
        QVERIFY(app.waitFor([&] { return app.topPageName() == u"LocalVideoPlayer"; }));
        QCOMPARE(app.topPageArguments().value(QStringLiteral("initialPart")).toInt(), 1);
        QCOMPARE(app.topPageArguments().value(QStringLiteral("files")).toList().size(), 2);
        QVERIFY(app.waitForItem(QStringLiteral("playerStage")));
        QVERIFY(app.screenshot(QStringLiteral("local_player_playing")));
        QVERIFY(app.tap(QStringLiteral("playerExit")));
        QVERIFY(app.waitFor([&] { return app.topPageName() == u"DownloadPage"; }));
    }

    // Batch deletion in both themes: "删除所选（N）" in the error colour, the dialog's "删除" in white on it,
    // and nothing more under the last card.
    void batchDeletionInBothThemes_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    // The long press selects one of two finished tasks and asks to delete it; the dialog is
    // cancelled, so the selection must still stand at the end.
    void batchDeletionInBothThemes()
    {
        QFETCH(bool, dark);
        // Set before the page opens, so the page is built in the colours under test.
        app.setDarkTheme(dark);
        fixture.writeTaskFile({task(1, DownloadStatus::completed, {finished(1, 1)}),
                               task(2, DownloadStatus::completed, {finished(2, 1)})});
        fixture.start();
        QVERIFY(openDownloadPage());
        QVERIFY(app.waitForText(QStringLiteral("已下载（2）")));
        QVERIFY(!app.itemWithText(QStringLiteral("已经到底了")));
        QVERIFY(app.longPress(app.items(QStringLiteral("taskCard")).value(0)));
        QVERIFY(app.waitForText(QStringLiteral("删除所选（1）")));
        // The text colour and font belong to the control's contentItem, not to the control itself.
        // The named item must already be on screen, as the result of item() is used directly.
        const auto labelOf = [&](const QString &name) {
            return app.item(name)->property("contentItem").value<QQuickItem *>();
        };
        QCOMPARE(labelOf(QStringLiteral("selectionAction"))->property("color").value<QColor>(),
                 Theme::instance()->colorScheme().error);
        QVERIFY(!labelOf(QStringLiteral("selectionAction"))->property("font").value<QFont>().bold());
        QVERIFY(app.screenshot(dark ? QStringLiteral("download_selection_dark") : QStringLiteral("download_selection_light")));
        QVERIFY(app.tap(QStringLiteral("selectionAction")));
        // The dialog's opening animation has to end before its colours are read and the screenshot
        // is taken.
        QVERIFY(app.waitForText(QStringLiteral("删除下载")) && app.waitForTransitions());
        // White where the error colour carries it: the dark theme's is light, its verb dark.
        QCOMPARE(labelOf(QStringLiteral("confirmButton"))->property("color").value<QColor>(),
                 dark ? Theme::instance()->colorScheme().onError : QColor(Qt::white));
        QVERIFY(app.screenshot(dark ? QStringLiteral("download_delete_dialog_dark") : QStringLiteral("download_delete_dialog_light")));
        QVERIFY(app.tap(QStringLiteral("cancelButton")));
        QVERIFY(app.waitForText(QStringLiteral("删除所选（1）")));
    }

    // The service stopped answering while a download waits on it, for the address of its part or amid the
    // part's body: 暂停 and 取消 show on the card at once, before the next frame, pressed by mouse or by a
    // screen reader, and what comes late changes nothing.
    void aStopShowsAtOnceWhileTheServiceHangs_data()
    {
        QTest::addColumn<bool>("screenReader");
        QTest::addColumn<bool>("bodyHangs");
        QTest::newRow("clicked while the address hangs") << false << false;
        QTest::newRow("pressed by a screen reader while the address hangs") << true << false;
        QTest::newRow("pressed by a screen reader while the body hangs") << true << true;
    }
    // Each row pauses, resumes and cancels one download whose server has gone quiet, and checks
    // the status right after each stop.
    void aStopShowsAtOnceWhileTheServiceHangs()
    {
        QFETCH(bool, screenReader);
        QFETCH(bool, bodyHangs);
        // A screen reader presses as soon as the control is there; a click first waits for what moves to settle,
        // and so does the press: a stop's run lets go of the task only on a later turn.
        const auto press = [&](const QString &name) {
            return screenReader ? app.settle() && app.accessiblePress(name) : app.tap(name);
        };
        const auto status = [&] { return textOf(app.item(QStringLiteral("taskStatus"))); };
        media.setFile(QStringLiteral("/v.mp4"), QByteArray(bodyHangs ? 400 * 1024 : 64 * 1024, 'v'));
        if (bodyHangs) {
            // Every request gets a quarter of what it asks for, then nothing while its connection stays open.
            media.setReply(QStringLiteral("/v.mp4"), MediaReply{.stallAfterBytes = 100 * 1024});
            fixture.settings.transport.silenceLimit = std::chrono::seconds(60);
            fixture.settings.timings.progressBytes = 16 * 1024;
        } else {
            // The address of part 1 is held back until releaseResolver(). It points at /late.mp4,
            // which no request may ever reach.
            fixture.holdResolver({{1, media.url(QStringLiteral("/late.mp4")).toString()}});
        }
        // The run waits for the n-th time: for the address, or amid the body with its bytes shown.
        const auto waitsFor = [&](int n) {
            // Counting calls tells the second wait from the first, since the status text is the
            // same in both.
            if (!bodyHangs)
                return status() == u"等待中" && fixture.resolverCalls() == n;
            return status() == u"下载中" && media.requests().size() == n
                   && textOf(app.item(QStringLiteral("progressPercent"))) != u"0%";
        };
        DownloadManager &manager = fixture.start();
        KELVU_AWAIT(manager.enqueue(fixture.request(1, {QStringLiteral("/v.mp4")})));
        QVERIFY(openDownloadPage());
        QVERIFY(app.tap(QStringLiteral("activeTab")));
        QVERIFY(app.waitFor([&] { return waitsFor(1); }));

        QVERIFY(press(QStringLiteral("taskAction_pause")));
        // Compared at once and not with waitFor(), which would let a late change pass.
        QCOMPARE(status(), QStringLiteral("已暂停"));
        QVERIFY(app.waitForItem(QStringLiteral("taskAction_resume")));
        if (!screenReader)
            QVERIFY(app.screenshot(QStringLiteral("download_paused_while_service_hangs")));

        // Resumed, it asks again and waits again; cancelled, it says so at once as well.
        QVERIFY(press(QStringLiteral("taskAction_resume")));
        // n is 2 now: the resumed run must have asked anew before it is cancelled.
        QVERIFY(app.waitFor([&] { return waitsFor(2); }));
        QVERIFY(app.waitForItem(QStringLiteral("taskAction_cancel")));
        QVERIFY(press(QStringLiteral("taskAction_cancel")));
        QCOMPARE(status(), QStringLiteral("已取消"));

        // A late answer is taken at once; settling gives whatever it might start the event loop's turns.
        if (!bodyHangs)
            fixture.releaseResolver();
        QVERIFY(app.settle());
        QCOMPARE(status(), QStringLiteral("已取消"));
        // The card and the manager must agree that the late answer didn't revive the task.
        QCOMPARE(int(manager.getTasks().first().status), int(DownloadStatus::canceled));
        // With a hanging body, the first run and the resumed one made a request each. With a
        // hanging address, none was made, since both stops came before there was an address to
        // fetch.
        QCOMPARE(media.requests().size(), bodyHangs ? 2 : 0);
        QVERIFY(app.waitForItem(QStringLiteral("taskAction_retry")));
        if (!screenReader)
            QVERIFY(app.screenshot(QStringLiteral("download_canceled_while_service_hangs")));
    }

    // Under Wi-Fi only on a mobile network 继续 asks the question a new download asks; "取消" leaves the task
    // paused, "仍然下载" runs it.
    void resumingOnMobileDataAsksFirst()
    {
        media.setFile(QStringLiteral("/v.mp4"), QByteArray(64 * 1024, 'v'));
        // Held, so that the task that runs stays under way.
        media.setReply(QStringLiteral("/v.mp4"), MediaReply{.stallBeforeHead = true});
        // Must outlast the checks, so that the held reply doesn't turn into a failed task.
        fixture.settings.transport.headTimeout = std::chrono::seconds(10);
        DownloadTask paused = task(1, DownloadStatus::paused, {part(1, DownloadStatus::paused)});
        // A reference, so the fields below end up in the task that is written to the file. part()
        // sets none of the three.
        DownloadPartTask &stopped = paused.parts.first();
        stopped.sourceUrl = media.url(QStringLiteral("/v.mp4")).toString();
        const DownloadStorage storage([root = fixture.root()] { return root; });
        stopped.filePath = storage.filePathFor(1, 1, paused.quality, stopped.sourceUrl);
        stopped.tempFilePath = storage.tempFilePathFor(1, 1, paused.quality, stopped.sourceUrl);
        fixture.writeTaskFile({paused});
        // Set before the start, so the manager sees a mobile network from the beginning.
        fixture.connectivity.setKinds({ConnectivityService::ConnectionKind::mobile});
        fixture.start();
        QVERIFY(openDownloadPage());
        QVERIFY(app.tap(QStringLiteral("activeTab")));
        QVERIFY(app.waitForItem(QStringLiteral("taskAction_resume")));

        QVERIFY(app.tap(QStringLiteral("taskAction_resume")));
        QVERIFY(app.waitForText(QStringLiteral("使用移动网络下载？")));
        QVERIFY(app.itemWithText(QStringLiteral("当前连接的是移动网络，且已开启“仅 Wi-Fi 下载”。继续下载将消耗手机流量，是否继续？")));
        QVERIFY(app.screenshot(QStringLiteral("download_resume_on_mobile_data")));
        QVERIFY(app.tap(QStringLiteral("cancelButton")));
        // The dialog has to be gone before the resume button is tapped again.
        QVERIFY(app.waitFor([&] { return !app.itemWithText(QStringLiteral("使用移动网络下载？")); }));
        QCOMPARE(textOf(app.item(QStringLiteral("taskStatus"))), QStringLiteral("已暂停"));
        // The question must come before any traffic, and a refusal must cause none.
        QVERIFY(media.requests().isEmpty());

        QVERIFY(app.tap(QStringLiteral("taskAction_resume")));
        QVERIFY(app.waitForText(QStringLiteral("仍然下载")));
        QVERIFY(app.tap(QStringLiteral("confirmButton")));
        // The request shows the task really runs; its reply is held, so the status stays at 下载中
        // for the next check.
        QVERIFY(media.waitForRequests(QStringLiteral("/v.mp4"), 1));
        QVERIFY(app.waitFor([&] { return textOf(app.item(QStringLiteral("taskStatus"))) == u"下载中"; }));
        QVERIFY(app.itemWithText(QStringLiteral("暂停")));
    }

    // Shows prepared tasks on the gallery page, with no manager and no download behind them.
    void theCardAndTheButtonInEveryState()
    {
        const QList<DownloadTask> tasks{
            task(1, DownloadStatus::pending, {part(1, DownloadStatus::pending)}),
            task(2, DownloadStatus::downloading, {part(1, DownloadStatus::downloading, 999, 1000)}),
            task(3, DownloadStatus::paused,
                 {part(1, DownloadStatus::completed, 10, 10), part(2, DownloadStatus::paused, 5, 10),
                  part(3, DownloadStatus::pending)}),
            task(4, DownloadStatus::completed, {part(1, DownloadStatus::completed, 10, 10)}),
            task(5, DownloadStatus::failed, {part(1, DownloadStatus::failed)}),
            task(6, DownloadStatus::canceled, {part(1, DownloadStatus::canceled)})};
        QVariantList views;
        for (const DownloadTask &t : tasks)
            views.append(QVariant::fromValue(DownloadTaskView(t)));
        Navigator::instance()->push(QStringLiteral("DownloadGallery"), {{QStringLiteral("tasks"), views}});
        QVERIFY(app.waitForItem(QStringLiteral("galleryCard")));
        QStringList labels;
        for (QQuickItem *button : app.items(QStringLiteral("galleryButton")))
            labels.append(button->property("text").toString());
        // Seven labels for six tasks: the first, 下载, comes before those of the tasks. 999 of 1000
        // bytes are 99.9 percent and read as 100%, though the task is still under way.
        QCOMPARE(labels, (QStringList{QStringLiteral("下载"), QStringLiteral("排队中"), QStringLiteral("下载中 100%"),
                                      QStringLiteral("已暂停"), QStringLiteral("已下载"), QStringLiteral("下载失败"),
                                      QStringLiteral("已取消")}));
        QCOMPARE(app.accessibleName(app.items(QStringLiteral("galleryButton")).value(0)), QStringLiteral("下载"));
        // Without a message the failure reads as such; the label-less task shows its key.
        QVERIFY(app.itemWithText(QStringLiteral("下载失败，请重试")));
        QVERIFY(app.itemWithText(QStringLiteral("1080p")));
        QVERIFY(app.itemWithText(QStringLiteral("P3 等待")));
        QVERIFY(app.screenshot(QStringLiteral("download_card_states")));
    }

    // Task 42 is stored with part 1 finished and part 2 paused, and the picker is opened for the
    // same video id, so its part labels come from that task. Part 3 is offered but not stored.
    void thePickerOverAPausedTask()
    {
        fixture.writeTaskFile({task(42, DownloadStatus::paused,
                                    {part(1, DownloadStatus::completed, 10, 10), part(2, DownloadStatus::paused, 5, 10)})});
        // The size is asked of the server; a busy machine answers slowly.
        fixture.settings.transport.headTimeout = std::chrono::seconds(5);
        fixture.start();
        // 3 × 1024 × 1024 bytes, the 3.0 MB expected as the estimate.
        media.setFile(QStringLiteral("/p3.mp4"), QByteArray(3 * 1024 * 1024, 'p'));
        QList<VideoQuality> qualities;
        // Three parts in two qualities give six offers, all at the same address.
        for (int p = 1; p <= 3; ++p) {
            qualities.append({p, QStringLiteral("1080P"), QString(), media.url(QStringLiteral("/p3.mp4")).toString()});
            qualities.append({p, QStringLiteral("超清"), QString(), media.url(QStringLiteral("/p3.mp4")).toString()});
        }
        QVariantList offered;
        for (const VideoQuality &quality : std::as_const(qualities))
            offered.append(QVariant::fromValue(quality));
        DownloadPickerSheet::instance()->show(
            QVariantMap{{QStringLiteral("videoId"), 42},
                        {QStringLiteral("title"), QStringLiteral("城市夜景")},
                        {QStringLiteral("qualities"), offered},
                        {QStringLiteral("initialQuality"), offered.at(0)},
                        {QStringLiteral("manager"), QVariant::fromValue<QObject *>(&fixture.manager())}});
        QVERIFY(app.waitForItem(QStringLiteral("pickerSubmit")));
        QVERIFY(app.waitForText(QStringLiteral("下载选中的 1 个分P")));
        QVERIFY(app.itemWithText(QStringLiteral("P1 ✓")));
        QVERIFY(app.itemWithText(QStringLiteral("P2 已暂停")));
        QVERIFY(app.itemWithText(QStringLiteral("超清")));
        // Waited for, while the lines above are checked directly: the size comes from a server
        // reply.
        QVERIFY(app.waitForText(QStringLiteral("预计大小：约 3.0 MB")));
        QVERIFY(app.screenshot(QStringLiteral("download_picker_paused")));

        // "下载管理" opens the page above the sheet.
        QVERIFY(app.tap(QStringLiteral("openDownloads")));
        QVERIFY(app.waitFor([&] { return app.topPageName() == u"DownloadPage"; }));
        QVERIFY(app.waitForText(QStringLiteral("下载中（1）")));
    }

    void theSettingsPageShowsThePolicy()
    {
        DownloadManager &manager = fixture.start();
        // The first value is Wi-Fi only and the second the number of tasks at once; the switch and
        // the row below must show both.
        KELVU_AWAIT(manager.updatePolicy({false, 3}));
        Navigator::instance()->push(QStringLiteral("DownloadSettingsPage"),
                                    {{QStringLiteral("manager"), QVariant::fromValue<QObject *>(&manager)}});
        QVERIFY(app.waitForText(QStringLiteral("同时下载 3 个任务")));
        QVERIFY(app.waitForText(QStringLiteral("已下载 0 个视频 · 占用 0 B")));
        QCOMPARE(app.item(QStringLiteral("wifiOnlySwitch"))->property("checked").toBool(), false);
        QVERIFY(app.screenshot(QStringLiteral("download_settings")));
        QVERIFY(app.tap(QStringLiteral("maxConcurrentRow")));
        QVERIFY(app.waitForItem(QStringLiteral("concurrencyRow5")));
        QVERIFY(app.tap(QStringLiteral("concurrencyRow5")));
        QVERIFY(app.waitForText(QStringLiteral("同时下载 5 个任务")));
        // The new text could come from the row alone; this shows that the choice reached the
        // manager.
        QCOMPARE(manager.policy().maxConcurrent, 5);
    }

    // The player gets its files as arguments. An empty path counts as a missing file, and the
    // error names the part, here P1.
    void aMissingPartShowsItsError()
    {
        Navigator::instance()->push(QStringLiteral("LocalVideoPlayer"),
                                    {{QStringLiteral("title"), QStringLiteral("城市夜景")},
                                     {QStringLiteral("files"), QVariantList{QVariantMap{{QStringLiteral("part"), 1},
                                                                                        {QStringLiteral("path"), QString()}}}},
                                     {QStringLiteral("initialPart"), 1}});
        QVERIFY(app.waitForText(QStringLiteral("本地文件不存在：P1")));
        QVERIFY(app.screenshot(QStringLiteral("local_player_error")));
    }
};

KELVU_GUI_TEST_MAIN(TestDownloadPagesView)
#include "tst_download_pages_view.moc"
