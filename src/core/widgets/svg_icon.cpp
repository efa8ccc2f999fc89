/*
 * Paints an SVG file's shape in one colour. setSource() loads the file into the renderer and
 * setColor() keeps the colour; both just schedule a repaint, and paint() draws the shape into an
 * image of its own, tints it there and copies it to the item.
 */
#include "core/widgets/svg_icon.h"

#include "core/widgets/bundled_file.h"

#include <QImage>
#include <QPainter>
#include <QQuickWindow>

SvgIcon::SvgIcon(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setImplicitSize(24, 24);
}

void SvgIcon::setSource(const QUrl &source)
{
    if (source == m_source)
        return;
    m_source = source;
    m_renderer.load(bundledFilePath(this, source));
    Q_EMIT sourceChanged();
    update();
}

void SvgIcon::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    Q_EMIT colorChanged();
    update();
}

void SvgIcon::paint(QPainter *painter)
{
    if (!m_renderer.isValid() || width() <= 0 || height() <= 0)
        return;
    // The image is sized in device pixels but painted in item units: 24 x 24 at a ratio of 1.5
    // gives 36 x 36 pixels.
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    QImage shape((size() * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    shape.setDevicePixelRatio(ratio);
    shape.fill(Qt::transparent);
    QPainter onShape(&shape);
    onShape.setRenderHint(QPainter::Antialiasing);
    m_renderer.render(&onShape, QRectF(QPointF(0, 0), size()));
    // Keep the shape's coverage, take the colour.
    onShape.setCompositionMode(QPainter::CompositionMode_SourceIn);
    onShape.fillRect(QRectF(QPointF(0, 0), size()), m_color);
    onShape.end();
    painter->drawImage(QRectF(QPointF(0, 0), size()), shape);
}
