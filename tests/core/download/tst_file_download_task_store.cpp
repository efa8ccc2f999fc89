/*
 * Drives the file store of the download list against real temporary folders, checking what ends up
 * on disk, what stays in memory and what a fresh store loads. Tests seed files or change tasks
 * through the store, then read the file past it with onDisk() and readFile(). Failures come from
 * damaged fixtures, a folder in the file's place, a scripted writer handed in through the store's
 * factory argument, or a small volume that is full. A fixed clock makes the names of set-aside
 * lists predictable. Folder and path are renewed before each test, so no row sees another's files.
 */
#include "core/common/app_paths.h"
#include "core/download/download_exception.h"
#include "core/download/file_download_task_store.h"
#include "core/download/task_file_writer.h"
#include "support/await_task.h"
#include "support/small_volume.h"
#include "support/test_main.h"
#include "support/timer_bounds.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <atomic>

namespace {

// JSON fixtures are written with single quotes.
QByteArray quoted(const char *text)
{
    // Returns raw bytes rather than parsed JSON, so fixtures may also be cut off or malformed on
    // purpose.
    return QByteArray(text).replace('\'', '"');
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A file that is missing or cannot be opened reads as empty, just like an empty one; tests
    // that must tell these apart ask QFileInfo::exists() as well.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

DownloadTask makeTask(const QString &id, DownloadStatus status = DownloadStatus::pending)
{
    DownloadTask task;
    task.taskId = id;
    task.videoId = 1;
    task.status = status;
    task.createdAt = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::LocalTime);
    task.updatedAt = task.createdAt;
    return task;
}

QStringList idsOf(const QList<DownloadTask> &tasks)
{
    QStringList ids;
    for (const DownloadTask &task : tasks)
        ids.append(task.taskId);
    return ids;
}

// The tasks as the file holds them now.
QList<DownloadTask> onDisk(const QString &path)
{
    QList<DownloadTask> tasks;
    // Parses the file without going through a store, so the result does not depend on what a store
    // holds in memory. Unparsable content gives an empty list.
    const std::optional<Json> parsed = JsonText::parse(readFile(path));
    if (parsed && parsed->is_array()) {
        for (const Json &entry : *parsed)
            tasks.append(DownloadTask::fromMap(entry));
    }
    return tasks;
}

// The ways a full disk shows through a writer of the task file.
enum class FullDisk {
    no,
    shortWrite,    // takes what fits, then refuses the rest, like an unbuffered file
    bufferedWrite, // takes everything into its buffer, fails the flush, yet commits what reached the disk
                   // and reports success: QSaveFile of Qt 6.4
    lyingCommit,   // every step succeeds, but the file ends with only part of the bytes
    failingCommit, // the last step fails and leaves the file alone
};

// A writer over a volume with room for only a few bytes; with FullDisk::no, the real one.
class FullDiskWriter final : public TaskFileWriter
{
public:
    FullDiskWriter(QString filePath, FullDisk mode, qint64 room)
        : m_filePath(std::move(filePath)), m_mode(mode), m_room(room)
    {
    }

    static Factory over(const std::shared_ptr<std::atomic<FullDisk>> &mode, qint64 room)
    {
        // The mode is read each time a writer is made, not when the factory is, so a test can fill
        // or free the disk between two writes of one store. The shared pointer keeps the mode
        // alive for as long as the factory.
        return [mode, room](const QString &filePath) -> std::unique_ptr<TaskFileWriter> {
            if (*mode == FullDisk::no)
                return TaskFileWriter::saveFile(filePath);
            return std::make_unique<FullDiskWriter>(filePath, *mode, room);
        };
    }

    bool open() override { return true; }
    qint64 write(QByteArrayView bytes) override
    {
        // These three modes hide the lack of room at this point: everything is buffered and
        // reported as written, and only flush(), commit() or the finished file can show the
        // trouble.
        if (m_mode == FullDisk::bufferedWrite || m_mode == FullDisk::lyingCommit
            || m_mode == FullDisk::failingCommit) {
            m_buffered += bytes.toByteArray();
            return bytes.size();
        }
        // With room for 100 bytes, a write of 150 takes 100 and returns 100; a second write for
        // the other 50 finds no room and returns -1 with ResourceError.
        const qint64 fits = std::min<qint64>(bytes.size(), m_room - m_onDisk.size());
        if (fits <= 0)
            return refuse();
        m_onDisk += bytes.first(fits).toByteArray();
        return fits; // a short write sets no error
    }
    bool flush() override
    {
        // Only bufferedWrite runs out of room here: 150 buffered bytes with room for 100 leave 100
        // on disk, lose 50 and return false. The other modes move everything, so under lyingCommit
        // size() reports the full length although commit() will leave less in the file.
        const bool bounded = m_mode == FullDisk::bufferedWrite;
        const qint64 fits = bounded ? std::clamp<qint64>(m_room - m_onDisk.size(), 0, m_buffered.size())
                                    : m_buffered.size();
        const bool all = fits == m_buffered.size();
        m_onDisk += m_buffered.left(fits);
        // The buffer is emptied even on failure, so the flush inside commit() then has nothing
        // left to move and succeeds; only error() still tells of the loss.
        m_buffered.clear();
        if (!all)
            refuse();
        return all;
    }
    qint64 size() const override { return m_onDisk.size(); }
    bool commit() override
    {
        flush();
        // Returns before the list is touched, so the old file stays as it was. The other modes go
        // on to replace it and report success even when bytes were lost.
        if (m_mode == FullDisk::failingCommit) {
            refuse();
            return false;
        }
        // The temporary that took the list's place, whatever it holds.
        QSaveFile replacement(m_filePath);
        replacement.open(QIODevice::WriteOnly);
        // Under lyingCommit the bytes are cut to m_room only here, after size() and error() have
        // given no sign of trouble.
        replacement.write(m_mode == FullDisk::lyingCommit ? m_onDisk.left(m_room) : m_onDisk);
        replacement.commit();
        return true;
    }
    void cancel() override { m_onDisk.clear(); }
    QFileDevice::FileError error() const override { return m_error; }
    QString errorString() const override
    {
        return m_error == QFileDevice::NoError ? QStringLiteral("Unknown error")
                                               : QStringLiteral("No space left on device");
    }

private:
    // Records a full disk and returns -1, so write() can pass the result straight on. The error
    // stays for the life of the writer; nothing in the class resets it.
    qint64 refuse()
    {
        m_error = QFileDevice::ResourceError;
        return -1;
    }

    QString m_filePath;
    FullDisk m_mode;
    qint64 m_room;
    QByteArray m_buffered;
    QByteArray m_onDisk;
    QFileDevice::FileError m_error = QFileDevice::NoError;
};

} // namespace

// Lets FullDisk travel as a test data column; the macro has to stand at global scope, outside the
// unnamed namespace.
Q_DECLARE_METATYPE(FullDisk)

class TestFileDownloadTaskStore : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
    // Stands at 12:30:05.250 on 2026-03-01, which the store turns into the file name suffix
    // corrupt-20260301-123005-250.
    ManualClock m_clock{QDateTime(QDate(2026, 3, 1), QTime(12, 30, 5, 250), Qt::LocalTime).toMSecsSinceEpoch()};

    // Files next to the list: what a write may leave behind.
    QStringList besideTheList() const
    {
        QStringList names = QDir(QFileInfo(m_path).absolutePath()).entryList(QDir::Files | QDir::Hidden);
        names.removeAll(QFileInfo(m_path).fileName());
        return names;
    }

    QStringList setAside() const
    {
        return QDir(QFileInfo(m_path).absolutePath())
            .entryList({QStringLiteral("kelvu_downloads.json.corrupt-*")}, QDir::Files);
    }

private Q_SLOTS:
    // Qt Test runs this before every test function and every data row. The support folder is only
    // named here, not created, so a store has to make it for its first write.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_path = m_dir->filePath(QStringLiteral("support/kelvu_downloads.json"));
    }

    void defaultFileIsInTheSupportFolder()
    {
        QCOMPARE(FileDownloadTaskStore::defaultFilePath(),
                 QDir(AppPaths::supportDir()).filePath(QStringLiteral("kelvu_downloads.json")));
    }

    void missingFileStartsEmptyAndClean()
    {
        // A missing file is a normal first start, unlike an empty one, which counts as damage
        // further down. Loading must not create the file either.
        FileDownloadTaskStore store(m_path, m_clock);
        KELVU_AWAIT(store.init());
        QVERIFY(store.getAll().isEmpty());
        QVERIFY(store.loadedCleanly());
        QVERIFY(!QFileInfo::exists(m_path));
    }

    void laterDuplicatesReplaceInPlace()
    {
        // The second a takes over the place of the first, so the order stays a, b and does not
        // become b, a. Duplicates are not damage, hence the load still counts as clean.
        writeFile(m_path, quoted("[{'task_id':'a','title':'first'},{'task_id':'b'},{'task_id':'a','title':'second'}]"));
        FileDownloadTaskStore store(m_path, m_clock);
        KELVU_AWAIT(store.init());
        QCOMPARE(idsOf(store.getAll()), (QStringList{"a", "b"}));
        QCOMPARE(store.getAll().first().title, QStringLiteral("second"));
        QVERIFY(store.loadedCleanly());
    }

    void unreadableEntriesAreSkippedAndKept_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("not an object") << quoted("[{'task_id':'a'},5,{'task_id':'b'}]") << QStringList{"a", "b"};
        QTest::newRow("empty identifier") << quoted("[{'task_id':'a'},{'task_id':''},{'task_id':'b'}]")
                                          << QStringList{"a", "b"};
        QTest::newRow("mistyped number")
            << quoted("[{'task_id':'a'},{'task_id':'c','video_id':'abc'},{'task_id':'b'}]") << QStringList{"a", "b"};
        // Here the task itself stays and only its parts are lost, yet the load is not clean.
        QTest::newRow("damaged parts") << quoted("[{'task_id':'a','parts_json':'[{'}]") << QStringList{"a"};
    }
    void unreadableEntriesAreSkippedAndKept()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, ids);
        writeFile(m_path, file);
        FileDownloadTaskStore store(m_path, m_clock);
        KELVU_AWAIT(store.init());
        QCOMPARE(idsOf(store.getAll()), ids);
        QVERIFY(!store.loadedCleanly());

        // The whole list survives beside the file, also once the file is rewritten without the bad entry.
        KELVU_AWAIT(store.upsert(makeTask(QStringLiteral("new"))));
        QCOMPARE(setAside(), QStringList{QStringLiteral("kelvu_downloads.json.corrupt-20260301-123005-250")});
        // The copy is the file byte for byte, including the entry that could not be read; the
        // rewritten list holds only the readable tasks, with the new one at the end.
        QCOMPARE(readFile(QFileInfo(m_path).absolutePath() + u'/' + setAside().first()), file);
        QCOMPARE(idsOf(onDisk(m_path)), ids + QStringList{QStringLiteral("new")});
    }

    void damagedFileIsSetAsideNeverOverwritten_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("not JSON") << QByteArray("[{\"task_id\":\"a\"");
        // An empty file is damage, not an empty list, which would read "[]".
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("object instead of list") << quoted("{'task_id':'a'}");
        QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF[]");
    }
    void damagedFileIsSetAsideNeverOverwritten()
    {
        QFETCH(QByteArray, file);
        writeFile(m_path, file);
        FileDownloadTaskStore store(m_path, m_clock);
        KELVU_AWAIT(store.init());
        QVERIFY(store.getAll().isEmpty());
        QVERIFY(!store.loadedCleanly());
        QCOMPARE(setAside().size(), 1);

        KELVU_AWAIT(store.upsert(makeTask(QStringLiteral("new"))));
        QCOMPARE(readFile(QFileInfo(m_path).absolutePath() + u'/' + setAside().first()), file);
        QCOMPARE(idsOf(onDisk(m_path)), QStringList{QStringLiteral("new")});

        // A later run reads a sound file; what the list set aside may still name is there to be spared.
        FileDownloadTaskStore later(m_path, m_clock);
        KELVU_AWAIT(later.init());
        QCOMPARE(idsOf(later.getAll()), QStringList{QStringLiteral("new")});
        QVERIFY(later.loadedCleanly());
        QCOMPARE(later.setAsideLists(), QList<QByteArray>{file});
    }

    void interruptedWriteOfAnOlderVersionIsRecovered()
    {
        // That version deleted the list before renaming its complete ".tmp" over it.
        const QString temporary = m_path + QStringLiteral(".tmp");
        writeFile(temporary, quoted("[{'task_id':'a'},{'task_id':'b'}]"));
        FileDownloadTaskStore store(m_path, m_clock);
        KELVU_AWAIT(store.init());
        // The list itself is absent, so the .tmp file is taken in its place, and the load counts
        // as clean.
        QCOMPARE(idsOf(store.getAll()), (QStringList{"a", "b"}));
        QVERIFY(store.loadedCleanly());

        KELVU_AWAIT(store.upsert(makeTask(QStringLiteral("c"))));
        QCOMPARE(idsOf(onDisk(m_path)), (QStringList{"a", "b", "c"}));
        QVERIFY(!QFileInfo::exists(temporary));
    }

    void theListWinsOverALeftoverTemporaryFile()
    {
        writeFile(m_path, quoted("[{'task_id':'a'}]"));
        writeFile(m_path + QStringLiteral(".tmp"), quoted("[{'task_id':'a'},{'task_id':'half"));
        FileDownloadTaskStore store(m_path, m_clock);
        KELVU_AWAIT(store.init());
        // The cut .tmp beside a sound list has no say: it adds no task and does not make the load
        // unclean.
        QCOMPARE(idsOf(store.getAll()), QStringList{QStringLiteral("a")});
        QVERIFY(store.loadedCleanly());
    }

    void writesLandInTheOrderAsked()
    {
        FileDownloadTaskStore store(m_path, m_clock);
        KELVU_AWAIT(store.init());
        // Both writes are started before either is awaited, so they overlap; if the pending state
        // landed last, it would bring back an outdated status.
        QCoro::Task<> first = store.upsert(makeTask(QStringLiteral("a"), DownloadStatus::pending));
        QCoro::Task<> second = store.upsert(makeTask(QStringLiteral("a"), DownloadStatus::paused));
        KELVU_AWAIT(std::move(first));
        KELVU_AWAIT(std::move(second));
        QCOMPARE(int(onDisk(m_path).value(0).status), int(DownloadStatus::paused));

        std::vector<QCoro::Task<>> burst;
        // Forty changes of one task, again all started first; the last one, 40 bytes, must be what
        // the file holds, and the task must appear only once.
        for (int i = 1; i <= 40; ++i) {
            DownloadTask task = makeTask(QStringLiteral("b"));
            task.downloadedBytes = i;
            burst.push_back(store.upsert(task));
        }
        for (QCoro::Task<> &write : burst)
            KELVU_AWAIT(std::move(write));
        const QList<DownloadTask> stored = onDisk(m_path);
        QCOMPARE(idsOf(stored), (QStringList{"a", "b"}));
        QCOMPARE(stored.at(1).downloadedBytes, 40LL);
    }

    void atMostOneWritePerWindow()
    {
        using namespace std::chrono_literals;
        FileDownloadTaskStore store(m_path, m_clock, 200ms);
        KELVU_AWAIT(store.init());
        QElapsedTimer timer;
        timer.start();
        KELVU_AWAIT(store.upsert(makeTask(QStringLiteral("a"))));
        // The limit lies below the 200 ms window, so a first write that waited for the window
        // would fail.
        QVERIFY(timer.elapsed() < 150); // nothing written lately: at once
        QCOMPARE(store.writeCount(), 1);
        QCOMPARE(store.writtenBytes(), qint64(readFile(m_path).size()));

        // Progress and completions alike wait for the window and go together.
        std::vector<QCoro::Task<>> burst;
        // The hundredth change completes the task, and even that does not jump the queue: 100
        // calls end in a single second write that carries the last state.
        for (int i = 1; i <= 100; ++i) {
            DownloadTask task = makeTask(QStringLiteral("b"), i == 100 ? DownloadStatus::completed
                                                                       : DownloadStatus::downloading);
            task.downloadedBytes = i;
            burst.push_back(store.upsert(task));
        }
        for (QCoro::Task<> &write : burst)
            KELVU_AWAIT(std::move(write));
        // The wait for the window is a coarse sleep.
        QVERIFY2(timer.elapsed() >= KelvuTest::earliestFiringMs(200), qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(store.writeCount(), 2);
        QCOMPARE(int(onDisk(m_path).value(1).status), int(DownloadStatus::completed));

        // Nothing changes: nothing is written.
        // The product's own timer would have fired by now; a late firing would only pass here.
        QTest::qWait(250);
        QCOMPARE(store.writeCount(), 2);
        timer.restart();
        KELVU_AWAIT(store.upsert(makeTask(QStringLiteral("c"))));
        QVERIFY(timer.elapsed() < 150);
        QCOMPARE(store.writeCount(), 3);
        QCOMPARE(idsOf(onDisk(m_path)), (QStringList{"a", "b", "c"}));
    }

    void aWaitingWriteIsMadeBeforeTheStoreGoes()
    {
        using namespace std::chrono_literals;
        std::optional<QCoro::Task<>> first;
        std::optional<QCoro::Task<>> second;
        {
            // A window of ten seconds would keep the write for b waiting well past the end of the
            // block, so the store's destructor has to see that both tasks reach the file.
            FileDownloadTaskStore store(m_path, m_clock, 10s);
            KELVU_AWAIT(store.init());
            first.emplace(store.upsert(makeTask(QStringLiteral("a"))));
            second.emplace(store.upsert(makeTask(QStringLiteral("b"))));
        }
        QCOMPARE(idsOf(onDisk(m_path)), (QStringList{"a", "b"}));
        // The coroutines outlive the store and must still finish; one left suspended would keep
        // the test from ending normally.
        KELVU_AWAIT(std::move(*first));
        KELVU_AWAIT(std::move(*second));
    }

    void writesTheTaskMaps()
    {
        FileDownloadTaskStore store(m_path, m_clock);
        DownloadTask task = makeTask(QStringLiteral("v1_hd"));
        task.title = QStringLiteral("标题");
        // Changes work without a prior init(). After the removal the file must equal an array with
        // the map of v1_hd alone; it is compared as parsed JSON, so formatting does not matter.
        KELVU_AWAIT(store.upsert(task));
        KELVU_AWAIT(store.upsert(makeTask(QStringLiteral("v2_hd"))));
        KELVU_AWAIT(store.remove(QStringLiteral("v2_hd")));
        QCOMPARE(*JsonText::parse(readFile(m_path)), Json::array({task.toMap()}));
    }

    void failedWriteKeepsTheChangeForTheNextWrite()
    {
        FileDownloadTaskStore store(m_path, m_clock);
        KELVU_AWAIT(store.init());
        // A folder where the file should be makes every write fail.
        QVERIFY(QDir().mkpath(m_path));
        // The failure reaches the caller as DownloadFileError, yet the task stays in memory; once
        // the folder is gone, writing b carries a along.
        const DownloadFileError error =
            KELVU_AWAIT_FAILURE(DownloadFileError, store.upsert(makeTask(QStringLiteral("a"))));
        QVERIFY(error.message().startsWith(QStringLiteral("下载列表保存失败：")));
        QCOMPARE(idsOf(store.getAll()), QStringList{QStringLiteral("a")});

        QVERIFY(QDir(m_path).removeRecursively());
        KELVU_AWAIT(store.upsert(makeTask(QStringLiteral("b"))));
        QCOMPARE(idsOf(onDisk(m_path)), (QStringList{"a", "b"}));
    }

    void fullDiskKeepsThePreviousList_data()
    {
        QTest::addColumn<FullDisk>("mode");
        QTest::addColumn<bool>("listBefore");
        QTest::addColumn<QString>("error");
        const QString full = QStringLiteral("下载列表保存失败：磁盘空间不足");
        QTest::newRow("short write") << FullDisk::shortWrite << true << full;
        // Written through as Qt 6.4's QSaveFile does, this empties the list.
        QTest::newRow("buffered, the flush fails, the commit claims success")
            << FullDisk::bufferedWrite << true << full;
        QTest::newRow("commit claims success, part of the bytes in the file")
            << FullDisk::lyingCommit << true << QStringLiteral("下载列表保存失败：写入的内容不完整");
        // With no list before, there is nothing to restore: the cut file has to go away
        // altogether, or the next start would find a damaged list.
        QTest::newRow("the first list, part of the bytes in the file")
            << FullDisk::lyingCommit << false << QStringLiteral("下载列表保存失败：写入的内容不完整");
        QTest::newRow("commit fails") << FullDisk::failingCommit << true << full;
    }
    void fullDiskKeepsThePreviousList()
    {
        using namespace std::chrono_literals;
        QFETCH(FullDisk, mode);
        QFETCH(bool, listBefore);
        QFETCH(QString, error);
        // Starts with room, so the first list is written by the real writer before the mode
        // changes.
        auto disk = std::make_shared<std::atomic<FullDisk>>(FullDisk::no);
        // The window of 0 ms keeps writes from waiting. Room for 100 bytes is too little even for
        // one task, whose map keys alone take 121 characters.
        FileDownloadTaskStore store(m_path, m_clock, 0ms, FullDiskWriter::over(disk, 100));
        KELVU_AWAIT(store.init());
        if (listBefore)
            KELVU_AWAIT(store.upsert(makeTask(QStringLiteral("a"))));
        const QByteArray previous = readFile(m_path);

        *disk = mode;
        const DownloadFileError failure =
            KELVU_AWAIT_FAILURE(DownloadFileError, store.upsert(makeTask(QStringLiteral("b"))));
        QCOMPARE(failure.message(), error);
        // readFile() gives the same result for a missing and an empty file, so existence is
        // checked on its own.
        QCOMPARE(QFileInfo::exists(m_path), listBefore);
        QCOMPARE(readFile(m_path), previous);
        QCOMPARE(besideTheList(), QStringList());

        const QStringList before = listBefore ? QStringList{QStringLiteral("a")} : QStringList();
        {
            FileDownloadTaskStore later(m_path, m_clock);
            KELVU_AWAIT(later.init());
            QCOMPARE(idsOf(later.getAll()), before);
            QVERIFY(later.loadedCleanly());
        }

        // The change stays in memory and goes with the next write once there is room.
        *disk = FullDisk::no;
        KELVU_AWAIT(store.upsert(makeTask(QStringLiteral("c"))));
        QCOMPARE(idsOf(onDisk(m_path)), before + QStringList({QStringLiteral("b"), QStringLiteral("c")}));
        QCOMPARE(besideTheList(), QStringList());
    }

    // The real QSaveFile on a full volume, lists below and above its buffer.
    void fullVolumeKeepsThePreviousList_data()
    {
        QTest::addColumn<int>("titleLength");
        QTest::newRow("buffered whole") << 2000;
        QTest::newRow("beyond the buffer") << 20000;
    }
    void fullVolumeKeepsThePreviousList()
    {
        using namespace std::chrono_literals;
        QFETCH(int, titleLength);
        SmallVolume volume(512 * 1024);
        // Mounting may be refused where the test runs, and then it is skipped instead of failing.
        if (!volume.isMounted())
            QSKIP(qPrintable(QStringLiteral("no tmpfs may be mounted here: ") + volume.error()));
        // m_path moves to the small volume so that readFile(), onDisk() and besideTheList() look
        // there; init() sets it back for the next row.
        m_path = volume.path() + QStringLiteral("/support/kelvu_downloads.json");
        FileDownloadTaskStore store(m_path, m_clock, 0ms);
        KELVU_AWAIT(store.upsert(makeTask(QStringLiteral("a"))));
        const QByteArray previous = readFile(m_path);

        QVERIFY(volume.fill());
        DownloadTask large = makeTask(QStringLiteral("b"));
        // The character takes three bytes in UTF-8, so the rows make titles of 6000 and 60000
        // bytes.
        large.title = QString(titleLength, u'长');
        const DownloadFileError failure = KELVU_AWAIT_FAILURE(DownloadFileError, store.upsert(large));
        QCOMPARE(failure.message(), QStringLiteral("下载列表保存失败：磁盘空间不足"));
        QCOMPARE(readFile(m_path), previous);
        QCOMPARE(besideTheList(), QStringList());

        volume.unfill();
        KELVU_AWAIT(store.upsert(makeTask(QStringLiteral("c"))));
        QCOMPARE(idsOf(onDisk(m_path)), (QStringList{"a", "b", "c"}));
        QCOMPARE(onDisk(m_path).at(1).title, large.title);
    }

    void strayTemporariesAreRemovedAndNothingElse()
    {
        writeFile(m_path, quoted("[{'task_id':'a'}]"));
        const QString folder = QFileInfo(m_path).absolutePath() + u'/';
        // A stray is the list's name, a dot and exactly six Latin letters, the pattern of
        // QSaveFile's temporaries. The others each miss it: a set-aside list, a digit in sixth
        // place, a seventh letter, another base name, an unrelated file.
        const QStringList strays{QStringLiteral("kelvu_downloads.json.AbCdEf"),
                                 QStringLiteral("kelvu_downloads.json.qwerty")};
        const QStringList others{QStringLiteral("kelvu_downloads.json.corrupt-20260301-123005-250"),
                                 QStringLiteral("kelvu_downloads.json.AbCdE1"),
                                 QStringLiteral("kelvu_downloads.json.AbCdEfG"),
                                 QStringLiteral("prefs.json.AbCdEf"),
                                 QStringLiteral("notes.txt")};
        for (const QString &name : strays + others)
            writeFile(folder + name, "[]");
        // Fits the pattern by name but is a folder, so it must stay.
        QVERIFY(QDir().mkpath(folder + QStringLiteral("kelvu_downloads.json.FolDer")));

        FileDownloadTaskStore store(m_path, m_clock);
        KELVU_AWAIT(store.init());
        QCOMPARE(idsOf(store.getAll()), QStringList{QStringLiteral("a")});
        for (const QString &name : strays)
            QVERIFY2(!QFileInfo::exists(folder + name), qPrintable(name));
        for (const QString &name : others)
            QVERIFY2(QFileInfo::exists(folder + name), qPrintable(name));
        QVERIFY(QFileInfo(folder + QStringLiteral("kelvu_downloads.json.FolDer")).isDir());
    }

    void keptPreviousListAfterACutOffWrite_data()
    {
        QTest::addColumn<QByteArray>("list"); // "<none>": no file
        QTest::addColumn<QByteArray>("previous");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<bool>("setAside");
        const QByteArray a = quoted("[{'task_id':'a'}]");
        const QByteArray b = quoted("[{'task_id':'b'}]");
        const QByteArray cut = quoted("[{'task_id':'a'},{'tas");
        // A sound list wins over the copy kept beside it, and the copy goes.
        QTest::newRow("beside a sound list: removed") << a << b << QStringList{"a"} << false;
        // An empty or cut list is damaged, but with a sound copy to put back it is neither set
        // aside nor reported as unclean.
        QTest::newRow("beside an empty list: put back") << QByteArray() << b << QStringList{"b"} << false;
        QTest::newRow("beside a cut list: put back") << cut << b << QStringList{"b"} << false;
        QTest::newRow("beside no list: put back") << QByteArray("<none>") << b << QStringList{"b"} << false;
        QTest::newRow("both cut: the list is set aside as ever") << cut << cut << QStringList() << true;
    }
    void keptPreviousListAfterACutOffWrite()
    {
        QFETCH(QByteArray, list);
        QFETCH(QByteArray, previous);
        QFETCH(QStringList, ids);
        QFETCH(bool, setAside);
        if (list != "<none>")
            writeFile(m_path, list);
        writeFile(m_path + QStringLiteral(".previous"), previous);
        FileDownloadTaskStore store(m_path, m_clock);
        KELVU_AWAIT(store.init());
        QCOMPARE(idsOf(store.getAll()), ids);
        QCOMPARE(store.loadedCleanly(), !setAside);
        // The copy is gone in each case, whether it was put back, not needed or itself unusable.
        QVERIFY(!QFileInfo::exists(m_path + QStringLiteral(".previous")));
        // this-> is needed because the local setAside hides the method of that name.
        QCOMPARE(this->setAside().size(), setAside ? 1 : 0);
    }

    void changesBeforeInitKeepWhatWasStored()
    {
        writeFile(m_path, quoted("[{'task_id':'a'}]"));
        FileDownloadTaskStore store(m_path, m_clock);
        // upsert() has to load the file first; writing only what is in memory would replace the
        // list with b alone and lose a.
        KELVU_AWAIT(store.upsert(makeTask(QStringLiteral("b"))));
        QCOMPARE(idsOf(onDisk(m_path)), (QStringList{"a", "b"}));
    }
};

KELVU_TEST_MAIN(TestFileDownloadTaskStore)
#include "tst_file_download_task_store.moc"
