/*
 * Tests the file selector from its static helpers up to a complete pick. Tables drive the helpers:
 * nameFilters turns filters into the dialog's strings, pickedFiles turns the dialog's URLs into
 * files, and fitImage brings an image within limits. The dialog tests then use the instance
 * methods with Qt Quick's own dialog in a real window. There the order matters: the task is
 * started, the dialog is inspected and answered while the task is pending, and only then is the
 * task awaited.
 */
#include "core/platform/desktop_file_selector.h"
#include "support/await_task.h"
#include "support/test_main.h"

#include <QDir>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QImageReader>
#include <QTemporaryDir>

using PickedFile = FileSelector::PickedFile;
using ImageLimits = FileSelector::ImageLimits;

Q_DECLARE_METATYPE(QList<FileSelector::TypeFilter>)
Q_DECLARE_METATYPE(FileSelector::PickedFile)
Q_DECLARE_METATYPE(QList<FileSelector::PickedFile>)
Q_DECLARE_METATYPE(FileSelector::ImageLimits)

class TestDesktopFileSelector : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nameFilters_data()
    {
        QTest::addColumn<QList<FileSelector::TypeFilter>>("filters");
        QTest::addColumn<QStringList>("names"); // empty with an error
        QTest::addColumn<QString>("error");
        // This label already ends in a bracketed list with commas. It is kept as it is, and the
        // patterns follow in a group of their own, separated by blanks.
        const QString videos = QStringLiteral("Videos (*.avi,*.flv,*.mkv,*.mov,*.mp4,*.mpeg,*.webm,*.wmv)");
        QTest::newRow("the video upload's filter, patterns in one text")
            << QList<FileSelector::TypeFilter>{{videos, {"*.avi;*.flv;*.mkv;*.mov;*.mp4;*.mpeg;*.webm;*.wmv"}}}
            << QStringList{videos + " (*.avi *.flv *.mkv *.mov *.mp4 *.mpeg *.webm *.wmv)"} << QString();
        // Patterns are split at semicolons, trimmed and dropped when empty: " *.png ", "" and
        // "*.jpg;" leave *.png and *.jpg. Labels are trimmed as well.
        QTest::newRow("two filters, blanks and empty parts dropped")
            << QList<FileSelector::TypeFilter>{{"图片", {" *.png ", "", "*.jpg;"}}, {" 全部 ", {"*"}}}
            << QStringList{"图片 (*.png *.jpg)", "全部 (*)"} << QString();
        // With an empty label the pattern itself becomes the label, so the entry still has a text
        // to show.
        QTest::newRow("no label") << QList<FileSelector::TypeFilter>{{"", {"*.md"}}} << QStringList{"*.md (*.md)"}
                                  << QString();
        QTest::newRow("no filter at all") << QList<FileSelector::TypeFilter>{} << QStringList{} << QString();
        // Blanks separate the patterns in the finished string, so a blank inside one would turn it
        // into two. It is refused, and the message quotes the pattern.
        QTest::newRow("a blank inside a pattern") << QList<FileSelector::TypeFilter>{{"文档", {"*.md *.txt"}}}
                                                  << QStringList{} << QStringLiteral("文件类型不正确：*.md *.txt");
        QTest::newRow("a parenthesis would end the group")
            << QList<FileSelector::TypeFilter>{{"文档", {"*.md)"}}} << QStringList{}
            << QStringLiteral("文件类型不正确：*.md)");
        // Once the blank and the lone semicolon are dropped no pattern is left to quote, so the
        // message names the label.
        QTest::newRow("nothing to match") << QList<FileSelector::TypeFilter>{{"文档", {" ", ";"}}} << QStringList{}
                                          << QStringLiteral("文件类型不正确：文档");
    }
    void nameFilters()
    {
        QFETCH(QList<FileSelector::TypeFilter>, filters);
        QFETCH(QStringList, names);
        QFETCH(QString, error);
        if (error.isEmpty()) {
            QCOMPARE(DesktopFileSelector::nameFilters(filters), names);
            return;
        }
        try {
            DesktopFileSelector::nameFilters(filters);
            QFAIL("a broken filter was accepted");
        } catch (const FileSelectorError &failure) {
            QCOMPARE(failure.message(), error);
        }
    }

    void pickedFiles_data()
    {
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<QList<PickedFile>>("files");
        QTest::newRow("cancelled") << QList<QUrl>{} << QList<PickedFile>{};
        // The %20 is decoded to a blank in both path and name, and the files keep the order of the
        // URLs.
        QTest::newRow("local files in the dialog's order")
            << QList<QUrl>{QUrl("file:///home/u/视频/b.mp4"), QUrl("file:///home/u/a%20b.png")}
            << QList<PickedFile>{{"/home/u/视频/b.mp4", "b.mp4"}, {"/home/u/a b.png", "a b.png"}};
        QTest::newRow("a path is made clean") << QList<QUrl>{QUrl("file:///home/u/./x/../c.jpg")}
                                              << QList<PickedFile>{{"/home/u/c.jpg", "c.jpg"}};
        // The web address and the empty URL are skipped without an error, and the local file after
        // them is still answered.
        QTest::newRow("only local files count")
            << QList<QUrl>{QUrl("https://example.invalid/a.png"), QUrl(), QUrl("file:///home/u/d.gif")}
            << QList<PickedFile>{{"/home/u/d.gif", "d.gif"}};
        // The root path ends in a slash and so has an empty file name, which leaves nothing to
        // pick.
        QTest::newRow("a folder names no file") << QList<QUrl>{QUrl("file:///")} << QList<PickedFile>{};
    }
    void pickedFiles()
    {
        QFETCH(QList<QUrl>, urls);
        QFETCH(QList<PickedFile>, files);
        QCOMPARE(DesktopFileSelector::pickedFiles(urls), files);
    }

    void fitImage_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<ImageLimits>("limits");
        QTest::addColumn<QSize>("fitted"); // the original's size when the original is answered
        QTest::addColumn<bool>("copied");
        QTest::newRow("no limits") << QSize(3000, 2000) << QByteArray("jpg") << ImageLimits{} << QSize(3000, 2000)
                                   << false;
        // Without a limit on a side the original is answered, even at a quality as low as 10.
        QTest::newRow("quality alone leaves it")
            << QSize(300, 200) << QByteArray("jpg") << ImageLimits{{}, {}, 10} << QSize(300, 200) << false;
        // Sides equal to their limits count as fitting, so the quality of 85 causes no new copy.
        QTest::newRow("fits already") << QSize(1280, 720) << QByteArray("png") << ImageLimits{1280, 720, 85}
                                      << QSize(1280, 720) << false;
        // The width allows a factor of 1000 / 2000 = 0.5, which takes the height from 500 to 250.
        QTest::newRow("wider than allowed") << QSize(2000, 500) << QByteArray("jpg") << ImageLimits{1000, 1000, 88}
                                            << QSize(1000, 250) << true;
        QTest::newRow("taller than allowed") << QSize(300, 900) << QByteArray("png") << ImageLimits{1024, 300, 90}
                                             << QSize(100, 300) << true;
        // The width allows 1280 / 2560 = 0.5 but the height only 600 / 1440, about 0.417. The
        // smaller factor applies, and 2560 * 600 / 1440 = 1066.7 is rounded to 1067.
        QTest::newRow("the tighter side wins") << QSize(2560, 1440) << QByteArray("png")
                                               << ImageLimits{1280, 600, {}} << QSize(1067, 600) << true;
        // An unset width puts no bound on that side: the height gives 1000 / 5000 = 0.2, and 500 *
        // 0.2 = 100.
        QTest::newRow("one side limited") << QSize(500, 5000) << QByteArray("jpg") << ImageLimits{{}, 1000, {}}
                                          << QSize(100, 1000) << true;
        QTest::newRow("a still webp") << QSize(800, 800) << QByteArray("webp") << ImageLimits{400, 400, 80}
                                      << QSize(400, 400) << true;
        // The factor 100 / 4000 = 0.025 would round the height of 1 down to 0, and an image with
        // an empty side cannot be saved, so one pixel is the least.
        QTest::newRow("a sliver keeps a pixel") << QSize(4000, 1) << QByteArray("png") << ImageLimits{100, 100, {}}
                                                << QSize(100, 1) << true;
    }
    void fitImage()
    {
        QFETCH(QSize, size);
        QFETCH(QByteArray, format);
        QFETCH(ImageLimits, limits);
        QFETCH(QSize, fitted);
        QFETCH(bool, copied);
        QTemporaryDir root;
        const QString name = QStringLiteral("照片.") + QString::fromLatin1(format);
        const QString original = QDir(root.path()).filePath(name);
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QVERIFY(picture.save(original, format.constData()));
        // Taken before the call, so the last check can show that the original's bytes did not
        // change.
        const QByteArray before = readAll(original);

        // Neither this folder nor its parent exists yet, so fitImage has to create both when it
        // writes a copy.
        const QString folder = QDir(root.path()).filePath(QStringLiteral("fitted/1"));
        const PickedFile answer = DesktopFileSelector::fitImage({original, name}, limits, folder);

        QCOMPARE(answer.name, name);
        // A copy keeps the original's file name; only the folder tells the two apart.
        QCOMPARE(answer.path, copied ? QDir(folder).filePath(name) : original);
        QImageReader reader(answer.path);
        QCOMPARE(reader.size(), fitted);
        // The reader is expected to name the format jpeg for a file saved as jpg. The check also
        // holds a copy to the encoding of its original.
        QCOMPARE(reader.format(), format == "jpg" ? QByteArray("jpeg") : format);
        QCOMPARE(readAll(original), before);
    }

    void fitImageFailures_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<ImageLimits>("limits");
        QTest::addColumn<QString>("error");
        QTest::newRow("not an image") << QByteArray("no picture here") << ImageLimits{100, 100, 90}
                                      << QStringLiteral("无法读取图片：a.png");
        // The file then holds a single "x", which is no image either. An error about the limit
        // instead of the image shows that limits are checked before the picture is read.
        QTest::newRow("a zero width") << QByteArray() << ImageLimits{0, 100, 90}
                                      << QStringLiteral("图片限制不正确：0");
        QTest::newRow("quality above 100") << QByteArray() << ImageLimits{100, 100, 101}
                                           << QStringLiteral("图片限制不正确：101");
    }
    void fitImageFailures()
    {
        QFETCH(QByteArray, content);
        QFETCH(ImageLimits, limits);
        QFETCH(QString, error);
        QTemporaryDir root;
        const QString path = QDir(root.path()).filePath(QStringLiteral("a.png"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content.isEmpty() ? QByteArray("x") : content);
        file.close();
        try {
            DesktopFileSelector::fitImage({path, QStringLiteral("a.png")}, limits, root.filePath("out"));
            QFAIL("the image was accepted");
        } catch (const FileSelectorError &failure) {
            QCOMPARE(failure.message(), error);
        }
        // A refused image must not leave an output folder behind, whether the limits or the
        // content were at fault.
        QVERIFY(!QFileInfo::exists(root.filePath("out")));
    }

    void withoutAWindowNoDialogShows()
    {
        // No window is created in this test, so the task has to fail with a message instead of
        // waiting for a dialog that cannot appear.
        DesktopFileSelector selector;
        const auto failure = KELVU_AWAIT_FAILURE(FileSelectorError, selector.openFile({}));
        QCOMPARE(failure.message(), QStringLiteral("无法打开文件选择窗口"));
    }

    // The user's side is played on Qt's own dialog inside the window.
    void picksThroughTheDialog_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("chosen"); // a file of the fixture folder; empty cancels
        QTest::addColumn<bool>("fitted");
        QTest::newRow("one file") << "openFile" << "clip.mp4" << false;
        QTest::newRow("one file, cancelled") << "openFile" << "" << false;
        QTest::newRow("several files") << "openFiles" << "clip.mp4" << false;
        QTest::newRow("several files, cancelled") << "openFiles" << "" << false;
        QTest::newRow("an image within its limits") << "pickImage" << "small.png" << false;
        QTest::newRow("an image brought within its limits") << "pickImage" << "large.png" << true;
        QTest::newRow("an image, cancelled") << "pickImage" << "" << false;
    }
    void picksThroughTheDialog()
    {
        QFETCH(QString, kind);
        QFETCH(QString, chosen);
        QFETCH(bool, fitted);
        QTemporaryDir root;
        const QDir dir(root.path());
        QFile clip(dir.filePath("clip.mp4"));
        QVERIFY(clip.open(QIODevice::WriteOnly));
        clip.close();
        QImage small(64, 48, QImage::Format_RGB32);
        small.fill(Qt::red);
        QVERIFY(small.save(dir.filePath("small.png")));
        QImage large(400, 300, QImage::Format_RGB32);
        large.fill(Qt::blue);
        QVERIFY(large.save(dir.filePath("large.png")));

        // The selector is not told about this window and has to find it by itself. The engine owns
        // the window and is declared before the selector, so both outlive it.
        QQmlApplicationEngine engine;
        engine.loadData("import QtQuick\nWindow { width: 640; height: 480; visible: true }\n");
        QCOMPARE(engine.rootObjects().size(), 1);
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
        QVERIFY(window);

        const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        // The image dialog is expected to start in the Pictures folder, which a bare test account
        // may lack.
        QVERIFY(QDir().mkpath(pictures));
        DesktopFileSelector selector;
        const QList<FileSelector::TypeFilter> videos{{"视频", {"*.mp4"}}};
        // The tasks are held, not awaited, because the dialog must be answered while they are
        // pending; awaiting here would wait for a user who never comes. Only the optional that
        // matches the kind is filled.
        std::optional<QCoro::Task<std::optional<PickedFile>>> one;
        std::optional<QCoro::Task<QList<PickedFile>>> several;
        if (kind == "openFile")
            one.emplace(selector.openFile(videos));
        else if (kind == "pickImage")
            one.emplace(selector.pickImage({100, 100, 80}));
        else
            several.emplace(selector.openFiles(videos));

        // A QCoro task runs at once up to its first suspension, so the dialog must exist and be
        // visible without a turn of the event loop.
        QObject *dialog = selector.findChild<QObject *>("fileDialog");
        QVERIFY(dialog);
        QVERIFY(dialog->property("visible").toBool());
        QCOMPARE(dialog->property("fileMode").toInt(), kind == "openFiles" ? 1 : 0);
        if (kind == "pickImage") {
            QCOMPARE(dialog->property("currentFolder").toUrl(), QUrl::fromLocalFile(pictures));
        } else {
            QCOMPARE(dialog->property("nameFilters").toStringList(), QStringList{"视频 (*.mp4)"});
        }
        // Only one dialog at a time.
        const auto busy = KELVU_AWAIT_FAILURE(FileSelectorError, selector.openFile({}));
        // The refused second call must leave the first dialog open, since the steps below go on to
        // answer it.
        QCOMPARE(busy.message(), QStringLiteral("已有一个文件选择窗口打开"));

        // Qt's dialog implementation hangs below the window, not below the selector. Its type is
        // private to Qt, so it is found by class name and driven by property and method names.
        QObject *shown = nullptr;
        for (QObject *child : window->findChildren<QObject *>()) {
            if (child->inherits("QQuickFileDialogImpl"))
                shown = child;
        }
        QVERIFY(shown);
        if (chosen.isEmpty()) {
            QMetaObject::invokeMethod(shown, "reject");
        } else {
            shown->setProperty("selectedFile", QUrl::fromLocalFile(dir.filePath(chosen)));
            QMetaObject::invokeMethod(shown, "accept");
        }

        QList<PickedFile> answer;
        // Awaiting uses the task up, hence the move. A cancelled single pick yields no value and
        // appends nothing, so both kinds of cancelling end as an empty list.
        if (one) {
            if (const std::optional<PickedFile> file = KELVU_AWAIT(std::move(*one)))
                answer.append(*file);
        } else {
            answer = KELVU_AWAIT(std::move(*several));
        }
        if (chosen.isEmpty()) {
            QCOMPARE(answer, QList<PickedFile>{});
            return;
        }
        QCOMPARE(answer.size(), 1);
        QCOMPARE(answer.constFirst().name, chosen);
        // At 64 x 48 small.png lies within 100 x 100, so its own path comes back, just as for a
        // video.
        if (!fitted) {
            QCOMPARE(answer.constFirst().path, dir.filePath(chosen));
            return;
        }
        // The fitted copy has the chosen name but another path. For large.png the factor is 100 /
        // 400 = 0.25, which makes 400 x 300 into 100 x 75, while the chosen file keeps its size.
        QVERIFY(answer.constFirst().path != dir.filePath(chosen));
        QCOMPARE(QImageReader(answer.constFirst().path).size(), QSize(100, 75));
        QCOMPARE(QImageReader(dir.filePath(chosen)).size(), QSize(400, 300));
    }

private:
    static QByteArray readAll(const QString &path)
    {
        // A file that cannot be opened reads as empty instead of failing the test, so callers
        // should first make sure that it exists.
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

KELVU_GUI_TEST_MAIN(TestDesktopFileSelector)
#include "tst_desktop_file_selector.moc"
