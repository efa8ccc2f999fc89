#include "core/navigation/navigator.h"
#include "core/network/content_preview.h"
#include "fake_service/fake_service.h"
#include "support/page_fixture.h"
#include "support/test_main.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <zlib.h>

#include <algorithm>
#include <limits>

namespace {

QString cdn(const QString &path)
{
    return KelvuTest::api().baseUrl().toString() + path;
}

QByteArray bigEndian(quint32 value, int count)
{
    QByteArray bytes;
    for (int i = count - 1; i >= 0; --i)
        bytes.append(char((value >> (8 * i)) & 0xff));
    return bytes;
}

QByteArray pngChunk(const char *type, const QByteArray &data)
{
    const QByteArray typed = QByteArray(type) + data;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef *>(typed.constData()), uInt(typed.size()));
    return bigEndian(quint32(data.size()), 4) + typed + bigEndian(quint32(crc), 4);
}

// A picture that Qt decodes and shows without complaint, one pixel wider than the bound allows.
QByteArray justOverTheBound()
{
    QImage image(16385, 12, QImage::Format_RGB32);
    image.fill(Qt::darkMagenta);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A whole 30000 x 30000 PNG, black at one bit a pixel: 110 KB, compressed a row at a time. Qt's own
// allocation limit would refuse to decode this one too, within the same time.
QByteArray png30000()
{
    constexpr int side = 30000;
    const QByteArray row(side / 8 + 1, '\0'); // the filter byte, then the row's bits
    QByteArray data;
    QByteArray out(1 << 16, '\0');
    z_stream zip{};
    deflateInit(&zip, Z_BEST_SPEED);
    for (int y = 0; y < side; ++y) {
        zip.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(row.constData()));
        zip.avail_in = uInt(row.size());
        do {
            zip.next_out = reinterpret_cast<Bytef *>(out.data());
            zip.avail_out = uInt(out.size());
            deflate(&zip, y == side - 1 ? Z_FINISH : Z_NO_FLUSH);
            data.append(out.constData(), out.size() - qsizetype(zip.avail_out));
        } while (zip.avail_out == 0);
    }
    deflateEnd(&zip);
    const QByteArray header = bigEndian(side, 4) + bigEndian(side, 4) + QByteArray("\x01\x00\x00\x00\x00", 5);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", data)
        + pngChunk("IEND", {});
}

// A whole 30000 x 30000 grey baseline JPEG, 3.5 MB: every block's two codes are one bit each. Decoded at a
// cover's size, it takes Qt seconds.
QByteArray jpeg30000()
{
    constexpr int side = 30000;
    const auto segment = [](char marker, const QByteArray &data) {
        return QByteArray("\xff", 1) + marker + bigEndian(quint32(data.size() + 2), 2) + data;
    };
    QByteArray quantisation(65, '\x01');
    quantisation[0] = 0;
    const QByteArray frame = QByteArray("\x08", 1) + bigEndian(side, 2) + bigEndian(side, 2)
        + QByteArray("\x01\x01\x11\x00", 4);
    QByteArray oneCode(16, '\0');
    oneCode[0] = 1;
    // The DC table's one code is a difference of 0, the AC table's the block's end.
    const QByteArray tables = QByteArray(1, '\x00') + oneCode + QByteArray(1, '\x00') + QByteArray(1, '\x10')
        + oneCode + QByteArray(1, '\x00');
    const qint64 blocks = qint64((side + 7) / 8) * ((side + 7) / 8);
    return QByteArray("\xff\xd8", 2) + segment('\xdb', quantisation) + segment('\xc0', frame)
        + segment('\xc4', tables) + segment('\xda', QByteArray("\x01\x01\x00\x00\x3f\x00", 6))
        + QByteArray((blocks * 2 + 7) / 8, '\0') + QByteArray("\xff\xd9", 2);
}

enum class Place { Cover, Article, Preview };

} // namespace

Q_DECLARE_METATYPE(Place)

// A picture whose header declares more than the bound, served wherever the client shows one from the
// service: refused within 100 ms of its request, before it is decoded, and the place's fallback shows.
class TestImageNetworkView : public QObject
{
    Q_OBJECT
    PageFixture app;
    QByteArray m_picture;
    QElapsedTimer m_requested;
    int m_attempt = 0;

    // Shows the address in the place; the image that loads it, or null.
    QQuickItem *show(Place place, const QString &address, qint64 id)
    {
        QString objectName;
        switch (place) {
        case Place::Cover: {
            const Json card{{"type", 1}, {"id", id}, {"title", "一张大得离谱的封面"}, {"view_count", 1},
                            {"cover", JsonText::toStd(address)}};
            KelvuTest::api().enqueueReply(QStringLiteral("/v1/recommend/get"),
                                          FakeReply::envelope(Json{{"list", Json::array({card})}}));
            if (!app.tap(QStringLiteral("refreshButton")))
                return nullptr;
            objectName = QStringLiteral("coverImage");
            break;
        }
        case Place::Article: {
            const Json article{{"id", id}, {"title", "正文里的大图"},
                               {"content", JsonText::toStd(QStringLiteral("开头。\n\n![大图](%1)\n\n结尾。").arg(address))},
                               {"comment_area_id", nullptr}};
            KelvuTest::api().setReply(QStringLiteral("/v1/article/get"),
                                      FakeReply::envelope(Json{{"article", article}, {"user", {{"id", 106}, {"name", "晚风"}}}}));
            ContentPreview::Fields fields;
            fields.id = id;
            fields.title = QStringLiteral("正文里的大图");
            fields.type = ContentPreview::articleType;
            Navigator::instance()->push(QStringLiteral("ArticleDetailPage"),
                                        {{QStringLiteral("controller"), QVariant::fromValue<QObject *>(&app.controller())},
                                         {QStringLiteral("preview"), QVariant::fromValue(ContentPreview(fields))}});
            objectName = QStringLiteral("articleImage");
            break;
        }
        case Place::Preview:
            Navigator::instance()->push(QStringLiteral("ImagePreviewPage"),
                                        {{QStringLiteral("uri"), address}, {QStringLiteral("title"), QStringLiteral("动态图片")}});
            objectName = QStringLiteral("previewImage");
            break;
        }
        QQuickItem *shown = nullptr;
        app.waitFor([&] {
            for (QQuickItem *image : app.items(objectName)) {
                if (image->property("source").toUrl() == QUrl(address))
                    shown = image;
            }
            return shown != nullptr;
        });
        return shown;
    }

    // What the place shows for the picture it could not load.
    QQuickItem *fallbackOf(Place place, QQuickItem *image)
    {
        const QString name = place == Place::Cover     ? QStringLiteral("coverFallback")
                             : place == Place::Article ? QStringLiteral("articleImageFailed")
                                                       : QStringLiteral("previewFailed");
        QQuickItem *around = place == Place::Preview ? app.topLayer() : image->parentItem();
        for (QQuickItem *candidate : app.items(name)) {
            if (around->isAncestorOf(candidate))
                return candidate;
        }
        return nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(app.start());
        KelvuTest::api().route("GET", "/static/picture/*", [this](const FakeRequest &) {
            m_requested.start();
            return FakeReply::raw(m_picture, 200, "application/octet-stream");
        });
    }
    void init() { app.expectQmlWarning(QRegularExpression(QStringLiteral("QQuickImage: Operation canceled"))); }
    void cleanup() { app.finishTest(); }

    void aPictureBeyondTheBoundShowsTheFallbackAtOnce_data()
    {
        QTest::addColumn<QByteArray>("picture");
        QTest::addColumn<Place>("place");
        const QList<std::pair<const char *, QByteArray>> pictures{
            {"one pixel wider than the bound", justOverTheBound()},
            {"a 30000 x 30000 PNG", png30000()},
            {"a 30000 x 30000 JPEG", jpeg30000()},
        };
        const QList<std::pair<const char *, Place>> places{
            {"cover", Place::Cover}, {"article picture", Place::Article}, {"preview", Place::Preview}};
        for (const auto &[picture, bytes] : pictures) {
            for (const auto &[place, where] : places)
                QTest::addRow("%s, %s", picture, place) << bytes << where;
        }
    }
    void aPictureBeyondTheBoundShowsTheFallbackAtOnce()
    {
        QFETCH(QByteArray, picture);
        QFETCH(Place, place);
        QVERIFY(!picture.isEmpty());
        m_picture = picture;

        // From the request to the failure the image reports. Another process's load only ever adds to it, so
        // a slow attempt is made again with a fresh address, up to three times, keeping the least.
        qint64 least = std::numeric_limits<qint64>::max();
        for (int attempt = 0; attempt < 3 && least >= 100; ++attempt) {
            const qint64 id = 990000 + ++m_attempt;
            const QString address = cdn(QStringLiteral("/static/picture/bomb-%1.img").arg(id));
            QQuickItem *image = show(place, address, id);
            QVERIFY(image);
            qint64 refused = -1;
            QVERIFY(app.waitFor([&] {
                if (image->property("status").toInt() != 3) // Image.Error
                    return false;
                refused = m_requested.elapsed();
                return true;
            }));
            least = std::min(least, refused);
            QQuickItem *fallback = fallbackOf(place, image);
            QVERIFY(fallback);
            QVERIFY(app.waitFor([&] { return app.isShown(fallback); }));
            if (place == Place::Article)
                QCOMPARE(fallback->property("text").toString(), QStringLiteral("大图 加载失败"));
            if (attempt == 0) {
                QVERIFY(app.waitForTransitions());
                QString name = QStringLiteral("picture_bomb_") + QString::fromUtf8(QTest::currentDataTag());
                name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
                QVERIFY(app.screenshot(name));
            }
            Navigator::instance()->popToRoot();
            QVERIFY(app.waitForTransitions());
        }
        qInfo("refused %lld ms after its request", static_cast<long long>(least));
        QVERIFY2(least < 100, qPrintable(QStringLiteral("refused %1 ms after its request").arg(least)));
    }
};

KELVU_GUI_TEST_MAIN(TestImageNetworkView)
#include "tst_image_network_view.moc"
