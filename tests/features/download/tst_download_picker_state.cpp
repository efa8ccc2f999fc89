/*
 * Drives a DownloadPickerState through its public calls and checks the result in its own texts and
 * chips, in the manager's tasks, in the requests the media server saw, and in the notices and
 * sheets shown. A test that needs an existing task writes it first, then holds the server's
 * replies, then starts the fixture, and only then opens the picker, so the picker finds the task
 * from the beginning. Pressing the button is simulated by awaiting submitFlow(). The navigator and
 * the notice host are shared by the whole process, so init() and cleanup() attach, clear and
 * detach them around each test and each data row.
 */
#include "app/shell/notice_host.h"
#include "core/download/download_storage.h"
#include "core/download/manager_fixture.h"
#include "core/navigation/navigator.h"
#include "features/download/download_picker_state.h"
#include "dialog_answers.h"
#include "support/await_task.h"
#include "support/fakes/recording_page_stack.h"
#include "support/media_server.h"
#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

namespace {

// Reads one field from each chip map, in chip order. A chip without the field gives an empty
// string instead of being dropped, so a misspelled field name shows up as a mismatch and not as a
// shorter list.
QStringList chipLabels(const QVariantList &chips, const QString &field)
{
    QStringList labels;
    for (const QVariant &chip : chips)
        labels.append(chip.toMap().value(field).toString());
    return labels;
}

} // namespace

// The download picker over a manager against the media server: its quality and part chips, the label of
// its button for every existing task, what a submission sends or resumes, the mobile-data question and
// the size estimate of the selection shown.
class TestDownloadPickerState : public QObject
{
    Q_OBJECT
    MediaServer media;
    // Declaration order matters here: the fixture is built on the media server and the dialog
    // answers on the page stack, so each must be declared after what it refers to and is destroyed
    // before it.
    ManagerFixture fixture{media};
    RecordingPageStack stack;
    DialogAnswers dialogs{stack};
    // Made anew by open() and released in cleanup(); null outside a test that has opened it.
    std::unique_ptr<DownloadPickerState> picker;

    // Parts 1 to 3 in 1080P and 720p; part 3 has no 720p.
    QList<VideoQuality> qualities() const
    {
        // Gives five entries ordered by part, 1080P before 720p. Index 0 is therefore part 1 in
        // 1080P, which open() picks as the initial quality by default.
        QList<VideoQuality> list;
        for (int part = 1; part <= 3; ++part) {
            list.append({part, QStringLiteral("1080P"), QStringLiteral("高清 1080P"),
                         media.url(QStringLiteral("/p%1_1080.mp4").arg(part)).toString()});
            if (part < 3)
                list.append({part, QStringLiteral("720p"), QStringLiteral("清晰"),
                             media.url(QStringLiteral("/p%1_720.mp4").arg(part)).toString()});
        }
        return list;
    }

    // Builds a picker the way the sheet would receive its input: everything is set first, then
    // start() is called. The fixture must be running already, because its manager is handed over
    // here. An empty list means the default qualities(), and initial is an index into the list in
    // use, so it has to be within range. The returned reference lasts until the next open() or
    // cleanup().
    DownloadPickerState &open(QList<VideoQuality> list = {}, int initial = 0, const QVariant &videoId = 42)
    {
        if (list.isEmpty())
            list = qualities();
        picker = std::make_unique<DownloadPickerState>();
        picker->setManagerObject(&fixture.manager());
        picker->setVideoId(videoId);
        picker->setTitle(QStringLiteral("测试视频"));
        picker->setCover(QStringLiteral("https://cdn.example.com/42.jpg"));
        picker->setQualities(list);
        picker->setInitialQuality(list.at(initial));
        picker->setTaskRefreshIntervalMs(5);
        picker->start();
        return *picker;
    }

    // Waits for the size estimate to finish; returns at once when none is running. It reads the
    // picker, so open() must come first, and callers wrap it in QVERIFY so that a timeout fails
    // the test.
    bool settled() { return KelvuTest::waitUntil([this] { return !picker->probing(); }); }

    // A task of video 42 in 1080p with the given parts, as the manager holds it.
    void seedTask(DownloadStatus status, QList<int> parts, DownloadStatus partStatus)
    {
        // The quality is written as "1080p" while qualities() says "1080P". The picker finds this
        // task only because keyOf() turns the latter into the former, and because 42 is also the
        // default video id of open().
        DownloadTask task;
        task.videoId = 42;
        task.quality = QStringLiteral("1080p");
        task.qualityLabel = QStringLiteral("1080p");
        task.taskId = DownloadTask::buildTaskId(task.quality, 42);
        task.title = QStringLiteral("测试视频");
        task.status = status;
        task.createdAt = task.updatedAt = QDateTime::currentDateTime();
        // Parts not listed are left out of the task altogether, which is how the rows "without
        // part 3" get a task that covers less than the quality offers.
        for (int number : parts) {
            DownloadPartTask part;
            part.part = number;
            part.status = partStatus;
            part.sourceUrl = media.url(QStringLiteral("/p%1_1080.mp4").arg(number)).toString();
            if (partStatus == DownloadStatus::completed) {
                // The engine keeps a finished part only with its file.
                part.filePath = DownloadStorage([root = fixture.root()] { return root; })
                                    .filePathFor(42, number, task.quality, part.sourceUrl);
                // QFile creates the file but not its folders, so the path has to exist before the
                // open. The path comes from DownloadStorage under the fixture's root, so it is the
                // place where the manager's own storage rules put that part.
                QDir().mkpath(QFileInfo(part.filePath).path());
                QFile file(part.filePath);
                if (file.open(QIODevice::WriteOnly))
                    file.write("finished");
            }
            task.parts.append(part);
        }
        // Has to run before fixture.start(), as in every test that seeds: the task reaches the
        // manager through the file and not through a call.
        fixture.writeTaskFile({task});
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(media.start());
        // The sizes are chosen so that sums identify the parts: 1000, 2000 and 3000 bytes in
        // 1080p, and 100, 200 and 300 in 720p. Part 3 has a 720p file here although qualities()
        // does not offer it, so an estimate that wrongly included it would read 600 B and not 300
        // B. The files are set only once, so the size checks need them to outlast the
        // media.reset() in init().
        for (int part = 1; part <= 3; ++part) {
            media.setFile(QStringLiteral("/p%1_1080.mp4").arg(part), QByteArray(1000 * part, 'h'));
            media.setFile(QStringLiteral("/p%1_720.mp4").arg(part), QByteArray(100 * part, 'l'));
        }
    }
    // Runs before each test and each data row. Clearing the notice history lets a test compare the
    // whole of history() with just the notices it caused.
    void init()
    {
        fixture.reset();
        media.reset();
        Navigator::instance()->attach(&stack, &stack.root);
        NoticeHost::instance()->clearHistory();
    }
    // Runs after a failed test too. The picker goes before the fixture stops because it was given
    // a pointer to the fixture's manager, and the recorded sheets are emptied so that the next row
    // can expect exactly one.
    void cleanup()
    {
        dialogs.stop();
        picker.reset();
        Navigator::instance()->popToRoot();
        Navigator::instance()->detach(&stack);
        stack.sheets.clear();
        fixture.stop();
    }

    // The label is what the user reads and the key is what groups entries and names tasks, so they
    // may differ: "超清" is shown as it is but has the key "default", and "Auto" has the key "auto".
    // A resolution is found in the name or, failing that, in the label, even with a space as in
    // "1080 p".
    void labelsAndKeysOfQualities_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("key");
        QTest::newRow("capital P") << QStringLiteral("1080P") << QString() << QStringLiteral("1080p")
                                   << QStringLiteral("1080p");
        QTest::newRow("number in the label") << QStringLiteral("高清") << QStringLiteral("1080 p")
                                             << QStringLiteral("1080p") << QStringLiteral("1080p");
        QTest::newRow("no number") << QStringLiteral("超清") << QString() << QStringLiteral("超清")
                                   << QStringLiteral("default");
        QTest::newRow("label only") << QString() << QStringLiteral("Auto") << QStringLiteral("Auto")
                                    << QStringLiteral("auto");
        QTest::newRow("nothing") << QString() << QString() << QStringLiteral("default") << QStringLiteral("default");
        QTest::newRow("five digits are no resolution") << QStringLiteral("10800") << QString()
                                                       << QStringLiteral("10800") << QStringLiteral("10800");
    }
    // Both functions are static, so no picker or manager is needed. The part number and address
    // stay the same in each row and must not influence the result.
    void labelsAndKeysOfQualities()
    {
        QFETCH(QString, name);
        QFETCH(QString, label);
        QFETCH(QString, shown);
        QFETCH(QString, key);
        const VideoQuality quality(1, name, label, QStringLiteral("https://cdn.example.com/v.mp4"));
        QCOMPARE(DownloadPickerState::labelOf(quality), shown);
        QCOMPARE(DownloadPickerState::keyOf(quality), key);
    }

    // Follows one picker through a full selection, a deselected part, a change of quality and an
    // empty selection. Each step starts from the state the previous one left, so the order cannot
    // be changed freely.
    void aNewDownloadOffersEveryPartOfTheChosenQuality()
    {
        fixture.start();
        QList<VideoQuality> list = qualities();
        // A second entry for part 1 whose key equals that of "1080P". It must not add a chip, and
        // because it comes last its address must not be used.
        list.append({1, QStringLiteral("1080p"), QString(), media.url(QStringLiteral("/dup.mp4")).toString()});
        DownloadPickerState &state = open(list);
        QCOMPARE(chipLabels(state.qualityChips(), QStringLiteral("label")),
                 (QStringList{QStringLiteral("1080p"), QStringLiteral("720p")}));
        QCOMPARE(state.allParts(), (QList<int>{1, 2, 3}));
        QVERIFY(state.showsAllToggle());
        QCOMPARE(state.allToggleText(), QStringLiteral("全不选"));
        QCOMPARE(state.buttonLabel(), QStringLiteral("下载选中的 3 个分P"));
        QVERIFY(settled());
        // 1000 + 2000 + 3000 = 6000 bytes, and 6000 / 1024 is about 5.86, shown as 5.9 KB. Without
        // part 2 below, 4000 / 1024 is about 3.91, shown as 3.9 KB.
        QCOMPARE(state.sizeText(), QStringLiteral("预计大小：约 5.9 KB"));

        // The first entry of a key stands for the part.
        QCOMPARE(state.request().parts.at(0).url, list.at(0).url());
        state.togglePart(2);
        // One missing part is enough for the toggle to offer selecting all again.
        QCOMPARE(state.allToggleText(), QStringLiteral("全选"));
        QCOMPARE(state.buttonLabel(), QStringLiteral("下载选中的 2 个分P"));
        QVERIFY(settled());
        QCOMPARE(state.sizeText(), QStringLiteral("预计大小：约 3.9 KB"));

        // Another quality selects every part again; part 3 has none of it and is left out.
        state.selectQuality(QStringLiteral("720p"));
        // The selection still counts three parts while the request holds two: the selection goes
        // by all parts of the video, and the request drops those the quality lacks.
        QCOMPARE(state.selectedParts().size(), 3);
        QCOMPARE(state.request().parts.size(), 2);
        QCOMPARE(state.request().qualityLabel, QStringLiteral("720p"));
        QVERIFY(settled());
        QCOMPARE(state.sizeText(), QStringLiteral("预计大小：约 300 B"));

        // Nothing to fetch: nothing to press (the engine would refuse it).
        state.toggleAll();
        // With every part selected the toggle clears the selection. submitFlow() is then called
        // directly, past the disabled button, to show that it queues nothing by itself either.
        QCOMPARE(state.buttonLabel(), QStringLiteral("下载选中的 0 个分P"));
        QVERIFY(!state.buttonEnabled());
        KELVU_AWAIT(state.submitFlow());
        QVERIFY(fixture.manager().getTasks().isEmpty());
    }

    // A sheet handed an id it cannot read says so and offers nothing: no estimate is asked, no task looked up
    // or queued under nobody's id; the id of a video past 2^53 stays whole.
    void anIdThatNamesNoVideo_data()
    {
        // 9007199254740993 is 2^53 + 1, which a double would round to 9007199254740992, so that
        // row fails if the id ever passes through floating point. 9223372036854775808 is 2^63, one
        // more than qint64 can hold. An unreadable id is reported as 0, the same as a literal 0.
        QTest::addColumn<QVariant>("id");
        QTest::addColumn<qint64>("read");
        QTest::newRow("past 2^53, as text") << QVariant(QStringLiteral("9007199254740993")) << qint64(9007199254740993);
        QTest::newRow("past 64 bits") << QVariant(QStringLiteral("9223372036854775808")) << qint64(0);
        QTest::newRow("negative") << QVariant(QStringLiteral("-5")) << qint64(0);
        QTest::newRow("0") << QVariant(QStringLiteral("0")) << qint64(0);
        QTest::newRow("fraction") << QVariant(QStringLiteral("12.5")) << qint64(0);
        QTest::newRow("a fraction as a number") << QVariant(12.5) << qint64(0);
        QTest::newRow("text") << QVariant(QStringLiteral("abc")) << qint64(0);
    }
    void anIdThatNamesNoVideo()
    {
        QFETCH(QVariant, id);
        QFETCH(qint64, read);
        fixture.start();
        DownloadPickerState &state = open({}, 0, id);
        QCOMPARE(state.videoId(), read);
        QVERIFY(settled());
        // The one readable id ends here, after checking that the request carries it unrounded; the
        // rest applies to refused ids.
        if (read > 0) {
            QVERIFY(state.buttonEnabled());
            QCOMPARE(state.request().videoId, read);
            return;
        }
        QCOMPARE(state.errorText(), QStringLiteral("内容 ID 无效，无法下载"));
        QVERIFY(!state.buttonEnabled());
        // Changing the selection would normally ask for a new estimate and submitting would queue
        // a task. With no usable id neither may happen, and the server must have seen no request
        // at all.
        state.togglePart(2);
        KELVU_AWAIT(state.submitFlow());
        QVERIFY(fixture.manager().getTasks().isEmpty());
        QVERIFY(media.requests().isEmpty());
    }

    // The address is that of the 100-byte file although the quality is called 480P; the estimate
    // goes by what the server reports.
    void onePartShowsNoAllToggle()
    {
        fixture.start();
        DownloadPickerState &state = open({{1, QStringLiteral("480P"), QString(), media.url(QStringLiteral("/p1_720.mp4")).toString()}});
        QVERIFY(!state.showsAllToggle());
        QVERIFY(settled());
        QCOMPARE(state.sizeText(), QStringLiteral("预计大小：约 100 B"));
        media.setReply(QStringLiteral("/p1_720.mp4"), MediaReply{.status = 500});
        // Off and on again restores the same selection but has the size asked anew. The server now
        // answers 500, so the text must turn to unknown and not keep the earlier 100 B.
        state.togglePart(1);
        state.togglePart(1);
        QVERIFY(settled());
        QCOMPARE(state.sizeText(), QStringLiteral("预计大小：大小未知（服务端未提供）"));
    }

    void anExistingTaskDecidesTheButton_data()
    {
        QTest::addColumn<DownloadStatus>("status");
        QTest::addColumn<QList<int>>("parts");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QStringList>("chips");
        QTest::addColumn<QString>("notice"); // after a press; "-": the sheet stays open
        QTest::addColumn<DownloadStatus>("after");
        // Each row gives the task and its parts the same status. A part the task lacks takes
        // precedence over resuming: a paused task with all parts offers "继续下载", but without part 3
        // it offers to download the 1 missing part. An empty notice means that resuming or
        // retrying closes the sheet silently.
        const QList<int> all{1, 2, 3};
        QTest::newRow("completed") << DownloadStatus(DownloadStatus::completed) << all << QStringLiteral("已下载，前往下载管理")
                                   << QStringList{QStringLiteral("P1 ✓"), QStringLiteral("P2 ✓"), QStringLiteral("P3 ✓")}
                                   << QStringLiteral("该清晰度已下载完成") << DownloadStatus(DownloadStatus::completed);
        QTest::newRow("completed without part 3")
            << DownloadStatus(DownloadStatus::completed) << QList<int>{1, 2} << QStringLiteral("补下选中的 1 个分P")
            << QStringList{QStringLiteral("P1 ✓"), QStringLiteral("P2 ✓"), QStringLiteral("P3")}
            << QStringLiteral("已加入下载队列") << DownloadStatus(DownloadStatus::pending);
        QTest::newRow("paused") << DownloadStatus(DownloadStatus::paused) << all << QStringLiteral("继续下载")
                                << QStringList{QStringLiteral("P1 已暂停"), QStringLiteral("P2 已暂停"),
                                               QStringLiteral("P3 已暂停")}
                                << QString() << DownloadStatus(DownloadStatus::pending);
        QTest::newRow("paused without part 3")
            << DownloadStatus(DownloadStatus::paused) << QList<int>{1, 2} << QStringLiteral("下载选中的 1 个分P")
            << QStringList{QStringLiteral("P1 已暂停"), QStringLiteral("P2 已暂停"), QStringLiteral("P3")}
            << QStringLiteral("已加入下载队列") << DownloadStatus(DownloadStatus::pending);
        QTest::newRow("failed") << DownloadStatus(DownloadStatus::failed) << all << QStringLiteral("重新下载")
                                << QStringList{QStringLiteral("P1 失败"), QStringLiteral("P2 失败"), QStringLiteral("P3 失败")}
                                << QString() << DownloadStatus(DownloadStatus::pending);
        QTest::newRow("canceled") << DownloadStatus(DownloadStatus::canceled) << all << QStringLiteral("重新下载")
                                  << QStringList{QStringLiteral("P1 已取消"), QStringLiteral("P2 已取消"),
                                                 QStringLiteral("P3 已取消")}
                                  << QString() << DownloadStatus(DownloadStatus::pending);
    }
    void anExistingTaskDecidesTheButton()
    {
        QFETCH(DownloadStatus, status);
        QFETCH(QList<int>, parts);
        QFETCH(QString, label);
        QFETCH(QStringList, chips);
        QFETCH(QString, notice);
        QFETCH(DownloadStatus, after);
        seedTask(status, parts, status);
        // Held: whatever starts keeps its status until the test is done with it.
        for (int part = 1; part <= 3; ++part)
            media.setReply(QStringLiteral("/p%1_1080.mp4").arg(part), MediaReply{.stallBeforeHead = true});
        // Longer than the test needs, so a held request does not time out and turn the task into a
        // failed one before its status is read.
        fixture.settings.transport.headTimeout = std::chrono::seconds(5);
        fixture.start();
        DownloadPickerState &state = open();
        QVERIFY(state.existingTask().has_value());
        // Three parts would show the toggle for a new download; an existing task hides it.
        QVERIFY(!state.showsAllToggle());
        QCOMPARE(state.buttonLabel(), label);
        QCOMPARE(chipLabels(state.partChips(), QStringLiteral("text")), chips);

        QSignalSpy closed(&state, &DownloadPickerState::closeRequested);
        KELVU_AWAIT(state.submitFlow());
        QCOMPARE(closed.size(), 1);
        QCOMPARE(NoticeHost::instance()->history(), notice.isEmpty() ? QStringList() : QStringList{notice});
        // Queued again: pending, or already downloading.
        DownloadStatus now = fixture.manager().findTask(QStringLiteral("1080p"), 42)->status;
        // The manager may start the task before this line reads it, so both states count as
        // queued. Without this the result would depend on timing.
        if (now == DownloadStatus::downloading)
            now = DownloadStatus::pending;
        QCOMPARE(now, after);
        // The missing part joins the existing task, which then holds all three, including the
        // parts it had before.
        if (parts.size() < 3)
            QCOMPARE(fixture.manager().findTask(QStringLiteral("1080p"), 42)->parts.size(), 3);
    }

    void aRunningTaskIsNotQueuedAgain()
    {
        seedTask(DownloadStatus::pending, {1, 2, 3}, DownloadStatus::pending);
        for (int part = 1; part <= 3; ++part)
            media.setReply(QStringLiteral("/p%1_1080.mp4").arg(part), MediaReply{.stallBeforeHead = true});
        fixture.settings.transport.headTimeout = std::chrono::seconds(5);
        fixture.start();
        DownloadPickerState &state = open();
        QCOMPARE(state.buttonLabel(), QStringLiteral("已在下载队列中"));
        // Only "P1 " is compared because the part may be waiting or already downloading at this
        // moment, and the rest of the text depends on which.
        QCOMPARE(chipLabels(state.partChips(), QStringLiteral("text")).at(0).left(3), QStringLiteral("P1 "));
        QSignalSpy closed(&state, &DownloadPickerState::closeRequested);
        KELVU_AWAIT(state.submitFlow());
        QCOMPARE(closed.size(), 1);
        QCOMPARE(NoticeHost::instance()->history(), QStringList{QStringLiteral("该清晰度已在下载队列中")});
    }

    // On a mobile network under Wi-Fi only a new download asks first, and so do "继续下载" and "重新下载" of an
    // existing task; a no leaves the sheet, and the task, as they were.
    void onMobileDataTheUserIsAsked_data()
    {
        QTest::addColumn<int>("existing"); // the status of the task of that quality; -1: none
        QTest::addColumn<QVariant>("reply");
        QTest::addColumn<bool>("goesOn");
        // Three starting points times three replies give nine rows. The button text serves only to
        // name the row, and an empty QVariant stands for a sheet dismissed without an answer,
        // which has to count as a no.
        for (const int existing : {-1, int(DownloadStatus::paused), int(DownloadStatus::failed)}) {
            const char *button = existing < 0 ? "下载选中的 3 个分P"
                : existing == DownloadStatus::paused ? "继续下载"
                                                     : "重新下载";
            QTest::addRow("%s, 仍然下载", button) << existing << QVariant(true) << true;
            QTest::addRow("%s, 取消", button) << existing << QVariant(false) << false;
            QTest::addRow("%s, dismissed", button) << existing << QVariant() << false;
        }
    }
    void onMobileDataTheUserIsAsked()
    {
        QFETCH(int, existing);
        QFETCH(QVariant, reply);
        QFETCH(bool, goesOn);
        if (existing >= 0) {
            const DownloadStatus status = DownloadStatus::Value(existing);
            // A failed task gets pending parts here, whereas anExistingTaskDecidesTheButton()
            // gives it failed ones; a paused task keeps paused parts.
            seedTask(status, {1, 2, 3}, status == DownloadStatus::failed ? DownloadStatus(DownloadStatus::pending) : status);
            // Held: what runs stays under way.
            for (int part = 1; part <= 3; ++part)
                media.setReply(QStringLiteral("/p%1_1080.mp4").arg(part), MediaReply{.stallBeforeHead = true});
            fixture.settings.transport.headTimeout = std::chrono::seconds(5);
        }
        // Set before the start, so the manager is on the mobile network from its first moment and
        // does not begin anything over Wi-Fi.
        fixture.connectivity.setKinds({ConnectivityService::ConnectionKind::mobile});
        fixture.start();
        // The question depends on this policy, which the test does not set itself, so it is
        // checked before relying on it.
        QVERIFY(fixture.manager().policy().wifiOnly);
        DownloadPickerState &state = open();
        QVERIFY(settled());
        QSignalSpy closed(&state, &DownloadPickerState::closeRequested);
        const QString firstPart = QStringLiteral("/p1_1080.mp4");
        // Earlier requests for part 1, such as one for the estimate, use the same address.
        // Counting them first means that the later wait for one more can be met only by a request
        // made after the press.
        const int askedBefore = int(media.requestsTo(firstPart).size());
        // Has to be arranged before submitFlow(), which does not finish until the sheet is
        // answered.
        dialogs.answerWith(reply);
        KELVU_AWAIT(state.submitFlow());
        QCOMPARE(stack.sheets.size(), 1);
        QCOMPARE(stack.sheets.at(0).properties.value(QStringLiteral("title")).toString(),
                 QStringLiteral("使用移动网络下载？"));
        QCOMPARE(stack.sheets.at(0).properties.value(QStringLiteral("confirmText")).toString(),
                 QStringLiteral("仍然下载"));
        QCOMPARE(closed.size(), goesOn ? 1 : 0);
        const std::optional<DownloadTask> task = fixture.manager().findTask(QStringLiteral("1080p"), 42);
        if (existing < 0) {
            QCOMPARE(task.has_value(), goesOn);
            QCOMPARE(NoticeHost::instance()->history(),
                     goesOn ? QStringList{QStringLiteral("已加入下载队列")} : QStringList());
        } else if (goesOn) {
            // It runs on the mobile network; queued without the user's word, it would wait there as 等待中.
            QVERIFY(media.waitForRequests(firstPart, askedBefore + 1));
            QCOMPARE(int(fixture.manager().findTask(QStringLiteral("1080p"), 42)->status),
                     int(DownloadStatus::downloading));
            QVERIFY(NoticeHost::instance()->history().isEmpty());
        } else {
            // After a no the task must still have the exact status it was seeded with.
            QCOMPARE(int(task->status), existing);
            QVERIFY(NoticeHost::instance()->history().isEmpty());
        }
        // Declining is not an error: no message is shown, the picker can be submitted again, and
        // all three parts stay selected.
        QVERIFY(state.errorText().isEmpty());
        QVERIFY(!state.submitting());
        QCOMPARE(state.selectedParts().size(), 3);
    }

    void anEstimateOfAnOlderSelectionIsNotShown()
    {
        // Keeps the held probe from ending by timeout, so that it ends only when closeAll() drops
        // it.
        fixture.settings.transport.headTimeout = std::chrono::seconds(5);
        fixture.start();
        // The 1080p probe is held until the choice has moved on.
        media.enqueueReply(QStringLiteral("/p1_1080.mp4"), MediaReply{.stallBeforeHead = true});
        DownloadPickerState &state = open();
        // Makes sure the 1080p probe is really under way before the quality changes; otherwise
        // there might be no older estimate to ignore.
        QVERIFY(media.waitForRequests(QStringLiteral("/p1_1080.mp4"), 1));
        state.selectQuality(QStringLiteral("720p"));
        QVERIFY(state.probing());
        // The old probe ends only now, after the switch. Its outcome must not replace the estimate
        // of 720p, which is 100 + 200 = 300 bytes for parts 1 and 2.
        media.closeAll();
        QVERIFY(settled());
        QCOMPARE(state.estimate(), std::optional<qint64>(300));
        QCOMPARE(state.sizeText(), QStringLiteral("预计大小：约 300 B"));
    }
};

// The class uses Q_OBJECT inside a .cpp file, so its moc output has to be included below, after
// the class is complete.
KELVU_TEST_MAIN(TestDownloadPickerState)
#include "tst_download_picker_state.moc"
