#pragma once

#include "features/home/records/danmaku_item.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <array>
#include <chrono>
#include <functional>
#include <optional>

// The flight of bullet comments, apart from drawing them: which items start, in which lane, and where each
// running one stands at a given moment. The time is passed in, so whoever owns the engine picks the clock.
//
// Ordinary modes scroll from the right edge to the left across six lanes; mode 5 stands centred at the top,
// mode 4 centred at the bottom, each stack re-packed as its entries finish.
//
// Entries are kept by where they are drawn (each lane, each stack), so a frame touches only the lanes and the
// rows of the stacks that fall inside the canvas, however many comments are in flight beyond it.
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
        quint64 id = 0; // rises in start order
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
    // start. Returns the number started; `started` sees each of them, in order.
    int take(const QList<DanmakuItem> &items, Ms now, const std::function<void(const Entry &)> &started = {});

    // Drops finished entries and places the others over a canvas of W × H, in start order.
    QList<Placement> layout(double width, double height, Ms now);

    // One frame over a canvas of W × H: drops finished entries of the lanes and stacks it reaches and hands
    // `visit` each running entry of them with its anchor and (x, y) as layout() gives them. A lane or a row of a
    // stack whose text box, grown by `reach` on every side, stays outside the canvas is left alone, and so is
    // every row after it.
    template<typename Visit>
    void placeShown(double width, double height, double reach, Ms now, Visit &&visit);

    // In start order.
    QList<Entry> entries() const;
    // Entries kept, some of which may have ended since the last frame or rebuild dropped them.
    int keptCount() const { return m_count; }
    // Entries whose flight is not over at that moment.
    int runningAt(Ms now) const;
    bool isEmpty() const { return m_count == 0; }
    // When the last running entry ends; nothing runs from then on.
    Ms lastEnd() const { return m_lastEnd; }
    void clear();
    // Told of every entry as it is dropped, by any call above.
    void setOnDropped(std::function<void(const Entry &)> onDropped) { m_onDropped = std::move(onDropped); }

private:
    using Anchor = Placement::Anchor;

    void dropFinished(Ms now);
    void dropFinishedFrom(QList<Entry> &list, Ms now);
    // A stack loses its oldest rows first: all its entries stand as long.
    void dropOldest(QList<Entry> &stack, Ms now);
    void forget(const Entry &entry);
    void laneValues(Ms now, double (&value)[laneCount]) const;

    // Scrolling entries by lane, fixed ones by stack; each list in start order.
    std::array<QList<Entry>, laneCount> m_lanes;
    QList<Entry> m_tops;
    QList<Entry> m_bottoms;
    // The running entries of each key, so a rebuild looks up only its own items.
    QHash<QString, int> m_running;
    // The latest start of a fixed entry in each lane: fixed entries all stand as long, so the latest is the one
    // that has come least far.
    std::array<std::optional<Ms>, laneCount> m_lastFixedStart{};
    std::function<void(const Entry &)> m_onDropped;
    int m_count = 0;
    Ms m_lastEnd{0};
    quint64 m_nextId = 1;
    double m_opacity = 1.0;
    double m_fontSize = neutralFontSize;
};

template<typename Visit>
void DanmakuEngine::placeShown(double width, double height, double reach, Ms now, Visit &&visit)
{
    if (m_count == 0)
        return;
    if (now >= m_lastEnd) {
        clear();
        return;
    }
    for (int lane = 0; lane < laneCount; ++lane) {
        const double y = lane * laneSpacing + edgeGap;
        if (y - reach >= height)
            break;
        QList<Entry> &entries = m_lanes[size_t(lane)];
        dropFinishedFrom(entries, now);
        for (const Entry &entry : std::as_const(entries)) {
            // Starts just beyond the right edge and ends just beyond the left one, whatever the width now.
            visit(entry, Anchor::TopLeft, width - entry.progress(now) * (entry.width + width), y);
        }
    }
    dropOldest(m_tops, now);
    dropOldest(m_bottoms, now);
    for (qsizetype row = 0; row < m_tops.size(); ++row) {
        const double y = double(row) * laneSpacing + edgeGap;
        if (y - reach >= height)
            break;
        visit(m_tops.at(row), Anchor::TopCentre, width / 2, y);
    }
    for (qsizetype row = 0; row < m_bottoms.size(); ++row) {
        const double y = height - (double(row) * laneSpacing + edgeGap);
        if (y + reach <= 0)
            break;
        visit(m_bottoms.at(row), Anchor::BottomCentre, width / 2, y);
    }
}
