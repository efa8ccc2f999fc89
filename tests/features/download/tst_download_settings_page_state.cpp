/*
 * Checks the settings page against a running manager, first for what it shows and then for what
 * its changes do. Replies that stall keep downloads in progress, so the number of running, waiting
 * and paused tasks shows directly whether a new limit or network rule took effect. The page gets
 * the manager before start(), and the sheet for the limit is answered from a timer while the page
 * waits for it.
 */
#include "core/download/manager_fixture.h"
#include "core/navigation/navigator.h"
#include "features/download/download_settings_page_state.h"
#include "support/await_task.h"
#include "support/fakes/recording_page_stack.h"
#include "support/media_server.h"
#include "support/test_main.h"

#include <QtTest>

// The download settings page over a manager whose downloads are held by the media server: the policy the
// manager holds is shown, and a change reaches the running downloads and the preference store at once.
class TestDownloadSettingsPageState : public QObject
{
    Q_OBJECT
    MediaServer media;
    ManagerFixture fixture{media};
    RecordingPageStack stack;

    // Takes a fresh list from the manager on each call, so it can be polled in waitUntil(); the
    // fixture must be started.
    int count(DownloadStatus status)
    {
        const QList<DownloadTask> tasks = fixture.manager().getTasks();
        return int(std::count_if(tasks.cbegin(), tasks.cend(),
                                 [status](const DownloadTask &task) { return task.status == status; }));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(media.start()); }
    void init()
    {
        fixture.reset();
        media.reset();
        Navigator::instance()->attach(&stack, &stack.root);
    }
    void cleanup()
    {
        Navigator::instance()->popToRoot();
        Navigator::instance()->detach(&stack);
        stack.sheets.clear();
        fixture.stop();
    }

    void thePolicyInMemoryIsShown()
    {
        DownloadManager &manager = fixture.start();
        // No Wi-Fi restriction and 3 tasks differ from both values the page shows before start(),
        // which are Wi-Fi only and 2. The checks below can therefore tell loaded values from
        // initial ones.
        KELVU_AWAIT(manager.updatePolicy({false, 3}));
        DownloadSettingsPageState page;
        QVERIFY(!page.loaded());
        QVERIFY(page.wifiOnly());
        QCOMPARE(page.concurrencyText(), QStringLiteral("同时下载 2 个任务"));
        page.setManagerObject(&manager);
        page.start();
        QVERIFY(page.loaded());
        QVERIFY(!page.wifiOnly());
        QCOMPARE(page.concurrencyText(), QStringLiteral("同时下载 3 个任务"));
        QVERIFY(KelvuTest::waitUntil([&] { return !page.controller()->loading(); }));
        QCOMPARE(page.spaceText(), QStringLiteral("已下载 0 个视频 · 占用 0 B"));
    }

    void changesReachTheDownloadsAndAreStored()
    {
        for (int video = 1; video <= 3; ++video)
            media.setReply(QStringLiteral("/v%1.mp4").arg(video), MediaReply{.stallAfterBytes = 10});
        // Each download stops after 10 of its 4096 bytes. The long limit keeps that silence from
        // ending it, so it stays in progress.
        fixture.settings.transport.silenceLimit = std::chrono::seconds(30);
        DownloadManager &manager = fixture.start();
        DownloadSettingsPageState page;
        page.setManagerObject(&manager);
        page.start();
        // With a limit of 2, three queued videos leave two downloading and one pending.
        KELVU_AWAIT(page.updatePolicy({false, 2}));
        for (int video = 1; video <= 3; ++video) {
            media.setFile(QStringLiteral("/v%1.mp4").arg(video), QByteArray(4096, 'v'));
            KELVU_AWAIT(manager.enqueue(fixture.request(video, {QStringLiteral("/v%1.mp4").arg(video)})));
        }
        QVERIFY(KelvuTest::waitUntil([&] { return count(DownloadStatus::downloading) == 2; }));
        QCOMPARE(count(DownloadStatus::pending), 1);

        // The sheet offers 1 to 5 with the current value marked; choosing 3 starts the third.
        QTimer::singleShot(0, this, [this] {
            // Runs while chooseMaxConcurrent() is waiting. A failed check returns only from this
            // lambda, leaving the sheet unanswered.
            QCOMPARE(stack.sheets.size(), 1);
            QCOMPARE(stack.sheets.at(0).properties.value(QStringLiteral("current")).toInt(), 2);
            Navigator::instance()->sheetClosed(stack.sheets.at(0).page, 3);
        });
        KELVU_AWAIT(page.chooseMaxConcurrent());
        QCOMPARE(page.concurrencyText(), QStringLiteral("同时下载 3 个任务"));
        QVERIFY(KelvuTest::waitUntil([&] { return count(DownloadStatus::downloading) == 3; }));

        // Wi-Fi only on a mobile network pauses what runs.
        fixture.connectivity.setKinds({ConnectivityService::ConnectionKind::mobile});
        // For what must not happen, with nothing later to mark its moment; a late act would only pass here.
        QTest::qWait(50);
        // Without the Wi-Fi rule the mobile network alone must not pause anything, so the pause
        // below is due to the setting.
        QCOMPARE(count(DownloadStatus::downloading), 3);
        page.setWifiOnly(true);
        QVERIFY(page.wifiOnly());
        QVERIFY(KelvuTest::waitUntil([&] { return count(DownloadStatus::paused) == 3; }));

        // The stored values are the last ones chosen: true from setWifiOnly() and 3 from the
        // sheet, not the earlier false and 2.
        QCOMPARE(fixture.preferences().readBool(QStringLiteral("pref.download_wifi_only")), std::optional(true));
        QCOMPARE(fixture.preferences().readInt(QStringLiteral("pref.download_max_concurrent")), std::optional<qint64>(3));
    }
};

KELVU_TEST_MAIN(TestDownloadSettingsPageState)
#include "tst_download_settings_page_state.moc"
