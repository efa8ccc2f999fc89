/*
 * Drives a download manager against a local media server and checks what ends up on disk, in the
 * manager's memory and in the task file that a restart reads. init() prepares the server's three
 * files and a fixture without a manager; a test then scripts replies, network and settings before
 * it calls start(), and cleanup() ends the manager. Replies that stall at a known byte hold a
 * download still, so that a pause, delete, restart or network change meets it at an exact point.
 */
#include "core/download/download_exception.h"
#include "core/download/download_manager.h"
#include "core/download/download_preferences.h"
#include "core/download/file_download_task_store.h"
#include "manager_fixture.h"
#include "support/await_task.h"
#include "support/media_server.h"
#include "support/refused_port.h"
#include "support/stalled_listener.h"
#include "support/test_main.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSignalSpy>

// Lets the table of networkTurningMobile() carry lists of kinds in its rows.
Q_DECLARE_METATYPE(QList<ConnectivityService::ConnectionKind>)

namespace {

using namespace std::chrono_literals;
using Kind = ConnectivityService::ConnectionKind;

// Comes to 716811 bytes: well past the 300000 at which many tests stall a reply, so there is still
// a rest to fetch, and no multiple of 1024, so the end of a file never falls on such a boundary.
constexpr qsizetype fileSize = 700 * 1024 + 11;

QString mediaPath(int video)
{
    return QStringLiteral("/v/%1.mp4").arg(video);
}

// The id depends on quality and video, not on the parts, so a request with several parts is still
// one task.
QString taskIdOf(int video)
{
    return DownloadTask::buildTaskId(QStringLiteral("1080p"), video);
}

} // namespace

class TestDownloadManager : public QObject
{
    Q_OBJECT

private:
    // Must stay declared before the fixture, which keeps a reference to it: members are built in
    // this order and destroyed in reverse.
    MediaServer m_media;
    ManagerFixture m_fixture{m_media};
    // The bytes of videos 1 to 3, made once and shared by all tests, which compare the finished
    // files with them.
    QList<QByteArray> m_sources;

    // Videos count from 1 and the list from 0, so video 3 is entry 2; a number outside 1 to 3 is
    // out of range.
    const QByteArray &source(int video) const { return m_sources.at(video - 1); }

    // Dereferences the fixture's pointer, so it may be called only while a manager exists: after
    // start() or create() and before stop().
    DownloadManager &manager() { return m_fixture.manager(); }

    // Returns once the manager has taken the task in, not once it is downloaded: the task may
    // still be waiting or running. The request has a single part, which is why the path helpers
    // below can name p1. With force it is accepted on a mobile network too.
    QString enqueue(int video, bool force = false)
    {
        return KelvuTest::await(manager().enqueue(m_fixture.request(video, {mediaPath(video)}), force));
    }

    // The answer sends this many bytes and then nothing, while the connection stays open.
    void stallAfter(int video, qsizetype bytes)
    {
        // The reply is queued for one request. A later request for the same path gets the ordinary
        // answer, which is how a resumed or retried download can finish.
        m_media.enqueueReply(mediaPath(video), MediaReply().stallingAfter(bytes));
    }

    // Spells out the storage's layout by hand, video folder, part and quality, so it has to change
    // together with that layout.
    QString tempFileOf(int video) const
    {
        return QDir(m_fixture.root()).filePath(QStringLiteral("%1/p1_1080p.mp4.part").arg(video));
    }

    QString fileOf(int video) const
    {
        return QDir(m_fixture.root()).filePath(QStringLiteral("%1/p1_1080p.mp4").arg(video));
    }

    // Waits for the exact size, so the number has to be the one given to stallAfter(), where the
    // file stops growing. A file that does not exist yet has size 0 and simply keeps the wait
    // going.
    bool waitForBytesOnDisk(int video, qint64 bytes)
    {
        return KelvuTest::waitUntil([&] { return QFileInfo(tempFileOf(video)).size() == bytes; });
    }

    // Checks the end state in file, temporary file and stored task. QVERIFY and QCOMPARE return
    // from the function they stand in, so a failure here ends this helper while the calling test
    // goes on, already marked as failed.
    void verifyCompleted(int video)
    {
        QVERIFY(m_fixture.waitForStatus(taskIdOf(video), DownloadStatus::completed));
        QCOMPARE(ManagerFixture::fileSha256(fileOf(video)), ManagerFixture::sha256(source(video)));
        QVERIFY(!QFileInfo::exists(tempFileOf(video)));
        // The dereference relies on the wait above, which ends well only when the task file shows
        // the task too.
        const DownloadTask stored = *m_fixture.storedTask(taskIdOf(video));
        QCOMPARE(stored.downloadedBytes, qint64(source(video).size()));
        QCOMPARE(int(stored.parts.first().status), int(DownloadStatus::completed));
    }

    // One entry per request, in order. An empty entry is a request without a range, from the first
    // byte on: a download stopped at 300000 and resumed gives an empty entry and then
    // "bytes=300000-".
    QList<QByteArray> rangesTo(int video) const
    {
        QList<QByteArray> ranges;
        for (const MediaRequest &request : m_media.requestsTo(mediaPath(video)))
            ranges.append(request.header("range"));
        return ranges;
    }

    // Writes the stored preferences and does not touch a running manager, so call it before
    // start(), whose initialisation reads them. A running manager is changed through
    // updatePolicy().
    void setPolicy(bool wifiOnly, int maxConcurrent)
    {
        DownloadPolicy policy;
        policy.wifiOnly = wifiOnly;
        policy.maxConcurrent = maxConcurrent;
        DownloadPreferences::save(policy, m_fixture.preferences());
    }

private Q_SLOTS:
    // Each video has its own seed and a length one byte apart, 716812 to 716814, so a mix-up
    // between files shows in both size and hash.
    void initTestCase()
    {
        QVERIFY(m_media.start());
        for (int video = 1; video <= 3; ++video)
            m_sources.append(ManagerFixture::media(fileSize + video, quint32(video)));
    }

    // Leaves no manager behind: each test calls start() or create() itself, after it has set
    // whatever must be in place by then.
    void init()
    {
        m_media.reset();
        for (int video = 1; video <= 3; ++video)
            m_media.setFile(mediaPath(video), source(video));
        m_fixture.reset();
        // Stalled answers stand still until a test acts on them.
        m_fixture.settings.transport.silenceLimit = 10s;
    }

    // Qt Test also runs this after a failed test, so a stalled download does not live on into the
    // next one.
    void cleanup() { m_fixture.stop(); }

    void downloadsEveryPartAndHoldsTheWakeLockMeanwhile_data()
    {
        QTest::addColumn<bool>("wakeLockFails");
        QTest::newRow("wake lock on and off") << false;
        QTest::newRow("a refusing wake lock changes nothing") << true;
    }
    // Follows one task of two parts from the returned id to the files, the sizes and the wake
    // lock. Both rows expect the same result, so a wake lock that fails must not disturb the
    // download.
    void downloadsEveryPartAndHoldsTheWakeLockMeanwhile()
    {
        QFETCH(bool, wakeLockFails);
        m_fixture.wakeLock.failToggles = wakeLockFails;
        m_fixture.start();
        QSignalSpy published(&manager(), &DownloadManager::tasksChanged);
        const QString taskId = KELVU_AWAIT(manager().enqueue(m_fixture.request(1, {mediaPath(1), mediaPath(2)})));
        QCOMPARE(taskId, taskIdOf(1));
        QVERIFY(m_fixture.waitForStatus(taskId, DownloadStatus::completed));

        const DownloadTask task = *m_fixture.storedTask(taskId);
        QCOMPARE(task.parts.size(), 2);
        for (const DownloadPartTask &part : task.parts) {
            // The request lists the paths of videos 1 and 2 in order, so part numbers and source
            // numbers agree here.
            QCOMPARE(ManagerFixture::fileSha256(part.filePath), ManagerFixture::sha256(source(part.part)));
            QCOMPARE(manager().localFileFor(part.part, QStringLiteral("1080p"), 1), std::optional<QString>(part.filePath));
        }
        // The sum over both parts, 716812 + 716813 = 1433625 bytes; the used space must come to
        // the same once everything is finished.
        QCOMPARE(task.totalBytes, qint64(source(1).size() + source(2).size()));
        QCOMPARE(KELVU_AWAIT(manager().usedSpaceBytes()), task.totalBytes);
        QVERIFY(!published.isEmpty());
        // The release may follow a little after the completed status, so it is waited for. Both
        // switches are expected in the list even when they fail.
        QVERIFY(KelvuTest::waitUntil([&] { return m_fixture.wakeLock.toggles.size() == 2; }));
        QCOMPARE(m_fixture.wakeLock.toggles, (QList<bool>{true, false}));

        // Asking again for what is finished queues nothing.
        QCOMPARE(KELVU_AWAIT(manager().enqueue(m_fixture.request(1, {mediaPath(1), mediaPath(2)}))), taskId);
        // For what must not happen, with nothing later to mark its moment; a late act would only pass here.
        QTest::qWait(50);
        // The two are those of the first download, one per part; a third would mean that finished
        // work was fetched again.
        QCOMPARE(m_media.requests().size(), 2);
    }

    // The task file is rewritten a few times a second at most: a run that waited for its "downloading" record
    // would send its first request only with the store's next window.
    void firstRequestDoesNotWaitForTheTaskFile()
    {
        // The store gets a window of 3 s, so a run held back until the next one would miss the
        // 1500 ms allowed below.
        m_fixture.start({}, std::make_unique<FileDownloadTaskStore>(m_fixture.taskFile(), Clock::system(), 3s));
        QElapsedTimer waited;
        waited.start();
        enqueue(1);
        QVERIFY(m_media.waitForRequests(mediaPath(1), 1));
        QCOMPARE_LT(waited.elapsed(), 1500);
    }

    // The refusal must leave nothing behind: no task in memory and none in the file, where the
    // next start would pick it up.
    void requestWithoutPartsIsRefused()
    {
        m_fixture.start();
        const DownloadException error =
            KELVU_AWAIT_FAILURE(DownloadException, manager().enqueue(m_fixture.request(1, {})));
        QCOMPARE(error.message(), QStringLiteral("没有可下载的分段"));
        QVERIFY(manager().getTasks().isEmpty());
        QVERIFY(m_fixture.stored().isEmpty());
    }

    // Recreates a process that ended after its last part was done but before the task itself was
    // recorded as completed. The task file is edited between two starts: the task goes back to
    // pending while its part stays completed.
    void pendingTaskWithEveryPartFinishedCompletes()
    {
        m_fixture.start();
        enqueue(1);
        verifyCompleted(1);
        m_fixture.stop();
        DownloadTask task = *m_fixture.storedTask(taskIdOf(1));
        task.status = DownloadStatus::pending;
        m_fixture.writeTaskFile({task});
        // Empties the server's request log, so that the check at the end proves the second start
        // fetched nothing.
        m_media.reset();

        m_fixture.start();
        verifyCompleted(1);
        QVERIFY(m_media.requests().isEmpty());
    }

    // No policy is stored, so the default limit of two applies. The first two downloads stall and
    // keep their places, which leaves the third waiting for as long as the test wants.
    void atMostTheLimitRunsAtOnce()
    {
        stallAfter(1, 1000);
        stallAfter(2, 1000);
        m_fixture.start();
        for (int video = 1; video <= 3; ++video)
            enqueue(video);
        QVERIFY(KelvuTest::waitUntil([&] { return m_media.openConnections() == 2; }));
        // For what must not happen, with nothing later to mark its moment; a late act would only pass here.
        QTest::qWait(50);
        QVERIFY(m_media.requestsTo(mediaPath(3)).isEmpty());

        // Dropped, the first two resume and finish, and the third follows.
        m_media.closeAll();
        for (int video = 1; video <= 3; ++video)
            verifyCompleted(video);
        // The peak covers the whole run, including the moment when the third download takes over a
        // place: even then there must not be three connections.
        QCOMPARE(m_media.peakConcurrentConnections(), 2);
    }

    // Unlike in the test above, nothing is dropped: the first two stay stalled, so the third
    // request can come only from the raised limit.
    void raisingTheLimitStartsTheNextAtOnce()
    {
        for (int video = 1; video <= 3; ++video)
            stallAfter(video, 1000);
        m_fixture.start();
        for (int video = 1; video <= 3; ++video)
            enqueue(video);
        QVERIFY(KelvuTest::waitUntil([&] { return m_media.openConnections() == 2; }));
        // For what must not happen, with nothing later to mark its moment; a late act would only pass here.
        QTest::qWait(50);
        QVERIFY(m_media.requestsTo(mediaPath(3)).isEmpty());

        // Starts from the current policy, so that only the limit changes and the Wi-Fi setting
        // stays as it is.
        DownloadPolicy policy = manager().policy();
        policy.maxConcurrent = 3;
        KELVU_AWAIT(manager().updatePolicy(policy));
        QVERIFY(m_media.waitForRequests(mediaPath(3), 1));
        // updatePolicy() must also save the policy, or the next start would go back to the old
        // limit.
        QCOMPARE(DownloadPreferences::load(m_fixture.preferences()), policy);
    }

    // Stops a download at byte 300000 and checks that the file, the stored count and the later
    // range all agree on that number. If the count and the file drifted apart, the resumed bytes
    // would be joined at the wrong place, which the hash in verifyCompleted() would show.
    void pauseKeepsTheBytesAndResumeContinuesWithARange()
    {
        stallAfter(1, 300000);
        m_fixture.start();
        enqueue(1);
        QVERIFY(waitForBytesOnDisk(1, 300000));

        KELVU_AWAIT(manager().pause(taskIdOf(1)));
        const DownloadTask paused = *m_fixture.storedTask(taskIdOf(1));
        QCOMPARE(int(paused.status), int(DownloadStatus::paused));
        QCOMPARE(int(paused.parts.first().status), int(DownloadStatus::paused));
        QCOMPARE(paused.parts.first().downloadedBytes, 300000LL);
        QCOMPARE(QFileInfo(tempFileOf(1)).size(), 300000LL);
        // Waited for rather than checked at once, since the lock may be released a little after
        // pause() has ended.
        QVERIFY(KelvuTest::waitUntil([&] { return !m_fixture.wakeLock.enabled(); }));

        KELVU_AWAIT(manager().resume(taskIdOf(1)));
        verifyCompleted(1);
        QCOMPARE(rangesTo(1), (QList<QByteArray>{QByteArray(), "bytes=300000-"}));
    }

    void cancelDeletesTheBytesAndRetryStartsOver_data()
    {
        QTest::addColumn<bool>("pausedFirst");
        QTest::newRow("running") << false;
        QTest::newRow("paused") << true;
    }
    // Cancelling gives up the bytes, unlike pausing, so the retry has to begin at the first byte.
    // It must work the same way for a running task and for one already paused.
    void cancelDeletesTheBytesAndRetryStartsOver()
    {
        QFETCH(bool, pausedFirst);
        stallAfter(1, 300000);
        m_fixture.start();
        enqueue(1);
        QVERIFY(waitForBytesOnDisk(1, 300000));
        if (pausedFirst)
            KELVU_AWAIT(manager().pause(taskIdOf(1)));

        KELVU_AWAIT(manager().cancel(taskIdOf(1)));
        QVERIFY(m_fixture.waitForStatus(taskIdOf(1), DownloadStatus::canceled));
        QVERIFY(!QFileInfo::exists(tempFileOf(1)));
        const DownloadPartTask part = m_fixture.storedTask(taskIdOf(1))->parts.first();
        // Cancelling a running task also marks its part as canceled; a part that was paused before
        // keeps that status, and only the task's own changes.
        QCOMPARE(int(part.status), int(pausedFirst ? DownloadStatus::paused : DownloadStatus::canceled));

        KELVU_AWAIT(manager().retry(taskIdOf(1)));
        verifyCompleted(1);
        // Two requests without a range: a range in the second would mean that the retry still
        // counted on the deleted bytes.
        QCOMPARE(rangesTo(1), (QList<QByteArray>{QByteArray(), QByteArray()}));
    }

    // With a limit of one, task 2 waits behind the stalled task 1 and is paused before it ever
    // ran.
    void pausedWhileQueuedRunsOnceResumed()
    {
        setPolicy(true, 1);
        stallAfter(1, 1000);
        m_fixture.start();
        enqueue(1);
        enqueue(2);
        QVERIFY(m_media.waitForRequests(mediaPath(1), 1));

        KELVU_AWAIT(manager().pause(taskIdOf(2)));
        QVERIFY(m_fixture.waitForStatus(taskIdOf(2), DownloadStatus::paused));
        // This frees the only place. Task 2 would take it now if its pause had not removed it from
        // the queue.
        KELVU_AWAIT(manager().pause(taskIdOf(1)));
        // For what must not happen, with nothing later to mark its moment; a late act would only pass here.
        QTest::qWait(50);
        QVERIFY(m_media.requestsTo(mediaPath(2)).isEmpty());

        KELVU_AWAIT(manager().resume(taskIdOf(2)));
        verifyCompleted(2);
        // Resuming one task must not wake another that the user paused.
        QCOMPARE(int(manager().findTask(QStringLiteral("1080p"), 1)->status), int(DownloadStatus::paused));
    }

    // Deletes a task in the middle of its transfer while another waits for its place.
    void deletingARunningTaskRemovesItAndStartsTheNext()
    {
        setPolicy(true, 1);
        stallAfter(1, 300000);
        m_fixture.start();
        enqueue(1);
        enqueue(2);
        QVERIFY(waitForBytesOnDisk(1, 300000));
        // The fixture's storage refuses to delete an open file, as Windows does.
        if (QFileInfo::exists(QStringLiteral("/proc/self/fd")))
            QVERIFY(ManagerFixture::isOpenHere(tempFileOf(1)));

        // The run has to close its file before the delete can succeed, because the fixture refuses
        // to remove an open one. Done the other way round, the temporary file and its folder would
        // stay behind.
        KELVU_AWAIT(manager().remove(taskIdOf(1)));
        QVERIFY(!manager().findTask(QStringLiteral("1080p"), 1));
        QVERIFY(!m_fixture.storedTask(taskIdOf(1)));
        QVERIFY(!QFileInfo::exists(tempFileOf(1)));
        QVERIFY(!QFileInfo::exists(QFileInfo(tempFileOf(1)).absolutePath()));
        verifyCompleted(2);
        // For what must not happen, with nothing later to mark its moment; a late act would only pass here.
        QTest::qWait(50);
        // Checked again after the pause above, because a late write of the ended run could bring
        // the file or the stored task back.
        QVERIFY(!QFileInfo::exists(tempFileOf(1)));
        QVERIFY(!m_fixture.storedTask(taskIdOf(1)));
    }

    // A file that could not be deleted (another program held it) goes at the next start, also beside a damaged
    // task list that an earlier start set aside.
    void aFileLeftByADeleteGoesAtTheNextStart_data()
    {
        QTest::addColumn<bool>("listSetAside");
        QTest::newRow("clean list") << false;
        QTest::newRow("a damaged list set aside before") << true;
    }
    // Makes one delete fail, then restarts with the file free again. The task is gone from the
    // list by then, so the start has to find the leftover file without any task that names it.
    void aFileLeftByADeleteGoesAtTheNextStart()
    {
        QFETCH(bool, listSetAside);
        auto held = std::make_shared<QStringList>();
        // The remover shares the list of held paths with the test, which can therefore hold and
        // release a file while the manager is running.
        m_fixture.remover = [held](const QString &path) { return !held->contains(path) && QFile::remove(path); };
        stallAfter(1, 300000);
        m_fixture.start();
        enqueue(1);
        QVERIFY(waitForBytesOnDisk(1, 300000));
        // Paused first, so that the run has let go of the file and the refusal comes from the held
        // list alone.
        KELVU_AWAIT(manager().pause(taskIdOf(1)));
        held->append(tempFileOf(1));
        KELVU_AWAIT(manager().remove(taskIdOf(1)));
        QVERIFY(!m_fixture.storedTask(taskIdOf(1)));
        QVERIFY(QFileInfo::exists(tempFileOf(1)));
        m_fixture.stop();
        if (listSetAside) {
            QFile aside(m_fixture.taskFile() + QStringLiteral(".corrupt-20260301-120000-000"));
            QVERIFY(aside.open(QIODevice::WriteOnly));
            // Breaks off in the middle of a string and names another video, so it is unreadable as
            // a list and has no bearing on the file that must go.
            aside.write("[{\"task_id\":\"v7_720p\",\"parts_json\":\"[{\\\"file_path\\\":\\\"/d/7/p1_720p.mp4");
        }

        held->clear();
        m_fixture.start();
        // Can be checked at once, because start() waits for the initialisation, and the clean-up
        // is expected to be part of that.
        QVERIFY(!QFileInfo::exists(tempFileOf(1)));
        QVERIFY(!QFileInfo::exists(QFileInfo(tempFileOf(1)).absolutePath()));
    }

    // Both coroutines are started before either is awaited. QCoro tasks run at once up to their
    // first suspension, so the delete arrives while the pause is still waiting for the run to
    // stop.
    void deleteWhilePauseSettlesDeletesAfterIt()
    {
        stallAfter(1, 300000);
        m_fixture.start();
        enqueue(1);
        QVERIFY(waitForBytesOnDisk(1, 300000));

        QCoro::Task<> pausing = manager().pause(taskIdOf(1));
        QCoro::Task<> deleting = manager().remove(taskIdOf(1));
        KELVU_AWAIT(std::move(pausing));
        KELVU_AWAIT(std::move(deleting));
        QVERIFY(!manager().findTask(QStringLiteral("1080p"), 1));
        QVERIFY(!m_fixture.storedTask(taskIdOf(1)));
        QVERIFY(!QFileInfo::exists(tempFileOf(1)));
    }

    // The resume comes between the start of the pause and its end. It must finish without undoing
    // the pause, and the single request counted at the end shows that no second run began.
    void resumeWhilePauseSettlesDoesNothing()
    {
        stallAfter(1, 300000);
        m_fixture.start();
        enqueue(1);
        QVERIFY(waitForBytesOnDisk(1, 300000));

        QCoro::Task<> pausing = manager().pause(taskIdOf(1));
        KELVU_AWAIT(manager().resume(taskIdOf(1)));
        KELVU_AWAIT(std::move(pausing));
        QVERIFY(m_fixture.waitForStatus(taskIdOf(1), DownloadStatus::paused));
        // For what must not happen, with nothing later to mark its moment; a late act would only pass here.
        QTest::qWait(50);
        QCOMPARE(m_media.requestsTo(mediaPath(1)).size(), 1);
    }

    // A service that does not answer (the address of a run, a connection's head, or a retry's wait) holds up no
    // pause and no cancel: the task says so at once, the action ends as soon as the run has let go, and the late
    // answer changes nothing.
    void stopsDoNotWaitForWhatDoesNotAnswer_data()
    {
        QTest::addColumn<QString>("waitingFor");
        QTest::addColumn<bool>("cancels");
        for (const QString &waitingFor : {QStringLiteral("address"), QStringLiteral("head"), QStringLiteral("retry")}) {
            QTest::addRow("%s, paused", qPrintable(waitingFor)) << waitingFor << false;
            QTest::addRow("%s, canceled", qPrintable(waitingFor)) << waitingFor << true;
        }
    }
    // Each row parks the run in a different wait: for the resolver's answer, for the head from a
    // listener that stays silent, or for the delay after a refused connection. The stop is then
    // timed.
    void stopsDoNotWaitForWhatDoesNotAnswer()
    {
        QFETCH(QString, waitingFor);
        QFETCH(bool, cancels);
        const QString lateAddress = m_media.url(QStringLiteral("/late.mp4")).toString();
        KelvuTest::StalledListener silent;
        DownloadRequest request = m_fixture.request(1, {mediaPath(1)});
        if (waitingFor == u"address") {
            m_fixture.holdResolver({{1, lateAddress}});
        } else if (waitingFor == u"head") {
            if (!silent.start())
                QSKIP("the loopback accept queue could not be filled");
            // Far longer than the 10 s allowed for the stop below, so a stop that sat out the
            // timeout would fail; the same goes for the retry delay of 30 s.
            m_fixture.settings.transport.headTimeout = 60s;
            request.parts.first().url = silent.baseUrl().toString() + mediaPath(1);
        } else {
            m_fixture.settings.timings.retryDelay = 30s;
            request.parts.first().url = QStringLiteral("http://127.0.0.1:%1/v/1.mp4").arg(KelvuTest::refusedPort());
        }
        m_fixture.start();
        const QString taskId = KELVU_AWAIT(manager().enqueue(request));
        // The held resolver marks the first wait by its call count; the other two waits lie inside
        // a run that already shows as downloading.
        if (waitingFor == u"address")
            QVERIFY(KelvuTest::waitUntil([&] { return m_fixture.resolverCalls() == 1; }));
        else
            QVERIFY(m_fixture.waitForStatus(taskId, DownloadStatus::downloading));
        QTest::qWait(100); // well into the wait

        const DownloadStatus stopped = cancels ? DownloadStatus::canceled : DownloadStatus::paused;
        QElapsedTimer waited;
        waited.start();
        QCoro::Task<> stopping = cancels ? manager().cancel(taskId) : manager().pause(taskId);
        // Read before the stop is awaited: the new status must be set in the first stretch of the
        // coroutine, not after the run has ended.
        QCOMPARE(int(manager().getTasks().first().status), int(stopped));
        // Waits longer than the limit checked next, so a slow stop of up to 20 s is reported with
        // its measured time.
        KELVU_AWAIT(std::move(stopping), 20000);
        QCOMPARE_LT(waited.elapsed(), 10000);
        QVERIFY(m_fixture.waitForStatus(taskId, stopped));

        m_fixture.releaseResolver();
        // Nothing shows when the late reply has been taken; a change it made after this would only pass here.
        QTest::qWait(100);
        const DownloadTask after = manager().getTasks().first();
        QCOMPARE(int(after.status), int(stopped));
        // The address must still be the one from the request. Had the late answer been taken in,
        // it would be the resolver's /late.mp4.
        QCOMPARE(after.parts.first().sourceUrl, request.parts.first().url);
        QVERIFY(m_media.requests().isEmpty());
        const DownloadTask stored = *m_fixture.storedTask(taskId);
        QCOMPARE(int(stored.status), int(stopped));
        QCOMPARE(stored.parts.first().sourceUrl, request.parts.first().url);
    }

    // The id has the usual form but belongs to no task; every action must end normally and must
    // not create one.
    void actionsOnAnUnknownTaskDoNothing()
    {
        m_fixture.start();
        const QString unknown = QStringLiteral("v9_1080p");
        KELVU_AWAIT(manager().pause(unknown));
        KELVU_AWAIT(manager().resume(unknown));
        KELVU_AWAIT(manager().cancel(unknown));
        KELVU_AWAIT(manager().retry(unknown));
        KELVU_AWAIT(manager().remove(unknown));
        QVERIFY(manager().getTasks().isEmpty());
    }

    // Ends the manager in mid-transfer and starts a new one on the same folder.
    void restartMidDownloadResumesWithARange()
    {
        stallAfter(1, 300000);
        m_fixture.start();
        enqueue(1);
        QVERIFY(waitForBytesOnDisk(1, 300000));
        // Progress reaches the task file in steps, so this waits for a record of at least 262144
        // bytes. It may lie below the 300000 on disk, and the range at the end shows that the disk
        // decides.
        QVERIFY(KelvuTest::waitUntil([&] {
            const std::optional<DownloadTask> stored = m_fixture.storedTask(taskIdOf(1));
            return stored && stored->downloadedBytes >= 256 * 1024;
        }));
        m_fixture.stop();
        // The end came without a final record: the file still says downloading, and the next start
        // has to take such a task up again by itself.
        QCOMPARE(int(m_fixture.storedTask(taskIdOf(1))->status), int(DownloadStatus::downloading));

        m_fixture.start();
        verifyCompleted(1);
        QCOMPARE(rangesTo(1), (QList<QByteArray>{QByteArray(), "bytes=300000-"}));
    }

    // Covers new downloads under the default policy, which is Wi-Fi only. The refused one must not
    // stay behind as a waiting task, and the same request passes with force.
    void mobileNetworkRefusesUnlessForced()
    {
        m_fixture.connectivity.setKinds({Kind::mobile});
        m_fixture.start();
        const DownloadException error = KELVU_AWAIT_FAILURE(DownloadException, 
            manager().enqueue(m_fixture.request(1, {mediaPath(1)})));
        QCOMPARE(error.message(), QStringLiteral("当前为移动网络，请连接 Wi-Fi 或手动确认后继续下载"));
        QCOMPARE(int(error.kind()), int(DownloadErrorKind::network));
        QVERIFY(manager().getTasks().isEmpty());
        QVERIFY(!m_fixture.storedTask(taskIdOf(1)));

        enqueue(1, true);
        verifyCompleted(1);
    }

    // Under Wi-Fi only on a mobile network, a resume or retry that would leave the task waiting there is refused
    // as a new download is, and changes nothing; with force, the user's word, it runs. A VPN counts as mobile.
    void resumeAndRetryOnAMobileNetwork_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("retries");
        QTest::newRow("resume a paused task") << int(DownloadStatus::paused) << false;
        QTest::newRow("retry a paused task") << int(DownloadStatus::paused) << true;
        QTest::newRow("resume a failed task") << int(DownloadStatus::failed) << false;
        QTest::newRow("retry a failed task") << int(DownloadStatus::failed) << true;
        QTest::newRow("retry a canceled task") << int(DownloadStatus::canceled) << true;
    }
    // Writes the task straight into the task file, so that each status can be the starting point
    // without acting out the pause, failure or cancel that leads to it.
    void resumeAndRetryOnAMobileNetwork()
    {
        QFETCH(int, status);
        QFETCH(bool, retries);
        const QString root = m_fixture.root();
        const DownloadStorage storage([root] { return root; });
        DownloadTask stored;
        stored.taskId = taskIdOf(1);
        stored.videoId = 1;
        stored.quality = QStringLiteral("1080p");
        stored.status = DownloadStatus::Value(status);
        stored.createdAt = stored.updatedAt = QDateTime::currentDateTime();
        DownloadPartTask part;
        part.sourceUrl = m_media.url(mediaPath(1)).toString();
        part.filePath = storage.filePathFor(1, 1, stored.quality, part.sourceUrl);
        part.tempFilePath = storage.tempFilePathFor(1, 1, stored.quality, part.sourceUrl);
        // A failed task gets a part that is still pending; in the other rows the part shares the
        // status of its task.
        part.status = status == DownloadStatus::failed ? DownloadStatus(DownloadStatus::pending) : stored.status;
        stored.parts = {part};
        m_fixture.writeTaskFile({stored});
        m_fixture.connectivity.setKinds({Kind::vpn, Kind::wifi});
        m_fixture.start();
        // Picks the action of the row, so that both go through the same steps, first without force
        // and then with it.
        const auto goOn = [&](bool force) {
            return retries ? manager().retry(taskIdOf(1), force) : manager().resume(taskIdOf(1), force);
        };

        const DownloadException refused = KELVU_AWAIT_FAILURE(DownloadException, goOn(false));
        QCOMPARE(refused.message(), QStringLiteral("当前为移动网络，请连接 Wi-Fi 或手动确认后继续下载"));
        QCOMPARE(int(refused.kind()), int(DownloadErrorKind::network));
        // For what must not happen, with nothing later to mark its moment; a late act would only pass here.
        QTest::qWait(50);
        // A refusal that had already moved the task to pending would show here, in memory or in
        // the file.
        QCOMPARE(int(manager().getTasks().first().status), status);
        QCOMPARE(int(m_fixture.storedTask(taskIdOf(1))->status), status);
        QVERIFY(m_media.requests().isEmpty());

        KELVU_AWAIT(goOn(true));
        verifyCompleted(1);
    }

    void networkTurningMobile_data()
    {
        QTest::addColumn<QList<Kind>>("kinds");
        QTest::addColumn<bool>("wifiOnly");
        QTest::addColumn<bool>("pauses");
        QTest::newRow("mobile") << QList<Kind>{Kind::mobile} << true << true;
        QTest::newRow("a VPN counts as mobile") << QList<Kind>{Kind::vpn, Kind::wifi} << true << true;
        QTest::newRow("ethernet") << QList<Kind>{Kind::ethernet} << true << false;
        QTest::newRow("mobile without Wi-Fi only") << QList<Kind>{Kind::mobile} << false << false;
    }
    // Changes the network under a running download. The reply stalls, so the task cannot finish
    // before the change has taken effect.
    void networkTurningMobile()
    {
        QFETCH(QList<Kind>, kinds);
        QFETCH(bool, wifiOnly);
        QFETCH(bool, pauses);
        setPolicy(wifiOnly, 2);
        stallAfter(1, 300000);
        m_fixture.start();
        enqueue(1);
        QVERIFY(waitForBytesOnDisk(1, 300000));

        // report() announces the change to the running manager, where tests that need a network
        // from the beginning use setKinds() before start().
        m_fixture.connectivity.report(kinds);
        if (pauses) {
            QVERIFY(m_fixture.waitForStatus(taskIdOf(1), DownloadStatus::paused));
            // New downloads are refused on it too.
            const DownloadException error = KELVU_AWAIT_FAILURE(DownloadException, 
                manager().enqueue(m_fixture.request(2, {mediaPath(2)})));
            QCOMPARE(int(error.kind()), int(DownloadErrorKind::network));
        } else {
            // For what must not happen, with nothing later to mark its moment; a late act would only pass here.
            QTest::qWait(100);
            // Still downloading, on the same stalled connection: neither ethernet nor a mobile
            // network without the Wi-Fi rule may interrupt it.
            QCOMPARE(int(manager().getTasks().first().status), int(DownloadStatus::downloading));
        }
    }

    // Waiting tasks do not start on a mobile network under Wi-Fi only, and start once it is gone.
    void queuedTasksWaitForWifi()
    {
        // A limit of one keeps task 2 waiting while task 1 is stalled.
        setPolicy(true, 1);
        stallAfter(1, 300000);
        m_fixture.start();
        enqueue(1);
        enqueue(2);
        QVERIFY(waitForBytesOnDisk(1, 300000));

        m_fixture.connectivity.report({Kind::mobile});
        QVERIFY(m_fixture.waitForStatus(taskIdOf(1), DownloadStatus::paused));
        // For what must not happen, with nothing later to mark its moment; a late act would only pass here.
        QTest::qWait(100);
        // Pausing task 1 freed the only place, so it is the network and not the limit that holds
        // task 2 back. It stays pending instead of paused, which lets it start later without the
        // user.
        QVERIFY(m_media.requestsTo(mediaPath(2)).isEmpty());
        QCOMPARE(int(manager().findTask(QStringLiteral("1080p"), 2)->status), int(DownloadStatus::pending));
        QVERIFY(!m_fixture.wakeLock.enabled());

        m_fixture.connectivity.report({Kind::wifi});
        verifyCompleted(2);
        // The return of Wi-Fi starts what was waiting, but leaves alone what the change of network
        // had paused.
        QCOMPARE(int(manager().findTask(QStringLiteral("1080p"), 1)->status), int(DownloadStatus::paused));
    }

    void policyChangesOnAMobileNetwork()
    {
        // A task restored while on a mobile network waits, until Wi-Fi only is switched off.
        stallAfter(1, 300000);
        m_fixture.start();
        enqueue(1);
        QVERIFY(waitForBytesOnDisk(1, 300000));
        m_fixture.stop();
        m_fixture.connectivity.setKinds({Kind::mobile});
        m_fixture.start();
        // For what must not happen, with nothing later to mark its moment; a late act would only pass here.
        QTest::qWait(100);
        // The one request dates from before the restart; the restored task has not sent any yet.
        QCOMPARE(m_media.requestsTo(mediaPath(1)).size(), 1);

        // Turning the Wi-Fi rule off must start the waiting task at once, with no change of
        // network to prompt it.
        KELVU_AWAIT(manager().updatePolicy(DownloadPolicy{false, 2}));
        QVERIFY(m_media.waitForRequests(mediaPath(1), 2));
        stallAfter(2, 1000);
        enqueue(2);
        QVERIFY(m_media.waitForRequests(mediaPath(2), 1));

        // Switching it on again pauses what runs.
        KELVU_AWAIT(manager().updatePolicy(DownloadPolicy{true, 2}));
        QVERIFY(m_fixture.waitForStatus(taskIdOf(2), DownloadStatus::paused));
        // The second reply to task 1 does not stall, so it may be finished before the rule comes
        // back; both outcomes are right. Task 2 is stalled and must therefore end up paused.
        QVERIFY(KelvuTest::waitUntil([&] {
            const DownloadStatus status = manager().findTask(QStringLiteral("1080p"), 1)->status;
            return status == DownloadStatus::paused || status == DownloadStatus::completed;
        }));
        QCOMPARE(DownloadPreferences::load(m_fixture.preferences()), (DownloadPolicy{true, 2}));
    }

    // A failed check must not block downloads: the Wi-Fi rule is on by default, yet the task runs
    // without force.
    void unreadableNetworkCountsAsNotMobile()
    {
        m_fixture.connectivity.failChecks = true;
        m_fixture.start();
        enqueue(1);
        verifyCompleted(1);
    }

    void policyComesFromThePreferences_data()
    {
        QTest::addColumn<QVariant>("wifiOnly");
        QTest::addColumn<QVariant>("maxConcurrent");
        QTest::addColumn<bool>("expectedWifiOnly");
        QTest::addColumn<int>("expectedMax");
        QTest::newRow("nothing stored") << QVariant() << QVariant() << true << 2;
        QTest::newRow("stored values") << QVariant(false) << QVariant(4) << false << 4;
        // The limit is kept within 1 to 5: 9 becomes 5, while 0 and -3 become 1.
        QTest::newRow("too many") << QVariant(true) << QVariant(9) << true << 5;
        QTest::newRow("none") << QVariant(true) << QVariant(0) << true << 1;
        QTest::newRow("below none") << QVariant(true) << QVariant(-3) << true << 1;
        // A value of the wrong type counts as not stored. The text "3" is not read as a number, so
        // the limit is the default 2.
        QTest::newRow("values of other types") << QVariant(QStringLiteral("no")) << QVariant(QStringLiteral("3"))
                                               << true << 2;
    }
    void policyComesFromThePreferences()
    {
        QFETCH(QVariant, wifiOnly);
        QFETCH(QVariant, maxConcurrent);
        QFETCH(bool, expectedWifiOnly);
        QFETCH(int, expectedMax);
        PreferenceStore &store = m_fixture.preferences();
        // Each value is written in its own type, so the text rows really store text. An invalid
        // QVariant writes nothing and leaves the key absent.
        if (wifiOnly.typeId() == QMetaType::Bool)
            store.writeBool(DownloadPreferences::wifiOnlyKey, wifiOnly.toBool());
        else if (wifiOnly.isValid())
            store.writeString(DownloadPreferences::wifiOnlyKey, wifiOnly.toString());
        if (maxConcurrent.typeId() == QMetaType::Int)
            store.writeInt(DownloadPreferences::maxConcurrentKey, maxConcurrent.toInt());
        else if (maxConcurrent.isValid())
            store.writeString(DownloadPreferences::maxConcurrentKey, maxConcurrent.toString());

        m_fixture.create();
        // create() does not initialise, so the manager still has the default policy here; the
        // stored one arrives with initialize().
        QCOMPARE(manager().policy(), DownloadPolicy());
        KELVU_AWAIT(manager().initialize());
        QCOMPARE(manager().policy(), (DownloadPolicy{expectedWifiOnly, expectedMax}));
    }

    void probeAddsTheAnnouncedSizes_data()
    {
        QTest::addColumn<QStringList>("paths"); // "refused" names a closed port
        QTest::addColumn<qint64>("size");       // -1: none
        QTest::newRow("two parts") << QStringList{"/small/10", "/small/20"} << 30LL;
        // A part without a size is left out of the sum instead of spoiling it, so 10 and unknown
        // give 10. No result at all is expected when no part has a size.
        QTest::newRow("one part unknown") << QStringList{"/small/10", "/missing"} << 10LL;
        QTest::newRow("none announced") << QStringList{"/missing", "refused"} << -1LL;
        QTest::newRow("no length") << QStringList{"/unsized"} << -1LL;
    }
    void probeAddsTheAnnouncedSizes()
    {
        QFETCH(QStringList, paths);
        QFETCH(qint64, size);
        m_media.setFile(QStringLiteral("/small/10"), QByteArray(10, 'a'));
        m_media.setFile(QStringLiteral("/small/20"), QByteArray(20, 'b'));
        m_media.setFile(QStringLiteral("/unsized"), QByteArray(20, 'c'));
        m_media.setReply(QStringLiteral("/unsized"), MediaReply().withoutContentLength());
        // Every head comes at once here: a short wait would take a loaded machine's late head for none.
        m_fixture.settings.transport.headTimeout = 30s;
        m_fixture.start();
        DownloadRequest request = m_fixture.request(1, paths);
        // The closed port is known only at run time, so the table holds a marker, and the address
        // built from it is replaced here.
        for (DownloadPartSource &part : request.parts) {
            if (part.url.endsWith(u"refused"))
                part.url = QStringLiteral("http://127.0.0.1:%1/v.mp4").arg(KelvuTest::refusedPort());
        }
        const std::optional<qint64> probed = KELVU_AWAIT(manager().probeVideoSize(request));
        QCOMPARE(probed.value_or(-1), size);
        // The probe asks for each part as a whole, without a range, and must not leave a task
        // behind.
        for (const MediaRequest &sent : m_media.requests())
            QVERIFY(!sent.hasHeader("range"));
        QVERIFY(manager().getTasks().isEmpty());
    }
};

KELVU_TEST_MAIN(TestDownloadManager)
#include "tst_download_manager.moc"
