#pragma once

#include "features/home/danmaku_item.h"

#include <QColor>
#include <QList>
#include <QString>
#include <chrono>

// The flight of bullet comments, apart from drawing them: which items start, in which lane, and where each
// running one stands at a given moment. The time is passed in, so whoever owns the engine picks the clock.
//
// Ordinary modes scroll from the right edge to the left across six lanes; mode 5 stands centred at the top,
// mode 4 centred at the bottom, each stack re-packed as its entries finish.
class DanmakuEngine
{
public:
    using Ms = std::chrono::milliseconds;

    static constexpr int laneCount = 6;
    static constexpr double laneSpacing = 30;
    static constexpr double edgeGap = 8;
    static constexpr Ms fixedDuration{4000};
    static constexpr int topMode = 5;
    static constexpr int bottomMode = 4;
    // The size setting at which items keep their own font size.
    static constexpr double neutralFontSize = 20;

    struct Entry
    {
        quint64 id = 0;
        DanmakuItem item;
        QString key;
        double width = 0; // estimated from the character count, never measured
        int lane = 0;     // held by fixed entries too, though they are not drawn in it
        Ms start{0};
        Ms duration{0};

        bool isFixed() const { return item.mode() == topMode || item.mode() == bottomMode; }
        // 0 at the start, 1 once the flight is over.
        double progress(Ms now) const;
        bool isRunning(Ms now) const { return now - start < duration; }
    };

    // Where a running entry's text box stands.
    struct Placement
    {
        enum class Anchor {
            TopLeft,     // scrolling: (x, y) is the text's top-left corner
            TopCentre,   // mode 5: (x, y) is the middle of the text's top edge
            BottomCentre // mode 4: (x, y) is the middle of the text's bottom edge
        };

        quint64 id = 0;
        Anchor anchor = Anchor::TopLeft;
        double x = 0;
        double y = 0;
        double fontPx = 0;
        QColor color;
    };

    // "<ms>-<mode>-<text>": two items with equal keys are the same bullet comment.
    static QString keyOf(const DanmakuItem &item);
    // The item's size clamped to 16..36, scaled by the size setting.
    static double fontPxOf(const DanmakuItem &item, double fontSize);
    // The item's colour, opaque, then given the opacity setting.
    static QColor colorOf(const DanmakuItem &item, double opacity);

    // The viewer's settings: opacity 0..1 and the size setting (20 neutral). They apply to every later layout;
    // a running entry keeps the width it started with.
    void setDisplay(double opacity, double fontSize);
    double opacity() const { return m_opacity; }
    double fontSize() const { return m_fontSize; }

    // One rebuild by the owner with the items due now: drops finished entries, then starts an entry for every
    // item whose key is not running. Keys are collected before starting, so two equal items in one list both
    // start. Returns the number started; they are the last entries.
    int take(const QList<DanmakuItem> &items, Ms now);
    // Drops finished entries and places the others over a canvas of W × H, in start order.
    QList<Placement> layout(double width, double height, Ms now);

    const QList<Entry> &entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.isEmpty(); }
    void clear() { m_entries.clear(); }

private:
    void dropFinished(Ms now);
    int nextLane(Ms now) const;

    QList<Entry> m_entries;
    quint64 m_nextId = 1;
    double m_opacity = 1.0;
    double m_fontSize = neutralFontSize;
};
