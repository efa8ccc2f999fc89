/*
 * Tests the Markdown export of articles from the inside out. The first tests feed the text
 * functions rows of input and expected output; later ones run a real downloader, exporter and
 * comment collector against a fake HTTP service and then look at the files on disk and the
 * requests the service counted. The per-test setup gives each row a new home folder and a service
 * that knows four picture addresses, so exact file lists and request counts can be checked. An
 * export first fills a working folder under the cache and then stores the result in the user's
 * documents, and several tests look at both places. The rows with hostile text parse the exported
 * file again instead of comparing its raw characters.
 */
#include "app/controller/controller_fixture.h"
#include "core/common/app_paths.h"
#include "core/network/kelvu_api_client.h"
#include "core/platform/platform_registry.h"
#include "fake_service/fake_service.h"
#include "fake_service/raw_fault_server.h"
#include "features/content/export/article_exporter.h"
#include "features/content/export/comment_collector.h"
#include "features/content/export/image_downloader.h"
#include "features/content/export/markdown_exporter.h"
#include "support/await_task.h"
#include "support/cpu_time.h"
#include "support/fakes/recording_share_service.h"
#include "support/markdown_reading.h"
#include "support/resident_memory.h"
#include "support/test_main.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace {

// A file that cannot be opened gives a marker instead of an empty string, so that a missing export
// can't pass for an empty one and shows up by name in the failed comparison.
QString readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<missing>");
}

// Leaves the bytes undecoded: pictures are not valid UTF-8 and would not survive the conversion in
// readFile().
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A small picture in the format, as a server would send it.
QByteArray encodedImage(const char *format, QColor colour = Qt::red)
{
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    // The buffer writes straight into bytes, so bytes has to be declared first and outlive it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format is picked by name, so "WEBP" needs a Qt image plugin that can write it; without
    // one bytes stays empty.
    image.save(&buffer, format);
    return bytes;
}

// Qt writes no GIF; this is the smallest one there is.
const QByteArray gifImage("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x01\x00\x00\x00\x00"
                          ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;",
                          43);

// The trailing slash is cut because callers append paths such as "/img/one.png", and a doubled
// slash would miss the routes registered in init().
QString base()
{
    return KelvuTest::api().baseUrl().toString(QUrl::StripTrailingSlash);
}

// Builds a Quill delta from its operations. ops is set to an array before the loop, so that an
// empty list still gives {"ops":[]} and not null.
Json quillBody(std::initializer_list<Json> ops)
{
    Json doc = Json::object();
    doc["ops"] = Json::array();
    for (const Json &op : ops)
        doc["ops"].push_back(op);
    return doc;
}

// A run of text as a delta operation: textOp("Bye\n") gives {"insert":"Bye\n"}. Quill ends a line
// with the newline inside the text, which is why callers pass "\n" on its own after a picture.
Json textOp(const char *text)
{
    Json op = Json::object();
    op["insert"] = text;
    return op;
}

// An embed is an insert whose value is an object with the kind as its single key:
// embedOp("sticker", "ac-1") gives {"insert":{"sticker":"ac-1"}}.
Json embedOp(const char *kind, const Json &value)
{
    Json embed = Json::object();
    embed[kind] = value;
    Json op = Json::object();
    op["insert"] = embed;
    return op;
}

Json commentJson(qint64 id, const char *name, const Json &content, qint64 replyCount, const char *createdAt,
                 QStringList images = {})
{
    Json item = Json::object();
    item["id"] = id;
    item["user_name"] = name;
    // The delta goes in as a string, JSON within JSON, so whoever reads the comment has to parse
    // content a second time.
    item["content"] = JsonText::toStd(JsonText::dump(content));
    item["reply_count"] = replyCount;
    item["created_at"] = createdAt;
    item["images"] = Json::array();
    for (const QString &image : images)
        item["images"].push_back(JsonText::toStd(image));
    return item;
}

// Takes the Markdown content as it is, without the conversion that collected() runs, for tests
// that state the text themselves.
ArticleExportComment comment(const QString &name, const QString &content, std::optional<QDateTime> at = {},
                             QList<ArticleExportComment> replies = {})
{
    return ArticleExportComment{name, content, at, std::move(replies)};
}

// One fixed day, so tests name just the time: at(9, 5) is exported as "2024-05-01 09:05". It is in
// local time, as no zone is given.
QDateTime at(int hour, int minute)
{
    return QDateTime(QDate(2024, 5, 1), QTime(hour, minute));
}

// A comment as the collector exports it, from its runs and image addresses.
ArticleExportComment collected(const QString &name, CommentSpans spans, QStringList images = {},
                               QList<ArticleExportComment> replies = {})
{
    CommunityComment::Fields fields;
    fields.id = 1;
    fields.userName = name;
    fields.spans = std::move(spans);
    fields.images = std::move(images);
    // The content goes through the real conversion, but the name is handed over raw. Making a
    // hostile name harmless is therefore left to the export, which the rows with forged names
    // depend on.
    return ArticleExportComment{name, commentContentMarkdown(CommunityComment(fields)), at(8, 0), std::move(replies)};
}

} // namespace

// Lets a list of comments be a column type in the test data tables. The macro has to stand at
// global scope, outside the unnamed namespace and before the first use of the type in addColumn or
// QFETCH.
Q_DECLARE_METATYPE(QList<ArticleExportComment>)

class TestMarkdownExport : public QObject
{
    Q_OBJECT

private:
    // Replaced in init(), which deletes the previous folder with everything a test stored there.
    std::unique_ptr<QTemporaryDir> m_home;
    // Lives as long as the test object, not one test. The collector tests take their controller
    // from it.
    ControllerTest::Fixture m_app;

    // Where a stored export is expected, below the current temporary home. Called without an
    // argument it names the folder of all exports, which tests use to show that nothing was stored
    // at all.
    QString documents(const QString &relative = {}) const
    {
        return QDir(m_home->path()).filePath(QStringLiteral("Documents/Kelvu Client/") + relative);
    }

    // Runs one export with a downloader of its own, so no picture cache carries over between
    // exports. Data, options and comments come by value because the coroutine frame has to own
    // them while it is suspended. The cancellation stays a reference, so that a caller can request
    // it during the export, and it must outlive the task.
    static QCoro::Task<QList<ExportResult>> runExport(ArticleExportData data, ArticleExportOptions options,
                                                     const ExportCancellation &cancellation,
                                                     QList<ArticleExportComment> comments,
                                                     QStringList *progress = nullptr)
    {
        // Both objects live in the coroutine frame until co_return, so they outlast the export
        // that uses them.
        ImageDownloader downloader;
        ArticleExporter exporter(downloader);
        // Copies the pointer, not the list: entries land in the caller's list while the export
        // runs, and a null pointer means nobody is listening.
        ExportProgress onProgress = [progress](const QString &text) {
            if (progress)
                progress->append(text);
        };
        QCoro::Task<QList<ExportResult>> task =
            exporter.exportArticle(std::move(data), options, cancellation, std::move(comments), onProgress);
        co_return co_await std::move(task);
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so files and
    // request counts of one row can't leak into the next. It runs after the _data function, so
    // rows must not rely on the home folder or the routes set here.
    void init()
    {
        KelvuTest::clearStandardFolders();
        KelvuTest::api().reset();
        m_home = std::make_unique<QTemporaryDir>();
        // Leaves HOME as the variable that names the user's folder and points it at the new
        // temporary one, which is where documents() looks.
        qunsetenv("USERPROFILE");
        qputenv("HOME", m_home->path().toUtf8());
        KelvuTest::api().route("GET", "/img/one.png",
                               [](const FakeRequest &) { return FakeReply::raw(encodedImage("PNG"), 200, "image/png"); });
        // The address has no extension, so the one of the saved file can come just from the
        // content type: the export below expects image_003.webp.
        KelvuTest::api().route("GET", "/img/photo", [](const FakeRequest &) {
            return FakeReply::raw(encodedImage("WEBP"), 200, "image/webp");
        });
        // The opposite case: the type says nothing about a picture, and the .gif in the path has
        // to decide.
        KelvuTest::api().route("GET", "/img/c.gif",
                               [](const FakeRequest &) { return FakeReply::raw(gifImage, 200, "application/octet-stream"); });
        // The picture that fails. Tests use it to check that a failure is counted, leaves no file
        // and isn't cached.
        KelvuTest::api().route("GET", "/img/missing.jpg",
                               [](const FakeRequest &) { return FakeReply::raw("gone", 404); });
    }

    // Each row is one rule of the scanner: what counts as an image, where an address ends, and how
    // escapes change both. The expected list holds addresses as written, without the blanks around
    // them.
    void extractImageUrls_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QStringList>("addresses");

        QTest::newRow("order of first appearance, repeats once")
            << "![a](https://x.example/1.png) ![b]( https://x.example/2.png ) ![c](https://x.example/1.png)"
            << QStringList{"https://x.example/1.png", "https://x.example/2.png"};
        QTest::newRow("upper-case scheme found") << "![a](HTTPS://x.example/1.png)"
                                                 << QStringList{"HTTPS://x.example/1.png"};
        // The sticker is recognised although a blank comes before the word in its alt text. The
        // last item is a plain link: without the bang its web address is not an image.
        QTest::newRow("stickers, relative and other schemes left out")
            << "![ sticker:ac-1](https://s.example/x.png) ![a](/up/1.png) ![b](ftp://x.example/2.png) [l](https://x.example/3.png)"
            << QStringList{};
        // What an escape turns into text is no image.
        QTest::newRow("escaped closing bracket or bang, text")
            << "![a\\](https://x.example/1.png) \\![b](https://x.example/2.png)" << QStringList{};
        // After C++ unescaping the text starts with two backslashes. The first escapes the second,
        // so the bang is live again and 3.png counts. In the other image the escaped bracket
        // belongs to the alt text, which ends at the next one.
        QTest::newRow("escaped backslash before an image, an escaped bracket inside one")
            << "\\\\![a](https://x.example/3.png) ![a\\]b](https://x.example/4.png)"
            << QStringList{"https://x.example/3.png", "https://x.example/4.png"};
        // Skipping the escaped bang must not skip what follows it: the scan goes on inside the
        // rest and finds the real image.
        QTest::newRow("an image after an escaped one") << "\\![a ![b](https://x.example/5.png)"
                                                        << QStringList{"https://x.example/5.png"};
        // An opening parenthesis doesn't end an address, a closing one does. The second image's
        // markup is therefore swallowed into the first address, and one entry comes out instead of
        // two.
        QTest::newRow("an address runs to the first blank or parenthesis")
            << "![a](https://x.example/1.png![b](https://x.example/2.png)"
            << QStringList{"https://x.example/1.png![b](https://x.example/2.png"};
        // After 1.png comes a blank and then no closing parenthesis, so the first image is given
        // up and the scan continues behind it. The third one reaches the end of the text unclosed.
        QTest::newRow("one never closed, then one that is")
            << "![a](https://x.example/1.png ![b](https://x.example/2.png) ![c](https://x.example/3.png"
            << QStringList{"https://x.example/2.png"};
        QTest::newRow("blanks of every kind around the address") << "![a](\t\r\n https://x.example/1.png \t\f\v)"
                                                                 << QStringList{"https://x.example/1.png"};
        // A backslash before an ordinary letter, as in the second alt text, does no harm; before a
        // line break it makes the first image invalid.
        QTest::newRow("a backslash before a line break ends the alt text")
            << "![a\\\n](https://x.example/1.png) ![b\\c](https://x.example/2.png)"
            << QStringList{"https://x.example/2.png"};
        // The scheme needs both slashes and at least one character after them.
        QTest::newRow("no address after the scheme") << "![a](https://) ![b](http:/x.example/1.png)" << QStringList{};
    }
    void extractImageUrls()
    {
        QFETCH(QString, markdown);
        QFETCH(QStringList, addresses);
        // The slot has the same name as the function it tests and hides it inside the class; the
        // leading :: reaches the free function. Other tests below do the same.
        QCOMPARE(::extractImageUrls(markdown), addresses);
    }

    void rewriting_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("rewritten");

        // Three cases in one line: a mapped address is replaced together with the blanks around
        // it, an unmapped web address stays, and so does a relative one.
        QTest::newRow("mapped addresses rewritten, blanks inside dropped")
            << "A ![x]( https://x.example/1.png ) B ![y](https://x.example/2.png) C ![z](/rel.png)"
            << "A ![x](assets/image_001.png) B ![y](https://x.example/2.png) C ![z](/rel.png)";
        QTest::newRow("same address twice") << "![a](https://x.example/1.png)![b](https://x.example/1.png)"
                                            << "![a](assets/image_001.png)![b](assets/image_001.png)";
    }
    void rewriting()
    {
        QFETCH(QString, markdown);
        QFETCH(QString, rewritten);
        const QHash<QString, QString> map{{"https://x.example/1.png", "assets/image_001.png"}};
        QCOMPARE(replaceImageUrls(markdown, map), rewritten);
        // With nothing to replace, the text has to come back character for character, even the
        // blanks inside the first row's parentheses.
        QCOMPARE(replaceImageUrls(markdown, {}), markdown);
    }

    // Each scan walks the text once: matched from every picture over the whole text, 8,000 pictures took
    // most of a second, 2 MB of them did not finish.
    void pictureScansTakeLinearTime_data()
    {
        QTest::addColumn<QString>("picture"); // %1: the picture's number

        QTest::newRow("distinct addresses") << "![p](https://x.example/i/%1.png) t ";
        // There is no %1 here, so arg() returns the text unchanged and each picture has the same
        // address. The map then gains a single entry, however long the text.
        QTest::newRow("one address") << "![p]( https://x.example/i.png ) t ";
        // Extraction yields no address for stickers, so the time is spent on recognising and
        // skipping them. Rewriting still runs, as the map has one unrelated entry.
        QTest::newRow("stickers") << "![sticker:ac-%1](https://s.example/x.png)";
        QTest::newRow("escaped") << "\\![p](https://x.example/i/%1.png)";
        // One run of address characters from the first picture to the end, which none of them closes.
        QTest::newRow("never closed") << "![p](https://x.example/i/%1";
        // Each address is followed by blanks that lead to no closing parenthesis, so a scan reads
        // them and then has to give the image up.
        QTest::newRow("blanks before no parenthesis") << "![p](https://x.example/i/%1  \n";
    }
    // Judges growth and not speed: absolute times differ between machines, but the ratio between
    // text sizes tells linear from quadratic work. Both scans are measured on the same texts and
    // checked separately.
    void pictureScansTakeLinearTime()
    {
        QFETCH(QString, picture);
        constexpr int sizes = 4; // 1,000, 2,000, 4,000 and 8,000 pictures
        // The least time seen per scan and size, in milliseconds: row 0 for extraction, row 1 for
        // rewriting. The start value of 1e300 is larger than any real time, so the first
        // measurement replaces it.
        double ms[2][sizes];
        for (auto &scan : ms)
            std::fill(std::begin(scan), std::end(scan), 1e300);
        // Measures both scans at one size and merges the result into ms by taking the minimum, so
        // calling it again can lower a figure but not raise it.
        const auto measure = [&](int size) {
            QString markdown;
            // Size is the number of doublings: 0 gives 1,000 pictures, 3 gives 1000 << 3 = 8,000.
            const int count = 1000 << size;
            for (int i = 0; i < count; ++i)
                markdown += picture.arg(i);
            // Never empty, so that rewriting reads the text whatever it holds.
            QHash<QString, QString> map{{QStringLiteral("https://elsewhere.example/x.png"), QStringLiteral("assets/x.png")}};
            // Maps each address found, so rewriting really replaces them and doesn't just look
            // them up. The file number is taken from the map's size before the insert; as one
            // entry is already there, the first address becomes image_002.
            for (const QString &address : ::extractImageUrls(markdown))
                map.insert(address, QStringLiteral("assets/image_%1.png").arg(map.size() + 1, 3, 10, QLatin1Char('0')));
            const double figures[2] = {KelvuTest::bestMs([&] { ::extractImageUrls(markdown); }),
                                       KelvuTest::bestMs([&] { replaceImageUrls(markdown, map); })};
            for (int scan = 0; scan < 2; ++scan)
                ms[scan][size] = std::min(ms[scan][size], figures[scan]);
        };
        // At most 2.5 times a doubling over the whole range (the square would give 64 times), and over any two
        // doublings with some slack, as one alone may be steeper where the work outgrows a cache. A figure that
        // looks too steep is measured again, keeping the least time: load only ever adds.
        const auto steep = [&](int scan) {
            const double *figure = ms[scan];
            // From 1,000 to 8,000 pictures is three doublings, so the limit is 2.5 * 2.5 * 2.5 =
            // 15.6 times. Linear work takes about 8 times as long, quadratic work 64 times.
            bool steeper = figure[sizes - 1] > 2.5 * 2.5 * 2.5 * figure[0];
            // Compares 4,000 pictures with 1,000 and 8,000 with 2,000. The limit is 2.5 * 2.5 *
            // 1.4 = 8.75, between the 4 times of linear work and the 16 times of quadratic work.
            for (int size = 2; size < sizes; ++size)
                steeper = steeper || figure[size] > 2.5 * 2.5 * 1.4 * figure[size - 2];
            return steeper;
        };
        for (int size = sizes - 1; size >= 0; --size)
            measure(size);
        // Up to four further rounds, and none if both scans already look flat enough. A scan that
        // is really quadratic stays steep through all of them and fails below.
        for (int retry = 0; retry < 4 && (steep(0) || steep(1)); ++retry) {
            for (int size = 0; size < sizes; ++size)
                measure(size);
        }
        const char *names[2] = {"extractImageUrls", "replaceImageUrls"};
        for (int scan = 0; scan < 2; ++scan) {
            QString figures;
            for (int size = 0; size < sizes; ++size)
                figures += QString::number(ms[scan][size], 'f', 2) + QStringLiteral(" ms ");
            // Prints the times of all four sizes, so that a failure shows where the growth sets
            // in.
            QVERIFY2(!steep(scan), qPrintable(QString::fromLatin1(names[scan])
                                              + QStringLiteral(" grew more than 2.5 times a doubling: ") + figures));
        }
    }

    void stickerPlaceholdersBecomeCodes_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("codes");
        // The sticker's address is dropped, and it may be empty: the second placeholder has
        // nothing between its parentheses.
        QTest::newRow("codes in brackets") << "a![sticker:ac-1](https://s.example/x.png)b![sticker:p-2]()"
                                           << "a[ac-1]b[p-2]";
        // The code would make a link or a reference definition with the text after it.
        QTest::newRow("before a parenthesis") << "![sticker:tv_3](https://s.example/x.png)(javascript:alert(1))"
                                              << "[tv_3]\\(javascript:alert(1))";
        // Just the code directly before the colon needs the escape. The first one is followed by
        // another bracket and stays as it is.
        QTest::newRow("before a colon") << "![sticker:tv_3]()![sticker:tv_4](): javascript:alert(1)"
                                        << "[tv_3][tv_4]\\: javascript:alert(1)";
    }
    void stickerPlaceholdersBecomeCodes()
    {
        QFETCH(QString, markdown);
        QFETCH(QString, codes);
        QCOMPARE(stickerCodesFromPlaceholders(markdown), codes);
    }

    // The extension in the path is asked first, then the content type, and "img" is left when
    // neither is known.
    void inferImageExtension_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("mimeType"); // null for none
        QTest::addColumn<QString>("extension");

        // The path wins over a type that says otherwise, and its extension is put in lower case.
        QTest::newRow("from the path") << "https://x.example/a/b.PNG" << "image/jpeg" << "png";
        QTest::newRow("jpeg as jpg") << "https://x.example/b.jpeg?x=1" << QString() << "jpg";
        QTest::newRow("unknown extension falls to the type") << "https://x.example/b.php" << "image/webp" << "webp";
        // What follows the semicolon is ignored, and "svg+xml" is shortened to the usual file
        // extension.
        QTest::newRow("type with parameters") << "https://x.example/b" << "image/svg+xml; charset=utf-8" << "svg";
        QTest::newRow("trailing dot") << "https://x.example/b." << "image/gif" << "gif";
        QTest::newRow("nothing tells") << "https://x.example/b" << QString() << "img";
        QTest::newRow("unknown type") << "https://x.example/b" << "text/html" << "img";
    }
    void inferImageExtension()
    {
        QFETCH(QString, address);
        QFETCH(QString, mimeType);
        QFETCH(QString, extension);
        // The data table carries a null string where there is no type, and it becomes an empty
        // optional here. A null string is not the same as an empty one, which would be passed on
        // as a type.
        QCOMPARE(::inferImageExtension(address, mimeType.isNull() ? std::nullopt : std::optional(mimeType)),
                 extension);
    }

    void imageDownloaderCachesOnlySuccesses()
    {
        ImageDownloader::Settings settings;
        // The slow reply further down takes 3000 ms, longer than each of these three limits, so
        // the download fails by timeout without the test waiting for the whole delay.
        settings.limits = HttpLimits{std::chrono::milliseconds(2000), std::chrono::milliseconds(300),
                                     std::chrono::milliseconds(2000)};
        ImageDownloader downloader(settings);
        QTemporaryDir folder;
        const QString one = base() + "/img/one.png";
        // The caller gives the name without an extension; the downloader adds the one it inferred
        // and returns the full path.
        QCOMPARE(KELVU_AWAIT(downloader.download("a", folder.path(), one)), std::optional(folder.filePath("a.png")));
        // A known address comes from the cache, whatever name is asked for now.
        QCOMPARE(KELVU_AWAIT(downloader.download("b", folder.path(), one)), std::optional(folder.filePath("a.png")));
        QCOMPARE(KelvuTest::api().requestCount("/img/one.png"), 1);

        const QString missing = base() + "/img/missing.jpg";
        QCOMPARE(KELVU_AWAIT(downloader.download("m", folder.path(), missing)), std::nullopt);
        // Asked for twice on purpose: a remembered failure would answer the second call without a
        // request, and the count below would be 1.
        QCOMPARE(KELVU_AWAIT(downloader.download("m", folder.path(), missing)), std::nullopt);
        QCOMPARE(KelvuTest::api().requestCount("/img/missing.jpg"), 2);

        KelvuTest::api().setReply("/img/slow.png", FakeReply::raw("late", 200, "image/png").withDelay(3000));
        QCOMPARE(KELVU_AWAIT(downloader.download("s", folder.path(), base() + "/img/slow.png")), std::nullopt);
        // An address that can't be parsed and a scheme other than the web's both end as an empty
        // result, not as an exception. The file address must not copy a local file into the
        // export.
        QCOMPARE(KELVU_AWAIT(downloader.download("u", folder.path(), "http://[bad")), std::nullopt);
        QCOMPARE(KELVU_AWAIT(downloader.download("f", folder.path(), "file:///etc/hostname")), std::nullopt);
        // The timeout, the 404 and the two bad addresses left nothing behind, not even a partial
        // file.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"a.png"});
    }

    // An image is kept only when it is one and within the size limit; nothing of a refused one stays, and a
    // huge one is neither held in memory nor read to its end.
    void refusedImages_data()
    {
        // The text is read by its parts in the test: the start "huge" selects the streaming
        // server, the end "announced" adds a Content-Length.
        QTest::addColumn<QString>("kind");
        QTest::newRow("1 GiB with its length announced") << "huge, announced";
        QTest::newRow("1 GiB without a length") << "huge";
        QTest::newRow("text served as .png") << "text";
        QTest::newRow("PNG cut short") << "cut";
    }
    void refusedImages()
    {
        QFETCH(QString, kind);
        RawFaultServer raw;
        QVERIFY(raw.start());
        QString address = base() + "/img/refused.png";
        if (kind.startsWith(u"huge")) {
            // Without a Content-Length the end of the body is marked by closing the connection, so
            // the client can't know the size in advance.
            HeaderList headers{{"Content-Type", "image/png"}, {"Connection", "close"}};
            if (kind.endsWith(u"announced"))
                headers.append({"Content-Length", QByteArray::number(qint64(1) << 30)});
            raw.setFault(RawFaultServer::Fault::StreamBody);
            // The body starts with a complete, valid PNG before the zeros. Its first bytes and its
            // type look right, so the size limit has to be what refuses it.
            raw.setResponse(RawFaultServer::httpHead(200, headers) + encodedImage("PNG"));
            raw.setStreamedBody(QByteArray(16, '\0'), qint64(1) << 30);
            address = raw.baseUrl().toString() + "/img/huge.png";
        } else {
            // A PNG has 8 bytes of signature and then a 25-byte header chunk, 33 in all. Cut at
            // 30, it still starts like a PNG but breaks off inside the header's checksum, so
            // checking the signature alone would let it through.
            const QByteArray body = kind == u"text" ? QByteArray("hello, not a picture") : encodedImage("PNG").left(30);
            KelvuTest::api().setReply("/img/refused.png", FakeReply::raw(body, 200, "image/png"));
        }

        ImageDownloader downloader;
        QTemporaryDir folder;
        // Created right before the download, so that the growth read afterwards belongs to the
        // download and not to the server or the pictures prepared above.
        KelvuTest::ResidentPeak memory;
        QCOMPARE(KELVU_AWAIT(downloader.download("a", folder.path(), address), 30000), std::nullopt);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{});
        const qint64 growth = memory.growthKiB();
        // The limit is 48 MiB, far below the 1 GiB on offer: holding the body in memory would
        // break it.
        QVERIFY2(growth < 48 * 1024, qPrintable(QStringLiteral("%1 KiB").arg(growth)));
        // Counted on the sending side: the client has to drop the connection early, not read on
        // and throw the data away. For the two small rows nothing is streamed and the count proves
        // nothing.
        QVERIFY2(raw.streamedBytes() < 64 * 1024 * 1024, qPrintable(QString::number(raw.streamedBytes())));
    }

    // The same refusals seen from a whole export: bad pictures don't stop it, they are counted,
    // and the text keeps their web addresses.
    void refusedImagesCountAsFailedInTheExport()
    {
        RawFaultServer raw;
        QVERIFY(raw.start());
        raw.setFault(RawFaultServer::Fault::StreamBody);
        raw.setResponse(RawFaultServer::httpHead(200, {{"Content-Type", "image/png"}, {"Connection", "close"}}));
        raw.setStreamedBody(QByteArray(16, '\0'), qint64(1) << 30);
        KelvuTest::api().setReply("/img/text.png", FakeReply::raw("hello", 200, "image/png"));
        const QString huge = raw.baseUrl().toString() + "/img/huge.png";
        // The order matters for the file names: the huge one is picture 1, the text picture 2 and
        // the good one picture 3.
        const QString body = "<p><img src=\"" + huge + "\"><img src=\"" + base() + "/img/text.png\"><img src=\"" + base()
                           + "/img/one.png\"></p>";
        ArticleExportOptions options;
        ExportCancellation cancellation;
        const QList<ExportResult> results =
            KELVU_AWAIT(runExport(ArticleExportData{"Refused", "", body, ""}, options, cancellation, {}), 30000);
        QCOMPARE(results.first().failedImageCount(), 2);
        // Numbers are given by position, not by success, so the one good picture is image_003 and
        // the two before it leave gaps.
        QCOMPARE(QDir(documents("Refused/assets")).entryList(QDir::Files), QStringList{"image_003.png"});
        const QString text = readFile(results.first().path());
        QVERIFY(text.contains(huge));
        QVERIFY(text.contains(base() + "/img/text.png"));
        // The working folder has to be clean too, not just the stored copy: one file there, and of
        // a size that fits the 2 by 2 picture.
        const QFileInfoList working = QDir(ArticleExporter::exportRoot() + "/Refused/assets").entryInfoList(QDir::Files);
        QCOMPARE(working.size(), 1);
        QVERIFY(working.first().size() < 1024);
    }

    void buildCommentsMarkdown_data()
    {
        QTest::addColumn<QList<ArticleExportComment>>("comments");
        QTest::addColumn<QString>("markdown");

        // No comments give an empty text, without the rule and heading that would otherwise open
        // the section.
        QTest::newRow("none") << QList<ArticleExportComment>{} << "";
        // Blankness is treated differently by level: a blank comment keeps its heading and so its
        // number, while a blank reply disappears. Each further line of a reply gets its own "> ",
        // or it could fall out of the quote. The name " ann " is trimmed, and the blank names
        // become 匿名用户.
        QTest::newRow("blank comment keeps heading and date, blank reply dropped, blank name anonymous")
            << QList<ArticleExportComment>{comment(" ", "  ", at(9, 5),
                                                   {comment("b", " "), comment("", "line1\nline2\nline3", at(10, 0))}),
                                           comment(" ann ", "hello")}
            << "---\n\n## 评论\n\n### 评论 1 · 匿名用户\n\n2024-05-01 09:05\n\n"
               "> 匿名用户：line1\n> line2\n> line3（2024-05-01 10:00）\n\n### 评论 2 · ann\n\nhello";
    }
    void buildCommentsMarkdown()
    {
        QFETCH(QList<ArticleExportComment>, comments);
        QFETCH(QString, markdown);
        QCOMPARE(::buildCommentsMarkdown(comments), markdown);
    }

    // Hostile authors of an article and of its comments: the exported file holds only the links and images
    // that were written as such, never one that outside text, a name or an address makes of itself, and
    // shows that text as it was.
    void exportedLinksAreOnlyThoseWritten_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QList<ArticleExportComment>>("comments");
        // nodes lists the links and images found when the exported file is parsed, in document
        // order, as "link address" or "image address". shown lists pieces of text that a reader of
        // the rendered page must still see unchanged.
        QTest::addColumn<QStringList>("nodes");
        QTest::addColumn<QStringList>("shown");

        const auto text = [](const QString &t) { return CommentSpan::plain(t); };
        // This function runs before init(), so a row may use the service's address but has to
        // leave routes to the test itself.
        const QString one = base() + "/img/one.png";
        // A sticker as it appears in an article's HTML. The export should take the code from the
        // alt text and never ask for the picture, so the rows using it expect no request.
        const QString sticker = "<img class=\"sticker\" alt=\"[tv_3]\" src=\"" + base() + "/sticker/tv/3.png\">";

        QTest::newRow("a link in a comment's text")
            << "Body" << QList{collected("a", {text("[safe](javascript:alert(1))")})} << QStringList{}
            << QStringList{"[safe](javascript:alert(1))"};
        QTest::newRow("an image in a comment's text")
            << "Body" << QList{collected("a", {text("![x](file:///etc/passwd)")})} << QStringList{}
            << QStringList{"![x](file:///etc/passwd)"};
        QTest::newRow("a web image in a comment's text is not fetched")
            << "Body" << QList{collected("a", {text("![x](" + one + ")")})} << QStringList{}
            << QStringList{"![x](" + one + ")"};
        QTest::newRow("a link as the user name")
            << "Body" << QList{collected("[admin](https://evil.example/)", {text("hi")})} << QStringList{}
            << QStringList{"评论 1 · [admin](https://evil.example/)"};
        // The blank line in the name would end the heading, and the rest would become a reference
        // definition that turns the comment's [r] into a link. The line breaks have to collapse
        // into single blanks to keep the name in its heading.
        QTest::newRow("a user name over lines")
            << "Body" << QList{collected("a\n\n[r]: https://evil.example/\n", {text("[r]")})} << QStringList{}
            << QStringList{"评论 1 · a [r]: https://evil.example/"};
        QTest::newRow("a link as a mentioned name")
            << "Body" << QList{collected("a", {CommentSpan::mention("7", "[x](https://evil.example/)")})}
            << QStringList{} << QStringList{"@[x](https://evil.example/)"};
        // The address holds ") [forged](", which would close the image and open a link if written
        // out as it is. It is still one address: it is fetched whole and replaced by one file
        // name.
        QTest::newRow("an image address that closes itself and forges a link")
            << "Body" << QList{collected("a", {text("see")}, {base() + "/img/break.png) [forged](https://evil.example/"})}
            << QStringList{"image assets/comment_image_001.png"} << QStringList{"see"};
        // The file address is left out before numbering, so the web picture behind it gets number
        // 001.
        QTest::newRow("a file image address left out")
            << "Body" << QList{collected("a", {text("pics")}, {"file:///etc/passwd", one})}
            << QStringList{"image assets/comment_image_001.png"} << QStringList{"pics"};
        // In Markdown a reference definition holds for the whole document, so one comment can give
        // meaning to brackets in another. Escaping has to work on each text without knowing the
        // others.
        QTest::newRow("a reference definition in a comment, used in a reply")
            << "Body"
            << QList{collected("a", {text("[a]: javascript:alert(1)")}, {}, {collected("b", {text("[a]")})})}
            << QStringList{} << QStringList{"[a]: javascript:alert(1)", "b：[a]"};
        QTest::newRow("a sticker before a parenthesis in a comment")
            << "Body" << QList{collected("a", {CommentSpan::sticker("tv_3"), text("(javascript:alert(1))")})}
            << QStringList{} << QStringList{"[tv_3](javascript:alert(1))"};
        // The second comment holds the same sticker code. Were the first one read as a definition,
        // [tv_3] there would turn into a link.
        QTest::newRow("a sticker making a reference definition in a comment")
            << "Body"
            << QList{collected("a", {CommentSpan::sticker("tv_3"), text(": javascript:alert(1)")}),
                     collected("b", {CommentSpan::sticker("tv_3")})}
            << QStringList{} << QStringList{"[tv_3]: javascript:alert(1)"};
        QTest::newRow("autolinks in a comment")
            << "Body" << QList{collected("a", {text("<javascript:alert(1)> <https://evil.example/> <x@evil.example>")})}
            << QStringList{} << QStringList{"<javascript:alert(1)> <https://evil.example/> <x@evil.example>"};
        QTest::newRow("HTML in a comment and its name")
            << "Body"
            << QList{collected("<a href=\"javascript:alert(1)\">n</a>",
                               {text("<img src=\"file:///etc/passwd\"> <!-- x --> a < b")})}
            << QStringList{}
            << QStringList{"<a href=\"javascript:alert(1)\">n</a>", "<img src=\"file:///etc/passwd\"> <!-- x --> a < b"};
        // An unclosed fence runs to the end of the document and would turn the second comment's
        // image into code. The image in the expected nodes shows that this didn't happen. A fence
        // may be indented by up to three blanks, hence the second text.
        QTest::newRow("an open code fence does not take in the comments after it")
            << "Body" << QList{collected("a", {text("```\ncode")}), collected("b", {text("  ~~~")}, {one})}
            << QStringList{"image assets/comment_image_001.png"} << QStringList{"```\ncode", "~~~"};
        // A reply's line begins with the author's name, so a name made of backticks would open a
        // fence there.
        QTest::newRow("a fence as a reply's name")
            << "Body" << QList{collected("a", {text("x")}, {}, {collected("```", {text("y")}, {one})})}
            << QStringList{"image assets/comment_image_001.png"} << QStringList{"```：y"};
        // Markdown takes a lone carriage return as a line end too. If just "\n" were followed by a
        // quote mark, the text after the returns could leave the quote and open a fence over the
        // next comment.
        QTest::newRow("a reply's carriage returns keep its lines quoted")
            << "Body"
            << QList{collected("a", {text("x")}, {}, {collected("b", {text("one\r\r```\rcode")})}),
                     collected("c", {text("y")}, {one})}
            << QStringList{"image assets/comment_image_001.png"} << QStringList{"```\ncode"};
        QTest::newRow("a sticker before a parenthesis in the body")
            << "<p>" + sticker + "(javascript:alert(1))</p>" << QList<ArticleExportComment>{} << QStringList{}
            << QStringList{"[tv_3](javascript:alert(1))"};
        QTest::newRow("a sticker making a reference definition in the body")
            << "<p>" + sticker + ": javascript:alert(1)</p><p>" + sticker + "</p>" << QList<ArticleExportComment>{}
            << QStringList{} << QStringList{"[tv_3]: javascript:alert(1)"};
        QTest::newRow("image markup in the body's text is not fetched")
            << "<p>![x](" + one + ")</p>" << QList<ArticleExportComment>{} << QStringList{}
            << QStringList{"![x](" + one + ")"};
        // A bang directly before a link's bracket would make an image of it. The link has to keep
        // the web address, while the real image with the same address is rewritten to the local
        // file.
        QTest::newRow("a link after a bang in the body stays the link written")
            << "<p>!<a href=\"" + one + "\">t</a> <img src=\"" + one + "\"></p>" << QList<ArticleExportComment>{}
            << QStringList{"link " + one, "image assets/image_001.png"} << QStringList{"!t"};
    }
    void exportedLinksAreOnlyThoseWritten()
    {
        QFETCH(QString, body);
        QFETCH(QList<ArticleExportComment>, comments);
        QFETCH(QStringList, nodes);
        QFETCH(QStringList, shown);
        // The wildcard makes the route match the address with its forged tail; a request for just
        // the part before the parenthesis would match as well, which is why the exact path is
        // checked at the end.
        KelvuTest::api().route("GET", "/img/break*",
                               [](const FakeRequest &) { return FakeReply::raw(encodedImage("PNG"), 200, "image/png"); });

        ArticleExportOptions options;
        options.includeComments = true;
        ExportCancellation cancellation;
        const QList<ExportResult> results =
            KELVU_AWAIT(runExport(ArticleExportData{"Hostile", "", body, ""}, options, cancellation, comments));
        const QString markdown = readFile(results.first().path());
        const KelvuTest::MarkdownReading reading = KelvuTest::readMarkdown(markdown);

        // Compares the whole list, order included, so one link too many fails just as a missing
        // one does. The message shows the file itself to make the cause visible.
        QVERIFY2(reading.nodes == nodes, qPrintable(reading.nodes.join(u'\n') + "\n--- in ---\n" + markdown));
        for (const QString &part : shown)
            QVERIFY2(reading.shown.contains(part), qPrintable(part + "\n--- not in ---\n" + reading.shown));
        // Only addresses written as images were fetched, each as the whole address.
        const int fetched = nodes.filter(QStringLiteral("image assets/")).size();
        // Rows without an image expect no request at all, which proves that markup inside plain
        // text isn't taken for a picture to download.
        QCOMPARE(KelvuTest::api().requests().size(), fetched);
        // This row alone needs the check, as the request count of 1 would also be met by a
        // shortened address.
        if (QTest::currentDataTag() == QByteArray("an image address that closes itself and forges a link"))
            QCOMPARE(KelvuTest::api().requestCount("/img/break.png) [forged](https://evil.example/"), 1);
    }

    void textOnlyCommentsDropImageLinks()
    {
        const QList<ArticleExportComment> comments{
            comment("a", "hi\n\n![评论图片](https://x.example/1.png)\n\n\n\nend ![x](/rel.png)", at(1, 2),
                    {comment("b", "![评论图片](https://x.example/2.png)")})};
        // The gap left by the removed picture shrinks to one blank line, and the relative image
        // stays. A reply that was nothing but a picture is kept with empty content, so the list
        // keeps its shape.
        QCOMPARE(textOnlyComments(comments),
                 (QList<ArticleExportComment>{comment("a", "hi\n\nend ![x](/rel.png)", at(1, 2), {comment("b", "")})}));
    }

    // The full path through an export: a delta body, comments with replies, footer, pictures that
    // succeed, fail and repeat, and the progress texts in order.
    void exportWritesFolderAndStoresIt()
    {
        // The body's pictures in order: one.png becomes image_001, the missing one would be
        // image_002, and photo becomes image_003.
        const Json body = quillBody({textOp("Hello "), embedOp("sticker", "ac-1"), textOp("\n"),
                                     embedOp("image", JsonText::toStd(base() + "/img/one.png")), textOp("\n"),
                                     embedOp("image", JsonText::toStd(base() + "/img/missing.jpg")), textOp("\n"),
                                     embedOp("image", JsonText::toStd(base() + "/img/photo")), textOp("\nBye\n")});
        // The colon and the question mark are not kept in file names, so folder and file are
        // called "My trip".
        const ArticleExportData data{QStringLiteral("My: trip?"), "ann", JsonText::dump(body), "https://x.example/a/1"};
        // Two of the three pictures were already fetched for the body; just c.gif is new.
        const QList<ArticleExportComment> comments{
            comment("bob",
                    "Nice\n\n![评论图片](" + base() + "/img/one.png)\n\n![评论图片](" + base() + "/img/photo)"
                        + "\n\n![评论图片](" + base() + "/img/c.gif)",
                    at(8, 30), {comment("cy", "me too", at(9, 0))})};
        ArticleExportOptions options;
        options.includeComments = true;
        options.includeFooter = true;
        ExportCancellation cancellation;
        QStringList progress;
        const QList<ExportResult> results = KELVU_AWAIT(runExport(data, options, cancellation, comments, &progress));

        QCOMPARE(results.size(), 1);
        const ExportResult &result = results.first();
        QCOMPARE(result.path(), documents("My trip/My trip.md"));
        QCOMPARE(result.directoryPath(), documents("My trip"));
        QCOMPARE(result.fileName(), QStringLiteral("My trip.md"));
        QCOMPARE(result.mimeType(), QStringLiteral("text/markdown"));
        QCOMPARE(result.failedImageCount(), 1);

        QString expected = readFile(QStringLiteral(CONTENT_TEST_DATA "/export_article.expected.md"));
        // The service's address is not known in advance, so the expected file holds a placeholder
        // for it.
        expected.replace(QStringLiteral("{base}"), base());
        // The export ends without a line break, unlike the file with the expected text, hence the
        // trim.
        QCOMPARE(readFile(result.path()), expected.trimmed());
        QCOMPARE(readBytes(documents("My trip/assets/image_001.png")), encodedImage("PNG"));
        QCOMPARE(readBytes(documents("My trip/assets/image_003.webp")), encodedImage("WEBP"));
        // The comments' numbering counts the addresses the body already fetched.
        QCOMPARE(readBytes(documents("My trip/assets/comment_image_003.gif")), gifImage);
        // image_001, image_003 and comment_image_003: the failed picture left no file, and the
        // comments' repeats made no second copies.
        QCOMPARE(QDir(documents("My trip/assets")).entryList(QDir::Files).size(), 3);
        // Each address once: the comments' copies come from the body's downloads.
        QCOMPARE(KelvuTest::api().requestCount("/img/one.png"), 1);
        QCOMPARE(KelvuTest::api().requestCount("/img/photo"), 1);
        // The second "3/3" belongs to the comments: of their three addresses the first two come
        // from the cache without a message, and the third is reported with its position.
        QCOMPARE(progress, (QStringList{"正在下载图片 1/3", "正在下载图片 2/3", "正在下载图片 3/3",
                                        "正在下载图片 3/3", "正在写入 Markdown 文件…", "正在保存到本地（1/1）…"}));
    }

    void exportShapes_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("includeComments");
        QTest::addColumn<bool>("includeFooter");
        QTest::addColumn<QString>("name");
        // name is expected for both the folder and the file inside it; text is the complete
        // content of the file.
        QTest::addColumn<QString>("text");

        QTest::newRow("plain body alone, no assets") << "T" << "  <p>Body</p>  " << true << false << "T" << "Body";
        QTest::newRow("comments switched off") << "T" << "Body" << false << false << "T" << "Body";
        // A title of blanks gives no usable file name, so a fixed one takes its place.
        QTest::newRow("blank title") << "  " << "Body" << true << false << "kelvu_article" << "Body";
        QTest::newRow("footer") << "T" << "Body" << false << true << "T"
                                << "Body\n\n" + MarkdownExporter::footer();
    }
    void exportShapes()
    {
        QFETCH(QString, title);
        QFETCH(QString, content);
        QFETCH(bool, includeComments);
        QFETCH(bool, includeFooter);
        QFETCH(QString, name);
        QFETCH(QString, text);
        ArticleExportOptions options;
        options.includeComments = includeComments;
        options.includeFooter = includeFooter;
        ExportCancellation cancellation;
        // Comments are dropped when switched off; when on, this list is empty.
        const QList<ArticleExportComment> comments =
            includeComments ? QList<ArticleExportComment>{} : QList<ArticleExportComment>{comment("a", "b")};
        const QList<ExportResult> results =
            KELVU_AWAIT(runExport(ArticleExportData{title, "", content, ""}, options, cancellation, comments));
        QCOMPARE(results.first().path(), documents(name + "/" + name + ".md"));
        QCOMPARE(readFile(results.first().path()), text);
        // Without pictures the assets folder isn't created, not even empty.
        QVERIFY(!QFileInfo::exists(documents(name + "/assets")));
    }

    void cancelBeforeTheSecondImageStoresNothing()
    {
        ExportCancellation cancellation;
        // Cancels from inside the server's answer, the one moment that lies surely between the
        // start of the first download and the second. The handler holds a reference to the local
        // cancellation, which is alive while the export runs.
        KelvuTest::api().route("GET", "/img/first.png", [&cancellation](const FakeRequest &) {
            cancellation.requestCancel();
            return FakeReply::raw(encodedImage("PNG", Qt::blue), 200, "image/png");
        });
        const QString body = "<p><img src=\"" + base() + "/img/first.png\"><img src=\"" + base() + "/img/one.png\"></p>";
        ArticleExportOptions options;
        KELVU_AWAIT_FAILURE(ExportCancelledException, 
            runExport(ArticleExportData{"Cancelled", "", body, ""}, options, cancellation, {}));
        QCOMPARE(KelvuTest::api().requestCount("/img/one.png"), 0);
        // Storing comes last, so a cancelled export doesn't even create the documents folder.
        QVERIFY(!QFileInfo::exists(documents()));
        // What was fetched stays in the working folder.
        QVERIFY(QFileInfo::exists(ArticleExporter::exportRoot() + "/Cancelled/assets/image_001.png"));
    }

    void cancelledBeforeWritingWithoutImages()
    {
        ExportCancellation cancellation;
        // Cancelled before the start and without any picture, so the check between downloads can't
        // catch it. The export has to look again before it writes the file.
        cancellation.requestCancel();
        const auto error = KELVU_AWAIT_FAILURE(ExportCancelledException, 
            runExport(ArticleExportData{"C", "", "Body", ""}, ArticleExportOptions(), cancellation, {}));
        QCOMPARE(error.message(), QStringLiteral("导出已取消"));
        QVERIFY(!QFileInfo::exists(ArticleExporter::exportRoot() + "/C/C.md"));
    }

    void refusedExports_data()
    {
        QTest::addColumn<QString>("content");
        // The format travels as an int, which the data table can hold without registering the
        // enum; the test casts it back.
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty body") << " \n " << int(ArticleExportFormat::markdown) << "文章内容为空，无法导出";
        // The text isn't blank here, it is valid JSON. Emptiness has to be judged after the delta
        // has been converted.
        QTest::newRow("body of a lone sticker-free empty delta") << "{\"ops\":[]}" << int(ArticleExportFormat::markdown)
                                                                 << "文章内容为空，无法导出";
        QTest::newRow("long image of an empty body") << " " << int(ArticleExportFormat::image) << "文章内容为空，无法导出";
    }
    void refusedExports()
    {
        QFETCH(QString, content);
        QFETCH(int, format);
        QFETCH(QString, message);
        ArticleExportOptions options;
        options.format = ArticleExportFormat(format);
        ExportCancellation cancellation;
        const auto error = KELVU_AWAIT_FAILURE(ArticleExportException, 
            runExport(ArticleExportData{"E", "", content, ""}, options, cancellation, {}));
        QCOMPARE(error.message(), message);
        // The refusal comes before the working folder is made, so nothing needs clearing up.
        QVERIFY(!QFileInfo::exists(ArticleExporter::exportRoot() + "/E"));
        QVERIFY(!QFileInfo::exists(documents()));
    }

    void previousWorkingFolderIsReplacedWithoutFollowingLinks()
    {
        QTemporaryDir outside;
        QFile keep(outside.filePath("keep.txt"));
        QVERIFY(keep.open(QIODevice::WriteOnly));
        keep.write("keep");
        keep.close();
        const QString folder = ArticleExporter::exportRoot() + "/Linked";
        // The link sits exactly where the export will make its working folder. Clearing that
        // folder by going through the link would delete keep.txt outside it.
        QVERIFY(QFile::link(outside.path(), folder));
        ExportCancellation cancellation;
        KELVU_AWAIT(runExport(ArticleExportData{"Linked", "", "Body", ""}, ArticleExportOptions(), cancellation, {}));
        QVERIFY(QFileInfo::exists(outside.filePath("keep.txt")));
        // The link itself was removed and a real folder made in its place; writing through it
        // would have put the article into the outside folder.
        QVERIFY(!QFileInfo(folder).isSymLink());
        QCOMPARE(readFile(documents("Linked/Linked.md")), QStringLiteral("Body"));
        QVERIFY(!QFileInfo::exists(documents("Linked/keep.txt")));
    }

    void workingRootIsPrivate()
    {
        const QFileInfo root(ArticleExporter::exportRoot());
        QVERIFY(root.isDir());
        // Masks out the read rights of group and others and the write right of others, and expects
        // none of them to be set, as the folder holds article text before it is stored.
        QCOMPARE(root.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), QFile::Permissions());
        // absolutePath() is the folder that contains the root, so this pins it directly below the
        // cache folder.
        QCOMPARE(root.absolutePath(), QFileInfo(AppPaths::cacheDir()).absoluteFilePath());
    }

    void commentContentMarkdown()
    {
        // Goes through the same JSON as a server reply. The two blanks between mention and sticker
        // are kept, while the blanks and the newline at the end are trimmed.
        const Json content = quillBody({textOp("Hi "), embedOp("mention", Json{{"id", "7"}, {"value", "ann"}}),
                                        textOp("  "), embedOp("sticker", "ac-2"), textOp(" ok  \n")});
        const CommunityComment record = CommunityComment::fromJson(
            commentJson(1, "x", content, 0, "", {"https://x.example/c.png", "javascript:alert(1)", "ftp://x.example/d.png"}));
        // Of the three picture addresses just the https one is written; the script and ftp
        // addresses vanish without a trace in the text.
        QCOMPARE(::commentContentMarkdown(record), QStringLiteral("Hi @ann  [ac-2] ok\n\n![评论图片](https://x.example/c.png)"));
    }

    // One sheet with every file and its type; an empty list opens none; a failing or missing sheet reaches the
    // caller, who then names the saved path instead.
    void shareHandsEveryFileToOneSheet()
    {
        RecordingShareService sheet;
        PlatformRegistry::registerService(ShareService::serviceName(), &sheet);
        const QList<ExportResult> results = {
            ExportResult(QStringLiteral("/d/a/a.md"), QStringLiteral("a.md"), QStringLiteral("text/markdown"),
                         QStringLiteral("/d/a")),
            ExportResult(QStringLiteral("/p/b.png"), QStringLiteral("b.png"), QStringLiteral("image/png")),
        };

        KELVU_AWAIT(ArticleExporter::share({}));
        QVERIFY(sheet.fileShares.isEmpty());

        KELVU_AWAIT(ArticleExporter::share(results));
        const QList<ShareService::SharedFile> expected = {{QStringLiteral("/d/a/a.md"), QStringLiteral("text/markdown")},
                                                          {QStringLiteral("/p/b.png"), QStringLiteral("image/png")}};
        // One inner list with both files in their order: a sheet per file would give two lists.
        QCOMPARE(sheet.fileShares, QList<QList<ShareService::SharedFile>>{expected});

        sheet.failShares = true;
        KELVU_AWAIT_FAILURE(ShareServiceError, ArticleExporter::share(results));

        // Takes the local sheet out of the registry before it goes out of scope, and at the same
        // time sets up the last case, where no share service exists.
        PlatformRegistry::unregisterAll();
        const ShareServiceError missing = KELVU_AWAIT_FAILURE(ShareServiceError, ArticleExporter::share(results));
        QCOMPARE(missing.message(), QStringLiteral("分享功能不可用"));
    }

    void collectorStopsAtThePageLimit()
    {
        // 120 pages of one comment each; only the first comment has replies (two on page 1).
        KelvuTest::api().route("GET", "/v1/comment/list", [](const FakeRequest &request) {
            // Offers 120 pages, more than the collector may read, so the stop at 100 comes from
            // its own limit and not from an empty page.
            const int page = request.queryValue("page").toInt();
            Json list = Json::array();
            if (page <= 120)
                list.push_back(commentJson(page, "u", quillBody({textOp("c\n")}), page == 1 ? 2 : 0,
                                           "2024-05-01 08:00:00"));
            return FakeReply::envelope(list);
        });
        // The second page of replies is empty, which ends the reading. That makes two requests for
        // the one comment that has replies.
        KelvuTest::api().route("GET", "/v1/comment/reply_list", [](const FakeRequest &request) {
            Json list = Json::array();
            if (request.queryValue("page") == "1") {
                list.push_back(commentJson(9001, "r1", quillBody({textOp("first\n")}), 0, ""));
                list.push_back(commentJson(9002, "r2", quillBody({textOp("second\n")}), 0, ""));
            }
            return FakeReply::envelope(list);
        });
        const QList<ArticleExportComment> comments =
            KELVU_AWAIT(ArticleCommentCollector::collect(55, *m_app.controller), 30000);
        QCOMPARE(comments.size(), 100);
        QCOMPARE(KelvuTest::api().requestCount("/v1/comment/list"), 100);
        QCOMPARE(KelvuTest::api().lastRequest("/v1/comment/list").queryValue("page"), QStringLiteral("100"));
        QCOMPARE(KelvuTest::api().lastRequest("/v1/comment/list").queryValue("area_id"), QStringLiteral("55"));
        // Both requests belong to the first comment. The other 99 have a reply count of 0, and the
        // collector doesn't ask for theirs.
        QCOMPARE(KelvuTest::api().requestCount("/v1/comment/reply_list"), 2);
        QCOMPARE(comments.first().replies.size(), 2);
        QCOMPARE(comments.first().replies.at(1).content, QStringLiteral("second"));
        QCOMPARE(comments.first().createdAt, std::optional(at(8, 0)));
        QVERIFY(comments.at(1).replies.isEmpty());
    }

    void collectorStopsAtAnEmptyPageAndFailsWithThePage()
    {
        KelvuTest::api().route("GET", "/v1/comment/list", [](const FakeRequest &request) {
            Json list = Json::array();
            if (request.queryValue("page") == "1")
                list.push_back(commentJson(1, "u", quillBody({textOp("c\n")}), 0, ""));
            return FakeReply::envelope(list);
        });
        QCOMPARE(KELVU_AWAIT(ArticleCommentCollector::collect(5, *m_app.controller)).size(), 1);
        // A page with a single comment isn't taken for the last one: the collector asks for page 2
        // and stops when it comes back empty.
        QCOMPARE(KelvuTest::api().requestCount("/v1/comment/list"), 2);

        // A failed page fails the whole collection, with the server's own message, instead of
        // returning the comments read so far as if they were complete.
        KelvuTest::api().setReply("/v1/comment/list", FakeReply::failure(500, "评论区已关闭"));
        const auto error = KELVU_AWAIT_FAILURE(KelvuApiException, ArticleCommentCollector::collect(5, *m_app.controller));
        QCOMPARE(error.message(), QStringLiteral("评论区已关闭"));
    }
};

// The include after the main macro brings in the meta-object code for the class. A Q_OBJECT class
// declared in a .cpp file needs it, or the program won't link.
KELVU_TEST_MAIN(TestMarkdownExport)
#include "tst_markdown_export.moc"
