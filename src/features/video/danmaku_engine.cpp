/*
 * Keeps a list of running entries and works out where each text stands from elapsed time alone.
 * take() turns due items into entries whose start, duration and lane stay as set; layout() derives
 * position, size and colour from them at the moment asked. Both first drop what has finished, so
 * the list holds running entries in start order when it is read. The two calls need times from the
 * same clock, since a start stored by one is compared with the time given to the other.
 */
#include "features/video/danmaku_engine.h"

#include <QSet>
#include <algorithm>
#include <cmath>

namespace {
// Scrolling entries cross 400 pixels plus their own width at 140 pixels a second.
constexpr double runUp = 400;
constexpr double pixelsPerSecond = 140;
constexpr double widthPerCharacter = 1.05;

bool isUsable(double value)
{
    return std::isfinite(value) && value > 0;
}
} // namespace

double DanmakuEngine::Entry::progress(Ms now) const
{
    // A zero or negative duration counts as finished, which also keeps the division below away
    // from zero.
    if (duration.count() <= 0)
        return 1;
    return std::clamp(double((now - start).count()) / double(duration.count()), 0.0, 1.0);
}

QString DanmakuEngine::keyOf(const DanmakuItem &item)
{
    return QString::number(item.timeMs()) + u'-' + QString::number(item.mode()) + u'-' + item.text();
}

double DanmakuEngine::fontPxOf(const DanmakuItem &item, double fontSize)
{
    // The clamp comes before the scaling, so the result may lie outside 16..36: size 50 at setting
    // 30 gives 36 * 30 / 20 = 54.
    return std::clamp(item.size(), 16, 36) * fontSize / neutralFontSize;
}

QColor DanmakuEngine::colorOf(const DanmakuItem &item, double opacity)
{
    QColor color = QColor::fromRgb(QRgb(item.color()) & 0xFFFFFFu);
    color.setAlphaF(float(opacity));
    return color;
}

void DanmakuEngine::setDisplay(double opacity, double fontSize)
{
    // A broken stored setting draws like the default instead of vanishing or failing.
    m_opacity = std::isfinite(opacity) ? std::clamp(opacity, 0.0, 1.0) : 1.0;
    m_fontSize = isUsable(fontSize) ? fontSize : neutralFontSize;
}

int DanmakuEngine::take(const QList<DanmakuItem> &items, Ms now)
{
    dropFinished(now);
    QSet<QString> running;
    for (const Entry &entry : std::as_const(m_entries))
        running.insert(entry.key);

    int started = 0;
    for (const DanmakuItem &item : items) {
        QString key = keyOf(item);
        if (running.contains(key))
            continue;
        Entry entry;
        entry.id = m_nextId++;
        entry.item = item;
        entry.key = std::move(key);
        // Ten characters at setting 20 give 10 * 20 * 1.05 = 210 pixels, and a scrolling flight of
        // (400 + 210) / 140 seconds, rounded to 4357 ms.
        entry.width = double(item.text().size()) * m_fontSize * widthPerCharacter;
        entry.duration = entry.isFixed()
            ? fixedDuration
            : Ms(std::llround((runUp + entry.width) / pixelsPerSecond * 1000.0));
        // Earlier items of this same call are already in the list and count as progress 0. With
        // every lane empty, seven items take lanes 0 to 5 and then 0 again.
        entry.lane = nextLane(now);
        entry.start = now;
        m_entries.append(std::move(entry));
        ++started;
    }
    return started;
}

QList<DanmakuEngine::Placement> DanmakuEngine::layout(double width, double height, Ms now)
{
    dropFinished(now);
    QList<Placement> placements;
    placements.reserve(m_entries.size());
    int tops = 0;
    int bottoms = 0;
    for (const Entry &entry : std::as_const(m_entries)) {
        Placement placement;
        placement.id = entry.id;
        placement.fontPx = fontPxOf(entry.item, m_fontSize);
        placement.color = colorOf(entry.item, m_opacity);
        if (entry.item.mode() == topMode) {
            placement.anchor = Placement::Anchor::TopCentre;
            placement.x = width / 2;
            placement.y = tops++ * laneSpacing + edgeGap;
        } else if (entry.item.mode() == bottomMode) {
            placement.anchor = Placement::Anchor::BottomCentre;
            placement.x = width / 2;
            // At height 400 the first entry's lower edge is at 392 and the second's at 362, so
            // this stack grows upwards.
            placement.y = height - (bottoms++ * laneSpacing + edgeGap);
        } else {
            // Starts just beyond the right edge and ends just beyond the left one, whatever the width now.
            placement.x = width - entry.progress(now) * (entry.width + width);
            placement.y = entry.lane * laneSpacing + edgeGap;
        }
        placements.append(placement);
    }
    return placements;
}

void DanmakuEngine::dropFinished(Ms now)
{
    // Removal keeps the order of the rest, on which the stacking in layout() depends.
    m_entries.removeIf([now](const Entry &entry) { return !entry.isRunning(now); });
}

int DanmakuEngine::nextLane(Ms now) const
{
    // Each lane's value is how far its most recent entry has travelled (1 when empty); the furthest wins and
    // the lower lane breaks a tie, so an empty lane is taken first.
    double value[laneCount];
    std::fill(std::begin(value), std::end(value), 1.0);
    // Several entries can share a lane, and the least advanced one decides: 0.3 and 0.8 give 0.3.
    for (const Entry &entry : m_entries)
        value[entry.lane] = std::min(value[entry.lane], entry.progress(now));
    int best = 0;
    for (int lane = 1; lane < laneCount; ++lane) {
        if (value[lane] > value[best])
            best = lane;
    }
    return best;
}
