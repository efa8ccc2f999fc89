/*
 * Serves sticker pictures to the image reader by code. A request arrives on the reader's thread
 * and gets an unfilled response at once, while a task queued to the UI thread looks the code up in
 * the packs, fetches its address and decodes the body. The result comes back through a link shared
 * by the task and the response, so either may end first. A failed lookup, fetch or decode turns
 * into a drawn placeholder, so the response still finishes.
 */
#include "core/widgets/sticker_image_provider.h"

#include "core/common/detached_task.h"
#include "core/common/picture_decode.h"
#include "core/emoji/emoji_pack_store.h"
#include "core/network/http_client.h"
#include "core/theme/theme.h"
#include "core/widgets/web_address.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QMutex>
#include <QNetworkRequest>
#include <QPainter>
#include <QPainterPath>
#include <QQmlEngine>
#include <memory>

namespace {

// A sticker larger than this is no sticker; it is not read.
constexpr qint64 maxStickerBytes = 4 * 1024 * 1024;

// A missing or empty request gets the full 160x160. Otherwise each side is capped on its own:
// 400x100 becomes 160x100 and 48x48 stays. The result is never empty, so placeholder has pixels to
// draw on.
QSize decodedSize(const QSize &requested)
{
    const int edge = StickerImageProvider::maxEdge;
    if (!requested.isValid() || requested.isEmpty())
        return QSize(edge, edge);
    return requested.boundedTo(QSize(edge, edge));
}

// The answer the reader thread waits on; the image is made on the UI thread, where the packs live.
class StickerResponse : public QQuickImageResponse
{
public:
    // Owned jointly by the response and the task that fills it, so the mutex outlives whichever
    // goes first.
    struct Link
    {
        QMutex mutex;
        StickerResponse *response = nullptr;
    };

    StickerResponse() : m_link(std::make_shared<Link>()) { m_link->response = this; }
    ~StickerResponse() override
    {
        QMutexLocker lock(&m_link->mutex);
        m_link->response = nullptr;
    }

    std::shared_ptr<Link> link() const { return m_link; }

    // From the UI thread; nothing happens once the reader dropped the response.
    static void deliver(const std::shared_ptr<Link> &link, const QImage &image)
    {
        // Held through the emit, so the destructor, which takes the same mutex, cannot pull the
        // response away while the signal is being sent.
        QMutexLocker lock(&link->mutex);
        if (!link->response)
            return;
        link->response->m_image = image;
        Q_EMIT link->response->finished();
    }

    QQuickTextureFactory *textureFactory() const override
    {
        // deliver writes the image from the UI thread, so reading it takes the same lock.
        QMutexLocker lock(&m_link->mutex);
        return QQuickTextureFactory::textureFactoryForImage(m_image);
    }

private:
    std::shared_ptr<Link> m_link;
    QImage m_image;
};

// Made on the UI thread at the first sticker and kept for the run, like the packs it serves.
HttpClient &stickerClient()
{
    static HttpClient *client = new HttpClient(std::chrono::seconds(15));
    return *client;
}

} // namespace

QCoro::Task<QImage> StickerImageProvider::image(QString code, QSize size)
{
    try {
        QCoro::Task<EmojiData> loading = EmojiPackStore::instance().load();
        const EmojiData data = co_await std::move(loading);
        const QString address = webAddress(data.stickerUrl(code).value_or(QString()));
        if (address.isEmpty())
            co_return StickerImageProvider::placeholder(size);
        const QUrl url(address);

        const HttpLimits limits{std::chrono::seconds(15), std::chrono::seconds(20), std::chrono::seconds(20)};
        QCoro::Task<HttpResponse> request = stickerClient().get(QNetworkRequest(url), limits);
        HttpResponse response = co_await std::move(request);
        // A missing or unreadable length parses as 0 and passes here, so the body read is given
        // the same limit.
        const bool tooLong = response.rawHeader("content-length").toLongLong() > maxStickerBytes;
        if (response.status() < 200 || response.status() > 299 || tooLong)
            co_return StickerImageProvider::placeholder(size);
        QByteArray bytes;
        QBuffer sink(&bytes);
        sink.open(QIODevice::WriteOnly);
        QCoro::Task<qint64> reading = response.readBodyInto(&sink, maxStickerBytes);
        co_await std::move(reading);

        const QImage image = PictureDecode::read(bytes, size, PictureDecode::Fill::Fit);
        co_return image.isNull() ? StickerImageProvider::placeholder(size) : image;
    } catch (...) {
        // The task runs detached: an exception leaving here would skip deliver, and the reader
        // would wait for a finished signal that never comes.
        co_return StickerImageProvider::placeholder(size);
    }
}

QUrl StickerImageProvider::sourceFor(const QString &code)
{
    QUrl url;
    url.setScheme(QStringLiteral("image"));
    url.setHost(providerId());
    // Encoded so that a slash in a code is not taken for a path separator: "a/b" becomes "a%2Fb",
    // which requestImageResponse decodes again.
    url.setPath(u'/' + QString::fromLatin1(QUrl::toPercentEncoding(code)), QUrl::StrictMode);
    return url;
}

void StickerImageProvider::install(QQmlEngine *engine)
{
    if (engine && !engine->imageProvider(providerId()))
        engine->addImageProvider(providerId(), new StickerImageProvider);
}

QQuickImageResponse *StickerImageProvider::requestImageResponse(const QString &id, const QSize &requestedSize)
{
    auto *response = new StickerResponse;
    const QString code = QUrl::fromPercentEncoding(id.toUtf8());
    const QSize size = decodedSize(requestedSize);
    // Called on the image reader's thread; the packs and the network belong to the UI thread.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [link = response->link(), code, size] {
            // The lambda takes its values as parameters because a coroutine copies those into its
            // own frame. Captures would stay in the lambda object, which is gone once the first
            // suspension returns here.
            startDetached([](std::shared_ptr<StickerResponse::Link> link, QString code, QSize size) -> QCoro::Task<> {
                QCoro::Task<QImage> making = StickerImageProvider::image(code, size);
                const QImage image = co_await std::move(making);
                StickerResponse::deliver(link, image);
            }(link, code, size));
        },
        Qt::QueuedConnection);
    return response;
}

QImage StickerImageProvider::placeholder(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    // A new QImage holds undefined pixels, and the rounded box leaves the corners unpainted.
    image.fill(Qt::transparent);
    const AppPalette palette = Theme::instance()->palette();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, 0, size.width(), size.height());
    // Everything is measured in 42nds of the shorter side. At 84x84 a unit is 2, so the corner
    // radius is 12 and the face 36.
    const qreal unit = std::min(box.width(), box.height()) / 42.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette.softFill());
    painter.drawRoundedRect(box, 6 * unit, 6 * unit);

    // An outlined smiling face, 18 of 42 wide.
    const qreal face = 18 * unit;
    // Inset by one unit on each side to leave room for the stroke: at 84x84 the circle runs from
    // 26 to 58.
    const QRectF circle(box.center().x() - face / 2 + unit, box.center().y() - face / 2 + unit, face - 2 * unit,
                        face - 2 * unit);
    QPen pen(palette.muted(), 1.6 * unit);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(circle);
    painter.setBrush(palette.muted());
    painter.setPen(Qt::NoPen);
    const qreal eye = 1.3 * unit;
    painter.drawEllipse(QPointF(circle.left() + circle.width() * 0.33, circle.top() + circle.height() * 0.38), eye, eye);
    painter.drawEllipse(QPointF(circle.left() + circle.width() * 0.67, circle.top() + circle.height() * 0.38), eye, eye);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QRectF mouth(circle.left() + circle.width() * 0.27, circle.top() + circle.height() * 0.35,
                       circle.width() * 0.46, circle.height() * 0.4);
    // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock: 200 to
    // 340 degrees passes through the bottom, which makes the smile.
    painter.drawArc(mouth, 200 * 16, 140 * 16);
    return image;
}
