/*
 * Runs the download repository against real files in a temporary folder that is made anew for
 * every test and data row. A test usually lays out part files and a stored JSON list, lets
 * repository() build the object under test, awaits initialize(), makes its changes and then
 * compares three views: the tasks in memory, the list read back from disk and the signals sent.
 * The repository takes its time from a clock that the tests move by hand. Part files and list have
 * to be in place before initialize(), because loading compares the stored tasks with the disk and
 * writes the result back.
 */
#include "core/download/download_exception.h"
#include "core/download/download_repository.h"
#include "core/download/file_download_task_store.h"
#include "support/await_task.h"
#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// One part as a test lays it out on disk; -1 means no such file.
struct PartFixture
{
    // The record (status, downloaded, total) and the real sizes are independent, so a row can
    // describe a record that lags behind the disk: 300 recorded with 400 in tempBytes is a
    // download whose last progress was not saved.
    int status;
    qint64 downloaded;
    qint64 total;
    qint64 fileBytes;
    qint64 tempBytes;
};

// What a part must hold after loading. Rows give one entry per PartFixture in the same order, or
// an empty list when the whole task has to go.
struct PartExpectation
{
    int status;
    qint64 downloaded;
    qint64 total;
};

// Plain int copies of the enum values, because the table columns and the comparisons below work on
// int.
constexpr int P = DownloadStatus::pending;
constexpr int D = DownloadStatus::downloading;
constexpr int Pa = DownloadStatus::paused;
constexpr int C = DownloadStatus::completed;
constexpr int F = DownloadStatus::failed;
constexpr int X = DownloadStatus::canceled;
// Used in the restored column for a task that must vanish from memory and from disk. The tests
// rely on no status having this value.
constexpr int removed = -1;

// Only the length matters, so the content is filler; 0 makes an empty file, which is not the same
// as no file. A failed open marks the test as failed but returns from this helper alone, not from
// the test that called it.
void writeFile(const QString &path, qint64 bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(bytes, 'x'));
}

// Keeps the order of the tasks, so comparing two results checks the sorting as well as the
// membership.
QStringList idsOf(const QList<DownloadTask> &tasks)
{
    QStringList ids;
    for (const DownloadTask &task : tasks)
        ids.append(task.taskId);
    return ids;
}

DownloadPartSource source(int part, const QString &url = {})
{
    return {part, url.isEmpty() ? QStringLiteral("https://v.example/p%1.mp4").arg(part) : url};
}

} // namespace

// Lets the test columns carry these lists. The macro specialises a Qt template, which is why it
// stands outside the unnamed namespace.
Q_DECLARE_METATYPE(QList<PartFixture>)
Q_DECLARE_METATYPE(QList<PartExpectation>)

class TestDownloadRepository : public QObject
{
    Q_OBJECT

private:
    // Deletes its folder with everything in it when replaced or destroyed.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_root;
    // The list lies beside the documents folder, not below m_root, so a sweep of the downloads has
    // no reason to meet it.
    QString m_file;
    // Starts at a fixed moment and is not set back by init(), so tests compare with m_clock.now()
    // and not with a literal time. It is declared before m_repository and so outlives it, as
    // members are destroyed in reverse order.
    ManualClock m_clock{QDateTime(QDate(2026, 3, 1), QTime(10, 0), Qt::LocalTime).toMSecsSinceEpoch()};
    std::unique_ptr<DownloadRepository> m_repository;

    // A separate object over the same root as the one inside the repository. The lambda holds a
    // copy of the path, so the result stays valid if m_root changes later.
    DownloadStorage storage() const
    {
        return DownloadStorage([root = m_root] { return root; });
    }

    // Built on first use, so a test can write its files beforehand. Building does not replace the
    // load: each test still awaits initialize(). init() must have set m_root and m_file by then.
    DownloadRepository &repository()
    {
        if (!m_repository) {
            m_repository = std::make_unique<DownloadRepository>(
                storage(), std::make_unique<FileDownloadTaskStore>(m_file, m_clock), m_clock);
        }
        return *m_repository;
    }

    // A task of video 42 in 1080p whose parts lie where the layout puts them.
    DownloadTask storedTask(int status, const QList<PartFixture> &parts, const QString &quality = "1080p",
                            qint64 videoId = 42)
    {
        DownloadTask task;
        task.videoId = videoId;
        task.quality = quality;
        task.taskId = DownloadTask::buildTaskId(quality, videoId);
        // Title, label and error differ from what request() sends, so a test can tell whether a
        // stored value was kept, replaced or cleared.
        task.title = QStringLiteral("旧标题");
        task.qualityLabel = QStringLiteral("超清");
        task.status = DownloadStatus::Value(status);
        task.errorMessage = QStringLiteral("上次的错误");
        task.createdAt = QDateTime(QDate(2026, 2, 1), QTime(8, 0), Qt::LocalTime);
        // A month before the clock's start, so a task that the repository stamped anew is easy to
        // tell from one it left alone.
        task.updatedAt = task.createdAt;
        int number = 0;
        for (const PartFixture &fixture : parts) {
            DownloadPartTask part;
            part.part = ++number;
            part.sourceUrl = source(number).url;
            // Takes the path from the real layout, since a path outside it would be replaced on
            // loading. The call also creates the video's folder, even when no file is written
            // below.
            part.filePath = storage().filePathFor(videoId, number, quality, part.sourceUrl);
            part.tempFilePath = part.filePath + QStringLiteral(".part");
            part.downloadedBytes = fixture.downloaded;
            part.totalBytes = fixture.total;
            part.status = DownloadStatus::Value(fixture.status);
            part.errorMessage = QStringLiteral("分段错误");
            if (fixture.fileBytes >= 0)
                writeFile(part.filePath, fixture.fileBytes);
            if (fixture.tempBytes >= 0)
                writeFile(part.tempFilePath, fixture.tempBytes);
            // The task's sums follow the recorded counts, not the sizes on disk. Parts of 100/100,
            // 300/1000 and 0/1000 give a stored task of 400/2100, even if the second temporary
            // file already has 400 bytes.
            task.downloadedBytes += part.downloadedBytes;
            task.totalBytes += part.totalBytes;
            task.parts.append(part);
        }
        return task;
    }

    // Replaces the list with a JSON array of task maps, the form that onDisk() reads. The folder
    // is made here because the repository has not run yet at this point.
    void writeTaskFile(const QList<DownloadTask> &tasks)
    {
        Json maps = Json::array();
        for (const DownloadTask &task : tasks)
            maps.push_back(task.toMap());
        QDir().mkpath(QFileInfo(m_file).absolutePath());
        QFile file(m_file);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(JsonText::dumpUtf8(maps));
    }

    // Reads the list without the repository, so a test sees what was really written and not what
    // is in memory. A missing file, unreadable JSON and a list without tasks give the same empty
    // result.
    QList<DownloadTask> onDisk() const
    {
        QFile file(m_file);
        QList<DownloadTask> tasks;
        if (!file.open(QIODevice::ReadOnly))
            return tasks;
        const std::optional<Json> parsed = JsonText::parse(file.readAll());
        if (parsed && parsed->is_array()) {
            for (const Json &entry : *parsed)
                tasks.append(DownloadTask::fromMap(entry));
        }
        return tasks;
    }

    // Asks for the video of storedTask(), so with the default quality both mean the task
    // v42_1080p. Title and label are different on purpose: an existing task has to keep its own.
    DownloadRequest request(const QList<DownloadPartSource> &parts, const QString &quality = "1080p")
    {
        DownloadRequest request;
        request.videoId = 42;
        request.title = QStringLiteral("新标题");
        request.cover = QStringLiteral("https://cdn.example/c.jpg");
        request.quality = quality;
        request.qualityLabel = QStringLiteral("1080P 超清");
        request.parts = parts;
        return request;
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row. The old repository goes
    // first, so that it is gone before the folder it worked in is deleted. Neither
    // documents/downloads nor support is created here; the code under test has to cope with that.
    void init()
    {
        m_repository.reset();
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_root = m_dir->filePath(QStringLiteral("documents/downloads"));
        m_file = m_dir->filePath(QStringLiteral("support/kelvu_downloads.json"));
    }

    // Each row gives the stored status and parts, then the status and the parts expected after
    // loading. Completed, downloading and pending tasks are matched with the disk; paused, failed
    // and canceled ones that have parts come back as they were stored.
    void restoresTasksAgainstTheirFiles_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QList<PartFixture>>("parts");
        QTest::addColumn<int>("restored");
        QTest::addColumn<QList<PartExpectation>>("expected");
        QTest::newRow("completed with its files")
            << C << QList<PartFixture>{{C, 100, 100, 100, -1}, {C, 50, 50, 50, -1}} << C
            << QList<PartExpectation>{{C, 100, 100}, {C, 50, 50}};
        // The part whose file is gone starts again and loses its total too: 50/50 becomes 0/0. One
        // such part is enough to turn the whole task pending, while the intact part stays
        // completed.
        QTest::newRow("completed, one file missing")
            << C << QList<PartFixture>{{C, 100, 100, 100, -1}, {C, 50, 50, -1, -1}} << P
            << QList<PartExpectation>{{C, 100, 100}, {P, 0, 0}};
        // 99 bytes for a recorded 100 count as no finished file, so this part is reset just like a
        // missing one.
        QTest::newRow("completed, one file short")
            << C << QList<PartFixture>{{C, 100, 100, 99, -1}, {C, 50, 50, 50, -1}} << P
            << QList<PartExpectation>{{P, 0, 0}, {C, 50, 50}};
        // With no finished file left the task is dropped, not queued again. The 100 bytes under
        // the temporary name of part 1 do not save it.
        QTest::newRow("completed, every file missing")
            << C << QList<PartFixture>{{C, 100, 100, -1, 100}, {C, 50, 50, -1, -1}} << removed
            << QList<PartExpectation>{};
        // Nothing can be running right after a start, so downloading turns into pending. The count
        // comes from the temporary file: 300 were recorded, 400 are on disk, and the download goes
        // on from 400.
        QTest::newRow("downloading when the client stopped")
            << D << QList<PartFixture>{{C, 100, 100, 100, -1}, {D, 300, 1000, -1, 400}, {P, 0, 1000, -1, -1}} << P
            << QList<PartExpectation>{{C, 100, 100}, {P, 400, 1000}, {P, 0, 1000}};
        // A run cut off between moving a part to its name and the record that says so.
        QTest::newRow("moved, not recorded: completed, not fetched")
            << D << QList<PartFixture>{{C, 100, 100, 100, -1}, {D, 600, 1000, 1000, -1}, {P, 0, 1000, -1, -1}} << P
            << QList<PartExpectation>{{C, 100, 100}, {C, 1000, 1000}, {P, 0, 1000}};
        QTest::newRow("the last part moved, not recorded: the task is done")
            << D << QList<PartFixture>{{C, 100, 100, 100, -1}, {D, 600, 1000, 1000, -1}} << C
            << QList<PartExpectation>{{C, 100, 100}, {C, 1000, 1000}};
        // 999 of 1000 bytes under the final name is not the finished part, and it is no temporary
        // file to continue from either, so the count falls to 0. The total stays, unlike in the
        // rows for completed parts.
        QTest::newRow("finished file shorter than the total")
            << D << QList<PartFixture>{{D, 600, 1000, 999, -1}} << P << QList<PartExpectation>{{P, 0, 1000}};
        QTest::newRow("finished file longer than the total")
            << D << QList<PartFixture>{{D, 600, 1000, 1001, -1}} << P << QList<PartExpectation>{{P, 0, 1000}};
        // The final name has the right 1000 bytes, yet the temporary file wins: while one exists
        // the part counts as unfinished and goes on from its 400 bytes.
        QTest::newRow("finished and temporary file both there")
            << D << QList<PartFixture>{{D, 600, 1000, 1000, 400}} << P << QList<PartExpectation>{{P, 400, 1000}};
        // Killed after the move and before any write that knew the part's total.
        QTest::newRow("moved, total never recorded: completed, not fetched")
            << P << QList<PartFixture>{{P, 0, 0, 1000, -1}, {P, 0, 0, -1, 300}} << P
            << QList<PartExpectation>{{C, 1000, 1000}, {P, 300, 0}};
        // 900 bytes are recorded but no temporary file holds them, so the count goes back to 0 and
        // the known total is kept.
        QTest::newRow("pending with a stale count")
            << P << QList<PartFixture>{{P, 900, 1000, -1, -1}} << P << QList<PartExpectation>{{P, 0, 1000}};
        // The temporary file has 400 bytes and the record says 300; the record stays, as a paused
        // task is not recounted on loading.
        QTest::newRow("paused stays") << Pa << QList<PartFixture>{{Pa, 300, 1000, -1, 400}} << Pa
                                      << QList<PartExpectation>{{Pa, 300, 1000}};
        QTest::newRow("failed stays") << F << QList<PartFixture>{{P, 300, 1000, -1, 100}} << F
                                      << QList<PartExpectation>{{P, 300, 1000}};
        QTest::newRow("canceled stays") << X << QList<PartFixture>{{X, 300, 1000, -1, -1}} << X
                                        << QList<PartExpectation>{{X, 300, 1000}};
        // A task with no parts has nothing to fetch or show, so even the paused status does not
        // keep it.
        QTest::newRow("paused without parts") << Pa << QList<PartFixture>{} << removed << QList<PartExpectation>{};
    }
    void restoresTasksAgainstTheirFiles()
    {
        QFETCH(int, status);
        QFETCH(QList<PartFixture>, parts);
        QFETCH(int, restored);
        QFETCH(QList<PartExpectation>, expected);
        const DownloadTask stored = storedTask(status, parts);
        // A paused task of another video, stored second. It has to survive every row, which shows
        // that dropping or mending one task leaves the rest of the list alone.
        const DownloadTask neighbour = storedTask(Pa, {{Pa, 1, 10, -1, 1}}, QStringLiteral("720p"), 7);
        writeTaskFile({stored, neighbour});
        m_clock.advance(1000);

        KELVU_AWAIT(repository().initialize());
        const std::optional<DownloadTask> task = repository().task(stored.taskId);
        const QStringList ids = idsOf(repository().tasks());
        QCOMPARE(ids.last(), neighbour.taskId);
        // The removal must have reached the list on disk as well, or the task would return at the
        // next start. The checks below need a task, hence the early return.
        if (restored == removed) {
            QVERIFY(!task);
            QCOMPARE(idsOf(onDisk()), QStringList{neighbour.taskId});
            return;
        }
        QVERIFY(task);
        QCOMPARE(int(task->status), restored);
        QCOMPARE(task->parts.size(), expected.size());
        // The task's own sums have to be worked out again from the mended parts. In the row of the
        // stopped client, 400/2100 was stored and 500/2100 is expected.
        qint64 downloaded = 0;
        qint64 total = 0;
        for (qsizetype i = 0; i < expected.size(); ++i) {
            const DownloadPartTask &part = task->parts.at(i);
            QCOMPARE(int(part.status), expected.at(i).status);
            QCOMPARE(part.downloadedBytes, expected.at(i).downloaded);
            QCOMPARE(part.totalBytes, expected.at(i).total);
            downloaded += part.downloadedBytes;
            total += part.totalBytes;
        }
        QCOMPARE(task->downloadedBytes, downloaded);
        QCOMPARE(task->totalBytes, total);
        // A finished file that failed its check goes, or it would pass for the part once the total is forgotten.
        for (qsizetype i = 0; i < parts.size(); ++i) {
            // The 99-byte file shows why: its part now has total 0, and with an unknown total a
            // file under the final name is taken as complete. Rows with a removed task have
            // returned above, so expected is as long as parts here.
            if (parts.at(i).status == C && expected.at(i).status != C)
                QVERIFY(!QFileInfo::exists(task->parts.at(i).filePath));
        }

        // For the other statuses loading stamps a new time and clears the task's error, even where
        // no part changed, as in the row of the completed task with its files.
        const bool untouched = status == Pa || status == F || status == X;
        QCOMPARE(task->updatedAt, untouched ? stored.updatedAt : m_clock.now());
        QCOMPARE(task->errorMessage, untouched ? stored.errorMessage : QString());
        QCOMPARE(idsOf(onDisk()), ids);
        // Memory and disk must agree after loading, field by field as far as the task's operator==
        // compares.
        QVERIFY(onDisk().first() == *task);
    }

    // The list arrives at listeners in one signal, oldest task first, while tasks() gives the
    // newer one first here. Both tasks are paused, so loading leaves them as stored.
    void publishesTheRestoredListOnceSorted()
    {
        DownloadTask newer = storedTask(Pa, {{Pa, 0, 0, -1, -1}}, QStringLiteral("720p"));
        newer.createdAt = newer.createdAt.addDays(2);
        const DownloadTask older = storedTask(Pa, {{Pa, 0, 0, -1, -1}});
        writeTaskFile({newer, older});
        // The spies have to be attached before initialize(), or they would miss the signal it
        // sends.
        QSignalSpy published(&repository(), &DownloadRepository::tasksChanged);
        QSignalSpy notified(&repository(), &DownloadRepository::changed);

        KELVU_AWAIT(repository().initialize());
        QCOMPARE(idsOf(repository().tasks()), (QStringList{newer.taskId, older.taskId}));
        QCOMPARE(published.size(), 1);
        // Loading is no change made by a user of the repository, so the second signal stays
        // silent.
        QCOMPARE(notified.size(), 0);
        QCOMPARE(idsOf(published.first().first().value<QList<DownloadTask>>()),
                 (QStringList{older.taskId, newer.taskId}));
    }

    void sweepsOrphansOnlyAfterACleanLoad_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<bool>("orphanSurvives");
        QTest::newRow("clean list") << "clean" << false;
        // A sweep deletes part files that no task names. With a list that cannot be read in full,
        // files of lost tasks would look just like orphans, so nothing may be deleted then.
        QTest::newRow("damaged list") << "damaged" << true;
        QTest::newRow("list with an unreadable entry") << "bad entry" << true;
        QTest::newRow("no list") << "missing" << false;
        // Only what that list names stays: files of an earlier delete go.
        QTest::newRow("a list set aside earlier") << "set aside" << false;
    }
    void sweepsOrphansOnlyAfterACleanLoad()
    {
        QFETCH(QString, list);
        QFETCH(bool, orphanSurvives);
        // One part under its final name and one under its temporary name, so both ways of being
        // named by a task are covered.
        const DownloadTask kept = storedTask(C, {{C, 10, 10, 10, -1}, {P, 5, 10, -1, 5}});
        // Two files in the naming pattern that no task names: one in the folder of the kept task
        // but in another quality, one in the folder of a video without a task. The next two do not
        // fit the pattern and have to survive in every row.
        const QString orphan = m_root + QStringLiteral("/42/p1_720p.mp4.part");
        const QString finishedOrphan = m_root + QStringLiteral("/9/p1_hd.flv");
        const QString notes = m_root + QStringLiteral("/42/notes.txt");
        const QString loose = m_root + QStringLiteral("/p1_1080p.mp4");
        for (const QString &path : {orphan, finishedOrphan, notes, loose})
            writeFile(path, 3);

        if (list == u"clean" || list == u"bad entry")
            writeTaskFile({kept});
        if (list == u"bad entry") {
            QFile file(m_file);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QByteArray text = file.readAll();
            // Goes in right after the opening bracket, with a comma behind it. The text stays
            // valid JSON, but its first entry has a word where the video's number belongs.
            text.insert(1, "{\"task_id\":\"v9_hd\",\"video_id\":\"nine\"},");
            file.seek(0);
            // The new text is longer than the old one, so writing from the start leaves no old
            // bytes behind.
            file.write(text);
        }
        if (list == u"damaged") {
            writeTaskFile({kept});
            QFile file(m_file);
            QVERIFY(file.open(QIODevice::Append));
            // Brackets after the end of the array make the whole text unparsable, although the
            // task in it is complete.
            file.write("]]");
        }

        // No task in the current list names this file; in the set-aside row the damaged copy does,
        // and that alone has to protect it.
        const QString named = m_root + QStringLiteral("/8/p2_720p.mp4");
        if (list == u"set aside") {
            writeTaskFile({kept});
            writeFile(named, 3);
            // Cut off, its slashes escaped as a JSON writer may.
            QFile aside(m_file + QStringLiteral(".corrupt-20260301-120000-000"));
            QVERIFY(aside.open(QIODevice::WriteOnly));
            // The path sits in a JSON string inside another JSON string and the text just ends. It
            // cannot be parsed, so the name has to be found in the raw text.
            aside.write("[{\"parts_json\":\"[{\\\"file_path\\\":\\\"" + named.toUtf8().replace("/", "\\/"));
        }

        KELVU_AWAIT(repository().initialize());
        if (list == u"set aside")
            QVERIFY(QFileInfo::exists(named));
        QCOMPARE(QFileInfo::exists(orphan), orphanSurvives);
        QCOMPARE(QFileInfo::exists(finishedOrphan), orphanSurvives);
        // The folder of a video that no task has any more goes with its last file.
        QCOMPARE(QFileInfo::exists(QFileInfo(finishedOrphan).absolutePath()), orphanSurvives);
        QVERIFY(QFileInfo::exists(notes));
        QVERIFY(QFileInfo::exists(loose));
        // Without a list no task names the files of kept, so nothing is asked of them.
        if (list == u"missing")
            return;
        for (const DownloadPartTask &part : kept.parts)
            QVERIFY(QFileInfo::exists(part.filePath) || QFileInfo::exists(part.tempFilePath));
    }

    // Rows give the stored task, the part numbers asked for, the expected statuses and whether the
    // call may write and publish at all.
    void createsAndExtendsTasks_data()
    {
        QTest::addColumn<int>("status"); // -1: no task yet
        QTest::addColumn<QList<PartFixture>>("parts");
        QTest::addColumn<QList<int>>("requested");
        QTest::addColumn<int>("result");
        QTest::addColumn<QList<int>>("partStatuses");
        QTest::addColumn<bool>("written");
        // Part 2 is asked for twice and before part 1, yet the task gets two parts, in the order
        // of their numbers.
        QTest::newRow("new task") << -1 << QList<PartFixture>{} << QList<int>{2, 1, 2} << P << QList<int>{P, P}
                                  << true;
        // The finished part is not fetched again; the added one alone makes the task pending.
        QTest::newRow("finished task, new part")
            << C << QList<PartFixture>{{C, 10, 10, 10, -1}} << QList<int>{1, 2} << P << QList<int>{C, P} << true;
        // Asking again for known parts does not resume a paused task. Only failed and canceled
        // tasks are queued anew by the same request, as the last two rows show.
        QTest::newRow("paused task, nothing new")
            << Pa << QList<PartFixture>{{C, 10, 10, 10, -1}, {Pa, 3, 10, -1, 3}} << QList<int>{1, 2} << Pa
            << QList<int>{C, Pa} << false;
        QTest::newRow("finished task, nothing new")
            << C << QList<PartFixture>{{C, 10, 10, 10, -1}} << QList<int>{1} << C << QList<int>{C} << false;
        QTest::newRow("failed task again")
            << F << QList<PartFixture>{{C, 10, 10, 10, -1}, {P, 3, 10, -1, 3}} << QList<int>{1, 2} << P
            << QList<int>{C, P} << true;
        QTest::newRow("canceled task again")
            << X << QList<PartFixture>{{X, 3, 10, -1, -1}} << QList<int>{1} << P << QList<int>{P} << true;
    }
    void createsAndExtendsTasks()
    {
        QFETCH(int, status);
        QFETCH(QList<PartFixture>, parts);
        QFETCH(QList<int>, requested);
        QFETCH(int, result);
        QFETCH(QList<int>, partStatuses);
        QFETCH(bool, written);
        std::optional<DownloadTask> stored;
        if (status >= 0) {
            stored = storedTask(status, parts);
            writeTaskFile({*stored});
        }
        KELVU_AWAIT(repository().initialize());
        // Taken after loading, because loading may have stamped a new time on the task. It is
        // empty in the row without a stored task, but there written is true and it is not read.
        const std::optional<DownloadTask> before = repository().task(QStringLiteral("v42_1080p"));
        // A minute later, so that a write by createTask shows in updatedAt.
        m_clock.advance(60000);
        // Attached after initialize(), so the signal of the load is not counted.
        QSignalSpy published(&repository(), &DownloadRepository::tasksChanged);

        QList<DownloadPartSource> sources;
        for (int number : requested)
            sources.append(source(number));
        const DownloadTask task = KELVU_AWAIT(repository().createTask(request(sources)));

        QCOMPARE(task.taskId, QStringLiteral("v42_1080p"));
        QCOMPARE(int(task.status), result);
        QList<int> seen;
        qint64 downloaded = 0;
        for (const DownloadPartTask &part : task.parts) {
            seen.append(part.status);
            downloaded += part.downloadedBytes;
            QCOMPARE(QDir::fromNativeSeparators(part.filePath),
                     m_root + QStringLiteral("/42/p%1_1080p.mp4").arg(part.part));
            QCOMPARE(part.tempFilePath, part.filePath + QStringLiteral(".part"));
            // A task that is queued again must not show the old error on the parts still to fetch.
            if (part.status != DownloadStatus::completed && written)
                QVERIFY(part.errorMessage.isEmpty());
        }
        QCOMPARE(seen, partStatuses);
        QCOMPARE(task.downloadedBytes, downloaded);
        // The last part's number equals the count, which catches a duplicate: for 2, 1, 2 a third
        // entry would give 2 against 3.
        QCOMPARE(task.parts.last().part, int(task.parts.size()));
        QCOMPARE(published.size(), written ? 1 : 0);
        QVERIFY(*repository().task(task.taskId) == task);
        QCOMPARE(task.updatedAt, written ? m_clock.now() : before->updatedAt);
        // An existing task keeps its title, label and creation time; those in the request count
        // for a new task alone.
        if (stored) {
            QCOMPARE(task.title, stored->title);
            QCOMPARE(task.createdAt, stored->createdAt);
            QCOMPARE(task.qualityLabel, stored->qualityLabel);
        } else {
            QCOMPARE(task.title, QStringLiteral("新标题"));
            QCOMPARE(task.createdAt, m_clock.now());
            QVERIFY(QFileInfo(m_root + QStringLiteral("/42")).isDir());
        }
        // value(0) gives a default task for an empty list, so a missing write fails the comparison
        // and does not crash the test.
        QVERIFY(onDisk().value(0) == task);
    }

    // A QCoro task starts when it is called, so all three changes are under way before the first
    // is awaited. None may overwrite another with an older copy of the task.
    void changesInQuickSuccessionAllStay()
    {
        KELVU_AWAIT(repository().initialize());
        const DownloadTask task =
            KELVU_AWAIT(repository().createTask(request({source(1), source(2)})));
        QSignalSpy published(&repository(), &DownloadRepository::tasksChanged);

        QCoro::Task<> first = repository().updatePartProgress(task.taskId, 1, 300, 1000, 5.5);
        QCoro::Task<> second = repository().updatePartProgress(task.taskId, 2, 20, 200, 7.5);
        QCoro::Task<> third = repository().setPartStatus(task.taskId, 2);
        KELVU_AWAIT(std::move(first));
        KELVU_AWAIT(std::move(second));
        KELVU_AWAIT(std::move(third));

        const DownloadTask current = *repository().task(task.taskId);
        QCOMPARE(current.parts.at(0).downloadedBytes, 300LL);
        QCOMPARE(current.parts.at(1).downloadedBytes, 20LL);
        QCOMPARE(int(current.parts.at(1).status), D);
        QCOMPARE(current.downloadedBytes, 320LL);
        QCOMPARE(current.totalBytes, 1200LL);
        // The speed is the one reported last, not the sum of 5.5 and 7.5; the byte counts, in
        // contrast, are added up over the parts: 300 + 20 and 1000 + 200.
        QCOMPARE(current.speedBytesPerSecond, 7.5);
        // One signal per change; they are not merged.
        QCOMPARE(published.size(), 3);
        QVERIFY(onDisk().first().parts == current.parts);

        KELVU_AWAIT(repository().setTaskStatus(task.taskId, DownloadStatus::failed, QStringLiteral("断了")));
        QCOMPARE(repository().task(task.taskId)->errorMessage, QStringLiteral("断了"));
        QCOMPARE(onDisk().first().errorMessage, QStringLiteral("断了"));
    }

    void completingPartsMovesFilesAndFinishesTheTask()
    {
        KELVU_AWAIT(repository().initialize());
        const DownloadTask task = KELVU_AWAIT(repository().createTask(request({source(1), source(2)})));
        writeFile(task.parts.at(0).tempFilePath, 100);
        writeFile(task.parts.at(1).tempFilePath, 60);
        KELVU_AWAIT(repository().setTaskStatus(task.taskId, DownloadStatus::downloading));
        // The server gave no length, which is passed as -1. Part 2 gets no progress report at all,
        // so its 60 bytes can later come only from the file.
        KELVU_AWAIT(repository().updatePartProgress(task.taskId, 1, 100, -1, 9));

        const std::optional<DownloadTask> halfway = KELVU_AWAIT(repository().completePart(task.taskId, 1));
        QVERIFY(halfway);
        // One open part keeps the task downloading. The speed still drops to 0, as it belonged to
        // the part that just ended.
        QCOMPARE(int(halfway->status), D);
        QCOMPARE(int(halfway->parts.at(0).status), C);
        QCOMPARE(halfway->speedBytesPerSecond, 0.0);
        QVERIFY(QFileInfo::exists(task.parts.at(0).filePath));
        QVERIFY(!QFileInfo::exists(task.parts.at(0).tempFilePath));

        // The last open part completes the task. The totals now come from the real files: 100 + 60
        // = 160, though neither length was ever reported.
        const std::optional<DownloadTask> done = KELVU_AWAIT(repository().completePart(task.taskId, 2));
        QCOMPARE(int(done->status), C);
        QCOMPARE(done->parts.at(0).totalBytes, 100LL);
        QCOMPARE(done->parts.at(1).downloadedBytes, 60LL);
        QCOMPARE(done->totalBytes, 160LL);
        // The quality is compared without regard to case: 1080P finds the task stored as 1080p.
        QCOMPARE(repository().localFileFor(2, QStringLiteral("1080P"), 42), task.parts.at(1).filePath);
        QVERIFY(onDisk().first() == *done);
    }

    void completingWithoutTemporaryFileFails()
    {
        KELVU_AWAIT(repository().initialize());
        const DownloadTask task = KELVU_AWAIT(repository().createTask(request({source(1)})));
        // Neither the temporary nor the finished file exists, so there is nothing to move. The
        // part must keep its status, or the task would claim a file that is not there.
        const DownloadFileError error =
            KELVU_AWAIT_FAILURE(DownloadFileError, repository().completePart(task.taskId, 1));
        QCOMPARE(error.message(), QStringLiteral("临时文件不存在，无法完成下载"));
        QCOMPARE(int(repository().task(task.taskId)->parts.first().status), P);
    }

    // A download that is still ending can report after its task was deleted. Each such call has to
    // return quietly, without creating the task, writing it to disk or leaving a file.
    void lateRecordsNeverBringADeletedTaskBack()
    {
        KELVU_AWAIT(repository().initialize());
        const DownloadTask task = KELVU_AWAIT(repository().createTask(request({source(1)})));
        writeFile(task.parts.first().tempFilePath, 10);
        KELVU_AWAIT(repository().deleteTask(task.taskId));
        QVERIFY(!QFileInfo::exists(task.parts.first().tempFilePath));

        // The temporary file is gone too, but the answer is an empty result and not the file error
        // of the test above, because there is no task any more.
        QCOMPARE(KELVU_AWAIT(repository().completePart(task.taskId, 1)), std::nullopt);
        KELVU_AWAIT(repository().updatePartProgress(task.taskId, 1, 10, 10));
        KELVU_AWAIT(repository().setPartStatus(task.taskId, 1));
        KELVU_AWAIT(repository().setTaskStatus(task.taskId, DownloadStatus::paused));
        KELVU_AWAIT(repository().updateParts(task.taskId, task.parts));
        QVERIFY(!KELVU_AWAIT(repository().updatePartSources(task.taskId, {source(1, "https://new/1.mp4")})));
        QVERIFY(!repository().task(task.taskId));
        QVERIFY(onDisk().isEmpty());
        QVERIFY(!QFileInfo::exists(task.parts.first().filePath));
    }

    // The changed column is the result of the call: true if at least one part got a different
    // address.
    void takesNewPartAddresses_data()
    {
        QTest::addColumn<QList<DownloadPartSource>>("sources");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QStringList>("urls");
        const QString one = QStringLiteral("https://v.example/p1.mp4");
        const QString two = QStringLiteral("https://v.example/p2.mp4");
        QTest::newRow("none") << QList<DownloadPartSource>{} << false << QStringList{one, two};
        QTest::newRow("same addresses") << QList<DownloadPartSource>{source(1), source(2)} << false
                                        << QStringList{one, two};
        QTest::newRow("empty address kept") << QList<DownloadPartSource>{{1, QString()}, {2, "https://n/2.mp4"}}
                                            << true << QStringList{one, "https://n/2.mp4"};
        QTest::newRow("later source wins")
            << QList<DownloadPartSource>{{1, "https://n/a.mp4"}, {1, "https://n/b.mp4"}} << true
            << QStringList{"https://n/b.mp4", two};
        // The last source for a part decides, and an empty one means no change. The first address
        // is therefore not used as a fallback: part 1 keeps its old one.
        QTest::newRow("later empty source keeps the address")
            << QList<DownloadPartSource>{{1, "https://n/a.mp4"}, {1, QString()}} << false << QStringList{one, two};
        // New addresses are for known parts; a source for part 5 does not add a part.
        QTest::newRow("unknown part") << QList<DownloadPartSource>{{5, "https://n/5.mp4"}} << false
                                      << QStringList{one, two};
    }
    void takesNewPartAddresses()
    {
        QFETCH(QList<DownloadPartSource>, sources);
        QFETCH(bool, changed);
        QFETCH(QStringList, urls);
        KELVU_AWAIT(repository().initialize());
        const DownloadTask task = KELVU_AWAIT(repository().createTask(request({source(1), source(2)})));
        QCOMPARE(KELVU_AWAIT(repository().updatePartSources(task.taskId, sources)), changed);
        const DownloadTask current = *repository().task(task.taskId);
        QCOMPARE((QStringList{current.parts.at(0).sourceUrl, current.parts.at(1).sourceUrl}), urls);
        // The file names stay those of the first address.
        QCOMPARE(current.parts.at(0).filePath, task.parts.at(0).filePath);
    }

    void deletingOneQualityKeepsTheOther()
    {
        KELVU_AWAIT(repository().initialize());
        const DownloadTask low = KELVU_AWAIT(repository().createTask(request({source(1)}, "720p")));
        const DownloadTask high = KELVU_AWAIT(repository().createTask(request({source(1)}, "1080p")));
        writeFile(low.parts.first().tempFilePath, 5);
        // Both qualities share the folder of video 42, so deleting the low one must not clear the
        // whole folder.
        writeFile(high.parts.first().filePath, 5);
        QSignalSpy published(&repository(), &DownloadRepository::tasksChanged);

        KELVU_AWAIT(repository().deleteTask(low.taskId));
        QVERIFY(!QFileInfo::exists(low.parts.first().tempFilePath));
        QVERIFY(QFileInfo::exists(high.parts.first().filePath));
        QCOMPARE(idsOf(repository().tasks()), QStringList{high.taskId});
        QCOMPARE(idsOf(onDisk()), QStringList{high.taskId});
        QCOMPARE(published.size(), 1);

        KELVU_AWAIT(repository().deleteTask(QStringLiteral("v1_none")));
        // Deleting an id that no task has is no error and still publishes the list once more.
        QCOMPARE(published.size(), 2);
    }

    // A part can be played as soon as its own file is ready, whatever the task's status. Part 2
    // has just a temporary file, and part 3 is recorded as completed but has no file, so neither
    // is offered.
    void findsFinishedFilesOfUnfinishedTasks()
    {
        writeTaskFile({storedTask(Pa, {{C, 10, 10, 10, -1}, {Pa, 3, 10, -1, 3}, {C, 10, 10, -1, -1}})});
        KELVU_AWAIT(repository().initialize());
        const QString quality = QStringLiteral("1080p");
        QCOMPARE(repository().localFileFor(1, quality, 42), repository().tasks().first().parts.at(0).filePath);
        QCOMPARE(repository().localFileFor(2, quality, 42), std::nullopt);
        QCOMPARE(repository().localFileFor(3, quality, 42), std::nullopt);
        QCOMPARE(repository().localFileFor(1, QStringLiteral("720p"), 42), std::nullopt);
        QCOMPARE(repository().findTask(QStringLiteral("1080P"), 42)->taskId, QStringLiteral("v42_1080p"));
    }

    void failedWriteKeepsMemoryAndPublishesNothing()
    {
        KELVU_AWAIT(repository().initialize());
        const DownloadTask task = KELVU_AWAIT(repository().createTask(request({source(1)})));
        QVERIFY(QFile::remove(m_file));
        // A folder in the place of the list makes every write of it fail, without any need to
        // change permissions.
        QVERIFY(QDir().mkpath(m_file));
        QSignalSpy published(&repository(), &DownloadRepository::tasksChanged);
        QSignalSpy notified(&repository(), &DownloadRepository::changed);

        KELVU_AWAIT_FAILURE(DownloadFileError, 
            repository().setTaskStatus(task.taskId, DownloadStatus::paused));
        // The status stays in memory although the call failed. Listeners hear nothing, since what
        // they would be told was not saved.
        QCOMPARE(int(repository().task(task.taskId)->status), Pa);
        QCOMPARE(published.size(), 0);
        QCOMPARE(notified.size(), 0);

        QVERIFY(QDir(m_file).removeRecursively());
        // This call changes a part, yet the paused status from the failed write reaches the disk
        // with it, because each write saves the task as it stands in memory.
        KELVU_AWAIT(repository().setPartStatus(task.taskId, 1));
        QCOMPARE(int(onDisk().first().status), Pa);
    }

    void storedPathsNeverLeadOutOfTheDownloads()
    {
        const QString outside = m_dir->filePath(QStringLiteral("documents/thesis.mp4"));
        writeFile(outside, 10);
        writeFile(outside + QStringLiteral(".part"), 10);
        DownloadTask task = storedTask(Pa, {{Pa, 0, 10, -1, -1}});
        // A list can be edited or come from elsewhere, and deleting a task deletes the files it
        // names. Stored paths are therefore replaced on loading by those of the layout, so the
        // delete below cannot reach these two files.
        task.parts[0].filePath = outside;
        task.parts[0].tempFilePath = outside + QStringLiteral(".part");
        writeTaskFile({task});

        KELVU_AWAIT(repository().initialize());
        const DownloadPartTask part = repository().tasks().first().parts.first();
        QCOMPARE(QDir::fromNativeSeparators(part.filePath), m_root + QStringLiteral("/42/p1_1080p.mp4"));
        KELVU_AWAIT(repository().deleteTask(task.taskId));
        QVERIFY(QFileInfo::exists(outside));
        QVERIFY(QFileInfo::exists(outside + QStringLiteral(".part")));
    }
};

// The class has Q_OBJECT in a .cpp file, so its .moc is included below the class.
KELVU_TEST_MAIN(TestDownloadRepository)
#include "tst_download_repository.moc"
