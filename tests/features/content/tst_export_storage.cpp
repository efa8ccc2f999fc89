/*
 * Checks how exported files are named and where they are stored. Table tests call
 * sanitizeFileName() and ExportStorage::homeDirectory() directly. The others write source files
 * into a temporary working folder, run ExportStorage::persist on them and compare both the
 * returned results and the files that appear below a temporary home. That home is found through
 * the environment, so init() has to prepare the variables before a test body runs.
 */
#include "features/content/export/export_storage.h"
#include "support/await_task.h"
#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Creates the parent folders first, so tests can name nested paths at once. A failed QVERIFY here
// returns from this helper and marks the test as failed, but the calling test continues. The file
// is closed on return, so its bytes are on disk before persist() reads them.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The marker text keeps an absent file apart from an empty one, so a failed comparison shows which
// of the two happened.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

class TestExportStorage : public QObject
{
    Q_OBJECT

private:
    // Replaced by init(); dropping the old QTemporaryDir deletes its folder with everything the
    // previous test stored there.
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<QTemporaryDir> m_work;
    QByteArray m_savedHome;

    QString home(const QString &relative) const { return QDir(m_home->path()).filePath(relative); }
    QString work(const QString &relative) const { return QDir(m_work->path()).filePath(relative); }

    // Waits for the task, so a test can look at the disk right after the call. The callback writes
    // through the caller's list, which therefore has to live until the wait ends. Without a list
    // the callback stays default-constructed, which persist has to accept.
    QList<ExportResult> persist(QList<ExportResult> results, QStringList *progress = nullptr)
    {
        ExportProgress onProgress;
        if (progress)
            onProgress = [progress](const QString &text) { progress->append(text); };
        return KelvuTest::await(ExportStorage::persist(std::move(results), onProgress));
    }

private Q_SLOTS:
    void initTestCase() { m_savedHome = qgetenv("HOME"); }
    void cleanupTestCase() { qputenv("HOME", m_savedHome); }

    // Qt Test calls this before every test function and again for every data row, so no row sees
    // files left by another.
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        m_work = std::make_unique<QTemporaryDir>();
        // USERPROFILE wins over HOME in homeDirectory(), so a value inherited from the machine
        // would send the stored files to a real profile.
        qunsetenv("USERPROFILE");
        qputenv("HOME", m_home->path().toUtf8());
    }

    void sanitizeFileName_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("name");

        QTest::newRow("reserved characters become single blanks") << "a/b:c?d" << "a b c d";
        // All nine reserved characters turn into one run of blanks, and as leading blanks are
        // trimmed, just the x is left.
        QTest::newRow("every reserved character") << "<>:\"/\\|?*x" << "x";
        QTest::newRow("runs of blanks and tabs") << "  a \t\n b  " << "a b";
        // The literal is split because a hex escape takes as many hex digits as follow: "\x1fb"
        // would be read as one character.
        QTest::newRow("control characters") << QStringLiteral("a\x01\x1f" "b") << "a b";
        QTest::newRow("trailing dots") << "Wait for it..." << "Wait for it";
        // Nothing is left after trimming, so the fixed fallback name is used instead of an empty
        // file name.
        QTest::newRow("dots and blanks only") << ". . .." << "kelvu_article";
        QTest::newRow("control characters only") << QStringLiteral("\x02\x03") << "kelvu_article";
        QTest::newRow("empty") << "" << "kelvu_article";
        QTest::newRow("relative segments") << ".." << "kelvu_article";
        QTest::newRow("48 units kept") << QString(48, u'x') << QString(48, u'x');
        // Unit 48 is the blank, so the cut leaves 47 letters and a blank. Trimming therefore has
        // to happen after the cut as well, which gives 47.
        QTest::newRow("cut at 48, trailing blank trimmed")
            << QString(47, u'x') + QStringLiteral(" yyyyyyyyyyyy") << QString(47, u'x');
        QTest::newRow("cut just after a dot drops the dot")
            << QString(47, u'x') + QStringLiteral(".yyyyyyyyyyyy") << QString(47, u'x');
        // The 44 letters and the four units ". . " make exactly 48. Dots and blanks alternate, so
        // trimming one kind and then the other once would leave some behind.
        QTest::newRow("cut after dots and blanks drops them all")
            << QString(44, u'x') + QStringLiteral(". . yyyyyyyyyyyy") << QString(44, u'x');
        // The final x protects the dots from trimming until the cut drops it. The 48 units kept
        // are then all dots, and the fallback applies.
        QTest::newRow("cut leaving only dots, 300,000 of them") << QString(300000, u'.') + u'x' << "kelvu_article";
        QTest::newRow("device name") << "CON" << "CON_";
        QTest::newRow("device name in lower case") << "nul" << "nul_";
        // Windows reserves device names whatever extension follows, so the underscore goes after
        // the stem: "AUX.md_" would still name the device.
        QTest::newRow("device name with an extension") << "AUX.md" << "AUX_.md";
        QTest::newRow("device name with two extensions") << "com1.tar.gz" << "com1_.tar.gz";
        QTest::newRow("device name before a blank and an extension") << "Lpt9 .txt" << "Lpt9_ .txt";
        QTest::newRow("every numbered device") << "COM9" << "COM9_";
        QTest::newRow("device name inside a word stays") << "CONSOLE" << "CONSOLE";
        QTest::newRow("device name later in the title stays") << "my CON" << "my CON";
        QTest::newRow("COM0") << "COM0" << "COM0_";
        QTest::newRow("LPT0 with an extension") << "lpt0.md" << "lpt0_.md";
        QTest::newRow("console input") << "CONIN$" << "CONIN$_";
        QTest::newRow("console output in lower case, an extension") << "conout$.png" << "conout$_.png";
        QTest::newRow("console name inside a word stays") << "CONIN$X" << "CONIN$X";
        // Windows also accepts the superscript digits one to three as port numbers in device
        // names, while superscript four, tested below, is an ordinary character.
        QTest::newRow("superscript one") << QStringLiteral("COM¹") << QStringLiteral("COM¹_");
        QTest::newRow("superscript two in lower case, an extension") << QStringLiteral("com².md")
                                                                     << QStringLiteral("com²_.md");
        QTest::newRow("superscript three, mixed case") << QStringLiteral("Com³") << QStringLiteral("Com³_");
        QTest::newRow("printer, superscript one, two extensions") << QStringLiteral("LPT¹.tar.gz")
                                                                  << QStringLiteral("LPT¹_.tar.gz");
        QTest::newRow("printer, superscript two, blank before the extension") << QStringLiteral("lpt² .txt")
                                                                              << QStringLiteral("lpt²_ .txt");
        QTest::newRow("printer, superscript three") << QStringLiteral("LPT³.md") << QStringLiteral("LPT³_.md");
        QTest::newRow("superscript four is no device") << QStringLiteral("COM⁴") << QStringLiteral("COM⁴");
        QTest::newRow("superscript inside a word stays") << QStringLiteral("COM²X") << QStringLiteral("COM²X");
        // Direction controls are removed, not replaced by a blank. Left in, this one would make
        // "gnp.exe" display reversed, so the name would seem to end in ".png".
        QTest::newRow("right-to-left override") << QStringLiteral("x\u202Egnp.exe") << "xgnp.exe";
        QTest::newRow("every bidirectional control")
            << QStringLiteral("a\u200E\u200Fb\u202A\u202B\u202C\u202D\u202Ec\u2066\u2067\u2068\u2069d") << "abcd";
        QTest::newRow("Arabic letter mark") << QStringLiteral("x\u061Cgnp.exe") << "xgnp.exe";
        // The mark has to go before the device check runs. Checked first, the name would not
        // match, and removing the mark later would leave plain "COM1.md".
        QTest::newRow("Arabic letter mark before a device name") << QStringLiteral("\u061CCOM1.md") << "COM1_.md";
        QTest::newRow("other format characters stay") << QStringLiteral("a\u200Db") << QStringLiteral("a\u200Db");
        QTest::newRow("zero-width space, word joiner and byte-order mark")
            << QStringLiteral("a\u200Bb\u2060c\uFEFFd") << "abcd";
        QTest::newRow("zero-width space before a device name") << QStringLiteral("\u200BNUL\uFEFF") << "NUL_";
        // Delete and the C1 range become blanks like the lower control characters, unlike the
        // invisible format characters above, which vanish without a gap.
        QTest::newRow("delete and C1 controls") << QStringLiteral("a\u007Fb\u0085c\u009Fd") << "a b c d";
        QTest::newRow("delete alone") << QStringLiteral("\u007F") << "kelvu_article";
        // The limit counts UTF-16 units, not bytes: the 48 characters kept take 144 bytes in
        // UTF-8.
        QTest::newRow("60 Chinese characters") << QString(60, QChar(0x6587)) << QString(48, QChar(0x6587));
        // The first emoji fills units 48 and 49. Cutting at 48 would keep half of the pair, so the
        // whole character goes and 47 units remain.
        QTest::newRow("cut never halves a surrogate pair")
            << QString(47, u'x') + QStringLiteral("\U0001F600\U0001F600") << QString(47, u'x');
    }
    void sanitizeFileName()
    {
        QFETCH(QString, title);
        QFETCH(QString, name);
        // The leading :: is needed because this slot has the same name as the function under test
        // and would hide it.
        QCOMPARE(::sanitizeFileName(title), name);
    }

    // A null profile means the variable is unset, an empty one that it is set to nothing. For HOME
    // the homeSet column makes that distinction.
    void homeDirectory_data()
    {
        QTest::addColumn<QByteArray>("profile");
        QTest::addColumn<QByteArray>("homeValue");
        QTest::addColumn<bool>("homeSet");
        QTest::addColumn<QString>("expected");

        QTest::newRow("profile wins") << QByteArray("/p") << QByteArray("/h") << true << "/p";
        QTest::newRow("empty profile falls back to home") << QByteArray("") << QByteArray("/h") << true << "/h";
        QTest::newRow("nothing set gives the temporary folder") << QByteArray() << QByteArray() << false
                                                                << QDir::tempPath();
        QTest::newRow("empty home counts as unset") << QByteArray("") << QByteArray("") << true << QDir::tempPath();
    }
    void homeDirectory()
    {
        QFETCH(QByteArray, profile);
        QFETCH(QByteArray, homeValue);
        QFETCH(bool, homeSet);
        QFETCH(QString, expected);
        if (profile.isNull())
            qunsetenv("USERPROFILE");
        else
            qputenv("USERPROFILE", profile);
        if (homeSet)
            qputenv("HOME", homeValue);
        else
            qunsetenv("HOME");
        QCOMPARE(ExportStorage::homeDirectory(), expected);
    }

    void kindFolderByMimeType_data()
    {
        QTest::addColumn<QString>("mimeType");
        QTest::addColumn<QString>("folder");
        QTest::newRow("png") << "image/png" << "Pictures/Kelvu Client";
        QTest::newRow("video") << "video/mp4" << "Videos/Kelvu Client";
        QTest::newRow("pdf goes to pictures") << "application/pdf" << "Pictures/Kelvu Client";
        QTest::newRow("markdown file without folder") << "text/markdown" << "Documents/Kelvu Client";
    }
    // The result names no folder, so even Markdown is stored as a single file. Only the path may
    // change; file name and MIME type come back as given.
    void kindFolderByMimeType()
    {
        QFETCH(QString, mimeType);
        QFETCH(QString, folder);
        writeFile(work("out.bin"), "bytes");
        const QList<ExportResult> stored = persist({ExportResult(work("out.bin"), "out.bin", mimeType)});
        const QString expected = home(folder + QStringLiteral("/out.bin"));
        QCOMPARE(stored, QList<ExportResult>{ExportResult(expected, "out.bin", mimeType)});
        QCOMPARE(readFile(expected), QByteArray("bytes"));
    }

    // With a folder given, the whole tree is copied and both path and directoryPath point to the
    // new place. The failed image count of 2 has to survive the copy.
    void markdownFolderIsCopiedAndMerged()
    {
        writeFile(work("Title/Title.md"), "first");
        writeFile(work("Title/assets/image_001.png"), "one");
        writeFile(work("Title/assets/image_004.png"), "four");
        const ExportResult first(work("Title/Title.md"), "Title.md", "text/markdown", work("Title"), 2);
        QList<QString> progress;
        const QList<ExportResult> stored = persist({first}, &progress);
        const QString destination = home("Documents/Kelvu Client/Title");
        QCOMPARE(stored, QList<ExportResult>{first.copyWith(destination + "/Title.md", destination)});
        QCOMPARE(stored.first().failedImageCount(), 2);
        QCOMPARE(progress, QStringList{QStringLiteral("正在保存到本地（1/1）…")});

        // A second export of the same title replaces same-named files and keeps the others.
        QVERIFY(QDir(work("Title")).removeRecursively());
        writeFile(work("Title/Title.md"), "second");
        writeFile(work("Title/assets/image_001.png"), "ONE");
        // The result can be reused because the files were written again at the same working paths.
        // image_004.png now exists only at the destination, so finding it later proves a merge and
        // not a replaced folder.
        persist({first});
        QCOMPARE(readFile(destination + "/Title.md"), QByteArray("second"));
        QCOMPARE(readFile(destination + "/assets/image_001.png"), QByteArray("ONE"));
        QCOMPARE(readFile(destination + "/assets/image_004.png"), QByteArray("four"));
    }

    // Following the link would copy the content of a file outside T into the stored folder. The
    // check for T.md shows that the copy did run, so the link's absence means something.
    void linksInTheWorkingFolderAreNotFollowed()
    {
        writeFile(work("secret.txt"), "secret");
        writeFile(work("T/T.md"), "body");
        QVERIFY(QFile::link(work("secret.txt"), work("T/linked.txt")));
        persist({ExportResult(work("T/T.md"), "T.md", "text/markdown", work("T"))});
        QVERIFY(QFileInfo::exists(home("Documents/Kelvu Client/T/T.md")));
        QVERIFY(!QFileInfo::exists(home("Documents/Kelvu Client/T/linked.txt")));
    }

    void markdownWithoutItsFolderCopiesTheFile_data()
    {
        QTest::addColumn<QString>("directory");
        QTest::newRow("no folder") << "";
        QTest::newRow("missing folder") << "gone";
    }
    void markdownWithoutItsFolderCopiesTheFile()
    {
        QFETCH(QString, directory);
        writeFile(work("A.md"), "text");
        // An empty folder has to stay empty: work("") would name the existing working folder
        // itself, and that would be a different case.
        const ExportResult result(work("A.md"), "A.md", "text/markdown", directory.isEmpty() ? "" : work(directory));
        const QList<ExportResult> stored = persist({result});
        QCOMPARE(stored.first().path(), home("Documents/Kelvu Client/A.md"));
        QCOMPARE(stored.first().directoryPath(), result.directoryPath());
        QCOMPARE(readFile(stored.first().path()), QByteArray("text"));
    }

    // A missing source is no error: the result still carries its working path, so callers cannot
    // take a returned path as proof that the file was stored.
    void missingWorkingFileComesBackUnchanged()
    {
        const ExportResult result(work("none.png"), "none.png", "image/png");
        QCOMPARE(persist({result}), QList<ExportResult>{result});
    }

    void severalResultsInOrderWithProgress()
    {
        writeFile(work("a.png"), "a");
        writeFile(work("b.png"), "b");
        QStringList progress;
        const QList<ExportResult> stored = persist(
            {ExportResult(work("a.png"), "a.png", "image/png"), ExportResult(work("b.png"), "b.png", "image/png")},
            &progress);
        QCOMPARE(stored.at(0).path(), home("Pictures/Kelvu Client/a.png"));
        QCOMPARE(stored.at(1).path(), home("Pictures/Kelvu Client/b.png"));
        QCOMPARE(progress, (QStringList{QStringLiteral("正在保存到本地（1/2）…"), QStringLiteral("正在保存到本地（2/2）…")}));
    }

    void emptyListReportsNothing()
    {
        QStringList progress;
        QVERIFY(persist({}, &progress).isEmpty());
        QVERIFY(progress.isEmpty());
    }

    // A plain file named Documents blocks creation of the folder below it. Unlike removed write
    // permission, this also fails for a privileged user. The message has to name the destination
    // folder.
    void unwritableFolderFails()
    {
        writeFile(home("Documents"), "a file where the folder should be");
        writeFile(work("A.md"), "text");
        const auto error = KELVU_AWAIT_FAILURE(ExportFileException, 
            ExportStorage::persist({ExportResult(work("A.md"), "A.md", "text/markdown")}));
        QVERIFY(error.message().contains(QStringLiteral("Kelvu Client")));
    }
};

// The .moc include below is needed because the Q_OBJECT class is declared in a source file and not
// in a header.
KELVU_TEST_MAIN(TestExportStorage)
#include "tst_export_storage.moc"
