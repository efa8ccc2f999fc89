/*
 * Paints a PNG from a key: the key's hash picks two hues, a loop blends them pixel by pixel, and
 * the result is encoded in memory. Nothing is cached, so each call paints again.
 */
#include "fake_service/routes/placeholder_image.h"

#include <QBuffer>
#include <QColor>
#include <QHash>
#include <QImage>
#include <cmath>

namespace {

// Blends each channel linearly: t = 0 gives a, t = 1 gives b.
QColor mix(const QColor &a, const QColor &b, double t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

} // namespace

QByteArray placeholderPng(const QString &key, int width, int height, bool round)
{
    // Painted pixel by pixel: the demo service runs without a GUI application.
    const size_t hash = qHash(key, 5381);
    const int hue = int(hash % 360);
    const QColor from = QColor::fromHsv(hue, 120, 235);
    // The second hue lies 40 to 119 degrees further on and wraps at 360: 300 + 40 + 60 becomes 40.
    const QColor to = QColor::fromHsv((hue + 40 + int((hash >> 9) % 80)) % 360, 190, 170);
    QImage image(width, height, QImage::Format_ARGB32);
    // Pixel indexes start at 0, so the middle of 96 pixels is 47.5.
    const double cx = (width - 1) / 2.0;
    const double cy = (height - 1) / 2.0;
    const double radius = std::min(width, height) / 2.0;
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const double t = (double(x) / width + double(y) / height) / 2.0;
            QColor colour = mix(from, to, t);
            // Soft stripes keep a flat gradient from looking like a broken image.
            if (((x + y) / 18) % 2 == 0)
                colour = colour.lighter(106);
            QRgb pixel = colour.rgb();
            if (round && std::hypot(x - cx, y - cy) > radius)
                pixel = qRgba(0, 0, 0, 0);
            line[x] = pixel;
        }
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}
