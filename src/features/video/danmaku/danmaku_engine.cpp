/*
 * Starts, positions and retires timed text entries. A rebuild first drops what has ended, then
 * rates the lanes by how far their entries have come and files each new entry under its lane or
 * its stack. Frames walk those same lists and turn elapsed time into positions. The lists, the
 * entry count, the per-key counts and the last end time describe one population, so starting,
 * dropping and clearing have to update them together.
 */
#include "features/video/danmaku/danmaku_engine.h"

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
    // Also keeps the division below from dividing by zero.
    if (duration.count() <= 0)
        return 1;
    // A time before the start gives 0, one past the end gives 1.
    return std::clamp(double((now - start).count()) / double(duration.count()), 0.0, 1.0);
}

QString DanmakuEngine::keyOf(const DanmakuItem &item)
{
    return QString::number(item.timeMs()) + u'-' + QString::number(item.mode()) + u'-' + item.text();
}

double DanmakuEngine::fontPxOf(const DanmakuItem &item, double fontSize)
{
    // An item of size 40 at setting 30 is first cut to 36, then becomes 36 * 30 / 20 = 54 pixels.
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

int DanmakuEngine::take(const QList<DanmakuItem> &items, Ms now, const std::function<void(const Entry &)> &started)
{
    // Runs before the key check, so an item whose flight has just ended can start again in this
    // same call, and an empty list still retires entries.
    dropFinished(now);
    if (items.isEmpty())
        return 0;

    double value[laneCount];
    laneValues(now, value);
    QList<QString> startedKeys;
    for (const DanmakuItem &item : items) {
        QString key = keyOf(item);
        // Against the keys running before this rebuild only.
        if (m_running.contains(key))
            continue;
        Entry entry;
        entry.id = m_nextId++;
        entry.item = item;
        entry.key = key;
        // size() counts UTF-16 units, so a character outside the basic plane counts twice.
        entry.width = double(item.text().size()) * m_fontSize * widthPerCharacter;
        // Ten characters at setting 20 are 210 wide and fly (400 + 210) / 140 s, rounded to 4357
        // ms.
        entry.duration = entry.isFixed()
            ? fixedDuration
            : Ms(std::llround((runUp + entry.width) / pixelsPerSecond * 1000.0));
        // The lane whose entries have come furthest (1 when empty); the lower lane breaks a tie, so an empty
        // lane is taken first. The new entry stands at progress 0 in it.
        int lane = 0;
        for (int other = 1; other < laneCount; ++other) {
            if (value[other] > value[lane])
                lane = other;
        }
        // Sends the next item of this call elsewhere: seven items into empty lanes take lanes 0 to
        // 5, then lane 0 again, as all stand at 0.
        value[lane] = 0;
        entry.lane = lane;
        entry.start = now;
        // A maximum, because a short comment started later can end before a long one.
        m_lastEnd = std::max(m_lastEnd, now + entry.duration);
        startedKeys.append(std::move(key));
        ++m_count;
        QList<Entry> &list = entry.item.mode() == topMode  ? m_tops
                           : entry.item.mode() == bottomMode ? m_bottoms
                                                             : m_lanes[size_t(lane)];
        // Fixed entries are stored in the stacks, so this is the only trace of them that
        // laneValues finds for the lane.
        if (entry.isFixed())
            m_lastFixedStart[size_t(lane)] = now;
        list.append(std::move(entry));
        // The reference points into the list and holds only until that list next changes.
        if (started)
            started(list.last());
    }
    for (const QString &key : std::as_const(startedKeys))
        ++m_running[key];
    return int(startedKeys.size());
}

QList<DanmakuEngine::Placement> DanmakuEngine::layout(double width, double height, Ms now)
{
    dropFinished(now);
    QList<Placement> placements;
    placements.reserve(m_count);
    // With an infinite reach no row counts as outside the canvas, so every running entry is
    // visited.
    placeShown(width, height, qInf(), now, [&](const Entry &entry, Anchor anchor, double x, double y) {
        Placement placement;
        placement.id = entry.id;
        placement.anchor = anchor;
        placement.x = x;
        placement.y = y;
        placement.fontPx = fontPxOf(entry.item, m_fontSize);
        placement.color = colorOf(entry.item, m_opacity);
        placements.append(placement);
    });
    // The visits go lane by lane and then through the stacks; sorting by id restores start order.
    std::sort(placements.begin(), placements.end(),
              [](const Placement &a, const Placement &b) { return a.id < b.id; });
    return placements;
}

QList<DanmakuEngine::Entry> DanmakuEngine::entries() const
{
    QList<Entry> all;
    all.reserve(m_count);
    for (const QList<Entry> &lane : m_lanes)
        all.append(lane);
    all.append(m_tops);
    all.append(m_bottoms);
    std::sort(all.begin(), all.end(), [](const Entry &a, const Entry &b) { return a.id < b.id; });
    return all;
}

// Drops nothing, so the result can be lower than keptCount().
int DanmakuEngine::runningAt(Ms now) const
{
    const auto running = [now](const QList<Entry> &list) {
        return int(std::count_if(list.begin(), list.end(), [now](const Entry &entry) { return entry.isRunning(now); }));
    };
    int count = running(m_tops) + running(m_bottoms);
    for (const QList<Entry> &lane : m_lanes)
        count += running(lane);
    return count;
}

void DanmakuEngine::clear()
{
    // Listeners are told while the entries still exist. Ids go on rising after a clear, so an old
    // id is not handed out again.
    if (m_onDropped) {
        for (const QList<Entry> *list : {&m_tops, &m_bottoms})
            for (const Entry &entry : *list)
                m_onDropped(entry);
        for (const QList<Entry> &lane : m_lanes)
            for (const Entry &entry : lane)
                m_onDropped(entry);
    }
    for (QList<Entry> &lane : m_lanes)
        lane.clear();
    m_tops.clear();
    m_bottoms.clear();
    m_running.clear();
    m_lastFixedStart.fill(std::nullopt);
    m_count = 0;
}

void DanmakuEngine::dropFinished(Ms now)
{
    // No entry ends after m_lastEnd, so from then on everything can go without checking each one.
    if (now >= m_lastEnd) {
        clear();
        return;
    }
    for (QList<Entry> &lane : m_lanes)
        dropFinishedFrom(lane, now);
    dropOldest(m_tops, now);
    dropOldest(m_bottoms, now);
}

void DanmakuEngine::dropOldest(QList<Entry> &stack, Ms now)
{
    while (!stack.isEmpty() && !stack.first().isRunning(now)) {
        forget(stack.first());
        stack.removeFirst();
    }
}

void DanmakuEngine::dropFinishedFrom(QList<Entry> &list, Ms now)
{
    // Flights in a lane differ in length: at setting 20, forty characters take 8857 ms and ten
    // take 4357 ms, so a later entry can finish first and the whole list is checked.
    list.removeIf([this, now](const Entry &entry) {
        if (entry.isRunning(now))
            return false;
        forget(entry);
        return true;
    });
}

// Settles the counts only; the caller removes the entry afterwards, since its key is still read
// here. A key held by two entries stays blocked until both are gone.
void DanmakuEngine::forget(const Entry &entry)
{
    if (m_onDropped)
        m_onDropped(entry);
    --m_count;
    const auto running = m_running.find(entry.key);
    if (running != m_running.end() && --running.value() <= 0)
        m_running.erase(running);
}

void DanmakuEngine::laneValues(Ms now, double (&value)[laneCount]) const
{
    // Each lane's value is the smallest progress among its entries, fixed ones included (1 when empty).
    for (int lane = 0; lane < laneCount; ++lane) {
        double least = 1.0;
        for (const Entry &entry : m_lanes[size_t(lane)])
            least = std::min(least, entry.progress(now));
        // A fixed entry started 1 s ago holds its lane at 0.25; after 4 s the stored start is
        // ignored, so it needs no reset.
        if (const std::optional<Ms> fixedStart = m_lastFixedStart[size_t(lane)]; fixedStart && now - *fixedStart < fixedDuration)
            least = std::min(least, std::max(0.0, double((now - *fixedStart).count()) / double(fixedDuration.count())));
        value[lane] = least;
    }
}
