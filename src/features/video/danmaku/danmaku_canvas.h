#pragma once

#include "features/home/records/danmaku_item.h"
#include "features/video/danmaku/danmaku_engine.h"
#include "features/video/danmaku/danmaku_sprite_sheet.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QQuickItem>
#include <QRectF>
#include <QSGGeometry>
#include <QtQml/qqmlregistration.h>
#include <array>
#include <chrono>
#include <optional>
#include <vector>

// The bullet comments over a video picture: one item drawing every running comment through the scene graph.
// A comment's text with its shadow is drawn into a page of pictures once, when it starts; after that a frame
// only writes the corners of the pictures that show, one geometry per page. A comment that starts over the last
// one of its lane, flying as fast, is drawn over it into one strip they share: a crowded lane draws a few strips,
// however many comments crowd it. Clipped to its box, transparent to
// pointer input, text drawn as plain text.
//
// Inputs, set by the player that lays the canvas over its picture:
// - items: the bullet comments due now. Every assignment is one rebuild by the owner: each item whose key
//   ("<ms>-<mode>-<text>") is not running starts, even when the list equals the last one, so an item still
//   due after its flight ended flies again. The canvas never reads the playback position: the owner assigns,
//   at each of its ticks, the first 12 items whose time T has 0 <= position - T < 4 s, and an empty list
//   while comments are switched off. An assignment before the canvas is complete starts nothing.
// - textOpacity: the viewer's bullet-comment opacity, 0..1 ("pref.danmaku_opacity"); it applies to the
//   text's colour, not to its black shadow.
// - fontSize: the viewer's bullet-comment size setting, 20 being neutral ("pref.danmaku_size").
// Running comments fly on the window's animation clock: pausing or seeking the video neither stops nor moves
// them, and an empty list lets them finish.
class DanmakuCanvas : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QList<DanmakuItem> items READ items WRITE setItems NOTIFY itemsChanged)
    Q_PROPERTY(double textOpacity READ textOpacity WRITE setTextOpacity NOTIFY textOpacityChanged)
    Q_PROPERTY(double fontSize READ fontSize WRITE setFontSize NOTIFY fontSizeChanged)

public:
    using Ms = std::chrono::milliseconds;

    explicit DanmakuCanvas(QQuickItem *parent = nullptr);
    ~DanmakuCanvas() override;

    const QList<DanmakuItem> &items() const { return m_items; }
    void setItems(const QList<DanmakuItem> &items);
    double textOpacity() const { return m_engine.opacity(); }
    void setTextOpacity(double opacity);
    double fontSize() const { return m_engine.fontSize(); }
    void setFontSize(double fontSize);

    // The comments in flight.
    int runningCount() const { return m_engine.runningAt(now()); }

    // What the last frame did: the comments it placed, of them the ones whose pictures showed, and the pictures
    // it drew for them (a strip being one); comments in flight beyond the canvas, or on a canvas that is not
    // shown, cost nothing.
    struct FrameWork
    {
        int placed = 0;
        int drawn = 0;
        int pictures = 0;
    };
    FrameWork lastFrame() const { return m_work; }

    // For screenshots and tests: the clock stands at the given time and nothing moves by itself; none goes back
    // to the window's animation clock and drops what was running.
    void setFrozenTime(std::optional<Ms> time);

Q_SIGNALS:
    void itemsChanged();
    void textOpacityChanged();
    void fontSizeChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void updatePolish() override;
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;

private:
    class FrameClock;
    class RootNode;

    struct PlacedSprite
    {
        DanmakuSpriteSheet::Sprite sprite;
        int generation = 0;
        int display = 0; // the settings it was drawn with
        // Of a scrolling comment: how it flies, so the next one in its lane can tell whether they fly together.
        DanmakuItem item;
        Ms start{0};
        Ms duration{0};
        double width = 0;
        double canvasWidth = 0; // while in a strip: the width its place in the strip was measured for
    };
    // A picture too large for a page, drawn by a node of its own.
    struct OwnPiece
    {
        quint64 id = 0;
        QRectF rect;
    };

    Ms now() const;
    // Each tick of the clock: a frame is placed when the canvas shows.
    void tick();
    // Asks for the next frame to be placed.
    void advance();
    bool isShown() const;
    // One frame, just before the scene is synced: places the comments that can show, draws a picture again only
    // when its look changed, and writes the quads of each page.
    void placeFrame();
    PlacedSprite draw(const DanmakuItem &item);
    // Its picture, in the strip of the last comment of its lane when it starts over that one's picture and
    // flies as fast.
    PlacedSprite start(const DanmakuEngine::Entry &entry);
    // Where a scrolling comment's text box stands at that moment, as the engine places it.
    double leftOf(const PlacedSprite &placed, Ms at) const;
    qreal devicePixelRatio() const;

    DanmakuEngine m_engine;
    QList<DanmakuItem> m_items;
    FrameClock *m_clock;
    std::optional<Ms> m_frozenTime;
    int m_nextGeneration = 1;
    // Raised whenever the size or opacity setting changes; a picture drawn before is drawn again when it shows.
    int m_display = 0;
    FrameWork m_work;
    // Written on the GUI thread; read by updatePaintNode while the GUI thread waits for the sync.
    DanmakuSpriteSheet m_sheet;
    QHash<quint64, PlacedSprite> m_sprites;
    // The last scrolling comment started in each lane.
    std::array<quint64, DanmakuEngine::laneCount> m_laneLast{};
    // Each strip's quad is written once a frame, by the oldest of its comments placed.
    QHash<int, int> m_stripFrame;
    int m_frame = 0;
    // Per page, the four corners of each picture shown, in the item's logical pixels; kept between frames so
    // a frame allocates nothing.
    std::vector<std::vector<QSGGeometry::TexturedPoint2D>> m_pageQuads;
    QList<OwnPiece> m_ownPieces;
};
