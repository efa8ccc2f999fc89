#include "core/common/json.h"
#include "core/download/download_repository.h"
#include "core/download/download_task.h"
#include "core/download/file_download_task_store.h"
#include "manager_fixture.h"
#include "support/await_task.h"
#include "support/media_server.h"
#include "support/test_main.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

namespace {

const QStringList paths{QStringLiteral("/k/1.mp4"), QStringLiteral("/k/2.mp4"), QStringLiteral("/k/3.mp4")};

// Bytes of a part on disk: its finished file, else its temporary one.
qint64 bytesOnDisk(const QString &root, int part)
{
    const QString stem = QStringLiteral("%1/1/p%2_1080p.mp4").arg(root).arg(part);
    if (QFileInfo::exists(stem))
        return QFileInfo(stem).size();
    return QFileInfo(stem + QStringLiteral(".part")).size();
}

} // namespace

// The manager in a child process, killed (SIGKILL) at exact points of its work and started again: every file
// ends as the server's bytes, and no part is fetched twice. The server counts the bytes it sends.
class TestDownloadKill : public QObject
{
    Q_OBJECT

private:
    MediaServer m_media;
    QList<QByteArray> m_files;

    struct Ended
    {
        QProcess::ExitStatus status = QProcess::CrashExit;
        int code = -1;
        QByteArray errors;
    };

    qint64 servedInAll() const
    {
        qint64 served = 0;
        for (const QString &path : paths)
            served += m_media.bytesServed(path);
        return served;
    }

    // With killAfterMs, the child is killed (SIGKILL) that long after its first body bytes were taken, as a
    // user or a power cut would, whatever it is doing at that moment.
    Ended runChild(const QString &folder, const QString &point, int killAfterMs = -1)
    {
        QStringList arguments{folder, point};
        for (const QString &path : paths)
            arguments.append(m_media.url(path).toString());
        QProcess child;
        child.start(QCoreApplication::applicationDirPath() + QStringLiteral("/download_kill_child"), arguments);
        if (killAfterMs >= 0) {
            const qint64 before = servedInAll();
            KelvuTest::waitUntil(
                [&] { return servedInAll() > before || child.state() == QProcess::NotRunning; }, 30000);
            QTimer::singleShot(killAfterMs, &child, [&child] { child.kill(); });
        }
        // The server lives in this process: its event loop must run while the child downloads.
        KelvuTest::waitUntil([&] { return child.state() == QProcess::NotRunning; }, 30000);
        if (child.state() != QProcess::NotRunning) {
            child.kill();
            child.waitForFinished();
        }
        // A connection the child left is closed, so that nothing more is counted for it.
        KelvuTest::waitUntil([this] { return m_media.openConnections() == 0; });
        return {child.exitStatus(), child.exitCode(), child.readAllStandardError()};
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_media.start());
        for (qsizetype i = 0; i < paths.size(); ++i)
            m_files.append(ManagerFixture::media(768 * 1024 + 1000 * i, quint32(20 + i)));
    }

    void init()
    {
        m_media.reset();
        for (qsizetype i = 0; i < paths.size(); ++i) {
            m_media.setFile(paths.at(i), m_files.at(i));
            // Slow enough that each part spans several writes of the task file.
            m_media.setReply(paths.at(i), MediaReply().dripping(32 * 1024, 4));
        }
    }

    void survivesAKill_data()
    {
        QTest::addColumn<QString>("point");
        QTest::newRow("mid-body") << QStringLiteral("mid-body:2");
        QTest::newRow("right after a part's rename") << QStringLiteral("after-rename:2");
        // The task file still shows the task as created: pending, 0 of 0 bytes, for the finished parts too.
        for (int part = 1; part <= 3; ++part)
            QTest::addRow("right after part %d's rename, none of it recorded", part)
                << QStringLiteral("unrecorded-rename:%1").arg(part);
        QTest::newRow("mid-write of the list") << QStringLiteral("mid-list-write:3");
    }
    void survivesAKill()
    {
#ifndef Q_OS_UNIX
        QSKIP("the child kills itself with SIGKILL");
#endif
        QFETCH(QString, point);
        QTemporaryDir folder;
        const QString root = folder.filePath(QStringLiteral("downloads"));
        const QString list = folder.filePath(QStringLiteral("support/kelvu_downloads.json"));

        const Ended killed = runChild(folder.path(), point);
        QVERIFY2(killed.status == QProcess::CrashExit, qPrintable(QStringLiteral("exit code %1: %2")
                                                                      .arg(killed.code)
                                                                      .arg(QString::fromUtf8(killed.errors))));
        QList<qint64> servedBefore;
        QList<qint64> keptBefore;
        for (qsizetype i = 0; i < paths.size(); ++i) {
            servedBefore.append(m_media.bytesServed(paths.at(i)));
            keptBefore.append(bytesOnDisk(root, int(i + 1)));
        }

        const Ended restarted = runChild(folder.path(), QStringLiteral("none"));
        QVERIFY2(restarted.status == QProcess::NormalExit && restarted.code == 0,
                 qPrintable(QStringLiteral("exit code %1: %2")
                                .arg(restarted.code)
                                .arg(QString::fromUtf8(restarted.errors))));

        const std::optional<Json> stored = JsonText::parse(ManagerFixture::readFile(list));
        QVERIFY(stored && stored->is_array() && stored->size() == 1);
        const DownloadTask task = DownloadTask::fromMap(stored->front());
        QCOMPARE(int(task.status), int(DownloadStatus::completed));
        for (qsizetype i = 0; i < paths.size(); ++i) {
            const DownloadPartTask &part = task.parts.at(i);
            QCOMPARE(int(part.status), int(DownloadStatus::completed));
            QCOMPARE(ManagerFixture::fileSha256(part.filePath), ManagerFixture::sha256(m_files.at(i)));
            QVERIFY(!QFileInfo::exists(part.tempFilePath));

            // The restart fetched exactly the bytes the disk lacked. What the kill cost is the bytes in flight,
            // which the server's and the kernel's buffers hold more of under load, so that is not bounded here.
            const qint64 size = m_files.at(i).size();
            const qint64 served = m_media.bytesServed(paths.at(i));
            QCOMPARE(served, servedBefore.at(i) + size - keptBefore.at(i));
        }
        // Killed past the half of part 2's body: that half was kept, not fetched again.
        if (point.startsWith(u"mid-body"))
            QVERIFY2(keptBefore.at(1) >= m_files.at(1).size() / 2,
                     qPrintable(QStringLiteral("%1 bytes kept of %2").arg(keptBefore.at(1)).arg(m_files.at(1).size())));
        QStringList beside = QDir(QFileInfo(list).absolutePath()).entryList(QDir::Files | QDir::Hidden);
        beside.removeAll(QStringLiteral("kelvu_downloads.json"));
        beside.removeAll(QStringLiteral("prefs.json"));
        QCOMPARE(beside, QStringList());
    }

    // Killed at moments of a seeded random series until the download is done: from here, as a user or a power
    // cut would, seconds after each run's bytes began to flow. Every restart asks each part from the bytes on
    // disk on, and a finished part not at all; what is fetched again, the bytes in flight at each kill, stays
    // under 2 % of the download. In flight is what the client's buffers and the kernel's hold: a few hundred
    // KB, and the client's whole read buffer (1 MiB) where it had just waited for the CPU or fell behind. So
    // the server sends no faster than a loaded machine's client takes, and runs last seconds: runs of about a
    // second at twice the pace, killed by a timer of the child's own (which fires first thing after such a
    // wait), reached 2.8 %.
    void survivesASeriesOfKills()
    {
#ifndef Q_OS_UNIX
        QSKIP("the child kills itself with SIGKILL");
#endif
        QList<QByteArray> files;
        qint64 total = 0;
        for (qsizetype i = 0; i < paths.size(); ++i) {
            files.append(ManagerFixture::media(40 * 1024 * 1024 + 777 * i, quint32(40 + i)));
            total += files.last().size();
            m_media.setFile(paths.at(i), files.last());
            m_media.setReply(paths.at(i), MediaReply().dripping(32 * 1024, 4));
        }
        QTemporaryDir folder;
        const QString root = folder.filePath(QStringLiteral("downloads"));
        QRandomGenerator series(20261216);
        int kills = 0;
        for (;;) {
            QList<qint64> kept;
            for (qsizetype i = 0; i < paths.size(); ++i)
                kept.append(bytesOnDisk(root, int(i + 1)));
            const qsizetype requestsBefore = m_media.requests().size();
            const int killAfterMs = kills < 8 ? 3000 + int(series.bounded(3000)) : -1;
            const Ended ended = runChild(folder.path(), QStringLiteral("until-killed"), killAfterMs);
            for (qsizetype r = requestsBefore; r < m_media.requests().size(); ++r) {
                const MediaRequest &request = m_media.requests().at(r);
                const qint64 onDisk = kept.at(paths.indexOf(request.path));
                QVERIFY2(onDisk < files.at(paths.indexOf(request.path)).size(),
                         qPrintable(request.path + QStringLiteral(" asked again once finished")));
                QCOMPARE(request.header("range"), onDisk > 0 ? "bytes=" + QByteArray::number(onDisk) + '-' : QByteArray());
            }
            if (ended.status == QProcess::NormalExit && ended.code == 0)
                break;
            QVERIFY2(ended.status == QProcess::CrashExit && killAfterMs >= 0,
                     qPrintable(QStringLiteral("exit code %1: %2").arg(ended.code).arg(QString::fromUtf8(ended.errors))));
            ++kills;
        }

        const std::optional<Json> stored = JsonText::parse(
            ManagerFixture::readFile(folder.filePath(QStringLiteral("support/kelvu_downloads.json"))));
        QVERIFY(stored && stored->is_array() && stored->size() == 1);
        const DownloadTask task = DownloadTask::fromMap(stored->front());
        QCOMPARE(int(task.status), int(DownloadStatus::completed));
        qint64 served = 0;
        for (qsizetype i = 0; i < paths.size(); ++i) {
            QCOMPARE(ManagerFixture::fileSha256(task.parts.at(i).filePath), ManagerFixture::sha256(files.at(i)));
            served += m_media.bytesServed(paths.at(i));
        }
        const qint64 again = served - total;
        qInfo("%d kills; %lld bytes fetched again of %lld (%.2f %%)", kills, again, total, 100.0 * again / total);
        QVERIFY(kills >= 1);
        QVERIFY2(again * 50 < total, qPrintable(QStringLiteral("%1 bytes fetched again").arg(again)));
    }

    // The client quits within moments of a pause or a delete, while the task file still waits for its window:
    // the next start reads the change.
    void aChangeRightBeforeQuittingIsKept_data()
    {
        QTest::addColumn<QString>("point");
        QTest::newRow("pause") << QStringLiteral("pause-then-quit");
        QTest::newRow("delete") << QStringLiteral("delete-then-quit");
    }
    void aChangeRightBeforeQuittingIsKept()
    {
        QFETCH(QString, point);
        QTemporaryDir folder;
        const QString list = folder.filePath(QStringLiteral("support/kelvu_downloads.json"));
        const Ended quit = runChild(folder.path(), point);
        QVERIFY2(quit.status == QProcess::NormalExit && quit.code == 0,
                 qPrintable(QStringLiteral("exit code %1: %2").arg(quit.code).arg(QString::fromUtf8(quit.errors))));

        const QString root = folder.filePath(QStringLiteral("downloads"));
        const bool deleted = point.startsWith(u"delete");
        if (deleted)
            QVERIFY(!QFileInfo::exists(root + QStringLiteral("/1")));

        // The next start.
        DownloadRepository next(DownloadStorage([root] { return root; }), std::make_unique<FileDownloadTaskStore>(list));
        KELVU_AWAIT(next.initialize());
        if (deleted) {
            QVERIFY(next.tasks().isEmpty());
            return;
        }
        QCOMPARE(next.tasks().size(), 1);
        QCOMPARE(int(next.tasks().first().status), int(DownloadStatus::paused));
    }
};

KELVU_TEST_MAIN(TestDownloadKill)
#include "tst_download_kill.moc"
