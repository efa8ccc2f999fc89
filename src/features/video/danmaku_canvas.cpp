/*
 * Moves bullet comments across a Qt Quick item. Entries that setItems starts in the engine are
 * drawn into the sprite sheet, and advance turns the engine's positions into the rectangles of
 * m_frame. While the clock runs, its ticks call advance; changes to the items or the display call
 * it directly. The scene graph then calls updatePaintNode, with the GUI thread blocked, to match
 * its nodes to m_frame and m_sprites, so these need no lock. A comment's id ties its entry, sprite
 * and node together.
 */
#include "features/video/danmaku_canvas.h"

#include <QAbstractAnimation>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSet>
#include <algorithm>
#include <cmath>

// The window's animation clock: ticks with the frames the window draws, whatever the video does.
class DanmakuCanvas::FrameClock final : public QAbstractAnimation
{
public:
    explicit FrameClock(DanmakuCanvas *canvas) : QAbstractAnimation(canvas), m_canvas(canvas) {}
    // Without an end of its own, the clock runs until it is stopped.
    int duration() const override { return -1; }

protected:
    void updateCurrentTime(int) override { m_canvas->advance(); }

private:
    DanmakuCanvas *m_canvas;
};

DanmakuCanvas::DanmakuCanvas(QQuickItem *parent) : QQuickItem(parent), m_clock(new FrameClock(this))
{
    // Without this flag the scene graph would never call updatePaintNode.
    setFlag(ItemHasContents);
    setClip(true);
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptTouchEvents(false);
    setAcceptHoverEvents(false);
}

DanmakuCanvas::~DanmakuCanvas()
{
    // The clock is a child object, destroyed only after the canvas's own members, which a tick
    // would reach through advance.
    m_clock->stop();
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
    // A stopped clock still shows the time its last run ended at, and start() rewinds it to zero;
    // entries started before that must therefore count from zero too.
    const int started = m_engine.take(items, restart ? Ms(0) : now());
    const auto &entries = m_engine.entries();
    // The entries just started are the last ones: with 5 entries and 2 started, those at 3 and 4
    // are drawn.
    for (qsizetype i = entries.size() - started; i < entries.size(); ++i) {
        const DanmakuEngine::Entry &entry = entries.at(i);
        m_sprites.insert(entry.id, draw(entry.item));
    }
    if (m_engine.isEmpty())
        return;
    if (restart)
        m_clock->start();
    // With time frozen no tick will come, so the new entries are placed here.
    advance();
}

void DanmakuCanvas::setTextOpacity(double opacity)
{
    if (opacity == m_engine.opacity())
        return;
    m_engine.setDisplay(opacity, m_engine.fontSize());
    Q_EMIT textOpacityChanged();
    if (!m_engine.isEmpty())
        advance();
}

void DanmakuCanvas::setFontSize(double fontSize)
{
    if (fontSize == m_engine.fontSize())
        return;
    m_engine.setDisplay(m_engine.opacity(), fontSize);
    Q_EMIT fontSizeChanged();
    if (!m_engine.isEmpty())
        advance();
}

void DanmakuCanvas::setFrozenTime(std::optional<Ms> time)
{
    if (!time) {
        m_engine.clear();
        // The sprites still in m_sprites name pages that are now gone; release ignores such
        // numbers when advance lets them go. The sheet's version count runs on, so a new page 0 is
        // not mistaken for the one already uploaded.
        m_sheet.clear();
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
    // A running clock places the comments at its next tick anyway.
    if (m_frozenTime || m_clock->state() != QAbstractAnimation::Running)
        advance();
}

DanmakuCanvas::Ms DanmakuCanvas::now() const
{
    return m_frozenTime ? *m_frozenTime : Ms(m_clock->currentTime());
}

void DanmakuCanvas::advance()
{
    const QList<DanmakuEngine::Placement> placements = m_engine.layout(width(), height(), now());
    const qreal ratio = devicePixelRatio();
    // Pictures are sampled without smoothing, so their corners must fall on device pixels: at
    // ratio 2, 10.3 becomes 21 / 2 = 10.5.
    const auto snap = [ratio](double value) { return std::round(value * ratio) / ratio; };

    QSet<quint64> live;
    m_frame.clear();
    m_frame.reserve(placements.size());
    for (const DanmakuEngine::Placement &placement : placements) {
        live.insert(placement.id);
        auto placed = m_sprites.find(placement.id);
        if (placed == m_sprites.end())
            continue;
        if (placed->sprite.fontPx != placement.fontPx || placed->sprite.color != placement.color.rgba()) {
            // The viewer changed the size or opacity while this comment flew.
            const auto entry = std::find_if(m_engine.entries().begin(), m_engine.entries().end(),
                                            [&](const DanmakuEngine::Entry &e) { return e.id == placement.id; });
            // Released before the new drawing, so a page this comment was the last to use can be
            // filled again at once.
            m_sheet.release(placed->sprite);
            *placed = draw(entry->item);
        }
        const DanmakuSpriteSheet::Sprite &sprite = placed->sprite;
        // From the text box's corner to that of the cut picture: with a pad of 5 and ink from
        // column 1 at ratio 1, the offset is -4, so x = 100 gives 96.
        double left = placement.x + sprite.offset.x();
        double top = placement.y + sprite.offset.y();
        using Anchor = DanmakuEngine::Placement::Anchor;
        // The other anchors give the middle of the text box, so its width counts here, not that of
        // the picture with its shadow.
        if (placement.anchor != Anchor::TopLeft)
            left -= sprite.textSize.width() / 2;
        if (placement.anchor == Anchor::BottomCentre)
            top -= sprite.textSize.height();
        m_frame.append(Piece{placement.id, QRectF(QPointF(snap(left), snap(top)), sprite.size)});
    }
    m_sprites.removeIf([this, &live](const auto &placed) {
        if (live.contains(placed.key()))
            return false;
        m_sheet.release(placed.value().sprite);
        return true;
    });
    if (m_engine.isEmpty())
        m_clock->stop();
    update();
}

DanmakuCanvas::PlacedSprite DanmakuCanvas::draw(const DanmakuItem &item)
{
    PlacedSprite placed;
    placed.sprite = m_sheet.draw(item.text(), DanmakuEngine::fontPxOf(item, m_engine.fontSize()),
                                 DanmakuEngine::colorOf(item, m_engine.opacity()), devicePixelRatio());
    // A comment drawn again keeps its id; the new generation is what tells updatePaintNode to
    // replace its node.
    placed.generation = m_nextGeneration++;
    return placed;
}

qreal DanmakuCanvas::devicePixelRatio() const
{
    if (QQuickWindow *shown = window())
        return shown->effectiveDevicePixelRatio();
    return qApp ? qGuiApp->devicePixelRatio() : 1.0;
}

// Holds the textures made of the sheet's pages, which its image nodes share; they go with the scene graph.
class DanmakuCanvas::RootNode final : public QSGNode
{
public:
    ~RootNode() override
    {
        for (const PageTexture &page : std::as_const(pages))
            delete page.texture;
    }

    struct PageTexture
    {
        QSGTexture *texture = nullptr;
        // Drawn pages are numbered from 1, so this matches none and the first use uploads.
        int version = -1;
    };
    QHash<int, PageTexture> pages;
};

QSGNode *DanmakuCanvas::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *root = static_cast<RootNode *>(old);
    if (!root) {
        // A new scene graph: whatever nodes were kept belonged to the old one.
        root = new RootNode;
        m_nodes.clear();
    }
    QSet<quint64> live;
    for (const Piece &piece : std::as_const(m_frame))
        live.insert(piece.id);
    for (auto it = m_nodes.begin(); it != m_nodes.end();) {
        if (live.contains(it.key())) {
            ++it;
            continue;
        }
        root->removeChildNode(it->node);
        delete it->node;
        it = m_nodes.erase(it);
    }

    // A page whose pixels changed becomes a new texture; its old one goes once no node shows it.
    QQuickWindow *shown = window();
    // Kept until the nodes below have switched over. Deleted sooner, a texture could also leave
    // its address to a new one, and the comparison of pointers would miss the change.
    QList<QSGTexture *> replaced;
    const QList<DanmakuSpriteSheet::Page> &pages = m_sheet.pages();
    for (int index = 0; index < pages.size(); ++index) {
        const DanmakuSpriteSheet::Page &page = pages.at(index);
        RootNode::PageTexture &uploaded = root->pages[index];
        if (page.live == 0 || uploaded.version == page.version)
            continue;
        if (uploaded.texture)
            replaced.append(uploaded.texture);
        uploaded.texture = shown->createTextureFromImage(page.image);
        uploaded.version = page.version;
    }

    for (const Piece &piece : std::as_const(m_frame)) {
        // Present for every piece: advance adds only comments that have a sprite, and removes only
        // sprites outside the frame.
        const PlacedSprite &placed = *m_sprites.constFind(piece.id);
        const DanmakuSpriteSheet::Sprite &sprite = placed.sprite;
        RenderedNode &rendered = m_nodes[piece.id];
        if (rendered.generation != placed.generation) {
            if (rendered.node) {
                root->removeChildNode(rendered.node);
                delete rendered.node;
            }
            rendered.node = shown->createImageNode();
            rendered.node->setFiltering(QSGTexture::Nearest);
            rendered.generation = placed.generation;
            if (sprite.page < 0) {
                rendered.node->setTexture(shown->createTextureFromImage(sprite.image));
                // Only this node shows the picture, so the texture goes with it; page textures are
                // shared and belong to the root.
                rendered.node->setOwnsTexture(true);
            }
            root->appendChildNode(rendered.node);
        }
        if (sprite.page >= 0) {
            QSGTexture *texture = root->pages.value(sprite.page).texture;
            // A new node has no texture yet, so it gets its source rectangle here too; within a
            // generation the sprite's area stays the same.
            if (rendered.node->texture() != texture) {
                rendered.node->setTexture(texture);
                rendered.node->setSourceRect(sprite.area);
            }
        }
        rendered.node->setRect(piece.rect);
    }
    qDeleteAll(replaced);
    return root;
}
