/*
 * Covers the state behind an image preview page: the extension and MIME type it picks, the page
 * and title it shows, and how it downloads and keeps the current image. The save tests set up a
 * reply on a local server, give the state an address and a saver, run the save and read the notice
 * that comes out. A RecordingSaver stands in where only the handover matters, while one test goes
 * through the real saver to a file on disk. Time limits and the size cap are set once in
 * initTestCase, and the failure tests depend on those numbers. Tests that need a save in flight
 * hold the reply back and wait for the request before they go on.
 */
#include "core/widgets/image_preview_page_state.h"
#include "core/widgets/image_saver.h"
#include "fake_service/fake_service.h"
#include "fake_service/raw_fault_server.h"
#include "features/content/export/pictures_image_saver.h"
#include "support/await_task.h"
#include "support/test_main.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace std::chrono_literals;

namespace {

// The body served for saves that should succeed. It is far below the size cap, and the folder test
// compares the kept file with it byte for byte.
const QByteArray pngBytes = QByteArray::fromBase64(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGP4z8DwHwAFAAH/iZk9HQAAAABJRU5ErkJggg==");

// The path is appended as it stands, so callers pass it with its leading slash.
QString address(const QString &path)
{
    return KelvuTest::api().baseUrl().toString() + path;
}

// Records what it was asked to keep.
class RecordingSaver : public ImageSaver
{
public:
    struct Saved
    {
        QByteArray bytes;
        QString name;
        QString mimeType;
    };
    QList<Saved> saved;
    // What saveImage returns, which the state turns into the success notice. Cleared, it stands
    // for a saver that has no path to show.
    QString answer = QStringLiteral("/pictures/kept.png");

    // The call is recorded before the answer is given, so an empty saved list proves that the
    // saver was never reached.
    QCoro::Task<QString> saveImage(QByteArray bytes, QString name, QString mimeType) override
    {
        saved.append({bytes, name, mimeType});
        co_return answer;
    }
};

} // namespace

class TestImagePreviewPageState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The settings come by reference and are changed before any state is made. The 400 ms
        // limits let a stalled save fail quickly. The cap of 4096 bytes is what the bodies of 5000
        // and 6000 bytes exceed, and it appears as 4 KB in the notice.
        auto &settings = ImagePreviewPageState::defaultSettings();
        settings.connectTimeout = 2000ms;
        settings.limits = {2000ms, 400ms, 400ms};
        settings.maxBytes = 4096;
    }

    void init() { KelvuTest::api().reset(); }

    void extensionFor_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("contentType");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("mimeType");

        // The extension in the path wins over the content type, so a .png address served as
        // image/jpeg is still kept as png.
        QTest::newRow("png path") << "https://a.example/x.png" << "image/jpeg" << "png" << "image/png";
        // Case is ignored, and jpeg is shortened to jpg.
        QTest::newRow("capital JPEG") << "https://a.example/P.JPEG" << "" << "jpg" << "image/jpeg";
        QTest::newRow("jpg") << "https://a.example/p.jpg" << "" << "jpg" << "image/jpeg";
        QTest::newRow("gif path") << "https://a.example/a.GIF" << "" << "gif" << "image/gif";
        // The path has no extension here, so the content type decides.
        QTest::newRow("webp by content type") << "https://a.example/img?id=3" << "image/webp" << "webp"
                                              << "image/webp";
        // Whatever follows the semicolon is dropped and the rest is compared without regard to
        // case, which turns "image/PNG; q=1" into png.
        QTest::newRow("content type with parameters") << "https://a.example/i" << "image/PNG; q=1" << "png"
                                                      << "image/png";
        // The .png stands in the query, not in the path. With no content type either, the result
        // is the fallback jpg.
        QTest::newRow("query plays no part") << "https://a.example/i?f=x.png" << "" << "jpg" << "image/jpeg";
        // Neither the path nor the content type names a supported kind, so bmp ends in the same
        // jpg fallback.
        QTest::newRow("unknown") << "https://a.example/i.bmp" << "image/bmp" << "jpg" << "image/jpeg";
    }
    void extensionFor()
    {
        QFETCH(QString, address);
        QFETCH(QString, contentType);
        QFETCH(QString, extension);
        QFETCH(QString, mimeType);
        QCOMPARE(imageExtensionFor(address, contentType), extension);
        // The MIME type is derived from the chosen extension and not from the served header, so
        // the two cannot disagree.
        QCOMPARE(imageMimeTypeFor(extension), mimeType);
    }

    void galleryTitleAndIndex_data()
    {
        QTest::addColumn<QStringList>("uris");
        QTest::addColumn<int>("initialIndex");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("title");

        const QStringList five{"https://a/1", "https://a/2", "https://a/3", "https://a/4", "https://a/5"};
        // Indexes count from 0 and the title from 1, so index 2 of five reads 3/5. Indexes outside
        // the list are held to its ends: 9 becomes 4 and -3 becomes 0.
        QTest::newRow("third of five") << five << 2 << 2 << "t 3/5";
        QTest::newRow("beyond the list") << five << 9 << 4 << "t 5/5";
        QTest::newRow("negative") << five << -3 << 0 << "t 1/5";
        QTest::newRow("a list of one has no counter") << QStringList{"https://a/1"} << 0 << 0 << "t";
        // With no list the single address is the only page, so an initial index of 3 falls back to
        // 0 and the title gets no counter.
        QTest::newRow("no list") << QStringList() << 3 << 0 << "t";
    }
    void galleryTitleAndIndex()
    {
        QFETCH(QStringList, uris);
        QFETCH(int, initialIndex);
        QFETCH(int, shown);
        QFETCH(QString, title);
        ImagePreviewPageState state;
        // This address appears in none of the lists, so the last check can tell whether the list
        // or the single address was used.
        state.setUri(QStringLiteral("https://a/0"));
        state.setTitle(QStringLiteral("t"));
        state.setUris(uris);
        state.setInitialIndex(initialIndex);
        QCOMPARE(state.startIndex(), shown);
        QCOMPARE(state.currentIndex(), shown);
        QCOMPARE(state.pageTitle(), title);
        QCOMPARE(state.currentAddress(), uris.isEmpty() ? QStringLiteral("https://a/0") : uris.at(shown));
    }

    void turningPagesFollowsTheIndex()
    {
        ImagePreviewPageState state;
        state.setTitle(QStringLiteral("动态图片"));
        // The second address has a scheme that the page refuses. It still takes its place in the
        // list, so the counter reads 2/2 and the page indexes stay aligned, but pages() holds an
        // empty string there.
        state.setUris({QStringLiteral("https://a/1"), QStringLiteral("file:///etc/passwd")});
        QSignalSpy changed(&state, &ImagePreviewPageState::currentChanged);
        state.setCurrentIndex(1);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(state.pageTitle(), QStringLiteral("动态图片 2/2"));
        // An index past the end is held to the last page, here 1.
        state.setCurrentIndex(7);
        QCOMPARE(state.currentIndex(), 1);
        // A refused address is never handed to an image.
        QCOMPARE(state.pages(), QStringList({QStringLiteral("https://a/1"), QString()}));
    }

    // Without a hero tag the tag is "image-" followed by the address. A hero tag that has been set
    // replaces it whole, with no prefix added.
    void transitionTag()
    {
        ImagePreviewPageState state;
        state.setUri(QStringLiteral("https://a/p.png"));
        QCOMPARE(state.transitionTag(), QStringLiteral("image-https://a/p.png"));
        state.setHeroTag(QStringLiteral("article-cover-1-x"));
        QCOMPARE(state.transitionTag(), QStringLiteral("article-cover-1-x"));
    }

    void savesIntoThePicturesFolder()
    {
        QTemporaryDir home;
        const QByteArray previousHome = qgetenv("HOME");
        // The real saver finds the pictures folder under the home directory, so HOME points at a
        // temporary folder while the save runs.
        qputenv("HOME", home.path().toUtf8());
        // The address has no extension, so the .png expected on the kept file can only come from
        // the content type.
        KelvuTest::api().setReply(QStringLiteral("/img/cat"),
                                  FakeReply::raw(pngBytes, 200, QByteArrayLiteral("image/png")));
        ImagePreviewPageState state;
        state.setSaver(PicturesImageSaver::instance());
        state.setUri(address(QStringLiteral("/img/cat")));
        QSignalSpy notices(&state, &ImagePreviewPageState::notice);
        KELVU_AWAIT(state.saveCurrent());
        // HOME is put back before the checks, because a failing check returns from the test at
        // once and would leave the changed value to the tests after it.
        qputenv("HOME", previousHome);

        QCOMPARE(notices.size(), 1);
        const QString text = notices.first().first().toString();
        QVERIFY2(text.startsWith(QStringLiteral("图片已保存到 ")), qPrintable(text));
        // The notice starts with six characters and a space, so the path begins at index 7.
        const QString path = text.mid(7);
        QVERIFY2(path.startsWith(QDir(home.path()).filePath(QStringLiteral("Pictures/Kelvu Client/kelvu_"))),
                 qPrintable(path));
        QVERIFY(path.endsWith(QStringLiteral(".png")));
        QFile kept(path);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), pngBytes);
        QVERIFY(!state.saving());
        // The working copy is gone.
        QVERIFY(QDir(QDir::temp().filePath(QStringLiteral("kelvu_exports"))).entryList({QStringLiteral("kelvu_*")},
                                                                                        QDir::Files)
                    .isEmpty());
    }

    void saveFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("notice");

        QTest::newRow("not found") << 404 << QByteArray("nope") << "保存失败：图片下载失败（404）";
        QTest::newRow("server error") << 503 << QByteArray() << "保存失败：图片下载失败（503）";
        // 5000 bytes exceed the cap of 4096, so a reply with status 200 fails as well.
        QTest::newRow("too large") << 200 << QByteArray(5000, 'x') << "保存失败：图片过大（超过 4 KB）";
    }
    void saveFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, notice);
        KelvuTest::api().setReply(QStringLiteral("/img/bad"), FakeReply::raw(body, status, "image/png"));
        RecordingSaver saver;
        ImagePreviewPageState state;
        state.setSaver(&saver);
        state.setUri(address(QStringLiteral("/img/bad")));
        QSignalSpy notices(&state, &ImagePreviewPageState::notice);
        KELVU_AWAIT(state.saveCurrent());
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.first().first().toString(), notice);
        // A failed download must not hand anything over, neither the body of an error page nor
        // part of an image that is too large.
        QVERIFY(saver.saved.isEmpty());
        QVERIFY(!state.saving());
    }

    void aBodyWithoutLengthIsCappedToo()
    {
        RawFaultServer server;
        QVERIFY(server.start());
        // The head gives no Content-Length and the body ends when the connection closes. The size
        // is therefore unknown in advance, and the cap has to be applied to the bytes as they
        // arrive.
        server.setResponse(QByteArrayLiteral("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\n\r\n")
                           + QByteArray(6000, 'y'));
        RecordingSaver saver;
        ImagePreviewPageState state;
        state.setSaver(&saver);
        state.setUri(server.baseUrl().toString() + QStringLiteral("/big.png"));
        QSignalSpy notices(&state, &ImagePreviewPageState::notice);
        KELVU_AWAIT(state.saveCurrent());
        QCOMPARE(notices.size(), 1);
        QVERIFY(notices.first().first().toString().startsWith(QStringLiteral("保存失败：图片过大")));
        QVERIFY(saver.saved.isEmpty());
    }

    void aStallFailsWithinTheLimit()
    {
        RawFaultServer server;
        QVERIFY(server.start());
        // The connection is made but no response head follows, so the save must be ended by the
        // limit on waiting for a response, as the notice says.
        server.setFault(RawFaultServer::Fault::StallBeforeHead);
        RecordingSaver saver;
        ImagePreviewPageState state;
        state.setSaver(&saver);
        state.setUri(server.baseUrl().toString() + QStringLiteral("/slow.png"));
        QSignalSpy notices(&state, &ImagePreviewPageState::notice);
        QElapsedTimer clock;
        clock.start();
        KELVU_AWAIT(state.saveCurrent());
        // The bound leaves ample room above the 400 ms limits, yet equals the connect timeout, so
        // a save that ran until that longer timeout would miss it.
        QVERIFY(clock.elapsed() < 2000);
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.first().first().toString(), QStringLiteral("保存失败：等待响应超时"));
        QVERIFY(!state.saving());
    }

    void twoQuickPressesSendOneRequest()
    {
        FakeService &api = KelvuTest::api();
        api.setReply(QStringLiteral("/img/one.gif"), FakeReply::raw(pngBytes, 200, "image/gif"));
        // Holding the reply keeps the first save running while the second press arrives. Otherwise
        // the first could finish early and the second would rightly start a new request.
        api.holdReplies(QStringLiteral("/img/one.gif"));
        RecordingSaver saver;
        ImagePreviewPageState state;
        state.setSaver(&saver);
        state.setUri(address(QStringLiteral("/img/one.gif")));
        QSignalSpy notices(&state, &ImagePreviewPageState::notice);
        // Unlike the awaited saveCurrent(), save() returns while the work is still going on. The
        // saving flag must already be set by then, since it is what the second press runs into.
        state.save();
        QVERIFY(state.saving());
        state.save();
        // Release only after the request has arrived, so that there is a held reply to let go.
        QVERIFY(api.waitForRequests(QStringLiteral("/img/one.gif"), 1));
        api.releaseAllHeld(QStringLiteral("/img/one.gif"));
        QVERIFY(KelvuTest::waitUntil([&] { return !state.saving(); }));
        QCOMPARE(api.requestCount(QStringLiteral("/img/one.gif")), 1);
        QCOMPARE(saver.saved.size(), 1);
        QCOMPARE(saver.saved.first().mimeType, QStringLiteral("image/gif"));
        QVERIFY(saver.saved.first().name.startsWith(QStringLiteral("kelvu_")));
        QVERIFY(saver.saved.first().name.endsWith(QStringLiteral(".gif")));
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.first().first().toString(), QStringLiteral("图片已保存到 /pictures/kept.png"));
    }

    void aGalleryAnswerSavesToTheAlbum()
    {
        KelvuTest::api().setReply(QStringLiteral("/img/album.png"), FakeReply::raw(pngBytes, 200, "image/png"));
        RecordingSaver saver;
        // An empty answer means that the image was kept without a path, so the notice names the
        // album instead.
        saver.answer.clear();
        ImagePreviewPageState state;
        state.setSaver(&saver);
        state.setUri(address(QStringLiteral("/img/album.png")));
        QSignalSpy notices(&state, &ImagePreviewPageState::notice);
        KELVU_AWAIT(state.saveCurrent());
        QCOMPARE(notices.first().first().toString(), QStringLiteral("图片已保存到相册"));
    }

    void leavingMidSaveShowsNothing()
    {
        FakeService &api = KelvuTest::api();
        api.setReply(QStringLiteral("/img/away.png"), FakeReply::raw(pngBytes, 200, "image/png"));
        api.holdReplies(QStringLiteral("/img/away.png"));
        RecordingSaver saver;
        // Made on the heap so that it can be destroyed while its save is running. The saver is
        // declared earlier on the stack and outlives it.
        auto *state = new ImagePreviewPageState;
        state->setSaver(&saver);
        state->setUri(address(QStringLiteral("/img/away.png")));
        QSignalSpy notices(state, &ImagePreviewPageState::notice);
        state->save();
        // Without this wait the state could be deleted before anything was sent, and the test
        // would not cover a save in flight.
        QVERIFY(api.waitForRequests(QStringLiteral("/img/away.png"), 1));
        delete state;
        api.releaseAllHeld(QStringLiteral("/img/away.png"));
        // Nothing shows when the late reply has been taken; a change it made after this would only pass here.
        QTest::qWait(50);
        // The spy keeps its own record, so it can still be read after the state it watched has
        // been deleted.
        QCOMPARE(notices.size(), 0);
        QVERIFY(saver.saved.isEmpty());
    }

    void aRefusedAddressIsNeverFetched()
    {
        RecordingSaver saver;
        ImagePreviewPageState state;
        state.setSaver(&saver);
        // A local file address fails with its own notice, which differs from the download failures
        // above, and the saver is never called.
        state.setUri(QStringLiteral("file:///etc/passwd"));
        QSignalSpy notices(&state, &ImagePreviewPageState::notice);
        KELVU_AWAIT(state.saveCurrent());
        QCOMPARE(notices.first().first().toString(), QStringLiteral("保存失败：图片地址无效"));
        QVERIFY(saver.saved.isEmpty());
    }
};

KELVU_TEST_MAIN(TestImagePreviewPageState)
#include "tst_image_preview_page_state.moc"
