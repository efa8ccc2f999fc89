#include "features/video/danmaku/danmaku_canvas.h"

#include <QAbstractAnimation>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGGeometryNode>
#include <QSGImageNode>
#include <QSGTextureMaterial>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace {
// Beyond its text box a picture reaches no further than its shadow, a few pixels: a lane or row further than
// this outside the canvas shows nothing.
constexpr double shadowMargin = 8;
// A page's geometry grows and shrinks in steps of this many pictures, so a frame seldom allocates; the
// unused corners stand at one point and draw nothing.
constexpr int quadStep = 64;
} // namespace

// The window's animation clock: ticks with the frames the window draws, whatever the video does.
class DanmakuCanvas::FrameClock final : public QAbstractAnimation
{
public:
    explicit FrameClock(DanmakuCanvas *canvas) : QAbstractAnimation(canvas), m_canvas(canvas) {}
    int duration() const override { return -1; }

protected:
    void updateCurrentTime(int) override { m_canvas->tick(); }

private:
    DanmakuCanvas *m_canvas;
};

DanmakuCanvas::DanmakuCanvas(QQuickItem *parent) : QQuickItem(parent), m_clock(new FrameClock(this))
{
    setFlag(ItemHasContents);
    setClip(true);
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptTouchEvents(false);
    setAcceptHoverEvents(false);
    m_engine.setOnDropped([this](const DanmakuEngine::Entry &entry) {
        const auto placed = m_sprites.constFind(entry.id);
        if (placed == m_sprites.cend())
            return;
        m_sheet.release(placed->sprite);
        if (placed->sprite.strip != 0 && !m_sheet.strip(placed->sprite.strip))
            m_stripFrame.remove(placed->sprite.strip);
        m_sprites.erase(placed);
    });
}

DanmakuCanvas::~DanmakuCanvas()
{
    m_clock->stop();
    m_engine.setOnDropped({});
}

void DanmakuCanvas::setItems(const QList<DanmakuItem> &items)
{
    m_items = items;
    Q_EMIT itemsChanged();
    // The first rebuild by the owner starts the first entries, not the value the canvas is created with.
    if (!isComponentComplete() || (items.isEmpty() && m_engine.isEmpty()))
        return;
    // The clock stops only once nothing is in flight, so starting it again from zero loses no one's progress.
    const bool restart = !m_frozenTime && m_clock->state() != QAbstractAnimation::Running;
    m_engine.take(items, restart ? Ms(0) : now(),
                  [this](const DanmakuEngine::Entry &entry) { m_sprites.insert(entry.id, start(entry)); });
    if (m_engine.isEmpty())
        return;
    if (restart)
        m_clock->start();
    advance();
}

void DanmakuCanvas::setTextOpacity(double opacity)
{
    if (opacity == m_engine.opacity())
        return;
    m_engine.setDisplay(opacity, m_engine.fontSize());
    ++m_display;
    Q_EMIT textOpacityChanged();
    if (!m_engine.isEmpty())
        advance();
}

void DanmakuCanvas::setFontSize(double fontSize)
{
    if (fontSize == m_engine.fontSize())
        return;
    m_engine.setDisplay(m_engine.opacity(), fontSize);
    ++m_display;
    Q_EMIT fontSizeChanged();
    if (!m_engine.isEmpty())
        advance();
}

void DanmakuCanvas::setFrozenTime(std::optional<Ms> time)
{
    if (!time) {
        m_engine.clear();
        m_sprites.clear();
        m_sheet.clear();
        m_laneLast.fill(0);
        m_stripFrame.clear();
        m_frozenTime.reset();
        advance();
        return;
    }
    m_clock->stop();
    m_frozenTime = time;
    advance();
}

void DanmakuCanvas::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    advance();
}

void DanmakuCanvas::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    // Shown again (or in another window): the comments stand where their clock says by now.
    if (change == ItemVisibleHasChanged || change == ItemSceneChange)
        advance();
}

DanmakuCanvas::Ms DanmakuCanvas::now() const
{
    return m_frozenTime ? *m_frozenTime : Ms(m_clock->currentTime());
}

void DanmakuCanvas::tick()
{
    if (isShown()) {
        advance();
        return;
    }
    // Nothing is drawn meanwhile; the comments still end on their clock.
    if (now() >= m_engine.lastEnd()) {
        m_engine.clear();
        m_clock->stop();
    }
}

void DanmakuCanvas::advance()
{
    polish();
    update();
}

bool DanmakuCanvas::isShown() const
{
    return window() && isVisible() && width() > 0 && height() > 0;
}

void DanmakuCanvas::updatePolish()
{
    placeFrame();
}

void DanmakuCanvas::placeFrame()
{
    m_work = {};
    ++m_frame;
    m_pageQuads.resize(size_t(m_sheet.pages().size()));
    for (std::vector<QSGGeometry::TexturedPoint2D> &quads : m_pageQuads)
        quads.clear();
    m_ownPieces.clear();

    // The part of the canvas inside its window: a canvas scrolled out of it shows nothing.
    QRectF shown = boundingRect();
    if (QQuickWindow *within = window())
        shown &= mapRectFromScene(QRectF(QPointF(0, 0), within->size()));
    if (isShown() && !shown.isEmpty()) {
        const qreal ratio = devicePixelRatio();
        const auto snap = [ratio](double value) { return std::round(value * ratio) / ratio; };
        m_engine.placeShown(
            width(), height(), shadowMargin, now(),
            [&](const DanmakuEngine::Entry &entry, DanmakuEngine::Placement::Anchor anchor, double x, double y) {
                ++m_work.placed;
                const auto placed = m_sprites.find(entry.id);
                if (placed == m_sprites.end())
                    return;
                if (placed->display != m_display || placed->sprite.ratio != ratio
                    || (placed->sprite.strip != 0 && placed->canvasWidth != width())) {
                    // The viewer changed the size or opacity, or the screen, while this comment flew; or the
                    // canvas's width, which moves comments in a strip apart.
                    m_sheet.release(placed->sprite);
                    const PlacedSprite redrawn = draw(entry.item);
                    placed->sprite = redrawn.sprite;
                    placed->generation = redrawn.generation;
                    placed->display = redrawn.display;
                    m_pageQuads.resize(size_t(m_sheet.pages().size()));
                }
                const DanmakuSpriteSheet::Sprite &sprite = placed->sprite;
                double left = x + sprite.offset.x();
                double top = y + sprite.offset.y();
                using Anchor = DanmakuEngine::Placement::Anchor;
                if (anchor != Anchor::TopLeft)
                    left -= sprite.textSize.width() / 2;
                if (anchor == Anchor::BottomCentre)
                    top -= sprite.textSize.height();
                const QRectF rect(QPointF(snap(left), snap(top)), sprite.size);
                if (rect.intersects(shown))
                    ++m_work.drawn;
                QRect area = sprite.area;
                QRectF quad = rect;
                if (sprite.strip != 0) {
                    int &stamp = m_stripFrame[sprite.strip];
                    if (stamp == m_frame)
                        return;
                    // The strip from this comment's picture on, the oldest in it that flies: what is left of it
                    // belongs to comments that landed.
                    stamp = m_frame;
                    const DanmakuSpriteSheet::Strip &strip = *m_sheet.strip(sprite.strip);
                    const QRect ink = strip.ink.translated(strip.area.topLeft());
                    area = QRect(QPoint(sprite.area.left(), ink.top()), ink.bottomRight());
                    quad = QRectF(QPointF(rect.left(), snap(y - strip.pad / ratio) + strip.ink.top() / ratio),
                                  QSizeF(area.size()) / ratio);
                } else if (!rect.intersects(shown)) {
                    return;
                }
                if (!quad.intersects(shown))
                    return;
                ++m_work.pictures;
                if (sprite.page < 0) {
                    m_ownPieces.append(OwnPiece{entry.id, rect});
                    return;
                }
                const float u0 = float(area.x()) / DanmakuSpriteSheet::pageWidth;
                const float v0 = float(area.y()) / DanmakuSpriteSheet::pageHeight;
                const float u1 = float(area.x() + area.width()) / DanmakuSpriteSheet::pageWidth;
                const float v1 = float(area.y() + area.height()) / DanmakuSpriteSheet::pageHeight;
                const auto x0 = float(quad.left()), y0 = float(quad.top());
                const auto x1 = float(quad.right()), y1 = float(quad.bottom());
                std::vector<QSGGeometry::TexturedPoint2D> &quads = m_pageQuads[size_t(sprite.page)];
                quads.push_back({x0, y0, u0, v0});
                quads.push_back({x1, y0, u1, v0});
                quads.push_back({x0, y1, u0, v1});
                quads.push_back({x1, y1, u1, v1});
            });
    }
    if (m_engine.isEmpty())
        m_clock->stop();
    update();
}

DanmakuCanvas::PlacedSprite DanmakuCanvas::draw(const DanmakuItem &item)
{
    PlacedSprite placed;
    placed.sprite = m_sheet.draw(item.text(), DanmakuEngine::fontPxOf(item, m_engine.fontSize()),
                                 DanmakuEngine::colorOf(item, m_engine.opacity()), devicePixelRatio());
    placed.generation = m_nextGeneration++;
    placed.display = m_display;
    return placed;
}

DanmakuCanvas::PlacedSprite DanmakuCanvas::start(const DanmakuEngine::Entry &entry)
{
    if (entry.isFixed())
        return draw(entry.item);
    const quint64 previousId = std::exchange(m_laneLast[size_t(entry.lane)], entry.id);
    PlacedSprite started;
    started.item = entry.item;
    started.start = entry.start;
    started.duration = entry.duration;
    started.width = entry.width;
    started.canvasWidth = width();
    const qreal ratio = devicePixelRatio();
    const double fontPx = DanmakuEngine::fontPxOf(entry.item, m_engine.fontSize());
    const QColor color = DanmakuEngine::colorOf(entry.item, m_engine.opacity());
    const auto previous = m_sprites.find(previousId);
    const auto flyTogether = [&](const PlacedSprite &other) {
        return other.duration == entry.duration && other.width == entry.width && other.display == m_display
            && other.sprite.ratio == ratio && other.sprite.fontPx == fontPx && other.sprite.page >= 0
            && entry.start - other.start < other.duration;
    };
    if (previous != m_sprites.end() && flyTogether(*previous)) {
        const double gap = width() - leftOf(*previous, entry.start);
        // Starts over the last one's picture: into its strip, which it joins first if it stands alone.
        if (gap < previous->sprite.offset.x() + previous->sprite.size.width()) {
            if (previous->sprite.strip == 0 || previous->canvasWidth != width()) {
                m_sheet.release(previous->sprite);
                previous->sprite = m_sheet.drawInStrip(0, 0, previous->item.text(), fontPx,
                                                      DanmakuEngine::colorOf(previous->item, m_engine.opacity()), ratio);
                previous->generation = m_nextGeneration++;
                previous->canvasWidth = width();
            }
            started.sprite = m_sheet.drawInStrip(previous->sprite.strip,
                                                 previous->sprite.origin + int(std::lround(gap * ratio)),
                                                 entry.item.text(), fontPx, color, ratio);
            started.generation = m_nextGeneration++;
            started.display = m_display;
            return started;
        }
    }
    const PlacedSprite drawn = draw(entry.item);
    started.sprite = drawn.sprite;
    started.generation = drawn.generation;
    started.display = drawn.display;
    return started;
}

double DanmakuCanvas::leftOf(const PlacedSprite &placed, Ms at) const
{
    DanmakuEngine::Entry flight;
    flight.start = placed.start;
    flight.duration = placed.duration;
    return width() - flight.progress(at) * (placed.width + width());
}

qreal DanmakuCanvas::devicePixelRatio() const
{
    if (QQuickWindow *shown = window())
        return shown->effectiveDevicePixelRatio();
    return qApp ? qGuiApp->devicePixelRatio() : 1.0;
}

// One geometry node per page of pictures, drawing all of that page's pictures that show in one batch; the nodes
// of pictures too large for a page come after them.
class DanmakuCanvas::RootNode final : public QSGNode
{
public:
    RootNode()
    {
        appendChildNode(&pageNodes);
        appendChildNode(&ownNodes);
    }
    ~RootNode() override
    {
        // This node owns them all, whether in the tree or not yet.
        removeAllChildNodes();
        pageNodes.removeAllChildNodes();
        ownNodes.removeAllChildNodes();
        for (const Page &page : std::as_const(pages)) {
            delete page.node;
            delete page.texture;
        }
        for (const Own &own : std::as_const(owns))
            delete own.node;
    }

    struct Page
    {
        QSGGeometryNode *node = nullptr;
        QSGTextureMaterial *material = nullptr;
        QSGOpaqueTextureMaterial *fullOpacity = nullptr;
        QSGTexture *texture = nullptr;
        int version = -1;
        int capacity = 0; // pictures the geometry holds
        bool empty = true;
    };
    struct Own
    {
        QSGImageNode *node = nullptr;
        int generation = -1;
    };

    QSGNode pageNodes;
    QSGNode ownNodes;
    QList<Page> pages;
    QHash<quint64, Own> owns;
};

QSGNode *DanmakuCanvas::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *root = old ? static_cast<RootNode *>(old) : new RootNode;
    QQuickWindow *shown = window();

    // A page whose pixels changed becomes a new texture; its old one goes once the node shows the new one.
    QList<QSGTexture *> replaced;
    const QList<DanmakuSpriteSheet::Page> &pages = m_sheet.pages();
    for (qsizetype index = 0; index < pages.size(); ++index) {
        const DanmakuSpriteSheet::Page &page = pages.at(index);
        if (index == root->pages.size()) {
            RootNode::Page created;
            created.node = new QSGGeometryNode;
            auto *geometry = new QSGGeometry(QSGGeometry::defaultAttributes_TexturedPoint2D(), 0, 0,
                                             QSGGeometry::UnsignedIntType);
            geometry->setDrawingMode(QSGGeometry::DrawTriangles);
            geometry->setVertexDataPattern(QSGGeometry::DynamicPattern);
            created.node->setGeometry(geometry);
            created.node->setFlag(QSGNode::OwnsGeometry);
            created.material = new QSGTextureMaterial;
            created.material->setFiltering(QSGTexture::Nearest);
            created.node->setMaterial(created.material);
            created.node->setFlag(QSGNode::OwnsMaterial);
            // While nothing above the canvas fades it, the pixels are drawn as they are, without being scaled
            // by the opacity: the cheaper shader for what is nearly all of the layer's cost in a frame.
            created.fullOpacity = new QSGOpaqueTextureMaterial;
            created.fullOpacity->setFiltering(QSGTexture::Nearest);
            created.fullOpacity->setFlag(QSGMaterial::Blending);
            created.node->setOpaqueMaterial(created.fullOpacity);
            created.node->setFlag(QSGNode::OwnsOpaqueMaterial);
            root->pages.append(created);
        }
        RootNode::Page &node = root->pages[index];
        static const std::vector<QSGGeometry::TexturedPoint2D> none;
        const std::vector<QSGGeometry::TexturedPoint2D> &quads =
            size_t(index) < m_pageQuads.size() ? m_pageQuads[size_t(index)] : none;
        const int count = int(quads.size() / 4);
        if (count > 0 && node.version != page.version) {
            if (node.texture)
                replaced.append(node.texture);
            else // in the tree only once it has a texture to draw with
                root->pageNodes.appendChildNode(node.node);
            node.texture = shown->createTextureFromImage(page.image);
            node.version = page.version;
            node.material->setTexture(node.texture);
            node.fullOpacity->setTexture(node.texture);
            node.node->markDirty(QSGNode::DirtyMaterial);
        }
        if (count == 0 && node.empty)
            continue;
        QSGGeometry *geometry = node.node->geometry();
        if (count > node.capacity || count < node.capacity / 4) {
            node.capacity = (count + quadStep - 1) / quadStep * quadStep;
            geometry->allocate(node.capacity * 4, node.capacity * 6);
            quint32 *indices = geometry->indexDataAsUInt();
            for (int quad = 0; quad < node.capacity; ++quad) {
                const quint32 corner = quint32(quad) * 4;
                quint32 *six = indices + quad * 6;
                six[0] = corner;
                six[1] = corner + 1;
                six[2] = corner + 2;
                six[3] = corner + 2;
                six[4] = corner + 1;
                six[5] = corner + 3;
            }
            geometry->markIndexDataDirty();
        }
        QSGGeometry::TexturedPoint2D *vertices = geometry->vertexDataAsTexturedPoint2D();
        std::copy(quads.begin(), quads.end(), vertices);
        std::fill(vertices + quads.size(), vertices + size_t(node.capacity) * 4, QSGGeometry::TexturedPoint2D{0, 0, 0, 0});
        geometry->markVertexDataDirty();
        node.node->markDirty(QSGNode::DirtyGeometry);
        node.empty = count == 0;
    }
    // Pages the sheet let go of (it was cleared) show nothing.
    for (qsizetype index = pages.size(); index < root->pages.size(); ++index) {
        RootNode::Page &node = root->pages[index];
        if (node.empty)
            continue;
        node.capacity = 0;
        node.node->geometry()->allocate(0, 0);
        node.node->markDirty(QSGNode::DirtyGeometry);
        node.empty = true;
    }

    // The pictures of their own: a node each, made again only when the picture was drawn again.
    QSet<quint64> live;
    for (const OwnPiece &piece : std::as_const(m_ownPieces)) {
        live.insert(piece.id);
        const PlacedSprite &placed = *m_sprites.constFind(piece.id);
        RootNode::Own &own = root->owns[piece.id];
        if (own.generation != placed.generation) {
            if (own.node) {
                root->ownNodes.removeChildNode(own.node);
                delete own.node;
            }
            own.node = shown->createImageNode();
            own.node->setFiltering(QSGTexture::Nearest);
            own.node->setTexture(shown->createTextureFromImage(placed.sprite.image));
            own.node->setOwnsTexture(true);
            own.generation = placed.generation;
            root->ownNodes.appendChildNode(own.node);
        }
        own.node->setRect(piece.rect);
    }
    for (auto it = root->owns.begin(); it != root->owns.end();) {
        if (live.contains(it.key())) {
            ++it;
            continue;
        }
        root->ownNodes.removeChildNode(it->node);
        delete it->node;
        it = root->owns.erase(it);
    }
    qDeleteAll(replaced);
    return root;
}
