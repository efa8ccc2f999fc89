/*
 * Computes the star field, the constellation and their brightness as plain functions of size and
 * progress, which the painted items call on each repaint. The field comes from a seeded generator
 * and is cached on first use, so frames differ only through the values passed in. Positions are
 * held as fractions and scaled to the given size when asked for.
 */
#include "features/settings/star_map.h"

#include <QEasingCurve>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace StarMap {

QList<Star> generateStars()
{
    std::mt19937 generator(seed);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    QList<Star> field;
    field.reserve(starCount);
    for (int i = 0; i < starCount; ++i) {
        // The five draws are named one per statement to fix their order. Adding, dropping or
        // swapping a draw shifts the sequence and changes the whole field.
        const double u1 = uniform(generator);
        const double u2 = uniform(generator);
        const double u3 = uniform(generator);
        const double u4 = uniform(generator);
        const double u5 = uniform(generator);
        field.append(Star{u5 * 0.3 + 0.16, u4 * 2 * std::numbers::pi, QPointF(u1, u2), u3 * 0.72 + 0.28});
    }
    return field;
}

const QList<Star> &stars()
{
    static const QList<Star> field = generateStars();
    return field;
}

double wrap(double value, double size)
{
    if (!(size > 0))
        return 0;
    const double wrapped = std::fmod(value, size);
    // std::fmod keeps the sign of its first argument: -2 on a width of 100 gives -2, which becomes
    // 98, so a star leaving one edge returns at the other.
    return wrapped < 0 ? wrapped + size : wrapped;
}

QPointF starPoint(const Star &star, QSizeF size, double ambient)
{
    const double theta = 2 * std::numbers::pi * ambient;
    // Runs from 0.476 for the smallest star to 0.8 for the largest, so larger stars drift further,
    // up to 4 units sideways and 2.4 vertically.
    const double depth = star.radius * 0.45 + 0.35;
    return {wrap(star.position.x() * size.width() - 5 * std::sin(theta) * depth, size.width()),
            wrap(star.position.y() * size.height() - 3 * std::cos(theta) * depth, size.height())};
}

double starBrightness(const Star &star, double reveal, double ambient)
{
    const double theta = 2 * std::numbers::pi * ambient;
    const double twinkle = std::sin(0.7 * theta + star.phase);
    // The twinkle's -1 to 1 is mapped to a factor of 0.62 to 1, so a star dims but never goes out
    // by twinkling alone.
    return reveal * star.alpha * (0.62 + 0.38 * (twinkle + 1) / 2);
}

const QList<QPointF> &constellationStars()
{
    static const QList<QPointF> points{{0.5, 0.04}, {0.5, 0.46}, {0.5, 0.94}, {0.3, 0.47},
                                       {0.06, 0.55}, {0.7, 0.45}, {0.94, 0.36}};
    return points;
}

const QList<std::pair<int, int>> &constellationLines()
{
    // Each pair indexes constellationStars(), so reordering the stars means renumbering these too.
    static const QList<std::pair<int, int>> lines{{0, 1}, {1, 2}, {1, 3}, {3, 4}, {1, 5}, {5, 6}};
    return lines;
}

QRectF constellationBox(QSizeF size)
{
    const double width = std::min(0.72 * size.width(), 560.0);
    const double height = std::min(0.43 * size.height(), 390.0);
    // Centred across the width, with its middle at 32% of the height. A width of 1000 would give
    // 720, is capped at 560 and starts at 220.
    return {size.width() / 2 - width / 2, 0.32 * size.height() - height / 2, width, height};
}

double starLight(int index, double progress)
{
    // Each star takes a seventh of the progress. At 0.5 the product is 3.5: stars 0 to 2 are fully
    // lit, star 3 is half lit and the rest are dark.
    return std::clamp(7 * progress - index, 0.0, 1.0);
}

double lineGrowth(int index, double progress)
{
    return std::clamp(6 * progress - index, 0.0, 1.0);
}

double reveal(double t, double begin, double end)
{
    if (t <= begin)
        return 0;
    // With both early returns, a begin equal to or past end acts as a step and never reaches the
    // division below.
    if (t >= end)
        return 1;
    static const QEasingCurve easeOut = [] {
        QEasingCurve curve(QEasingCurve::BezierSpline);
        curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
        return curve;
    }();
    return easeOut.valueForProgress((t - begin) / (end - begin));
}

} // namespace StarMap
