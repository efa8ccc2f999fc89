/*
 * Checks that sharing on the desktop goes through the clipboard, and that sharing files also opens
 * the folders they lie in. The opener is passed in as a callback, so the tests record each
 * requested folder and decide whether opening succeeds, without starting a file manager. All cases
 * share the one system clipboard, so init puts a known text there first; where nothing may be
 * copied, that text must still be there at the end.
 */
#include "core/platform/desktop_share_service.h"
#include "support/await_task.h"
#include "support/test_main.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>

namespace {
const QString untouched = QStringLiteral("what the user had copied");
}

class TestDesktopShareService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QGuiApplication::clipboard()->setText(untouched); }

    // Files are named relative to a fresh folder; a name with "missing" in it is not created.
    void shareFiles_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("openerWorks");
        QTest::addColumn<QString>("error"); // the start of the failure's message; empty for success
        QTest::addColumn<QStringList>("copied");
        QTest::addColumn<QStringList>("openedFolders");
        QTest::newRow("one file") << QStringList{"P1.mp4"} << true << QString() << QStringList{"P1.mp4"}
                                  << QStringList{"."};
        // P1 and P3 lie in the same folder, so three files open two folders, in the order in which
        // the folders first come up.
        QTest::newRow("two folders, each opened once")
            << QStringList{"a/P1.mp4", "b/P2.mp4", "a/P3.mp4"} << true << QString()
            << QStringList{"a/P1.mp4", "b/P2.mp4", "a/P3.mp4"} << QStringList{"a", "b"};
        // An empty list is no error: the answer is Nothing, and neither clipboard nor opener is
        // touched.
        QTest::newRow("nothing to share") << QStringList{} << true << QString() << QStringList{} << QStringList{};
        // The existing file comes first, so the whole list has to be checked before anything is
        // copied or opened.
        QTest::newRow("a missing file touches nothing")
            << QStringList{"P1.mp4", "missing.mp4"} << true << QStringLiteral("要分享的文件不存在：") << QStringList{}
            << QStringList{};
        // The path "a" exists, but as a folder, and gets the same error as a missing file.
        QTest::newRow("a folder is no file") << QStringList{"a/P1.mp4", "a"} << true
                                             << QStringLiteral("要分享的文件不存在：") << QStringList{}
                                             << QStringList{};
        // Copying comes before opening: the call fails, yet the clipboard already holds the file.
        QTest::newRow("the file manager refuses")
            << QStringList{"P1.mp4"} << false << QStringLiteral("无法打开文件所在的文件夹：")
            << QStringList{"P1.mp4"} << QStringList{"."};
    }
    void shareFiles()
    {
        QFETCH(QStringList, names);
        QFETCH(bool, openerWorks);
        QFETCH(QString, error);
        QFETCH(QStringList, copied);
        QFETCH(QStringList, openedFolders);
        QTemporaryDir root;
        const QDir dir(root.path());
        QList<ShareService::SharedFile> files;
        for (const QString &name : std::as_const(names)) {
            const QString path = dir.filePath(name);
            // A name without a dot stands for a folder. It may exist already, as "a" does once
            // "a/P1.mp4" is written, and mkpath accepts that.
            if (!name.contains(QLatin1String("missing")) && !name.contains(QLatin1Char('.'))) {
                QVERIFY(dir.mkpath(name));
            } else if (!name.contains(QLatin1String("missing"))) {
                QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
                QFile file(path);
                QVERIFY(file.open(QIODevice::WriteOnly));
            }
            // Missing names are passed on as well, since the service itself has to notice them.
            files.append({path, QStringLiteral("video/mp4")});
        }
        QList<QUrl> opened;
        DesktopShareService sharing([&](const QUrl &folder) {
            // Recorded before the result is given, so a refused folder still shows up in the list.
            opened.append(folder);
            return openerWorks;
        });

        if (error.isEmpty()) {
            // No sheet showed them: the caller tells the user where they went.
            QCOMPARE(KELVU_AWAIT(sharing.shareFiles(files)),
                     files.isEmpty() ? ShareService::Delivery::Nothing : ShareService::Delivery::Clipboard);
        } else {
            const auto failure = KELVU_AWAIT_FAILURE(ShareServiceError, sharing.shareFiles(files));
            QVERIFY2(failure.message().startsWith(error), qPrintable(failure.message()));
        }

        QStringList expectedText;
        QList<QUrl> expectedUrls;
        // The clipboard must carry the same files in two forms: native paths, one to a line, as
        // text, and file URLs for programs that paste files.
        for (const QString &name : std::as_const(copied)) {
            expectedText.append(QDir::toNativeSeparators(dir.filePath(name)));
            expectedUrls.append(QUrl::fromLocalFile(dir.filePath(name)));
        }
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        QCOMPARE(data->text(), copied.isEmpty() ? untouched : expectedText.join(QLatin1Char('\n')));
        if (!copied.isEmpty())
            QCOMPARE(data->urls(), expectedUrls);
        QList<QUrl> expectedFolders;
        // For "." the joined path ends in "/.", and cleanPath cuts it down to the folder itself,
        // the form in which the opener receives it.
        for (const QString &folder : std::as_const(openedFolders))
            expectedFolders.append(QUrl::fromLocalFile(QDir::cleanPath(dir.filePath(folder))));
        QCOMPARE(opened, expectedFolders);
    }

    void shareText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("copied");
        QTest::newRow("a profile") << QStringLiteral("来看看 小明 的个人空间 https://example.invalid/u/10001")
                                   << QStringLiteral("来看看 小明 的个人空间 https://example.invalid/u/10001");
        // Text of blanks and line breaks only counts as empty. Expecting the untouched text is
        // also what selects the failure branch below.
        QTest::newRow("blank") << QStringLiteral(" \n ") << untouched;
    }
    void shareText()
    {
        QFETCH(QString, text);
        QFETCH(QString, copied);
        bool opened = false;
        DesktopShareService sharing([&](const QUrl &) { return opened = true; });
        if (copied == untouched) {
            const auto failure =
                KELVU_AWAIT_FAILURE(ShareServiceError, sharing.shareText(text, QStringLiteral("主题")));
            QCOMPARE(failure.message(), QStringLiteral("没有可分享的内容"));
        } else {
            QCOMPARE(KELVU_AWAIT(sharing.shareText(text, QStringLiteral("小明的个人空间 - Kelvu"), QRect(0, 0, 10, 10))),
                     ShareService::Delivery::Clipboard);
        }
        QCOMPARE(QGuiApplication::clipboard()->text(), copied);
        // Text lies in no folder, so the opener must stay unused whether sharing succeeds or
        // fails.
        QVERIFY(!opened);
    }
};

KELVU_GUI_TEST_MAIN(TestDesktopShareService)
#include "tst_desktop_share_service.moc"
