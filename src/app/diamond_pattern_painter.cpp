/*
 * Paints a lattice that depends only on the item's size and line colour. paint computes the lines
 * anew, and setLineColor and geometryChange ask for a repaint when one of the two changes.
 */
#include "app/diamond_pattern_painter.h"

#include <QPainter>

DiamondPatternPainter::DiamondPatternPainter(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void DiamondPatternPainter::setLineColor(const QColor &color)
{
    if (color == m_lineColor)
        return;
    m_lineColor = color;
    Q_EMIT lineColorChanged();
    update();
}

QList<QLineF> DiamondPatternPainter::lines(const QSizeF &size)
{
    const qreal w = size.width();
    const qreal h = size.height();
    QList<QLineF> list;
    if (w <= 0 || h <= 0)
        return list;
    // Counted in steps, so that no rounding of a running sum adds or drops a line at the edge.
    for (int step = 0;; ++step) {
        // Starts one height to the left, so lines entering through the left edge are covered. For
        // 44 by 22, x is -22, 0 and 22, giving six lines.
        const qreal x = -h + step * spacing;
        if (x >= w)
            break;
        list.append(QLineF(x, 0, x + h, h));
        list.append(QLineF(x, h, x + h, 0));
    }
    return list;
}

void DiamondPatternPainter::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(m_lineColor, strokeWidth));
    painter->drawLines(lines(size()));
}

void DiamondPatternPainter::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    // A mere move leaves the pattern unchanged.
    if (newGeometry.size() != oldGeometry.size())
        update();
}
