/*
 * Paints the star field and the constellation, and runs the clock-driven timeline whose values can
 * animate them. The two items hold only their progress inputs; a setter stores a changed value,
 * signals it and requests a repaint, and paint() takes all geometry and light from StarMap. The
 * timeline derives its values from the time elapsed since start() rather than by counting ticks,
 * so late or dropped ticks do not slow it down.
 */
#include "features/settings/star_map_items.h"

#include "core/common/clock.h"
#include "features/settings/star_map.h"

#include <QPainter>
#include <QRadialGradient>
#include <QTimer>
#include <cmath>

namespace {

// Returns a reference to the pointer itself, so setDefaultClock() can replace the default by
// assigning to the call.
const Clock *&defaultClock()
{
    static const Clock *clock = &Clock::system();
    return clock;
}

// A soft glow in place of a blurred disc: the accent fading out over about three sigmas.
void paintGlow(QPainter *painter, QPointF centre, double radius, double sigma, int alpha)
{
    // For a radius and sigma of 9 the reach is 27: full alpha holds to 0.2 of it, halves at a
    // third and fades to nothing at the rim.
    const double reach = radius + 2 * sigma;
    QColor inner = StarMap::accent;
    inner.setAlpha(alpha);
    QColor mid = StarMap::accent;
    mid.setAlpha(alpha / 2);
    QColor outer = StarMap::accent;
    outer.setAlpha(0);
    QRadialGradient gradient(centre, reach);
    gradient.setColorAt(0, inner);
    gradient.setColorAt(radius / reach * 0.6, inner);
    gradient.setColorAt(radius / reach, mid);
    gradient.setColorAt(1, outer);
    painter->setPen(Qt::NoPen);
    painter->setBrush(gradient);
    painter->drawEllipse(centre, reach, reach);
}

} // namespace

DeepStarfield::DeepStarfield(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    // Opaque painting promises that paint() covers every pixel, which its black fill does; without
    // that fill, stale content could show through.
    setOpaquePainting(true);
}

void DeepStarfield::setReveal(double value)
{
    // Setting an equal value returns early, which saves both a signal and a full repaint.
    if (value == m_reveal)
        return;
    m_reveal = value;
    Q_EMIT revealChanged();
    update();
}

void DeepStarfield::setAmbient(double value)
{
    if (value == m_ambient)
        return;
    m_ambient = value;
    Q_EMIT ambientChanged();
    update();
}

void DeepStarfield::paint(QPainter *painter)
{
    const QSizeF area = size();
    painter->fillRect(QRectF(QPointF(), area), Qt::black);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    for (const StarMap::Star &star : StarMap::stars()) {
        // At a reveal of 0 every alpha is 0 and only the black background is drawn. The cap at 255
        // further down covers a reveal above 1.
        const int alpha = int(std::lround(StarMap::starBrightness(star, m_reveal, m_ambient) * 255));
        if (alpha <= 0)
            continue;
        painter->setBrush(QColor(255, 255, 255, std::min(alpha, 255)));
        painter->drawEllipse(StarMap::starPoint(star, area, m_ambient), star.radius, star.radius);
    }
}

CygnusSequence::CygnusSequence(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
}

void CygnusSequence::setStarProgress(double value)
{
    if (value == m_starProgress)
        return;
    m_starProgress = value;
    Q_EMIT starProgressChanged();
    update();
}

void CygnusSequence::setLineProgress(double value)
{
    if (value == m_lineProgress)
        return;
    m_lineProgress = value;
    Q_EMIT lineProgressChanged();
    update();
}

void CygnusSequence::paint(QPainter *painter)
{
    // The box is worked out anew on each paint, so the figure follows the item's current size.
    const QRectF box = StarMap::constellationBox(size());
    const QList<QPointF> &fractions = StarMap::constellationStars();
    QList<QPointF> points;
    for (const QPointF &fraction : fractions)
        points.append({box.left() + fraction.x() * box.width(), box.top() + fraction.y() * box.height()});

    painter->setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < points.size(); ++i) {
        const double light = StarMap::starLight(i, m_starProgress);
        if (light <= 0)
            continue;
        // Star 0 gets a wider glow and a larger core than the others. Both the core's size and its
        // opacity grow with the light.
        const bool tail = i == 0;
        paintGlow(painter, points[i], tail ? 13 : 9, 9, int(std::lround(0.42 * light * 255)));
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(255, 255, 255, int(std::lround(light * 255))));
        const double core = light * (tail ? 3.5 : 2.3);
        painter->drawEllipse(points[i], core, core);
    }

    QColor lineColour = StarMap::accent;
    lineColour.setAlpha(0xCC);
    QPen pen(lineColour, 1.25);
    pen.setCapStyle(Qt::RoundCap);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    const QList<std::pair<int, int>> &lines = StarMap::constellationLines();
    for (int i = 0; i < lines.size(); ++i) {
        const double growth = StarMap::lineGrowth(i, m_lineProgress);
        if (growth <= 0)
            continue;
        const QPointF from = points[lines[i].first];
        const QPointF to = points[lines[i].second];
        // The line extends from the pair's first star towards its second, so swapping a pair
        // reverses the direction of growth.
        painter->drawLine(from, from + (to - from) * growth);
    }
}

// The default clock is copied here, so a later setDefaultClock() leaves existing timelines
// unchanged. The timer is a child of this object and is destroyed with it; its 16 ms interval
// gives about 60 ticks a second.
StarMapTimeline::StarMapTimeline(QObject *parent)
    : QObject(parent), m_clock(defaultClock()), m_frames(new QTimer(this))
{
    m_frames->setInterval(16);
    connect(m_frames, &QTimer::timeout, this, &StarMapTimeline::advance);
}

StarMapTimeline::~StarMapTimeline() = default;

void StarMapTimeline::setDefaultClock(const Clock *clock)
{
    defaultClock() = clock ? clock : &Clock::system();
}

bool StarMapTimeline::running() const
{
    return m_frames->isActive();
}

void StarMapTimeline::start()
{
    // The start time and the zeroed values are set before any signal, so handlers read the new
    // run. Calling start() while running restarts from zero.
    m_startMs = m_clock->nowMsecsSinceEpoch();
    m_progress = 0;
    m_ambient = 0;
    m_frames->start();
    Q_EMIT runningChanged();
    Q_EMIT tick();
}

void StarMapTimeline::stop()
{
    // Stopping an idle timeline emits nothing. The last progress and ambient values stay in place,
    // so the picture freezes rather than resets.
    if (!m_frames->isActive())
        return;
    m_frames->stop();
    Q_EMIT runningChanged();
}

void StarMapTimeline::advance()
{
    // A clock set back behind the start counts as no time elapsed, which keeps both values from
    // going negative.
    const qint64 elapsed = std::max<qint64>(0, m_clock->nowMsecsSinceEpoch() - m_startMs);
    // At 28000 ms progress is held at 1 while ambient has wrapped to 6000 / 22000, about 0.27. The
    // timer keeps running after the main part ends because the ambient loop still needs it.
    m_progress = std::min(1.0, double(elapsed) / mainMs);
    m_ambient = double(elapsed % ambientMs) / ambientMs;
    Q_EMIT tick();
}

double StarMapTimeline::reveal(double begin, double end) const
{
    // begin and end are fractions of the main timeline: 0.5 stands for 3100 ms.
    return StarMap::reveal(m_progress, begin, end);
}
