/*
 * Drives DownloadController and DownloadPageState directly, with no view, and judges them by what
 * the fakes recorded. A test builds tasks with task(), passes them through startManager() into a
 * MemoryTaskStore and hands the resulting manager to a controller or a page. Questions land in
 * stack.sheets, where DialogAnswers replies, opened pages in stack.pushes, store removals in
 * removed and notices in the NoticeHost history. Navigator and NoticeHost are process-wide, so
 * init() and cleanup() prepare and release them around each test. A reply has to be set with
 * answerWith() before the call that asks, because that call is awaited to its end.
 */
#include "app/shell/notice_host.h"
#include "core/download/download_exception.h"
#include "core/download/download_storage.h"
#include "core/download/manager_fixture.h"
#include "core/navigation/navigator.h"
#include "core/platform/platform_registry.h"
#include "features/download/download_controller.h"
#include "features/download/download_page_state.h"
#include "dialog_answers.h"
#include "support/await_task.h"
#include "support/fakes/recording_page_stack.h"
#include "support/fakes/recording_share_service.h"
#include "support/media_server.h"
#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

// The stored list in memory; removing a task named in failRemoves throws, and every removal asked is kept.
class MemoryTaskStore final : public DownloadTaskStore
{
public:
    // The list behind removed is borrowed: it must not be null and must outlive the store, since
    // remove() writes through the pointer.
    MemoryTaskStore(QList<DownloadTask> tasks, QStringList *removed, QStringList failRemoves = {})
        : m_tasks(std::move(tasks)), m_removed(removed), m_failRemoves(std::move(failRemoves))
    {
    }

    QCoro::Task<> init() override { co_return; }
    QList<DownloadTask> getAll() const override { return m_tasks; }
    // A known taskId is overwritten where it stands, so the order of the list stays; an unknown
    // one goes to the end.
    QCoro::Task<> upsert(DownloadTask task) override
    {
        for (DownloadTask &stored : m_tasks) {
            if (stored.taskId == task.taskId) {
                stored = task;
                co_return;
            }
        }
        m_tasks.append(task);
    }
    QCoro::Task<> remove(QString taskId) override
    {
        // Recorded before the failure check, so a removal that throws still counts as asked. The
        // failing batch test expects v2_1080p in the list for this reason.
        m_removed->append(taskId);
        // The exception travels in the returned task and reaches whoever awaits it; the stored
        // entry is still there afterwards.
        if (m_failRemoves.contains(taskId))
            throw DownloadException(QStringLiteral("磁盘只读"), DownloadErrorKind::disk);
        m_tasks.removeIf([&taskId](const DownloadTask &task) { return task.taskId == taskId; });
        co_return;
    }
    bool loadedCleanly() const override { return true; }

private:
    QList<DownloadTask> m_tasks;
    QStringList *m_removed;
    QStringList m_failRemoves;
};

} // namespace

// The download page's controller and state over a manager with a list in memory: the two tabs, the space
// figure, coalesced lists, confirmed and batch deletes, playing finished parts and the notice of an export.
class TestDownloadPageState : public QObject
{
    Q_OBJECT
    MediaServer media;
    // Built from media, so it has to stay declared below it: members are constructed in the order
    // of their declaration. The same holds for dialogs and stack.
    ManagerFixture fixture{media};
    RecordingPageStack stack;
    DialogAnswers dialogs{stack};
    QStringList removed;

    // Task n of video n, created n minutes into the day, with one part per status given.
    DownloadTask task(int n, DownloadStatus status, QList<DownloadStatus> parts = {}, qint64 fileBytes = 10)
    {
        DownloadTask made;
        made.videoId = n;
        made.quality = QStringLiteral("1080p");
        made.qualityLabel = QStringLiteral("1080P");
        made.taskId = DownloadTask::buildTaskId(made.quality, n);
        made.title = QStringLiteral("视频 %1").arg(n);
        made.status = status;
        // n is the minute of the hour, so it must stay below 60 for a valid time.
        made.createdAt = QDateTime(QDate(2026, 12, 1), QTime(0, n));
        made.updatedAt = made.createdAt;
        // The engine keeps no task without parts.
        if (parts.isEmpty())
            parts = {status};
        for (qsizetype i = 0; i < parts.size(); ++i) {
            DownloadPartTask part;
            part.part = int(i + 1);
            part.status = parts.at(i);
            // A finished part gets a path and a real file of fileBytes bytes, which the space and
            // export tests need. Parts in another state get neither.
            if (part.status == DownloadStatus::completed) {
                part.filePath = DownloadStorage([root = fixture.root()] { return root; })
                                    .filePathFor(n, part.part, made.quality, QStringLiteral("https://cdn.example.com/v.mp4"));
                // QFile creates no missing folders, so the path has to exist before the open.
                QDir().mkpath(QFileInfo(part.filePath).path());
                QFile file(part.filePath);
                if (file.open(QIODevice::WriteOnly))
                    file.write(QByteArray(fileBytes, 'x'));
                part.downloadedBytes = part.totalBytes = fileBytes;
            }
            made.parts.append(part);
        }
        return made;
    }

    DownloadManager &startManager(QList<DownloadTask> tasks, QStringList failRemoves = {})
    {
        return fixture.start({}, std::make_unique<MemoryTaskStore>(std::move(tasks), &removed, failRemoves));
    }


private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(media.start());
    }
    // Runs before each test function and each data row. The notice history is cleared because
    // several tests compare it as a whole, so a leftover entry would fail them.
    void init()
    {
        fixture.reset();
        removed.clear();
        Navigator::instance()->attach(&stack, &stack.root);
        NoticeHost::instance()->clearHistory();
    }
    // Qt Test calls this after a failed check as well, so nothing recorded leaks into the next
    // test. popToRoot() comes before detach(), while the navigator still has a stack to work on,
    // and the sheets are emptied because tests count them from zero.
    void cleanup()
    {
        dialogs.stop();
        Navigator::instance()->popToRoot();
        Navigator::instance()->detach(&stack);
        stack.sheets.clear();
        stack.pushes.clear();
        fixture.stop();
    }

    // The tasks are stored in the order 3, 1, 4, 2, so the expected 2, 3, 4 can't be the stored
    // order passed through; it is the order of creation.
    void theTabsSplitTheListAndStoppedTasksStayInTheFirst()
    {
        DownloadManager &manager = startManager({task(3, DownloadStatus::failed), task(1, DownloadStatus::completed),
                                                 task(4, DownloadStatus::canceled), task(2, DownloadStatus::paused)});
        DownloadController controller(&manager);
        KELVU_AWAIT(controller.initialize());
        const auto ids = [](const QList<DownloadTask> &tasks) {
            QStringList result;
            for (const DownloadTask &task : tasks)
                result.append(task.taskId);
            return result;
        };
        // The extra parentheses keep the commas inside the braces from being read as separators of
        // macro arguments.
        QCOMPARE(ids(controller.activeTasks()),
                 (QStringList{QStringLiteral("v2_1080p"), QStringLiteral("v3_1080p"), QStringLiteral("v4_1080p")}));
        QCOMPARE(ids(controller.completedTasks()), QStringList{QStringLiteral("v1_1080p")});

        DownloadPageState page;
        page.setManagerObject(&manager);
        page.start();
        // start() is not awaited, so the end of loading is polled before the texts are read.
        QVERIFY(KelvuTest::waitUntil([&] { return !page.controller()->loading(); }));
        QCOMPARE(page.activeTabText(), QStringLiteral("下载中（3）"));
        QCOMPARE(page.completedTabText(), QStringLiteral("已下载（1）"));
        QCOMPARE(page.completedText(), QStringLiteral("已下载 1 个视频"));
    }

    void anEmptyListReadsZero()
    {
        DownloadPageState page;
        page.setManagerObject(&startManager({}));
        page.start();
        QVERIFY(KelvuTest::waitUntil([&] { return !page.controller()->loading(); }));
        QCOMPARE(page.completedText(), QStringLiteral("已下载 0 个视频"));
        QCOMPARE(page.usedText(), QStringLiteral("占用 0 B"));
        QCOMPARE(page.activeTabText(), QStringLiteral("下载中（0）"));
        QCOMPARE(page.completedTabText(), QStringLiteral("已下载（0）"));
        QCOMPARE(page.activeEmpty(), QStringLiteral("暂无下载任务\n从视频详情页点击“下载”开始缓存视频"));
        QCOMPARE(page.completedEmpty(), QStringLiteral("暂无已下载视频"));
    }

    // 3000 and 2000 bytes on disk make 5000; deleting task 1 has to bring the figure down to 2000
    // without a new initialize().
    void theUsedSpaceFollowsEveryChange()
    {
        DownloadManager &manager =
            startManager({task(1, DownloadStatus::completed, {DownloadStatus::completed}, 3000),
                          task(2, DownloadStatus::completed, {DownloadStatus::completed}, 2000)});
        DownloadController controller(&manager);
        controller.setApplyIntervalMs(10);
        KELVU_AWAIT(controller.initialize());
        // Reaching 5000 first matters: it shows that the later 2000 is a drop and not a
        // half-finished count.
        QVERIFY(KelvuTest::waitUntil([&] { return controller.usedBytes() == 5000; }));
        KELVU_AWAIT(controller.remove(QStringLiteral("v1_1080p")));
        QVERIFY(KelvuTest::waitUntil([&] { return controller.usedBytes() == 2000; }));
        QCOMPARE(controller.completedCount(), 1);
    }

    // Emits 200 lists in one go and counts how the model reports them. The loop never returns to
    // the event loop, so no timer can fire between two emissions.
    void aBurstOfListsIsAppliedAsRowChanges()
    {
        DownloadManager &manager = startManager({task(1, DownloadStatus::paused), task(2, DownloadStatus::paused)});
        DownloadController controller(&manager);
        controller.setApplyIntervalMs(100);
        KELVU_AWAIT(controller.initialize());
        DownloadTaskListModel *active = controller.activeModel();
        // The spies are made after initialize(), so the first filling of the model isn't counted.
        QSignalSpy resets(active, &QAbstractItemModel::modelReset);
        QSignalSpy rows(active, &QAbstractItemModel::dataChanged);
        QList<DownloadTask> tasks = manager.getTasks();
        for (int i = 1; i <= 200; ++i) {
            tasks[0].downloadedBytes = i;
            Q_EMIT manager.tasksChanged(tasks);
        }
        // Lists in between may be skipped, but the last one must arrive: 200, not an earlier
        // count.
        QVERIFY(KelvuTest::waitUntil([&] { return controller.activeTasks().at(0).downloadedBytes == 200; }));
        QCOMPARE(resets.size(), 0);
        // Two leaves room for one list applied early and one at the end of the interval.
        QVERIFY2(rows.size() <= 2, qPrintable(QString::number(rows.size())));
        // The unchanged task's row is left alone.
        for (const QList<QVariant> &change : std::as_const(rows))
            QCOMPARE(change.at(0).toModelIndex().row(), 0);
    }

    void aBatchDeleteIsAskedOnceAndRunsInSelectionOrder()
    {
        DownloadManager &manager = startManager(
            {task(1, DownloadStatus::completed), task(2, DownloadStatus::paused), task(3, DownloadStatus::failed)});
        DownloadPageState page;
        page.setManagerObject(&manager);
        page.start();
        QVERIFY(KelvuTest::waitUntil([&] { return !page.controller()->loading(); }));

        // Nothing selected: no question.
        page.toggleSelectionMode();
        // No answer is prepared, since an empty selection must return without opening a dialog.
        // Selection mode stays on.
        KELVU_AWAIT(page.deleteSelection());
        QVERIFY(stack.sheets.isEmpty());
        QVERIFY(page.selectionMode());

        // Chosen as 3, 1, 2, which is neither ascending nor the stored order, so the removals
        // below can show which order was used.
        page.toggleSelected(QStringLiteral("v3_1080p"));
        page.toggleSelected(QStringLiteral("v1_1080p"));
        page.toggleSelected(QStringLiteral("v2_1080p"));
        QCOMPARE(page.deleteSelectedText(), QStringLiteral("删除所选（3）"));

        dialogs.answerWith(false);
        KELVU_AWAIT(page.deleteSelection());
        QVERIFY(removed.isEmpty());
        QVERIFY(page.selectionMode());
        QCOMPARE(page.selectedIds().size(), 3);

        dialogs.answerWith(true);
        KELVU_AWAIT(page.deleteSelection());
        // One sheet for the refusal and one for the confirmation, so three tasks lead to a single
        // question; index 1 is the confirmed one.
        QCOMPARE(stack.sheets.size(), 2);
        QCOMPARE(stack.sheets.at(1).properties.value(QStringLiteral("title")).toString(), QStringLiteral("删除 3 个下载"));
        QCOMPARE(stack.sheets.at(1).properties.value(QStringLiteral("message")).toString(),
                 QStringLiteral("将删除这些下载任务与本地文件，确定删除吗？"));
        QCOMPARE(removed,
                 (QStringList{QStringLiteral("v3_1080p"), QStringLiteral("v1_1080p"), QStringLiteral("v2_1080p")}));
        QVERIFY(!page.selectionMode());
        QVERIFY(page.selectedIds().isEmpty());
    }

    // Checks the failure twice: the controller passes the exception on to its caller, the page
    // catches it and shows a notice.
    void aFailingDeleteEndsTheBatchAndKeepsSelectionMode()
    {
        DownloadManager &manager = startManager(
            {task(1, DownloadStatus::completed), task(2, DownloadStatus::paused), task(3, DownloadStatus::failed)},
            {QStringLiteral("v2_1080p")});
        DownloadController controller(&manager);
        KELVU_AWAIT(controller.initialize());
        // The middle id fails, so v1 is gone, v2 was tried and v3 must never reach the store.
        QVERIFY_THROWS_EXCEPTION(DownloadException,
                                 KelvuTest::await(controller.deleteMany({QStringLiteral("v1_1080p"),
                                                                         QStringLiteral("v2_1080p"),
                                                                         QStringLiteral("v3_1080p")})));
        QCOMPARE(removed, (QStringList{QStringLiteral("v1_1080p"), QStringLiteral("v2_1080p")}));

        // Works on what the first half left: v2 and v3 are still there.
        DownloadPageState page;
        page.setManagerObject(&manager);
        page.start();
        QVERIFY(KelvuTest::waitUntil([&] { return !page.controller()->loading(); }));
        // A long press turns selection mode on and selects the pressed task in one step, so v3
        // comes before v2.
        page.pressAndHold(QStringLiteral("v3_1080p"));
        page.toggleSelected(QStringLiteral("v2_1080p"));
        removed.clear();
        dialogs.answerWith(true);
        KELVU_AWAIT(page.deleteSelection());
        QCOMPARE(removed, (QStringList{QStringLiteral("v3_1080p"), QStringLiteral("v2_1080p")}));
        QVERIFY(page.selectionMode());
        QVERIFY(NoticeHost::instance()->history().constLast().startsWith(QStringLiteral("删除失败：")));
    }

    // Under Wi-Fi only on a mobile network, 继续 and 重试 ask what a new download asks: "仍然下载" runs the task,
    // "取消" and a dismissed dialog leave it paused or failed.
    void resumeAndRetryAskOnAMobileNetwork_data()
    {
        QTest::addColumn<int>("status");
        // Three states in one column: true confirms, false cancels and an invalid QVariant stands
        // for a dismissed dialog.
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<bool>("runs");
        for (const int status : {int(DownloadStatus::paused), int(DownloadStatus::failed)}) {
            const char *name = status == DownloadStatus::paused ? "继续" : "重试";
            QTest::addRow("%s, 仍然下载", name) << status << QVariant(true) << true;
            QTest::addRow("%s, 取消", name) << status << QVariant(false) << false;
            QTest::addRow("%s, dismissed", name) << status << QVariant() << false;
        }
    }
    void resumeAndRetryAskOnAMobileNetwork()
    {
        QFETCH(int, status);
        QFETCH(QVariant, answer);
        QFETCH(bool, runs);
        const QString path = QStringLiteral("/v/9.mp4");
        // init() leaves the server alone, so requests of the previous row have to be cleared here.
        media.reset();
        media.setFile(path, QByteArray(1000, 'v'));
        // Held, so that a task that runs stays under way.
        media.setReply(path, MediaReply{.stallBeforeHead = true});
        // The held reply must not run into the timeout while the checks are made, or the task
        // might no longer be downloading.
        fixture.settings.transport.headTimeout = 5s;
        // The part's status is given explicitly: by default a failed task would get a failed part,
        // while here it has a pending one.
        DownloadTask stopped = task(9, DownloadStatus::Value(status),
                                    {status == DownloadStatus::paused ? DownloadStatus(DownloadStatus::paused)
                                                                      : DownloadStatus(DownloadStatus::pending)});
        DownloadPartTask &part = stopped.parts.first();
        part.sourceUrl = media.url(path).toString();
        const DownloadStorage storage([root = fixture.root()] { return root; });
        part.filePath = storage.filePathFor(9, 1, stopped.quality, part.sourceUrl);
        part.tempFilePath = storage.tempFilePathFor(9, 1, stopped.quality, part.sourceUrl);
        fixture.connectivity.setKinds({ConnectivityService::ConnectionKind::mobile});
        DownloadManager &manager = startManager({stopped});
        DownloadPageState page;
        page.setManagerObject(&manager);
        page.start();
        QVERIFY(KelvuTest::waitUntil([&] { return !page.controller()->loading(); }));

        dialogs.answerWith(answer);
        KELVU_AWAIT(status == DownloadStatus::paused ? page.resume(stopped.taskId) : page.retry(stopped.taskId));
        QCOMPARE(stack.sheets.size(), 1);
        QCOMPARE(stack.sheets.at(0).properties.value(QStringLiteral("title")).toString(),
                 QStringLiteral("使用移动网络下载？"));
        QCOMPARE(stack.sheets.at(0).properties.value(QStringLiteral("confirmText")).toString(),
                 QStringLiteral("仍然下载"));
        if (runs) {
            // The arrived request proves the transfer began; with its reply held, the status stays
            // at downloading for the comparison.
            QVERIFY(media.waitForRequests(path, 1));
            QCOMPARE(int(manager.getTasks().first().status), int(DownloadStatus::downloading));
        } else {
            // For what must not happen, with nothing later to mark its moment; a late act would only pass here.
            QTest::qWait(50);
            QVERIFY(media.requests().isEmpty());
            QCOMPARE(int(manager.getTasks().first().status), status);
        }
        QCOMPARE(int(page.controller()->activeTasks().first().status), int(manager.getTasks().first().status));
        QVERIFY(NoticeHost::instance()->history().isEmpty());
    }

    void playingStartsAtTheFirstFinishedPart_data()
    {
        QTest::addColumn<DownloadStatus>("status");
        QTest::addColumn<QList<DownloadStatus>>("parts");
        QTest::addColumn<QVariantList>("files"); // part numbers; empty: the notice
        const DownloadStatus done = DownloadStatus::completed;
        // Part 1 failed, so the player gets parts 2 and 3 and starts at 2.
        QTest::newRow("parts 2 and 3") << done << QList<DownloadStatus>{DownloadStatus::failed, done, done}
                                       << QVariantList{2, 3};
        QTest::newRow("no part has a file") << done << QList<DownloadStatus>{DownloadStatus::failed}
                                            << QVariantList{};
        // Its part has a file, but the task as a whole is paused, and that alone leads to the
        // notice.
        QTest::newRow("not finished") << DownloadStatus(DownloadStatus::paused) << QList<DownloadStatus>{done} << QVariantList{};
    }
    void playingStartsAtTheFirstFinishedPart()
    {
        QFETCH(DownloadStatus, status);
        QFETCH(QList<DownloadStatus>, parts);
        QFETCH(QVariantList, files);
        // Not in the manager's list, which is empty here: play() has to work from the task it is
        // given.
        const DownloadTask played = task(7, status, parts, 10);
        DownloadPageState page;
        page.setManagerObject(&startManager({}));
        page.play(played);
        if (files.isEmpty()) {
            QVERIFY(stack.pushes.isEmpty());
            QCOMPARE(NoticeHost::instance()->history(), QStringList{QStringLiteral("本地文件不存在，请重新下载")});
            return;
        }
        QCOMPARE(stack.pushes.size(), 1);
        const QVariantMap arguments = stack.pushes.at(0).properties;
        QCOMPARE(arguments.value(QStringLiteral("title")).toString(), QStringLiteral("视频 7"));
        QCOMPARE(arguments.value(QStringLiteral("initialPart")).toInt(), files.first().toInt());
        QVariantList shown;
        for (const QVariant &file : arguments.value(QStringLiteral("files")).toList())
            shown.append(file.toMap().value(QStringLiteral("part")));
        QCOMPARE(shown, files);
    }

    // Where the copies went decides the notice: a sheet, the clipboard instead (the desktop has no sheet), or
    // a failing sheet, which names the first copy.
    void aVideoExportSaysWhereTheCopiesWent_data()
    {
        QTest::addColumn<bool>("serviceCopies");
        QTest::addColumn<bool>("shareFails");
        QTest::addColumn<QString>("notice"); // %1: the copy
        QTest::newRow("a sheet") << false << false << QStringLiteral("已导出视频");
        QTest::newRow("copied by the service") << true << false << QStringLiteral("系统分享不可用，分享内容已复制");
        QTest::newRow("the sheet fails") << false << true << QStringLiteral("已保存到本地：%1");
    }
    void aVideoExportSaysWhereTheCopiesWent()
    {
        QFETCH(bool, serviceCopies);
        QFETCH(bool, shareFails);
        QFETCH(QString, notice);
        QTemporaryDir home;
        const QByteArray previousHome = qgetenv("HOME");
        // The environment belongs to the whole process, so the old value is kept and put back.
        // Paths taken from HOME now fall in the temporary folder, which is deleted with home.
        qputenv("HOME", home.path().toUtf8());
        RecordingShareService share;
        share.delivery = serviceCopies ? ShareService::Delivery::Clipboard : ShareService::Delivery::Sheet;
        share.failShares = shareFails;
        PlatformRegistry::registerService(ShareService::serviceName(), &share);
        // A guard rather than plain calls at the end, as a failed check returns early. It is
        // declared after share and so unregisters it before share is destroyed.
        const auto restore = qScopeGuard([&] {
            PlatformRegistry::unregisterAll();
            qputenv("HOME", previousHome);
        });

        const DownloadTask exported = task(7, DownloadStatus::completed);
        DownloadPageState page;
        page.setManagerObject(&startManager({exported}));
        VideoExportItem item;
        item.filePath = exported.parts.at(0).filePath;
        item.title = exported.title;
        item.qualityLabel = exported.qualityLabel;
        KELVU_AWAIT(page.runVideoExport({item}));
        QCOMPARE(share.fileShares.size(), 1);
        const QString copy = share.fileShares.at(0).at(0).path;
        QVERIFY(QFileInfo(copy).isFile());
        // arg() on a text without a marker only logs a warning, so it is called just for the row
        // with %1.
        QCOMPARE(NoticeHost::instance()->history(), QStringList{notice.contains(u'%') ? notice.arg(copy) : notice});
    }
};

KELVU_TEST_MAIN(TestDownloadPageState)
#include "tst_download_page_state.moc"
