#include "core/network/image_network.h"

#include "core/common/image_header.h"

#include <QBuffer>
#include <QImageReader>
#include <QMutex>
#include <QNetworkReply>
#include <QQmlEngine>

namespace {

// Lives on the reply's thread as its child and looks at what has arrived each time more comes. Nothing is
// read off the reply: whoever made the request reads it all once it has finished.
class DeclaredSizeCheck final : public QObject
{
public:
    explicit DeclaredSizeCheck(QNetworkReply *reply) : QObject(reply), m_reply(reply)
    {
        connect(reply, &QIODevice::readyRead, this, &DeclaredSizeCheck::look);
    }

private:
    void look()
    {
        const qint64 arrived = m_reply->bytesAvailable();
        bool announced = false;
        const qint64 length = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&announced);
        if (arrived > ImageNetwork::maxBodyBytes || (announced && length > ImageNetwork::maxBodyBytes))
            return refuse();
        if (m_sized)
            return;
        const ImageHeader header = ImageHeader::read(m_reply->peek(std::min(arrived, ImageHeader::maxHeaderBytes)));
        switch (header.status()) {
        case ImageHeader::Status::Declared:
            return decide(header.size());
        case ImageHeader::Status::Incomplete:
            if (arrived >= ImageHeader::maxHeaderBytes)
                refuse();
            return;
        case ImageHeader::Status::Unread:
            return lookAtWholeBody(arrived, announced ? length : -1);
        }
    }

    // Any other kind Qt reads (TIFF and the like) tells its size from the complete body, header only; a
    // body still arriving would have the reader warn of its end.
    void lookAtWholeBody(qint64 arrived, qint64 length)
    {
        // A compressed transfer announces the compressed length.
        if (length < 0 || m_reply->hasRawHeader("content-encoding")) {
            m_sized = true;
            return;
        }
        if (arrived < length)
            return;
        QByteArray body = m_reply->peek(arrived);
        QBuffer buffer(&body);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        const QSize size = reader.canRead() ? reader.size() : QSize();
        if (size.isValid())
            return decide(size);
        m_sized = true;
    }

    void decide(QSize size)
    {
        m_sized = true;
        if (!ImageHeader::withinBounds(size))
            refuse();
    }

    void refuse()
    {
        disconnect(m_reply, nullptr, this, nullptr);
        m_reply->abort();
    }

    QNetworkReply *m_reply;
    // Known to be within the bound, or not to be told before the body is decoded.
    bool m_sized = false;
};

GuardedImageNetworkFactory &factory()
{
    static GuardedImageNetworkFactory shared;
    return shared;
}

QMutex limitsMutex;
ImageNetwork::Limits sharedLimits;

} // namespace

ImageNetwork::Limits ImageNetwork::limits()
{
    QMutexLocker lock(&limitsMutex);
    return sharedLimits;
}

void ImageNetwork::setLimits(const Limits &limits)
{
    QMutexLocker lock(&limitsMutex);
    sharedLimits = limits;
}

void ImageNetwork::install(QQmlEngine *engine)
{
    if (engine && !engine->networkAccessManagerFactory())
        engine->setNetworkAccessManagerFactory(&factory());
}

void ImageNetwork::guard(QNetworkReply *reply)
{
    const Limits held = limits();
    ConnectTimeout::watch(reply, held.connect);
    ReplyDeadlines::watch(reply, held.pace);
    new DeclaredSizeCheck(reply);
}

bool ImageNetwork::timedOut(const QNetworkReply *reply)
{
    const auto *connecting = reply->findChild<ConnectTimeout *>(QString(), Qt::FindDirectChildrenOnly);
    const auto *answering = reply->findChild<ReplyDeadlines *>(QString(), Qt::FindDirectChildrenOnly);
    return (connecting && connecting->expired()) || (answering && answering->hasExpired());
}

GuardedImageAccessManager::GuardedImageAccessManager(QObject *parent) : QNetworkAccessManager(parent) {}

QNetworkReply *GuardedImageAccessManager::createRequest(Operation operation, const QNetworkRequest &request,
                                                        QIODevice *outgoingData)
{
    // A picture is compressed already. Asked for as it is, a body sent compressed anyway reaches the decoder as it
    // came and fails there at once: inflated by Qt, a bomb would end in an error that never finishes the reply.
    QNetworkRequest asIs = request;
    asIs.setRawHeader("accept-encoding", "identity");
    QNetworkReply *reply = QNetworkAccessManager::createRequest(operation, asIs, outgoingData);
    if (operation == GetOperation)
        ImageNetwork::guard(reply);
    return reply;
}

QNetworkAccessManager *GuardedImageNetworkFactory::create(QObject *parent)
{
    return new GuardedImageAccessManager(parent);
}
