#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

// The star map's geometry and light, apart from any painting so that a test can check any frame.
namespace StarMap {

inline const QColor accent{0x89, 0xCF, 0xF0};
constexpr int starCount = 120;
constexpr quint32 seed = 4413767;

struct Star
{
    double alpha;     // 0.16 to 0.46
    double phase;     // 0 to 2π
    QPointF position; // fractions of the width and height
    double radius;    // 0.28 to 1.0; also its depth
};

// Made once per run from the fixed seed; the same field on every opening.
const QList<Star> &stars();
QList<Star> generateStars();

// value mod size, in [0, size) for negative values too.
double wrap(double value, double size);
// Where a star is drawn on a W × H field at the ambient value, and how bright (0 to 1 before the reveal).
QPointF starPoint(const Star &star, QSizeF size, double ambient);
double starBrightness(const Star &star, double reveal, double ambient);

// The constellation's seven stars as fractions of its box, its six lines, and the box on a W × H screen.
const QList<QPointF> &constellationStars();
const QList<std::pair<int, int>> &constellationLines();
QRectF constellationBox(QSizeF size);
// How far star i (0 to 6) has lit at star progress p, and line i (0 to 5) grown at line progress q.
double starLight(int index, double progress);
double lineGrowth(int index, double progress);

// 0 up to begin, 1 from end, the ease-out cubic between.
double reveal(double t, double begin, double end);

} // namespace StarMap
