#pragma once

#include <QColor>
#include <QImage>
#include <QLineF>
#include <QList>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// The pages' default background: two families of 45-degree lines, 22 units apart horizontally, forming a
// lattice of diamonds over the whole area. The lattice repeats every 22 units both ways, so one small tile
// is painted and the scene graph repeats it: no page-sized image to fill and upload before the first frame.
class DiamondPatternPainter : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor lineColor READ lineColor WRITE setLineColor NOTIFY lineColorChanged)

public:
    static constexpr qreal spacing = 22;
    static constexpr qreal strokeWidth = 0.7;

    explicit DiamondPatternPainter(QQuickItem *parent = nullptr);

    QColor lineColor() const { return m_lineColor; }
    void setLineColor(const QColor &color);

    // The lines for an area: for x = -h, -h + 22, ... while x < w, (x, 0)-(x + h, h) and (x, h)-(x + h, 0).
    static QList<QLineF> lines(const QSizeF &size);
    // One period of the lattice of an area of the given height, its top-left corner at the area's: the falling
    // lines pass where x - y = -h (mod 22), the rising ones where x + y = 0 (mod 22). Square, `pixels` wide.
    static QImage tile(qreal height, int pixels, const QColor &color);

Q_SIGNALS:
    void lineColorChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *node, UpdatePaintNodeData *data) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    QColor m_lineColor;
    bool m_tileDirty = true;
};
