#include "app/shell/diamond_pattern_painter.h"

#include <QPainter>
#include <QQuickWindow>
#include <QSGGeometryNode>
#include <QSGTexture>
#include <QSGTextureMaterial>
#include <cmath>

DiamondPatternPainter::DiamondPatternPainter(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

void DiamondPatternPainter::setLineColor(const QColor &color)
{
    if (color == m_lineColor)
        return;
    m_lineColor = color;
    m_tileDirty = true;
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
        const qreal x = -h + step * spacing;
        if (x >= w)
            break;
        list.append(QLineF(x, 0, x + h, h));
        list.append(QLineF(x, h, x + h, 0));
    }
    return list;
}

QImage DiamondPatternPainter::tile(qreal height, int pixels, const QColor &color)
{
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(pixels / spacing, pixels / spacing);
    painter.setPen(QPen(color, strokeWidth));
    const qreal falling = std::fmod(-height, spacing);
    // The neighbouring periods' lines too, so that what crosses an edge comes back on the opposite one, each
    // drawn a period beyond the tile both ways: no line may end inside it.
    for (int k = -2; k <= 2; ++k) {
        const qreal x = falling + k * spacing;
        painter.drawLine(QLineF(x - spacing, -spacing, x + 2 * spacing, 2 * spacing));
        const qreal rising = k * spacing;
        painter.drawLine(QLineF(rising + spacing, -spacing, rising - 2 * spacing, 2 * spacing));
    }
    return image;
}

namespace {
// The repeated tile; it owns its texture, which the material only uses.
class TileNode : public QSGGeometryNode
{
public:
    TileNode() : m_geometry(QSGGeometry::defaultAttributes_TexturedPoint2D(), 4)
    {
        // The material, not the texture, decides how the sampler wraps.
        m_material.setHorizontalWrapMode(QSGTexture::Repeat);
        m_material.setVerticalWrapMode(QSGTexture::Repeat);
        m_material.setFiltering(QSGTexture::Linear);
        setGeometry(&m_geometry);
        setMaterial(&m_material);
    }
    ~TileNode() override { delete m_material.texture(); }

    QSGTexture *texture() const { return m_material.texture(); }
    void setTexture(QSGTexture *texture)
    {
        delete m_material.texture();
        m_material.setTexture(texture);
        markDirty(DirtyMaterial);
    }

private:
    QSGGeometry m_geometry;
    QSGTextureMaterial m_material;
};
} // namespace

QSGNode *DiamondPatternPainter::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *node = static_cast<TileNode *>(old);
    if (width() <= 0 || height() <= 0 || !window()) {
        delete node;
        return nullptr;
    }
    const int pixels = qMax(1, qRound(spacing * window()->effectiveDevicePixelRatio()));
    if (!node) {
        node = new TileNode;
        m_tileDirty = true;
    }
    if (m_tileDirty || !node->texture() || node->texture()->textureSize().width() != pixels) {
        node->setTexture(window()->createTextureFromImage(tile(height(), pixels, m_lineColor)));
        m_tileDirty = false;
    }
    // In periods: the area spans as many tiles as it is long.
    QSGGeometry::updateTexturedRectGeometry(node->geometry(), boundingRect(),
                                            QRectF(0, 0, width() / spacing, height() / spacing));
    node->markDirty(QSGNode::DirtyGeometry);
    return node;
}

void DiamondPatternPainter::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // The falling lines start from the bottom-left corner, so their phase follows the height.
    if (newGeometry.height() != oldGeometry.height())
        m_tileDirty = true;
    if (newGeometry.size() != oldGeometry.size())
        update();
}

void DiamondPatternPainter::itemChange(ItemChange change, const ItemChangeData &value)
{
    if (change == ItemDevicePixelRatioHasChanged)
        update();
    QQuickItem::itemChange(change, value);
}
