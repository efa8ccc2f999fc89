#pragma once

#include <QColor>
#include <QLineF>
#include <QList>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// The pages' default background: two families of 45-degree lines, 22 units apart horizontally, forming a
// lattice of diamonds over the whole area. One painted item instead of hundreds of line items.
class DiamondPatternPainter : public QQuickPaintedItem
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

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void lineColorChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    QColor m_lineColor;
};
