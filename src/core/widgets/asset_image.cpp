/*
 * Loads an image when its source is set and paints it from memory afterwards. setSource() resolves
 * the address, decodes the file and takes the image's size as the implicit size; paint() only
 * scales the result into the item.
 */
#include "core/widgets/asset_image.h"

#include "core/widgets/bundled_file.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

AssetImage::AssetImage(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void AssetImage::setSource(const QUrl &source)
{
    if (source == m_source)
        return;
    m_source = source;
    m_image = source.isEmpty() ? QImage() : read(bundledFilePath(this, source));
    // Without an image this is 0 by 0. Image and size are in place before sourceChanged, which
    // also announces ready.
    setImplicitSize(m_image.width(), m_image.height());
    Q_EMIT sourceChanged();
    update();
}

QImage AssetImage::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "Cannot open the image" << path << ":" << file.errorString();
        return {};
    }
    QImageReader reader(&file, QFileInfo(path).suffix().toLatin1());
    // The suffix alone picks the decoder: a PNG named .jpg fails here instead of being recognised
    // by its content.
    reader.setAutoDetectImageFormat(false);
    QImage image = reader.read();
    if (image.isNull())
        qWarning().noquote() << "Cannot read the image" << path << ":" << reader.errorString();
    return image;
}

QRectF AssetImage::fitted(const QSizeF &image, const QSizeF &area)
{
    if (image.isEmpty() || area.isEmpty())
        return {};
    const QSizeF size = image.scaled(area, Qt::KeepAspectRatio);
    // A 200x100 image in a 100x100 area becomes 100x50, placed at (0, 25).
    return QRectF(QPointF((area.width() - size.width()) / 2, (area.height() - size.height()) / 2), size);
}

void AssetImage::paint(QPainter *painter)
{
    const QRectF target = fitted(m_image.size(), size());
    if (target.isEmpty())
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(target, m_image);
}
