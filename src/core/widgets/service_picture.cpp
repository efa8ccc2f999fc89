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
#include <memory>

namespace {

using Fill = PictureDecode::Fill;

QString fillName(Fill fill)
{
    return fill == Fill::Crop ? QStringLiteral("crop") : QStringLiteral("fit");
}

// Made on the reader thread, which reads it once it has finished; the fetch on the UI thread reaches it only
// through its link while it lives and is wanted.
class PictureResponse final : public QQuickImageResponse
{
public:
    struct Link
    {
        QMutex mutex;
        PictureResponse *response = nullptr;
        bool cancelled = false;
        // The UI thread's alone.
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
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [link] {
                if (link->reply && link->reply->isRunning())
                    link->reply->abort();
            },
            Qt::QueuedConnection);
    }

    std::shared_ptr<Link> link() const { return m_link; }

    // From the UI thread; held under the link so that the reader cannot drop the response meanwhile.
    static void fail(const std::shared_ptr<Link> &link, const QString &error)
    {
        QMutexLocker lock(&link->mutex);
        if (!link->response || link->cancelled)
            return;
        link->response->m_error = error;
        Q_EMIT link->response->finished();
    }

    // From the UI thread: the decoding runs on the response's own thread, the image reader's.
    static void decodeLater(const std::shared_ptr<Link> &link, const QByteArray &bytes)
    {
        QMutexLocker lock(&link->mutex);
        if (!link->response || link->cancelled)
            return;
        PictureResponse *response = link->response;
        QMetaObject::invokeMethod(response, [response, bytes] { response->decode(bytes); }, Qt::QueuedConnection);
    }

    QQuickTextureFactory *textureFactory() const override
    {
        QMutexLocker lock(&m_link->mutex);
        return m_image.isNull() ? nullptr : QQuickTextureFactory::textureFactoryForImage(m_image);
    }
    QString errorString() const override
    {
        QMutexLocker lock(&m_link->mutex);
        return m_error;
    }
    void cancel() override
    {
        {
            QMutexLocker lock(&m_link->mutex);
            m_link->cancelled = true;
        }
        abortLater(m_link);
    }

private:
    void decode(const QByteArray &bytes)
    {
        QString error;
        const QImage image = PictureDecode::read(bytes, m_box, m_fill, &error);
        {
            QMutexLocker lock(&m_link->mutex);
            m_image = image;
            m_error = image.isNull() ? error : QString();
        }
        // Unlocked: the reader may read the image at once, on this thread.
        Q_EMIT finished();
    }

    std::shared_ptr<Link> m_link;
    const QSize m_box;
    const Fill m_fill;
    QImage m_image;
    QString m_error;
};

// Made at the first picture and kept for the run, on the UI thread; its GETs are guarded.
QNetworkAccessManager &pictureNetwork()
{
    static auto *network = new GuardedImageAccessManager;
    return *network;
}

void fetch(const std::shared_ptr<PictureResponse::Link> &link, const QString &address)
{
    if (address.isEmpty())
        return PictureResponse::fail(link, QStringLiteral("Not a picture's address"));
    if (!link->wanted())
        return;
    PictureLoad::report(address, 0, 0);
    QNetworkReply *reply = pictureNetwork().get(QNetworkRequest(QUrl(address)));
    link->reply = reply;
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [link, reply, address](qint64 received, qint64 total) {
        if (!link->wanted())
            return reply->abort();
        PictureLoad::report(address, received, total);
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [link, reply] {
        reply->deleteLater();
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
    // Called on the image reader's thread; the network belongs to the UI thread.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [link = response->link(), address] { fetch(link, address); },
                              Qt::QueuedConnection);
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
