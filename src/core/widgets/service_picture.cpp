#include "core/widgets/service_picture.h"

#include "core/network/image_network.h"
#include "core/widgets/web_address.h"

#include <QCoreApplication>
#include <QMultiHash>
#include <QMutex>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QThread>
#include <QThreadPool>
#include <memory>

namespace {

using Fill = PictureDecode::Fill;

// A texture of its own for each picture rather than a place in the window's shared atlas, which is made whole at
// about the window's size (8 MiB at 1280x720) however few pictures go into it; a screen of covers takes a
// fraction of that, and drawing them one texture each costs the renderer nothing it notices.
class OwnTextureFactory final : public QQuickTextureFactory
{
public:
    explicit OwnTextureFactory(const QImage &image)
        : m_image(image.format() == QImage::Format_ARGB32_Premultiplied || image.format() == QImage::Format_RGB32
                      ? image
                      : image.convertToFormat(QImage::Format_ARGB32_Premultiplied))
    {
    }

    QSGTexture *createTexture(QQuickWindow *window) const override { return window->createTextureFromImage(m_image); }
    QSize textureSize() const override { return m_image.size(); }
    int textureByteCount() const override { return int(m_image.sizeInBytes()); }
    QImage image() const override { return m_image; }

private:
    QImage m_image;
};

QString fillName(Fill fill)
{
    return fill == Fill::Crop ? QStringLiteral("crop") : QStringLiteral("fit");
}

// Made on the reader thread, which fetches it and reads it once it has finished; the decoding on the pool reaches
// it only through its link while it lives and is wanted.
class PictureResponse final : public QQuickImageResponse
{
public:
    struct Link
    {
        QMutex mutex;
        PictureResponse *response = nullptr;
        bool cancelled = false;
        // Set before the response is handed out, then only read: the fetching thread's network.
        QPointer<QObject> network;
        // The fetching thread's alone.
        QPointer<QNetworkReply> reply;

        bool wanted()
        {
            QMutexLocker lock(&mutex);
            return response && !cancelled;
        }
    };

    PictureResponse(QSize box, Fill fill) : m_link(std::make_shared<Link>()), m_box(box), m_fill(fill)
    {
        m_link->response = this;
    }
    ~PictureResponse() override
    {
        {
            QMutexLocker lock(&m_link->mutex);
            m_link->response = nullptr;
        }
        abortLater(m_link);
    }

    // A picture nobody waits for any more stops arriving, even when its server has gone quiet.
    static void abortLater(const std::shared_ptr<Link> &link)
    {
        QObject *network = link->network.data();
        if (!network)
            return;
        QMetaObject::invokeMethod(
            network,
            [link] {
                if (link->reply && link->reply->isRunning())
                    link->reply->abort();
            },
            Qt::QueuedConnection);
    }

    std::shared_ptr<Link> link() const { return m_link; }

    // Hands the result to the response if it still waits. On the response's own thread the reader reads it within
    // the signal, so the link is let go first (only that thread drops the response); from another thread the
    // signal is queued and the link is held so that the response cannot be dropped meanwhile.
    static void finish(const std::shared_ptr<Link> &link, const QImage &image, const QString &error)
    {
        QMutexLocker lock(&link->mutex);
        PictureResponse *response = link->response;
        if (!response || link->cancelled)
            return;
        response->m_image = image;
        response->m_error = image.isNull() ? error : QString();
        if (response->thread() == QThread::currentThread())
            lock.unlock();
        Q_EMIT response->finished();
    }

    static void fail(const std::shared_ptr<Link> &link, const QString &error) { finish(link, QImage(), error); }

    // Pictures decode side by side on the pool, not one after another on the image reader's one thread. The
    // response may be dropped meanwhile, so the result reaches it only through the link.
    static void decodeLater(const std::shared_ptr<Link> &link, const QByteArray &bytes)
    {
        QSize box;
        Fill fill;
        {
            QMutexLocker lock(&link->mutex);
            if (!link->response || link->cancelled)
                return;
            box = link->response->m_box;
            fill = link->response->m_fill;
        }
        QThreadPool::globalInstance()->start([link, bytes, box, fill] {
            if (!link->wanted())
                return;
            QString error;
            const QImage image = PictureDecode::read(bytes, box, fill, &error);
            finish(link, image, error);
        });
    }

    QQuickTextureFactory *textureFactory() const override
    {
        QMutexLocker lock(&m_link->mutex);
        return m_image.isNull() ? nullptr : new OwnTextureFactory(m_image);
    }
    QString errorString() const override
    {
        QMutexLocker lock(&m_link->mutex);
        return m_error;
    }
    // Qt lets go of a response only once it has finished, one it gave up on too: a given-up picture that never
    // finished stayed, with its connection, for as long as the program ran.
    void cancel() override
    {
        {
            QMutexLocker lock(&m_link->mutex);
            if (m_link->cancelled)
                return;
            m_link->cancelled = true;
        }
        abortLater(m_link);
        Q_EMIT finished();
    }

private:
    std::shared_ptr<Link> m_link;
    const QSize m_box;
    const Fill m_fill;
    QImage m_image;
    QString m_error;
};

// One for each thread that asks for pictures (the image reader's), made at its first picture and dropped when the
// thread ends; its GETs are guarded. Replies arrive on that thread, so a picture's fetch does not wait for the UI
// thread, which is held while the renderer takes in a frame of new cards.
QNetworkAccessManager *pictureNetwork()
{
    thread_local QNetworkAccessManager *network = nullptr;
    if (!network) {
        network = new GuardedImageAccessManager;
        QThread *thread = QThread::currentThread();
        if (thread != QCoreApplication::instance()->thread()) {
            QObject::connect(thread, &QThread::finished, [] {
                delete network;
                network = nullptr;
            });
        }
    }
    return network;
}

// Watchers live on the UI thread.
void reportLater(const QString &address, qint64 received, qint64 total)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [address, received, total] { PictureLoad::report(address, received, total); },
        Qt::QueuedConnection);
}

void fetch(const std::shared_ptr<PictureResponse::Link> &link, const QString &address)
{
    if (address.isEmpty())
        return PictureResponse::fail(link, QStringLiteral("Not a picture's address"));
    if (!link->wanted())
        return;
    reportLater(address, 0, 0);
    QNetworkReply *reply = pictureNetwork()->get(QNetworkRequest(QUrl(address)));
    link->reply = reply;
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [link, reply, address](qint64 received, qint64 total) {
        if (!link->wanted())
            return reply->abort();
        reportLater(address, received, total);
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [link, reply] {
        reply->deleteLater();
        if (ImageNetwork::timedOut(reply))
            return PictureResponse::fail(link, QStringLiteral("请求超时，请稍后重试"));
        if (reply->error() != QNetworkReply::NoError)
            return PictureResponse::fail(link, reply->errorString());
        PictureResponse::decodeLater(link, reply->readAll());
    });
}

// The UI thread's; a load's watchers by the address it fetches.
QMultiHash<QString, PictureLoad *> &watchers()
{
    static QMultiHash<QString, PictureLoad *> shared;
    return shared;
}

} // namespace

QUrl ServicePictureProvider::sourceFor(const QString &address, PictureDecode::Fill fill)
{
    const QString filtered = webAddress(address);
    if (filtered.isEmpty())
        return {};
    QUrl url;
    url.setScheme(QStringLiteral("image"));
    url.setHost(providerId());
    url.setPath(u'/' + fillName(fill) + u'/' + QString::fromLatin1(QUrl::toPercentEncoding(filtered)),
                QUrl::StrictMode);
    return url;
}

void ServicePictureProvider::install(QQmlEngine *engine)
{
    if (engine && !engine->imageProvider(providerId()))
        engine->addImageProvider(providerId(), new ServicePictureProvider);
}

QQuickImageResponse *ServicePictureProvider::requestImageResponse(const QString &id, const QSize &requestedSize)
{
    const qsizetype slash = id.indexOf(u'/');
    const Fill fill = id.first(std::max<qsizetype>(slash, 0)) == u"crop" ? Fill::Crop : Fill::Fit;
    // Made by hand, an address that the filter refuses still reaches no file.
    const QString address = slash < 0 ? QString() : webAddress(QUrl::fromPercentEncoding(id.mid(slash + 1).toUtf8()));
    auto *response = new PictureResponse(requestedSize, fill);
    // Called on the image reader's thread, which fetches it at once. The reader connects to the response only
    // once it is returned, so whatever ends it is queued until then.
    const std::shared_ptr<PictureResponse::Link> link = response->link();
    link->network = pictureNetwork();
    QMetaObject::invokeMethod(
        link->network, [link, address] { fetch(link, address); }, Qt::QueuedConnection);
    return response;
}

PictureLoad::PictureLoad(QObject *parent) : QObject(parent) {}

PictureLoad::~PictureLoad()
{
    watch({});
}

void PictureLoad::setAddress(const QString &address)
{
    if (address == m_address)
        return;
    m_address = address;
    watch(webAddress(address));
    Q_EMIT sourceChanged();
}

void PictureLoad::setCrop(bool crop)
{
    if (crop == m_crop)
        return;
    m_crop = crop;
    Q_EMIT sourceChanged();
}

void PictureLoad::setSized(bool sized)
{
    if (sized == m_sized)
        return;
    m_sized = sized;
    Q_EMIT sourceChanged();
}

QUrl PictureLoad::source() const
{
    if (!m_sized)
        return {};
    return ServicePictureProvider::sourceFor(m_address, m_crop ? PictureDecode::Fill::Crop : PictureDecode::Fill::Fit);
}

void PictureLoad::classBegin()
{
    // Before the image asks for its picture.
    ServicePictureProvider::install(qmlEngine(this));
}

void PictureLoad::watch(const QString &address)
{
    if (!m_watched.isEmpty())
        watchers().remove(m_watched, this);
    m_watched = address;
    if (!address.isEmpty())
        watchers().insert(address, this);
    if (m_received != 0) {
        m_received = 0;
        Q_EMIT receivedChanged();
    }
}

void PictureLoad::report(const QString &address, qint64 received, qint64 total)
{
    const qreal fraction = total > 0 ? std::clamp(qreal(received) / qreal(total), qreal(0), qreal(1)) : 0;
    for (auto it = watchers().find(address); it != watchers().end() && it.key() == address; ++it) {
        PictureLoad *load = it.value();
        if (load->m_received != fraction) {
            load->m_received = fraction;
            Q_EMIT load->receivedChanged();
        }
    }
}
