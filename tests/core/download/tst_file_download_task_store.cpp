#include "core/common/app_paths.h"
#include "core/download/download_exception.h"
#include "core/download/file_download_task_store.h"
#include "support/await_task.h"
#include "support/test_main.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

namespace {

// JSON fixtures are written with single quotes.
QByteArray quoted(const char *text)
{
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
    const std::optional<Json> parsed = JsonText::parse(readFile(path));
    if (parsed && parsed->is_array()) {
        for (const Json &entry : *parsed)
            tasks.append(DownloadTask::fromMap(entry));
    }
    return tasks;
}

} // namespace

class TestFileDownloadTaskStore : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
    ManualClock m_clock{QDateTime(QDate(2026, 3, 1), QTime(12, 30, 5, 250), Qt::LocalTime).toMSecsSinceEpoch()};

    QStringList setAside() const
    {
        return QDir(QFileInfo(m_path).absolutePath())
            .entryList({QStringLiteral("kelvu_downloads.json.corrupt-*")}, QDir::Files);
    }

private Q_SLOTS:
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
        FileDownloadTaskStore store(m_path, m_clock);
        KelvuTest::await(store.init());
        QVERIFY(store.getAll().isEmpty());
        QVERIFY(store.loadedCleanly());
        QVERIFY(!QFileInfo::exists(m_path));
    }

    void laterDuplicatesReplaceInPlace()
    {
        writeFile(m_path, quoted("[{'task_id':'a','title':'first'},{'task_id':'b'},{'task_id':'a','title':'second'}]"));
        FileDownloadTaskStore store(m_path, m_clock);
        KelvuTest::await(store.init());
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
        QTest::newRow("damaged parts") << quoted("[{'task_id':'a','parts_json':'[{'}]") << QStringList{"a"};
    }
    void unreadableEntriesAreSkippedAndKept()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, ids);
        writeFile(m_path, file);
        FileDownloadTaskStore store(m_path, m_clock);
        KelvuTest::await(store.init());
        QCOMPARE(idsOf(store.getAll()), ids);
        QVERIFY(!store.loadedCleanly());

        // The whole list survives beside the file, also once the file is rewritten without the bad entry.
        KelvuTest::await(store.upsert(makeTask(QStringLiteral("new"))));
        QCOMPARE(setAside(), QStringList{QStringLiteral("kelvu_downloads.json.corrupt-20260301-123005-250")});
        QCOMPARE(readFile(QFileInfo(m_path).absolutePath() + u'/' + setAside().first()), file);
        QCOMPARE(idsOf(onDisk(m_path)), ids + QStringList{QStringLiteral("new")});
    }

    void damagedFileIsSetAsideNeverOverwritten_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("not JSON") << QByteArray("[{\"task_id\":\"a\"");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("object instead of list") << quoted("{'task_id':'a'}");
        QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF[]");
    }
    void damagedFileIsSetAsideNeverOverwritten()
    {
        QFETCH(QByteArray, file);
        writeFile(m_path, file);
        FileDownloadTaskStore store(m_path, m_clock);
        KelvuTest::await(store.init());
        QVERIFY(store.getAll().isEmpty());
        QVERIFY(!store.loadedCleanly());
        QCOMPARE(setAside().size(), 1);

        KelvuTest::await(store.upsert(makeTask(QStringLiteral("new"))));
        QCOMPARE(readFile(QFileInfo(m_path).absolutePath() + u'/' + setAside().first()), file);
        QCOMPARE(idsOf(onDisk(m_path)), QStringList{QStringLiteral("new")});

        // A later run reads a sound file, but the list set aside may still name files: never clean.
        FileDownloadTaskStore later(m_path, m_clock);
        KelvuTest::await(later.init());
        QCOMPARE(idsOf(later.getAll()), QStringList{QStringLiteral("new")});
        QVERIFY(!later.loadedCleanly());
    }

    void interruptedWriteOfAnOlderVersionIsRecovered()
    {
        // That version deleted the list before renaming its complete ".tmp" over it.
        const QString temporary = m_path + QStringLiteral(".tmp");
        writeFile(temporary, quoted("[{'task_id':'a'},{'task_id':'b'}]"));
        FileDownloadTaskStore store(m_path, m_clock);
        KelvuTest::await(store.init());
        QCOMPARE(idsOf(store.getAll()), (QStringList{"a", "b"}));
        QVERIFY(store.loadedCleanly());

        KelvuTest::await(store.upsert(makeTask(QStringLiteral("c"))));
        QCOMPARE(idsOf(onDisk(m_path)), (QStringList{"a", "b", "c"}));
        QVERIFY(!QFileInfo::exists(temporary));
    }

    void theListWinsOverALeftoverTemporaryFile()
    {
        writeFile(m_path, quoted("[{'task_id':'a'}]"));
        writeFile(m_path + QStringLiteral(".tmp"), quoted("[{'task_id':'a'},{'task_id':'half"));
        FileDownloadTaskStore store(m_path, m_clock);
        KelvuTest::await(store.init());
        QCOMPARE(idsOf(store.getAll()), QStringList{QStringLiteral("a")});
        QVERIFY(store.loadedCleanly());
    }

    void writesLandInTheOrderAsked()
    {
        FileDownloadTaskStore store(m_path, m_clock);
        KelvuTest::await(store.init());
        QCoro::Task<> first = store.upsert(makeTask(QStringLiteral("a"), DownloadStatus::pending));
        QCoro::Task<> second = store.upsert(makeTask(QStringLiteral("a"), DownloadStatus::paused));
        KelvuTest::await(std::move(first));
        KelvuTest::await(std::move(second));
        QCOMPARE(int(onDisk(m_path).value(0).status), int(DownloadStatus::paused));

        std::vector<QCoro::Task<>> burst;
        for (int i = 1; i <= 40; ++i) {
            DownloadTask task = makeTask(QStringLiteral("b"));
            task.downloadedBytes = i;
            burst.push_back(store.upsert(task));
        }
        for (QCoro::Task<> &write : burst)
            KelvuTest::await(std::move(write));
        const QList<DownloadTask> stored = onDisk(m_path);
        QCOMPARE(idsOf(stored), (QStringList{"a", "b"}));
        QCOMPARE(stored.at(1).downloadedBytes, 40LL);
    }

    void writesAskedForMeanwhileAreMerged()
    {
        using namespace std::chrono_literals;
        FileDownloadTaskStore store(m_path, m_clock, 1s);
        KelvuTest::await(store.init());
        std::vector<QCoro::Task<>> burst;
        for (int i = 1; i <= 200; ++i) {
            DownloadTask task = makeTask(QStringLiteral("b"));
            task.downloadedBytes = i;
            burst.push_back(store.upsert(task));
        }
        for (QCoro::Task<> &write : burst)
            KelvuTest::await(std::move(write));
        QCOMPARE(onDisk(m_path).value(0).downloadedBytes, 200LL);
        // The first at once, every later one merged into a second.
        QCOMPARE(store.writeCount(), 2);

        // Nothing runs now, so a write is not held back.
        QElapsedTimer timer;
        timer.start();
        KelvuTest::await(store.upsert(makeTask(QStringLiteral("c"))));
        QVERIFY(timer.elapsed() < 900);
        QCOMPARE(store.writeCount(), 3);
        QCOMPARE(idsOf(onDisk(m_path)), (QStringList{"b", "c"}));
    }

    void aWaitingWriteIsMadeBeforeTheStoreGoes()
    {
        using namespace std::chrono_literals;
        std::optional<QCoro::Task<>> first;
        std::optional<QCoro::Task<>> second;
        {
            FileDownloadTaskStore store(m_path, m_clock, 10s);
            KelvuTest::await(store.init());
            first.emplace(store.upsert(makeTask(QStringLiteral("a"))));
            second.emplace(store.upsert(makeTask(QStringLiteral("b"))));
        }
        QCOMPARE(idsOf(onDisk(m_path)), (QStringList{"a", "b"}));
        KelvuTest::await(std::move(*first));
        KelvuTest::await(std::move(*second));
    }

    void writesTheTaskMaps()
    {
        FileDownloadTaskStore store(m_path, m_clock);
        DownloadTask task = makeTask(QStringLiteral("v1_hd"));
        task.title = QStringLiteral("标题");
        KelvuTest::await(store.upsert(task));
        KelvuTest::await(store.upsert(makeTask(QStringLiteral("v2_hd"))));
        KelvuTest::await(store.remove(QStringLiteral("v2_hd")));
        QCOMPARE(*JsonText::parse(readFile(m_path)), Json::array({task.toMap()}));
    }

    void failedWriteKeepsTheChangeForTheNextWrite()
    {
        FileDownloadTaskStore store(m_path, m_clock);
        KelvuTest::await(store.init());
        // A folder where the file should be makes every write fail.
        QVERIFY(QDir().mkpath(m_path));
        const DownloadFileError error =
            KelvuTest::awaitFailure<DownloadFileError>(store.upsert(makeTask(QStringLiteral("a"))));
        QVERIFY(error.message().startsWith(QStringLiteral("下载列表保存失败：")));
        QCOMPARE(idsOf(store.getAll()), QStringList{QStringLiteral("a")});

        QVERIFY(QDir(m_path).removeRecursively());
        KelvuTest::await(store.upsert(makeTask(QStringLiteral("b"))));
        QCOMPARE(idsOf(onDisk(m_path)), (QStringList{"a", "b"}));
    }

    void changesBeforeInitKeepWhatWasStored()
    {
        writeFile(m_path, quoted("[{'task_id':'a'}]"));
        FileDownloadTaskStore store(m_path, m_clock);
        KelvuTest::await(store.upsert(makeTask(QStringLiteral("b"))));
        QCOMPARE(idsOf(onDisk(m_path)), (QStringList{"a", "b"}));
    }
};

KELVU_TEST_MAIN(TestFileDownloadTaskStore)
#include "tst_file_download_task_store.moc"
