#include "core/navigation/navigator.h"
#include "core/network/content_preview.h"
#include "fake_service/fake_service.h"
#include "support/encoded_picture.h"
#include "support/media_server.h"
#include "support/page_fixture.h"
#include "support/test_main.h"

#include "support/resident_memory.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QtQuick/private/qquickpixmapcache_p.h>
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
    return KelvuTest::encodedImage(image, "PNG");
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

// A picture of the size, a gradient from one end to the other, as PNG.
QByteArray pngOf(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, Qt::darkCyan);
    gradient.setColorAt(1, Qt::darkMagenta);
    painter.fillRect(image.rect(), gradient);
    painter.end();
    return KelvuTest::encodedImage(image, "PNG");
}

enum class Place { Cover, Article, Avatar, Preview };

// How soon a picture over the bound is refused: on a quiet machine, and at most on a loaded one.
constexpr qint64 quietRefusalMs = 100;
constexpr qint64 loadedRefusalMs = 1000;

} // namespace

Q_DECLARE_METATYPE(Place)

// A picture whose header declares more than the bound, served wherever the client shows one from the
// service: refused before it is decoded, within 100 ms of its request on a quiet machine, and the place's
// fallback shows.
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
        case Place::Article:
        case Place::Avatar: {
            const bool avatar = place == Place::Avatar;
            const QString content = avatar ? QStringLiteral("正文。") : QStringLiteral("开头。\n\n![大图](%1)\n\n结尾。").arg(address);
            const Json article{{"id", id}, {"title", "正文里的大图"}, {"content", JsonText::toStd(content)},
                               {"comment_area_id", nullptr}};
            Json user{{"id", 106}, {"name", "晚风"}};
            if (avatar)
                user["avatar"] = JsonText::toStd(address);
            KelvuTest::api().setReply(QStringLiteral("/v1/article/get"),
                                      FakeReply::envelope(Json{{"article", article}, {"user", user}}));
            ContentPreview::Fields fields;
            fields.id = id;
            fields.title = QStringLiteral("正文里的大图");
            fields.type = ContentPreview::articleType;
            Navigator::instance()->push(QStringLiteral("ArticleDetailPage"),
                                        {{QStringLiteral("controller"), QVariant::fromValue<QObject *>(&app.controller())},
                                         {QStringLiteral("preview"), QVariant::fromValue(ContentPreview(fields))}});
            objectName = avatar ? QStringLiteral("authorBarAvatar") : QStringLiteral("articleImage");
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
                if (QUrl(image->property("address").toString()) == QUrl(address))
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
    void init() { app.expectQmlWarning(QRegularExpression(QStringLiteral("ServicePicture: Operation canceled"))); }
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
        for (int attempt = 0; attempt < 3 && least >= quietRefusalMs; ++attempt) {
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
        // Decoding such a picture at a cover's size takes seconds; refused, it takes tens of milliseconds on a
        // quiet machine, and a loaded one may stretch that several times over.
        QVERIFY2(least < loadedRefusalMs, qPrintable(QStringLiteral("refused %1 ms after its request").arg(least)));
    }

    // A picture of any shape within the bound, in every place: it shows, decoded at no more than its own
    // pixels and no more than its box (the image's sourceSize, device pixels) shows, yet at the box's full
    // resolution, for a few megabytes. Qt's own decoding for a fit or a crop took the larger ratio of the
    // box's two sides and scaled up: a 16384 x 12 picture in the preview crashed the client, 1200 x 8 took
    // 3 GB. An ordinary picture in a cover, an article or an avatar decodes as Qt's own did (cropped to what
    // shows, a smaller one at its own size); the preview, which Qt decoded for its fit at the crop's ratio,
    // at what its fit shows.
    void aPictureOfAnyShapeDecodesForItsBox_data()
    {
        QTest::addColumn<QSize>("shape");
        QTest::addColumn<Place>("place");
        QTest::addColumn<bool>("ordinary");
        const QList<std::tuple<const char *, QSize, bool>> shapes{
            {"16384 x 12", {16384, 12}, false}, {"12 x 16384", {12, 16384}, false}, {"1200 x 8", {1200, 8}, false},
            {"8 x 1200", {8, 1200}, false},     {"12000 x 12", {12000, 12}, false}, {"1600 x 900", {1600, 900}, true},
            {"900 x 1600", {900, 1600}, true},  {"square 640", {640, 640}, true},
        };
        const QList<std::pair<const char *, Place>> places{{"cover", Place::Cover},
                                                           {"article picture", Place::Article},
                                                           {"avatar", Place::Avatar},
                                                           {"preview", Place::Preview}};
        for (const auto &[shape, size, ordinary] : shapes) {
            for (const auto &[place, where] : places)
                QTest::addRow("%s, %s", shape, place) << size << where << ordinary;
        }
    }
    void aPictureOfAnyShapeDecodesForItsBox()
    {
        QFETCH(QSize, shape);
        QFETCH(Place, place);
        QFETCH(bool, ordinary);
        m_picture = pngOf(shape);
        QVERIFY(!m_picture.isEmpty());
        QVERIFY(KelvuTest::resetResidentHighWater());
        const qint64 startKiB = KelvuTest::residentKiB();

        const qint64 id = 980000 + ++m_attempt;
        const QString address = cdn(QStringLiteral("/static/picture/shape-%1.png").arg(id));
        QQuickItem *image = show(place, address, id);
        QVERIFY(image);
        QVERIFY(app.waitFor([&] { return image->property("status").toInt() != 2; })); // Image.Loading
        QCOMPARE(image->property("status").toInt(), 1); // Image.Ready
        const qint64 growthKiB = KelvuTest::residentHighWaterKiB() - startKiB;

        // An image's implicit size is its decoded picture's.
        const QSize decoded(qRound(image->implicitWidth()), qRound(image->implicitHeight()));
        const QSize box = image->property("sourceSize").toSize();
        const bool crop = image->property("fillMode").toInt() == 2; // Image.PreserveAspectCrop
        qInfo("%s in a box of %d x %d: decoded %d x %d, resident memory +%lld KiB", crop ? "cropped" : "fitted",
              box.width(), box.height(), decoded.width(), decoded.height(), static_cast<long long>(growthKiB));
        QVERIFY(decoded.width() <= shape.width() && decoded.height() <= shape.height());
        QVERIFY(box.width() > 0);
        QVERIFY(decoded.width() <= box.width());
        QVERIFY(box.height() <= 0 || decoded.height() <= box.height());
        // At full resolution: a crop keeps every pixel the box shows, a fit reaches the box on a side or keeps
        // its own size (a pixel of rounding aside).
        const auto reaches = [&](int side, int boxSide, int own) { return boxSide > 0 && side >= std::min(boxSide, own) - 1; };
        if (crop) {
            QVERIFY(reaches(decoded.width(), box.width(), shape.width()));
            QVERIFY(reaches(decoded.height(), box.height(), shape.height()));
        } else {
            QVERIFY(reaches(decoded.width(), box.width(), shape.width())
                    || reaches(decoded.height(), box.height(), shape.height()));
        }
        if (ordinary && place != Place::Preview) {
            QQuickImageProviderOptions options;
            options.setPreserveAspectRatioCrop(crop);
            options.setPreserveAspectRatioFit(!crop);
            const QSize before = QQuickImageProviderWithOptions::loadSize(shape, box, "png", options);
            // A picture smaller than its box Qt scaled up; it keeps its own pixels now, drawn larger.
            const QSize expected = before.width() > shape.width() ? shape : before;
            QCOMPARE(decoded, crop ? expected.boundedTo(box) : expected);
        }
        QVERIFY2(growthKiB < 48 * 1024, qPrintable(QStringLiteral("resident memory grew by %1 KiB").arg(growthKiB)));

        if (shape == QSize(1200, 8) || shape == QSize(1600, 900)) {
            QVERIFY(app.waitForTransitions());
            QString name = QStringLiteral("picture_shape_") + QString::fromUtf8(QTest::currentDataTag());
            name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
            QVERIFY(app.screenshot(name));
        }
        Navigator::instance()->popToRoot();
        QVERIFY(app.waitForTransitions());
    }

    // While a picture arrives, the ring of the preview and of an article picture shows the received fraction;
    // leaving the page stops a picture whose server went quiet.
    void theRingShowsHowMuchOfThePictureArrived_data()
    {
        QTest::addColumn<Place>("place");
        QTest::newRow("article picture") << Place::Article;
        QTest::newRow("preview") << Place::Preview;
    }
    void theRingShowsHowMuchOfThePictureArrived()
    {
        QFETCH(Place, place);
        MediaServer media;
        QVERIFY(media.start());
        QImage noise(QSize(400, 300), QImage::Format_RGB32);
        for (int y = 0; y < noise.height(); ++y) {
            for (int x = 0; x < noise.width(); ++x)
                noise.setPixel(x, y, qRgb((x * 7919 + y * 104729) % 251, (x * y) % 241, (x + y * 31) % 239));
        }
        const QByteArray picture = KelvuTest::encodedImage(noise, "PNG");
        media.setFile(QStringLiteral("/half.png"), picture);
        media.setReply(QStringLiteral("/half.png"), MediaReply().dripping(2048, 20).stallingAfter(picture.size() * 3 / 4));

        const qint64 id = 970000 + ++m_attempt;
        QQuickItem *image = show(place, media.url(QStringLiteral("/half.png")).toString(), id);
        QVERIFY(image);
        const QString ringName = place == Place::Preview ? QStringLiteral("previewLoading") : QStringLiteral("articleImageLoading");
        QQuickItem *ring = nullptr;
        for (QQuickItem *candidate : app.items(ringName)) {
            if (candidate->parentItem()->isAncestorOf(image))
                ring = candidate;
        }
        QVERIFY(ring);
        // Qt tells the progress a few times a second at most, so the ring is awaited between its ends.
        QVERIFY(app.waitFor([&] {
            const qreal value = ring->property("value").toReal();
            return value > 0 && value < 1;
        }));
        QVERIFY(app.isShown(ring));
        QCOMPARE(image->property("status").toInt(), 2); // Image.Loading

        Navigator::instance()->popToRoot();
        QVERIFY(app.waitForTransitions());
        QVERIFY(app.waitFor([&] { return media.openConnections() == 0; }));
    }
};

KELVU_GUI_TEST_MAIN(TestImageNetworkView)
#include "tst_image_network_view.moc"
