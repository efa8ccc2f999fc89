/*
 * Turns a line of text into a premultiplied picture with a blurred shadow and packs it into a
 * shared page. draw() rasterises the glyphs' coverage, blurs it, mixes both into pixels, trims the
 * blank border and asks place() for room. Work is done in device pixels, while the sizes and
 * offset handed back are divided by the ratio into logical ones. Each page counts its live
 * pictures: draw() raises the count and release() lowers it, so every drawn sprite must be
 * released once for its page to be used again.
 */
#include "features/video/danmaku_sprite_sheet.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {
// A shadow of blur radius 2 is a Gaussian of this deviation; beyond 2.5 deviations it adds nothing one sees.
constexpr double shadowSigma = 2 * 0.57735 + 0.5;
constexpr double shadowReach = 2.5;
// Beyond this a texture may not be uploadable; a longer line is cut there.
constexpr int widestTexture = 8192;
// Fainter than this, the shadow's edge is left out of the picture, which keeps what is drawn per frame small.
constexpr int faintestAlpha = 4;
// Between two pictures on a page, so sampling one never reaches into the next.
constexpr int gap = 1;

// A separable Gaussian over one-byte alpha, in fixed point, through a buffer padded so no tap leaves it.
std::vector<uchar> blurred(const QImage &coverage, double sigma, int radius)
{
    // Weights are scaled to add up to about 256, that is 8 fractional bits for each pass and 16
    // after both.
    std::vector<int> kernel(2 * radius + 1);
    double sum = 0;
    for (int i = -radius; i <= radius; ++i)
        sum += std::exp(-(i * i) / (2 * sigma * sigma));
    for (int i = -radius; i <= radius; ++i)
        kernel[i + radius] = int(std::lround(std::exp(-(i * i) / (2 * sigma * sigma)) / sum * 256));

    const int w = coverage.width();
    const int h = coverage.height();
    const int paddedW = w + 2 * radius;
    // The border of zeros stands for blank surroundings, so the loops below need no edge checks.
    std::vector<int> source(size_t(paddedW) * (h + 2 * radius), 0);
    for (int y = 0; y < h; ++y) {
        // Lines are read one by one because QImage may pad each to a four-byte boundary, so the
        // pixels are not one tight block.
        const uchar *line = coverage.constScanLine(y);
        int *row = &source[size_t(y + radius) * paddedW + radius];
        for (int x = 0; x < w; ++x)
            row[x] = line[x];
    }
    std::vector<int> across(source.size(), 0);
    // Only the rows holding picture lines are blurred; the padded rows above and below stay zero,
    // which is what the vertical pass expects to read there.
    for (int y = radius; y < h + radius; ++y) {
        const int *row = &source[size_t(y) * paddedW];
        int *out = &across[size_t(y) * paddedW];
        for (int x = radius; x < w + radius; ++x) {
            int value = 0;
            for (int k = 0; k <= 2 * radius; ++k)
                value += row[x - radius + k] * kernel[k];
            out[x] = value;
        }
    }
    std::vector<uchar> result(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int value = 0;
            for (int k = 0; k <= 2 * radius; ++k)
                value += across[size_t(y + k) * paddedW + x + radius] * kernel[k];
            // Adding half of 65536 rounds the shift to nearest. Rounded weights may add up to 257:
            // full coverage then gives 255 * 257 * 257, which comes out as 257, and without the
            // clamp would wrap to 1 in a byte.
            result[size_t(y) * w + x] = uchar(std::clamp((value + (1 << 15)) >> 16, 0, 255));
        }
    }
    return result;
}

// A bullet comment stands on one line.
QString oneLine(QString text)
{
    // Each break is replaced one for one, so a carriage return with a line feed becomes two
    // spaces. The text is a copy, and the caller's string stays as it was.
    for (QChar &c : text) {
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    }
    return text;
}
} // namespace

DanmakuSpriteSheet::Sprite DanmakuSpriteSheet::draw(const QString &rawText, double fontPx, const QColor &color,
                                                    qreal ratio)
{
    const QString text = oneLine(rawText);
    QFont font = QGuiApplication::font();
    // Qt wants a pixel size above zero, hence the floor of 1. With the ratio in the font size, the
    // metrics below are in device pixels.
    font.setPixelSize(std::max(1, int(std::lround(fontPx * ratio))));
    const QFontMetricsF metrics(font);
    const double sigma = shadowSigma * ratio;
    // At ratio 1 the deviation is 1.6547 and 2.5 of them are 4.14, so the border is 5 pixels and
    // the blur has 11 taps.
    const int pad = int(std::ceil(shadowReach * sigma));
    const int textWidth = int(std::ceil(metrics.horizontalAdvance(text)));
    const int textHeight = int(std::ceil(metrics.height()));
    const int w = std::min(textWidth + 2 * pad, widestTexture);
    const int h = textHeight + 2 * pad;

    // The glyphs' coverage once: the text is that in its colour, the shadow that blurred, in black.
    QImage coverage(w, h, QImage::Format_Alpha8);
    coverage.fill(0);
    {
        // The inner block ends the painter before the coverage is read. The pen's black is
        // immaterial, as this format stores alpha alone.
        QPainter painter(&coverage);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QPointF(pad, pad + metrics.ascent()), text);
    }
    const std::vector<uchar> shadow = blurred(coverage, sigma, pad);

    const int alpha = color.alpha();
    // The colour is premultiplied once here and scaled by coverage per pixel, so no channel
    // exceeds the pixel's alpha, as the format requires.
    const int red = color.red() * alpha / 255;
    const int green = color.green() * alpha / 255;
    const int blue = color.blue() * alpha / 255;
    QImage picture(w, h, QImage::Format_ARGB32_Premultiplied);
    int left = w, right = -1, top = h, bottom = -1;
    for (int y = 0; y < h; ++y) {
        const uchar *cover = coverage.constScanLine(y);
        const uchar *shade = &shadow[size_t(y) * w];
        auto *out = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int c = cover[x];
            const int textAlpha = alpha * c / 255;
            // Text over a black shadow: the shadow adds alpha but no colour. White at alpha 128
            // with both coverages full gives channels of 128 and alpha 128 + 127 = 255.
            const int outAlpha = textAlpha + shade[x] * (255 - textAlpha) / 255;
            out[x] = qRgba(red * c / 255, green * c / 255, blue * c / 255, outAlpha);
            if (outAlpha >= faintestAlpha) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    // Where no pixel reached the threshold, as with blank text, a single pixel stands in, so the
    // sprite still has a valid size.
    const QRect ink = right < 0 ? QRect(0, 0, 1, 1) : QRect(QPoint(left, top), QPoint(right, bottom));

    Sprite sprite;
    sprite.fontPx = fontPx;
    sprite.color = color.rgba();
    sprite.textSize = QSizeF(textWidth / ratio, textHeight / ratio);
    // The text box begins at (pad, pad) in the picture. With a border of 5 and ink starting at 2,
    // the offset is -3 device pixels.
    sprite.offset = QPointF(ink.x() - pad, ink.y() - pad) / ratio;
    sprite.size = QSizeF(ink.size()) / ratio;
    sprite.page = place(ink.size(), &sprite.area);
    if (sprite.page < 0) {
        sprite.image = picture.copy(ink);
        return sprite;
    }
    // Taken only after place() returned, since that call may append a page and move the others.
    Page &page = m_pages[sprite.page];
    QPainter painter(&page.image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(sprite.area.topLeft(), picture, ink);
    ++page.live;
    // The counter runs across all pages and clear() does not reset it, so a fresh page never
    // repeats an older page's number.
    page.version = ++m_lastVersion;
    return sprite;
}

void DanmakuSpriteSheet::release(const Sprite &sprite)
{
    if (sprite.page >= 0 && sprite.page < m_pages.size())
        --m_pages[sprite.page].live;
}

// Fills a page in shelves, left to right and then downwards. On a new page a 100 x 30 picture
// lands at (0, 0) and a 200 x 28 one at (101, 0); an 800 wide one no longer fits beside them and
// opens a shelf at y = 31. The caller must raise the page's live count, or the page passes for
// free and may be wiped.
int DanmakuSpriteSheet::place(QSize size, QRect *area)
{
    if (size.width() + gap > pageWidth || size.height() + gap > pageHeight)
        return -1;
    const auto fits = [&](const Page &page) {
        if (page.cursor + size.width() <= pageWidth && size.height() <= page.shelfHeight)
            return true;
        return page.shelfTop + page.shelfHeight + size.height() <= pageHeight;
    };
    // Only the current page is tried for leftover room; other pages are considered just when
    // wholly free.
    if (m_filling < 0 || !fits(m_pages[m_filling])) {
        // A page whose comments have all landed starts over; else a new one.
        const auto empty = std::find_if(m_pages.begin(), m_pages.end(), [](const Page &page) { return page.live == 0; });
        if (empty != m_pages.end()) {
            m_filling = int(empty - m_pages.begin());
            empty->image.fill(Qt::transparent);
            empty->shelfTop = empty->shelfHeight = empty->cursor = 0;
        } else {
            Page page;
            page.image = QImage(pageWidth, pageHeight, QImage::Format_ARGB32_Premultiplied);
            page.image.fill(Qt::transparent);
            m_pages.append(std::move(page));
            m_filling = int(m_pages.size()) - 1;
        }
    }
    Page &page = m_pages[m_filling];
    if (page.cursor + size.width() > pageWidth || size.height() > page.shelfHeight) {
        // A new shelf under the last one.
        page.shelfTop += page.shelfHeight;
        page.shelfHeight = size.height() + gap;
        page.cursor = 0;
    }
    *area = QRect(QPoint(page.cursor, page.shelfTop), size);
    page.cursor += size.width() + gap;
    return m_filling;
}
