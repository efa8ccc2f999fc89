/*
 * Checks how part files are named, verified, completed, deleted and counted below one root folder,
 * with real files in a temporary directory. Each test builds a storage over the same root, writes
 * files by relative path and looks at the disk afterwards. Most parts come from finishedPart(),
 * which describes a completed part without creating its file, so record and disk can be made to
 * disagree. Several tests place files outside the root or beside the naming pattern, because code
 * that deletes has to leave those alone.
 */
#include "core/common/app_paths.h"
#include "core/common/json.h"
#include "core/download/download_exception.h"
#include "core/download/download_storage.h"
#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The marker keeps a missing file apart from an empty one, so a single comparison checks both
// existence and content.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Builds the record alone and writes nothing. A total of 0 means that the length is unknown. The
// path is taken as given, even outside the root, which the deletion tests use.
DownloadPartTask finishedPart(const QString &path, qint64 total)
{
    DownloadPartTask part;
    part.filePath = path;
    part.tempFilePath = path + QStringLiteral(".part");
    part.totalBytes = total;
    part.status = DownloadStatus::completed;
    return part;
}

} // namespace

class TestDownloadStorage : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_root;

    DownloadStorage storage() const
    {
        return DownloadStorage([root = m_root] { return root; });
    }
    // Does not tidy the path, so ".." in it reaches the code under test as written.
    QString at(const QString &relative) const { return m_root + u'/' + relative; }

private Q_SLOTS:
    // Runs before each test and data row. The root itself is not created, so the storage has to
    // cope with its absence.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_root = m_dir->filePath(QStringLiteral("documents/downloads"));
    }

    void defaultRootIsInTheDocuments()
    {
        QCOMPARE(DownloadStorage::defaultRoot(), QDir(AppPaths::documentsDir()).filePath(QStringLiteral("downloads")));
    }

    // The pattern is p, the part number, an underscore, the quality and an extension taken from
    // the address; where the address gives no usable one, mp4 is used.
    void partFilesAreNamedAfterPartQualityAndAddress_data()
    {
        QTest::addColumn<int>("part");
        QTest::addColumn<QString>("quality");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("name");
        // The extension comes from the path and is put in lower case. The .flv at the end belongs
        // to the query and does not count.
        QTest::newRow("upper-case extension and query")
            << 1 << "1080p" << "https://v.example/a/video.MP4?token=1.flv" << "p1_1080p.mp4";
        QTest::newRow("playlist") << 1 << "1080p" << "https://v.example/hls/index.m3u8" << "p1_1080p.m3u8";
        QTest::newRow("fragment") << 2 << "1080p" << "https://v.example/v.flv#t=3" << "p2_1080p.flv";
        QTest::newRow("no extension") << 3 << "default" << "https://v.example/stream" << "p3_default.mp4";
        QTest::newRow("final point") << 1 << "hd" << "https://v.example/file." << "p1_hd.mp4";
        // Only the last segment is searched for an extension, or this one would come out as "b/c"
        // and add a folder to the name.
        QTest::newRow("point in a folder") << 1 << "hd" << "https://v.example/a.b/c" << "p1_hd.mp4";
        // An extension that is not a known media type is not taken over, so a server cannot choose
        // the kind of file that is stored.
        QTest::newRow("foreign extension") << 1 << "hd" << "https://v.example/setup.exe" << "p1_hd.mp4";
        // Spaces are cut and letters lowered, so the same quality written in two ways leads to one
        // file.
        QTest::newRow("quality normalised") << 2 << " 720P " << "https://v.example/v.webm" << "p2_720p.webm";
        QTest::newRow("not an address") << 1 << "hd" << "http://[::1" << "p1_hd.mp4";
    }
    void partFilesAreNamedAfterPartQualityAndAddress()
    {
        QFETCH(int, part);
        QFETCH(QString, quality);
        QFETCH(QString, url);
        QFETCH(QString, name);
        const DownloadStorage layout = storage();
        const QString file = layout.filePathFor(42, part, quality, url);
        QCOMPARE(QDir::fromNativeSeparators(file), at(QStringLiteral("42/") + name));
        QCOMPARE(layout.tempFilePathFor(42, part, quality, url), file + QStringLiteral(".part"));
        // Asking for the path already creates the video's folder, so a download can open its file
        // at once.
        QVERIFY(QFileInfo(at(QStringLiteral("42"))).isDir());
    }

    // With a known total the length must match exactly; with an unknown one a single byte is
    // enough, but an empty file is not.
    void verifiesFinishedFiles_data()
    {
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("size"); // -1: no file
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("usable");
        const int completed = DownloadStatus::completed;
        QTest::newRow("length unknown, one byte") << 0LL << 1LL << completed << "p1_hd.mp4" << true;
        QTest::newRow("length unknown, empty") << 0LL << 0LL << completed << "p1_hd.mp4" << false;
        QTest::newRow("one byte short") << 100LL << 99LL << completed << "p1_hd.mp4" << false;
        QTest::newRow("exact length") << 100LL << 100LL << completed << "p1_hd.mp4" << true;
        QTest::newRow("longer than recorded") << 100LL << 101LL << completed << "p1_hd.mp4" << false;
        QTest::newRow("missing") << 100LL << -1LL << completed << "p1_hd.mp4" << false;
        // Length and name are right, but a part that is not recorded as completed does not count
        // as finished.
        QTest::newRow("not finished") << 100LL << 100LL << int(DownloadStatus::paused) << "p1_hd.mp4" << false;
        QTest::newRow("still a temporary name") << 100LL << 100LL << completed << "p1_hd.mp4.part" << false;
    }
    void verifiesFinishedFiles()
    {
        QFETCH(qint64, total);
        QFETCH(qint64, size);
        QFETCH(int, status);
        QFETCH(QString, name);
        QFETCH(bool, usable);
        const QString path = at(QStringLiteral("42/") + name);
        if (size >= 0)
            writeFile(path, QByteArray(size, 'x'));
        DownloadPartTask part = finishedPart(path, total);
        part.status = DownloadStatus::Value(status);
        QCOMPARE(storage().verifyCompletedFile(part), usable);
        // completedFileOf() goes by status and name and does not look at the disk. For 99 of 100
        // bytes it still gives the path, while verifyCompletedFile() says no.
        const bool named = part.status == DownloadStatus::completed && !name.endsWith(u".part");
        QCOMPARE(DownloadStorage::completedFileOf(part), named ? std::optional<QString>(path) : std::nullopt);
    }

    void completingReplacesTheFinishedFile()
    {
        const QString path = at(QStringLiteral("42/p1_hd.mp4"));
        writeFile(path, "old");
        writeFile(path + QStringLiteral(".part"), "new bytes");
        // The total is 9, the length of "new bytes". The older file under the final name must give
        // way, since a rename onto an existing file can fail.
        storage().completeFile(finishedPart(path, 9));
        QCOMPARE(readFile(path), QByteArray("new bytes"));
        QVERIFY(!QFileInfo::exists(path + QStringLiteral(".part")));
    }

    // A run cut off right after the move leaves the finished file and no temporary one.
    void completingWithoutTemporaryFile_data()
    {
        QTest::addColumn<QByteArray>("finished"); // "<none>": no file
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("recorded"); // bytes the record counts
        QTest::addColumn<bool>("inPlace");
        QTest::newRow("finished file of the total: done")
            << QByteArray("finished earlier") << qint64(16) << qint64(10) << true;
        // 13 bytes against a total of 16, and 17 in the next row: the length has to match exactly,
        // as when a finished file is verified.
        QTest::newRow("shorter than the total") << QByteArray("finished earl") << qint64(16) << qint64(10) << false;
        QTest::newRow("longer than the total") << QByteArray("finished earlier!") << qint64(16) << qint64(10) << false;
        // Moved before any record of the total was written: only a complete part gets the final name.
        QTest::newRow("total unknown: done") << QByteArray("finished earlier") << qint64(0) << qint64(0) << true;
        // The record already counted 10 bytes, so a file of 8 cannot be the whole part, even
        // though the total is unknown.
        QTest::newRow("total unknown, shorter than the bytes recorded")
            << QByteArray("finished") << qint64(0) << qint64(10) << false;
        QTest::newRow("empty") << QByteArray() << qint64(0) << qint64(0) << false;
        QTest::newRow("no finished file") << QByteArray("<none>") << qint64(16) << qint64(10) << false;
    }
    void completingWithoutTemporaryFile()
    {
        QFETCH(QByteArray, finished);
        QFETCH(qint64, total);
        QFETCH(qint64, recorded);
        QFETCH(bool, inPlace);
        const QString path = at(QStringLiteral("42/p1_hd.mp4"));
        if (finished != "<none>")
            writeFile(path, finished);
        DownloadPartTask part = finishedPart(path, total);
        // Such a run had no time to record the end, so the part still says downloading; the file
        // has to decide.
        part.status = DownloadStatus::downloading;
        part.downloadedBytes = recorded;
        QCOMPARE(storage().finishedFileInPlace(part), inPlace);
        // completeFile() must agree with finishedFileInPlace(): it returns without an error where
        // that is true and throws where it is false.
        try {
            storage().completeFile(part);
            QVERIFY2(inPlace, "completing without a temporary file succeeded");
        } catch (const DownloadFileError &error) {
            QVERIFY(!inPlace);
            QCOMPARE(error.message(), QStringLiteral("临时文件不存在，无法完成下载"));
        }
        // In both cases the file under the final name keeps its content; a refused one is not
        // deleted here.
        QCOMPARE(readFile(path), finished == "<none>" ? QByteArray("<missing>") : finished);

        // With a temporary file beside it, the finished one is no finished part.
        writeFile(part.tempFilePath, "new");
        QVERIFY(!storage().finishedFileInPlace(part));
    }

    void deletingOneQualityLeavesTheOther()
    {
        const DownloadStorage layout = storage();
        const QString low = layout.filePathFor(42, 1, QStringLiteral("720p"), QStringLiteral("https://v/a.mp4"));
        const QString high = layout.filePathFor(42, 1, QStringLiteral("1080p"), QStringLiteral("https://v/a.mp4"));
        writeFile(low + QStringLiteral(".part"), "low");
        writeFile(high, "high");

        layout.deletePartFiles(finishedPart(low, 0));
        // The folder still holds the other quality, so this call must leave it. After the second
        // deletion the same call finds it empty and removes it.
        layout.deleteVideoDirectory(42);
        QVERIFY(!QFileInfo::exists(low + QStringLiteral(".part")));
        QCOMPARE(readFile(high), QByteArray("high"));

        layout.deletePartFiles(finishedPart(high, 0));
        layout.deleteVideoDirectory(42);
        QVERIFY(!QFileInfo::exists(at(QStringLiteral("42"))));
    }

    void deletingNeverReachesOutsideTheRoot()
    {
        const QString outside = m_dir->filePath(QStringLiteral("documents/report.mp4"));
        writeFile(outside, "keep");
        // Makes the folder 42 exist, so that the path with ".." below really leads to the outside
        // file.
        writeFile(at(QStringLiteral("42/p1_hd.mp4")), "inside");
        storage().deletePartFiles(finishedPart(outside, 0));
        // The text begins with the root, but 42/../.. climbs to the documents folder. Comparing
        // the start of the path is not enough; it has to be resolved first.
        storage().deletePartFiles(finishedPart(at(QStringLiteral("42/../../report.mp4")), 0));
        QCOMPARE(readFile(outside), QByteArray("keep"));
    }

    // To be removed, a file must lie in a video's folder, fit the naming pattern exactly and be
    // named neither by a task nor by a damaged list kept aside.
    void sweepRemovesOnlyOrphanPartFiles_data()
    {
        QTest::addColumn<QString>("path"); // below the root
        QTest::addColumn<bool>("named");
        QTest::addColumn<QByteArray>("setAside"); // a damaged list kept aside
        QTest::addColumn<bool>("survives");
        const QByteArray none;
        // As a Windows client wrote it, the parts' JSON inside the task's, and cut off.
        const Json part = {{"file_path", "C:\\Users\\me\\Documents\\downloads\\43\\p2_hd.flv"}};
        const Json task = {{"task_id", "v43_hd"}, {"parts_json", JsonText::dumpUtf8(Json::array({part})).toStdString()}};
        // Four bytes less and the text no longer parses. Each backslash of the path was escaped
        // twice, once per JSON level, so one stands as four in these bytes.
        const QByteArray aside = JsonText::dumpUtf8(Json::array({task})).chopped(4);
        QTest::newRow("orphan temporary file") << "42/p1_1080p.mp4.part" << false << none << false;
        QTest::newRow("orphan finished file") << "43/p2_hd.flv" << false << none << false;
        QTest::newRow("named finished file") << "42/p2_1080p.mp4" << true << none << true;
        QTest::newRow("named temporary file") << "42/p3_1080p.mp4.part" << true << none << true;
        // The same file as in the orphan row above; the damaged list alone saves it. That list
        // gives a path under another root, so folder and file name, 43/p2_hd.flv, have to be
        // enough for a match.
        QTest::newRow("named by a list set aside") << "43/p2_hd.flv" << false << aside << true;
        // The file name is the same but the video differs, so the name without its folder must not
        // protect it.
        QTest::newRow("another video's file beside such a list") << "44/p2_hd.flv" << false << aside << false;
        QTest::newRow("unrelated file") << "42/notes.txt" << false << none << true;
        QTest::newRow("directly in the root") << "p1_1080p.mp4" << false << none << true;
        QTest::newRow("deeper down") << "42/old/p1_1080p.mp4" << false << none << true;
        // The layout writes names in lower case, so this is not one of its files.
        QTest::newRow("capital letters") << "42/P1_1080P.mp4" << false << none << true;
        QTest::newRow("foreign extension") << "42/p1_1080p.exe" << false << none << true;
    }
    void sweepRemovesOnlyOrphanPartFiles()
    {
        QFETCH(QString, path);
        QFETCH(bool, named);
        QFETCH(QByteArray, setAside);
        QFETCH(bool, survives);
        const QString file = at(path);
        writeFile(file, "bytes");
        DownloadTask task;
        // One task is in the list in each row and names another file, so the sweep never runs with
        // an empty list here.
        task.parts = {finishedPart(at(QStringLiteral("42/p9_1080p.mp4")), 0)};
        if (named) {
            DownloadPartTask part = finishedPart(file, 0);
            // finishedPart() would add a second .part to such a name, so both paths are set by
            // hand; 5 is the length of ".part".
            if (file.endsWith(u".part")) {
                part.tempFilePath = file;
                part.filePath = file.chopped(5);
            }
            task.parts.append(part);
        }
        storage().removeOrphanFiles({task}, setAside.isEmpty() ? QList<QByteArray>() : QList<QByteArray>{setAside});
        QCOMPARE(QFileInfo::exists(file), survives);
    }

    void sweepAndCountDoNotFollowLinks()
    {
        const QString elsewhere = m_dir->filePath(QStringLiteral("elsewhere"));
        writeFile(elsewhere + QStringLiteral("/p1_hd.mp4"), QByteArray(1000, 'x'));
        writeFile(at(QStringLiteral("42/p1_hd.mp4")), QByteArray(10, 'x'));
        // A linked folder and a linked file, both with names that fit the pattern. Following them
        // would count 1000 bytes twice, 2010 instead of 10, and could delete the file they lead
        // to.
        QVERIFY(QFile::link(elsewhere, at(QStringLiteral("43"))));
        QVERIFY(QFile::link(elsewhere + QStringLiteral("/p1_hd.mp4"), at(QStringLiteral("42/p2_hd.mp4"))));

        QCOMPARE(storage().usedSpaceBytes(), 10LL);
        // With no tasks every part file is an orphan. The links themselves may go; their target
        // has to stay.
        storage().removeOrphanFiles({});
        QVERIFY(QFileInfo::exists(elsewhere + QStringLiteral("/p1_hd.mp4")));
    }

    void usedSpaceCountsEveryFileBelowTheRoot()
    {
        // The root does not exist yet, which counts as 0 and is no error.
        QCOMPARE(storage().usedSpaceBytes(), 0LL);
        writeFile(at(QStringLiteral("42/p1_hd.mp4")), QByteArray(100, 'x'));
        writeFile(at(QStringLiteral("42/p2_hd.mp4.part")), QByteArray(20, 'x'));
        writeFile(at(QStringLiteral("42/notes.txt")), QByteArray(3, 'x'));
        writeFile(at(QStringLiteral("readme")), QByteArray(4, 'x'));
        writeFile(at(QStringLiteral("7/deep/.hidden")), QByteArray(5, 'x'));
        // 100 + 20 + 3 + 4 + 5: temporary, unrelated, deeply nested and hidden files count too,
        // unlike in the sweep, which goes by the naming pattern.
        QCOMPARE(storage().usedSpaceBytes(), 132LL);
    }

    // The result is built from the root, the video, the part and the quality. Of the stored path
    // at most the extension is kept; without a usable one it comes from the address, which here
    // leads to mp4.
    void pathsOutsideTheLayoutAreReplaced_data()
    {
        QTest::addColumn<QString>("stored"); // "<root>" stands for the root
        QTest::addColumn<QString>("expected");
        QTest::newRow("laid out") << "<root>/42/p1_1080p.flv" << "<root>/42/p1_1080p.flv";
        QTest::newRow("system file") << "/etc/passwd" << "<root>/42/p1_1080p.mp4";
        QTest::newRow("climbing out") << "<root>/42/../../p1_1080p.flv" << "<root>/42/p1_1080p.flv";
        QTest::newRow("another video's folder") << "<root>/43/p1_1080p.flv" << "<root>/42/p1_1080p.flv";
        QTest::newRow("another part's name") << "<root>/42/p2_1080p.flv" << "<root>/42/p1_1080p.flv";
        // After the documents folder has moved the old path no longer fits, but its mkv does, so
        // the part is looked for under the same name below the new root.
        QTest::newRow("moved documents folder") << "/old/Documents/downloads/42/p1_1080p.mkv"
                                                << "<root>/42/p1_1080p.mkv";
        QTest::newRow("empty") << "" << "<root>/42/p1_1080p.mp4";
    }
    void pathsOutsideTheLayoutAreReplaced()
    {
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        stored.replace(QStringLiteral("<root>"), m_root);
        expected.replace(QStringLiteral("<root>"), m_root);
        DownloadTask task;
        task.videoId = 42;
        task.quality = QStringLiteral("1080P");
        DownloadPartTask part;
        part.part = 1;
        part.sourceUrl = QStringLiteral("https://v.example/stream?x=1");
        part.filePath = stored;
        // The temporary path is not judged by itself but derived from the final one. It is wrong
        // in every row, so even the correctly laid out file counts as a change.
        part.tempFilePath = QStringLiteral("/etc/shadow");
        task.parts = {part};

        bool changed = false;
        const DownloadTask confined = storage().confined(task, &changed);
        QVERIFY(changed);
        QCOMPARE(QDir::fromNativeSeparators(confined.parts.first().filePath), expected);
        QCOMPARE(confined.parts.first().tempFilePath, confined.parts.first().filePath + QStringLiteral(".part"));

        // A second run must find nothing to do, or each load would rewrite the list. The flag is
        // still true from the first call, so confined() has to set it to false itself.
        const DownloadTask again = storage().confined(confined, &changed);
        QVERIFY(!changed);
        QVERIFY(again == confined);
    }
};

KELVU_TEST_MAIN(TestDownloadStorage)
#include "tst_download_storage.moc"
