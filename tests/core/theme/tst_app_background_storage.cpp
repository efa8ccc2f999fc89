/*
 * Checks how a picked picture is copied into the background folder, how the copy is named and
 * which paths may be deleted again. The tests work on real files below the support and pictures
 * folders. Clearing the standard folders before each test matters, because some tests expect the
 * background folder to be absent or to hold no files at the start.
 */
#include "core/common/app_paths.h"
#include "core/theme/app_background_storage.h"
#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <chrono>

namespace {

// Built here apart from the storage class, so the import test also pins where the copies go.
QString folder()
{
    return QDir(AppPaths::supportDir()).filePath(QStringLiteral("theme_backgrounds"));
}

// Creates missing parent folders, which rows with nested paths need, and returns the path so that
// a call can stand where the path is used. A failed open aborts the whole run, as the test could
// prove nothing without its file.
QString writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write(content);
    return path;
}

// A file that cannot be opened reads as empty, so a comparison only proves something when the
// expected content is not empty.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestAppBackgroundStorage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { KelvuTest::clearStandardFolders(); }

    void copyExtension_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("extension");
        QTest::newRow("capitals") << "IMG_0001.PNG" << ".png";
        QTest::newRow("mixed case") << "photo.JpEg" << ".jpeg";
        QTest::newRow("last one counts") << "archive.tar.WebP" << ".webp";
        QTest::newRow("eight with the dot") << "x.abcdefg" << ".abcdefg";
        // The limit counts the dot: ".abcdefg" has 8 characters and is kept, ".abcdefgh" has 9 and
        // gives way to ".jpg".
        QTest::newRow("nine with the dot") << "x.abcdefgh" << ".jpg";
        QTest::newRow("none") << "screenshot" << ".jpg";
        // The last dot of the whole path is in "my.album", so the search has to stay within the
        // file name.
        QTest::newRow("dot in the folder only") << "/pics/my.album/cover" << ".jpg";
        QTest::newRow("hidden file") << ".background" << ".jpg";
        QTest::newRow("trailing dot") << "cover." << ".jpg";
        QTest::newRow("full path") << "/home/me/Pictures/sky.GIF" << ".gif";
    }
    void copyExtension()
    {
        QFETCH(QString, name);
        QTEST(AppBackgroundStorage::copyExtension(name), "extension");
    }

    void importCopiesIntoTheFolder()
    {
        const QString picked = writeFile(QDir(AppPaths::picturesDir()).filePath(QStringLiteral("Sky.PNG")),
                                         QByteArray(300000, 'p'));
        using namespace std::chrono;
        // A lower bound in microseconds for the number in the names. A name counted in
        // milliseconds would be about a thousand times smaller and fail.
        const qint64 before = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
        const QString first = AppBackgroundStorage::importImage(picked);
        // The same picture again straight away: the second copy needs a name of its own and must
        // not replace the first.
        const QString second = AppBackgroundStorage::importImage(picked);

        for (const QString &copy : {first, second}) {
            QVERIFY(QFileInfo(copy).isAbsolute());
            QCOMPARE(QFileInfo(copy).absolutePath(), QFileInfo(folder()).absoluteFilePath());
            // The picked file is "Sky.PNG", so this also requires the extension in small letters.
            const QRegularExpressionMatch match =
                QRegularExpression(QStringLiteral("^background_(\\d+)\\.png$")).match(QFileInfo(copy).fileName());
            QVERIFY2(match.hasMatch(), qPrintable(copy));
            QVERIFY(match.captured(1).toLongLong() >= before);
            QCOMPARE(contentOf(copy), contentOf(picked));
        }
        QVERIFY(first != second);
        QVERIFY(QFile::exists(picked));
    }

    void importOfAMissingFileFails()
    {
        const QString missing = QDir(AppPaths::picturesDir()).filePath(QStringLiteral("gone.jpg"));
        try {
            AppBackgroundStorage::importImage(missing);
            QFAIL("the import did not fail");
        } catch (const BackgroundStorageException &error) {
            QVERIFY(!error.message().isEmpty());
        }
        // Hidden files are listed too, so a partial copy under a dot name would show. The list is
        // also empty when the folder does not exist.
        QCOMPARE(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void removeDeletesOnlyInsideTheFolder_data()
    {
        QTest::addColumn<QString>("existing"); // relative to the support folder; "" for none
        QTest::addColumn<QString>("given");    // the path handed over, relative to the support folder
        QTest::addColumn<bool>("deleted");
        QTest::newRow("a copy") << "theme_backgrounds/background_1.jpg" << "theme_backgrounds/background_1.jpg"
                                << true;
        QTest::newRow("deeper inside") << "theme_backgrounds/old/b.png" << "theme_backgrounds/old/b.png" << true;
        // Nothing creates "x", so the file system could not follow this path as it stands; it has
        // to be reduced to "theme_backgrounds/b.png" first.
        QTest::newRow("through a dot") << "theme_backgrounds/b.png" << "theme_backgrounds/./x/../b.png" << true;
        // A bare comparison of the path's start with "theme_backgrounds" would accept this one.
        QTest::newRow("sibling with the same start")
            << "theme_backgrounds_old/b.png" << "theme_backgrounds_old/b.png" << false;
        // Starts with the folder's path but ends up beside it, so the dots must be resolved before
        // the comparison.
        QTest::newRow("escape upwards") << "kelvu_preferences.json" << "theme_backgrounds/../kelvu_preferences.json"
                                        << false;
        QTest::newRow("the folder itself") << "" << "theme_backgrounds" << false;
        QTest::newRow("the folder with a slash") << "" << "theme_backgrounds/" << false;
        QTest::newRow("a missing copy") << "" << "theme_backgrounds/background_2.jpg" << false;
    }
    void removeDeletesOnlyInsideTheFolder()
    {
        QFETCH(QString, existing);
        QFETCH(QString, given);
        QFETCH(bool, deleted);
        const QDir support(AppPaths::supportDir());
        QDir().mkpath(folder());
        if (!existing.isEmpty())
            writeFile(support.filePath(existing), "image");

        // Joined as plain text, so that dots and trailing slashes arrive unchanged.
        AppBackgroundStorage::removeManagedImage(support.path() + u'/' + given);

        if (!existing.isEmpty())
            QCOMPARE(!QFile::exists(support.filePath(existing)), deleted);
        // Holds for every row, and is the only check for those without an existing file.
        QVERIFY(QFileInfo(folder()).isDir());
    }

    void removeLeavesTheUsersPicturesAlone()
    {
        const QString own = writeFile(QDir(AppPaths::picturesDir()).filePath(QStringLiteral("mine.jpg")), "mine");
        AppBackgroundStorage::removeManagedImage(own);
        QVERIFY(QFile::exists(own));
        // A blank path is no path at all.
        AppBackgroundStorage::removeManagedImage(QStringLiteral("  "));
    }

    void removeDeletesAnImportedCopy()
    {
        const QString picked = writeFile(QDir(AppPaths::picturesDir()).filePath(QStringLiteral("a.jpg")), "a");
        const QString copy = AppBackgroundStorage::importImage(picked);
        AppBackgroundStorage::removeManagedImage(copy);
        QVERIFY(!QFile::exists(copy));
        QVERIFY(QFile::exists(picked));
    }

    void aLinkInsideIsRemovedButNotWhatItPointsTo()
    {
        const QString outside = writeFile(QDir(AppPaths::picturesDir()).filePath(QStringLiteral("t.jpg")), "t");
        QDir().mkpath(folder());
        const QString link = QDir(folder()).filePath(QStringLiteral("link.jpg"));
        QVERIFY(QFile::link(outside, link));
        AppBackgroundStorage::removeManagedImage(link);
        // Asks about the link itself; exists() would follow it and also be false for a link left
        // behind with its target gone.
        QVERIFY(!QFileInfo(link).isSymLink());
        QCOMPARE(contentOf(outside), QByteArray("t"));
    }

    void removeCreatesAMissingFolder()
    {
        QVERIFY(!QFileInfo::exists(folder()));
        // The path lies outside the folder, yet the call still has to leave the folder in place.
        AppBackgroundStorage::removeManagedImage(QStringLiteral("/tmp/x.png"));
        QVERIFY(QFileInfo(folder()).isDir());
    }
};

KELVU_TEST_MAIN(TestAppBackgroundStorage)
#include "tst_app_background_storage.moc"
