#pragma once

#include "core/common/picture_decode.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QQuickAsyncImageProvider>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;

// Every picture from the service: "image://picture/<fill>/<address>" is fetched through the guarded image
// network (the bound on its declared size, the cap on its body) on the image reader's thread, and decoded on the
// thread pool at PictureDecode's size for the box the image asks for (its sourceSize) and its fill.
class ServicePictureProvider : public QQuickAsyncImageProvider
{
public:
    static QString providerId() { return QStringLiteral("picture"); }
    // The image source of a service address; empty for an address the filter refuses.
    static QUrl sourceFor(const QString &address, PictureDecode::Fill fill);
    // Adds the provider to the engine once; later calls do nothing.
    static void install(QQmlEngine *engine);

    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override;
};

// What ServicePicture builds its image on: the provider's source for the address and the fill, and how much
// of the picture has arrived while it loads.
class PictureLoad : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString address READ address WRITE setAddress NOTIFY sourceChanged FINAL)
    Q_PROPERTY(bool crop READ crop WRITE setCrop NOTIFY sourceChanged FINAL)
    // False until the image knows the box it is decoded for: the source stays empty.
    Q_PROPERTY(bool sized READ sized WRITE setSized NOTIFY sourceChanged FINAL)
    Q_PROPERTY(QUrl source READ source NOTIFY sourceChanged FINAL)
    // The received fraction of the picture's body, once its length is known; 0 before.
    Q_PROPERTY(qreal received READ received NOTIFY receivedChanged FINAL)

public:
    explicit PictureLoad(QObject *parent = nullptr);
    ~PictureLoad() override;

    const QString &address() const { return m_address; }
    void setAddress(const QString &address);
    bool crop() const { return m_crop; }
    void setCrop(bool crop);
    bool sized() const { return m_sized; }
    void setSized(bool sized);
    QUrl source() const;
    qreal received() const { return m_received; }

    void classBegin() override;
    void componentComplete() override {}

    // From the fetch of the address, posted to the UI thread.
    static void report(const QString &address, qint64 received, qint64 total);

Q_SIGNALS:
    void sourceChanged();
    void receivedChanged();

private:
    void watch(const QString &address);

    QString m_address;
    QString m_watched;
    bool m_crop = true;
    bool m_sized = false;
    qreal m_received = 0;
};
