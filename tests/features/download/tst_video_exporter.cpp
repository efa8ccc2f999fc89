/*
 * Runs the video exporter against real files. Sources are written to one temporary folder, HOME
 * points to another, and persist() copies each readable source into the videos folder below that
 * home. The results it returns carry name, type and path, and share() takes them on to a recording
 * share service. HOME must be redirected before the first export, and init empties the videos
 * folder, so a directory listing shows just the current test's copies.
 */
#include "core/platform/platform_registry.h"
#include "core/platform/share_service.h"
#include "features/download/video_exporter.h"
#include "support/await_task.h"
#include "support/fakes/recording_share_service.h"
#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

// Gives an empty path when the file cannot be opened or fully written. An existing file is
// truncated, and the local QFile closes on return, so the content is on disk before the caller
// uses the path.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

// An unreadable file gives the same result as an empty one; the tests therefore compare with
// content that is never empty.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Copying finished parts into the videos folder of a temporary home: names, types, progress, skipped files
// and the one share of every copy.
class TestVideoExporter : public QObject
{
    Q_OBJECT
    QTemporaryDir home;
    QTemporaryDir downloads;
    QByteArray previousHome;
    std::unique_ptr<RecordingShareService> share;

    QString videos() const { return QDir(home.path()).filePath(QStringLiteral("Videos/Kelvu Client")); }

private Q_SLOTS:
    void initTestCase()
    {
        previousHome = qgetenv("HOME");
        // The exporter finds its videos folder through the home directory, so without this the
        // copies would land in the real one.
        qputenv("HOME", home.path().toUtf8());
        qunsetenv("USERPROFILE");
    }
    void cleanupTestCase() { qputenv("HOME", previousHome); }
    void init()
    {
        share = std::make_unique<RecordingShareService>();
        // The registry holds a plain pointer, so share must live until cleanup has unregistered
        // it.
        PlatformRegistry::registerService(ShareService::serviceName(), share.get());
        // A folder that does not exist yet is no error here, which covers the first test.
        QDir(videos()).removeRecursively();
    }
    void cleanup() { PlatformRegistry::unregisterAll(); }

    void theCopyIsNamedAndTypedByItsSource_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mimeType");
        // The extension is matched without regard to case and written in lower case.
        QTest::newRow("an upper-case .FLV") << QStringLiteral("p2.FLV") << QStringLiteral("测试_P2_1080p.flv")
                                            << QStringLiteral("video/x-flv");
        // Name and type are decided separately: the extension stays .mov while the type is the one
        // used for mp4.
        QTest::newRow(".mov keeps its extension") << QStringLiteral("p2.mov") << QStringLiteral("测试_P2_1080p.mov")
                                                  << QStringLiteral("video/mp4");
        QTest::newRow("no extension") << QStringLiteral("p2") << QStringLiteral("测试_P2_1080p.mp4")
                                      << QStringLiteral("video/mp4");
        QTest::newRow("a trailing dot") << QStringLiteral("p2.") << QStringLiteral("测试_P2_1080p.mp4")
                                        << QStringLiteral("video/mp4");
        // An extension outside the known video types is not carried over; both name and type fall
        // back to mp4.
        QTest::newRow("an unknown extension") << QStringLiteral("p2.exe") << QStringLiteral("测试_P2_1080p.mp4")
                                              << QStringLiteral("video/mp4");
        QTest::newRow("webm") << QStringLiteral("p2.webm") << QStringLiteral("测试_P2_1080p.webm")
                              << QStringLiteral("video/webm");
        QTest::newRow("mkv") << QStringLiteral("p2.mkv") << QStringLiteral("测试_P2_1080p.mkv")
                             << QStringLiteral("video/x-matroska");
        QTest::newRow("ts") << QStringLiteral("p2.ts") << QStringLiteral("测试_P2_1080p.ts")
                            << QStringLiteral("video/mp2t");
    }
    void theCopyIsNamedAndTypedByItsSource()
    {
        QFETCH(QString, source);
        QFETCH(QString, name);
        QFETCH(QString, mimeType);
        const QString path = writeFile(downloads, source, "media");
        // An item is part number, source path, title and quality, and the last three pieces of the
        // name come from them: title, P2, 1080p. The empty second argument shows that a progress
        // callback is optional.
        const QList<ExportResult> results = KELVU_AWAIT(
            VideoExporter::persist({{2, path, QStringLiteral("测试"), QStringLiteral("1080p")}}, {}));
        QCOMPARE(results.size(), 1);
        QCOMPARE(results.at(0).fileName(), name);
        QCOMPARE(results.at(0).mimeType(), mimeType);
        QCOMPARE(results.at(0).path(), QDir(videos()).filePath(name));
        QCOMPARE(readFile(results.at(0).path()), QByteArray("media"));
    }

    void aMissingFileIsSkippedAndTheRestShareOnce()
    {
        // Part 2 points to a file that was never written, between two good ones, so the test shows
        // that the loop goes on after a gap.
        const QList<VideoExportItem> items{
            {1, writeFile(downloads, QStringLiteral("a.mp4"), "one"), QStringLiteral("合集"), QStringLiteral("720p")},
            {2, downloads.filePath(QStringLiteral("gone.mp4")), QStringLiteral("合集"), QStringLiteral("720p")},
            {3, writeFile(downloads, QStringLiteral("c.mp4"), "three"), QStringLiteral("合集"), QStringLiteral("720p")}};
        QStringList progress;
        const QList<ExportResult> results = KELVU_AWAIT(
            VideoExporter::persist(items, [&progress](const QString &text) { progress.append(text); }));
        // The missing part is counted too: progress follows the position in the list, not the
        // number of copies made.
        QCOMPARE(progress, (QStringList{QStringLiteral("正在保存到本地（1/3）…"), QStringLiteral("正在保存到本地（2/3）…"),
                                        QStringLiteral("正在保存到本地（3/3）…")}));
        QCOMPARE(results.size(), 2);
        // The names keep the original part numbers 1 and 3; a skipped file does not renumber what
        // follows.
        QCOMPARE(QDir(videos()).entryList(QDir::Files), (QStringList{QStringLiteral("合集_P1_720p.mp4"),
                                                                     QStringLiteral("合集_P3_720p.mp4")}));

        KELVU_AWAIT(VideoExporter::share(results));
        QCOMPARE(share->fileShares.size(), 1);
        QCOMPARE(share->fileShares.at(0).size(), 2);
        QCOMPARE(share->fileShares.at(0).at(1).path, results.at(1).path());
        QCOMPARE(share->fileShares.at(0).at(1).mimeType, QStringLiteral("video/mp4"));

        // With nothing to share the service is not called, so the count stays at one.
        KELVU_AWAIT(VideoExporter::share({}));
        QCOMPARE(share->fileShares.size(), 1);
    }

    void aSecondExportOfThePartReplacesTheFirst()
    {
        const VideoExportItem item{1, writeFile(downloads, QStringLiteral("r.mp4"), "first"), QStringLiteral("重来"),
                                   QStringLiteral("480p")};
        KELVU_AWAIT(VideoExporter::persist({item}, {}));
        // Rewrites the source under the same path, so the same item now leads to other bytes.
        writeFile(downloads, QStringLiteral("r.mp4"), "second");
        const QList<ExportResult> results = KELVU_AWAIT(VideoExporter::persist({item}, {}));
        // Title, part and quality are unchanged, so the name is too: one file must remain, with no
        // numbered second copy beside it.
        QCOMPARE(QDir(videos()).entryList(QDir::Files), QStringList{QStringLiteral("重来_P1_480p.mp4")});
        QCOMPARE(readFile(results.at(0).path()), QByteArray("second"));
    }

    void longOrForbiddenTitlesKeepThePartsApart_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        const QString sixty = QString(QStringLiteral("长")).repeated(60);
        // The stem has room for 48 units. "_P1_1080p" takes 9 and leaves 39 for the title;
        // "_P12_1080p" takes 10 and leaves 38. Shortening the title and not the finished name
        // keeps the part number, without which two parts would overwrite each other.
        QTest::newRow("a 60-unit title") << sixty << QString(QStringLiteral("长")).repeated(39) + QStringLiteral("_P1_1080p.mp4")
                                         << QString(QStringLiteral("长")).repeated(38) + QStringLiteral("_P12_1080p.mp4");
        // Invisible characters are removed from the middle and the end alike, leaving "ab".
        QTest::newRow("zero-width space and byte-order mark") << QStringLiteral("a\u200Bb\uFEFF")
                                                              << QStringLiteral("ab_P1_1080p.mp4")
                                                              << QStringLiteral("ab_P12_1080p.mp4");
        QTest::newRow("a device name") << QStringLiteral("COM0") << QStringLiteral("COM0_P1_1080p.mp4")
                                       << QStringLiteral("COM0_P12_1080p.mp4");
        // Nothing is left of the title, and the name then starts with the underscore of the part.
        QTest::newRow("only forbidden characters") << QStringLiteral("<>:\"/\\|?*") << QStringLiteral("_P1_1080p.mp4")
                                                   << QStringLiteral("_P12_1080p.mp4");
        // 39 units would end inside a pair: the cut leaves the whole pair out.
        const QString faces = QString(QStringLiteral("😀")).repeated(30);
        // Each face takes two units, so 19 of them fill 38. That is one short of the 39 free for
        // part 1 and exactly the 38 free for part 12, which is why both names hold the same
        // number.
        QTest::newRow("a cut between a surrogate pair")
            << faces << QString(QStringLiteral("😀")).repeated(19) + QStringLiteral("_P1_1080p.mp4")
            << QString(QStringLiteral("😀")).repeated(19) + QStringLiteral("_P12_1080p.mp4");
    }
    void longOrForbiddenTitlesKeepThePartsApart()
    {
        QFETCH(QString, title);
        QFETCH(QString, first);
        QFETCH(QString, second);
        // The path stays empty because the name is built from the other fields and the extension
        // passed in.
        const QString one = VideoExporter::exportNameOf({1, {}, title, QStringLiteral("1080p")}, QStringLiteral("mp4"));
        const QString twelve =
            VideoExporter::exportNameOf({12, {}, title, QStringLiteral("1080p")}, QStringLiteral("mp4"));
        QCOMPARE(one, first);
        QCOMPARE(twelve, second);
        // The 4 is the length of ".mp4", which does not count towards the 48.
        QVERIFY(one.size() - 4 <= 48);
        QVERIFY(twelve.size() - 4 <= 48);
    }

    void aRefusedShareIsAFailureTheFlowCanName()
    {
        share->failShares = true;
        const QString path = writeFile(downloads, QStringLiteral("s.mp4"), "x");
        const QList<ExportResult> results =
            KELVU_AWAIT(VideoExporter::persist({{1, path, QStringLiteral("分享"), QStringLiteral("720p")}}, {}));
        QVERIFY_THROWS_EXCEPTION(ShareServiceError, KelvuTest::await(VideoExporter::share(results)));
        // With no service registered at all the caller gets the same exception type as for a
        // refusal, so one handler covers both.
        PlatformRegistry::unregisterAll();
        QVERIFY_THROWS_EXCEPTION(ShareServiceError, KelvuTest::await(VideoExporter::share(results)));
    }
};

KELVU_TEST_MAIN(TestVideoExporter)
#include "tst_video_exporter.moc"
