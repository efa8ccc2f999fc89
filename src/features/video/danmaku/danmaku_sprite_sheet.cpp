#include "features/video/danmaku/danmaku_sprite_sheet.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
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

// a / 255 rounded down, for a up to 255 × 255, without a division.
inline int div255(int a)
{
    return (a + 1 + (a >> 8)) >> 8;
}

// The same in sixteen bits, which the pixel loops run eight at a time.
inline quint16 div255(quint16 a)
{
    return quint16(quint16(a + 1 + (a >> 8)) >> 8);
}

// A separable Gaussian over one-byte alpha, in fixed point: weights that sum to about 256, each pass summing
// whole numbers, so the sums are exact; 65536 stands for full strength. The result has `radius` more on every
// side than the coverage. The sums are kept as floats, which hold them exactly and which the compiler runs
// several at a time.
std::vector<quint32> blurSums(const QImage &coverage, double sigma, int radius)
{
    const int taps = 2 * radius + 1;
    std::vector<float> kernel(static_cast<size_t>(taps));
    double sum = 0;
    for (int i = -radius; i <= radius; ++i)
        sum += std::exp(-(i * i) / (2 * sigma * sigma));
    for (int i = -radius; i <= radius; ++i)
        kernel[size_t(i + radius)] = float(std::lround(std::exp(-(i * i) / (2 * sigma * sigma)) / sum * 256));

    const int w = coverage.width();
    const int h = coverage.height();
    const int outW = w + 2 * radius;
    const int outH = h + 2 * radius;
    // Padded on every side, so no tap leaves a buffer.
    std::vector<float> row(size_t(w + 4 * radius), 0.0f);
    std::vector<float> across(size_t(outW) * (h + 4 * radius), 0.0f);
    for (int y = 0; y < h; ++y) {
        const uchar *line = coverage.constScanLine(y);
        float *padded = row.data() + 2 * radius;
        for (int x = 0; x < w; ++x)
            padded[x] = line[x];
        float *out = &across[size_t(y + 2 * radius) * outW];
        for (int k = 0; k < taps; ++k) {
            const float weight = kernel[size_t(k)];
            const float *in = row.data() + k;
            for (int x = 0; x < outW; ++x)
                out[x] += in[x] * weight;
        }
    }
    std::vector<quint32> result(size_t(outW) * outH);
    std::vector<float> down(static_cast<size_t>(outW));
    for (int y = 0; y < outH; ++y) {
        std::fill(down.begin(), down.end(), 0.0f);
        for (int k = 0; k < taps; ++k) {
            const float weight = kernel[size_t(k)];
            const float *in = &across[size_t(y + k) * outW];
            for (int x = 0; x < outW; ++x)
                down[x] += in[x] * weight;
        }
        quint32 *out = &result[size_t(y) * outW];
        for (int x = 0; x < outW; ++x)
            out[x] = quint32(down[x]);
    }
    return result;
}

// The pixel on every side of the place, which sampling the picture may reach, is cleared: what a page held
// before stays only where nothing is drawn from.
void clearFrame(QImage &image, const QRect &area)
{
    const QRect frame = area.adjusted(-gap, -gap, gap, gap) & image.rect();
    uchar *bits = image.bits();
    const qsizetype bytesPerLine = image.bytesPerLine();
    const auto line = [&](int y) { return reinterpret_cast<QRgb *>(bits + y * bytesPerLine); };
    for (int y = frame.top(); y < area.top(); ++y)
        std::fill(line(y) + frame.left(), line(y) + frame.right() + 1, 0);
    for (int y = area.bottom() + 1; y <= frame.bottom(); ++y)
        std::fill(line(y) + frame.left(), line(y) + frame.right() + 1, 0);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        std::fill(line(y) + frame.left(), line(y) + area.left(), 0);
        std::fill(line(y) + area.right() + 1, line(y) + frame.right() + 1, 0);
    }
}

// A bullet comment stands on one line.
QString oneLine(QString text)
{
    for (QChar &c : text) {
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    }
    return text;
}

// The drawing buffers of the picture drawn last, before it is cut to its ink and written to its place.
thread_local std::vector<uchar> coverage;
thread_local std::vector<quint32> sums;
thread_local std::vector<uchar> alphas;
} // namespace

DanmakuSpriteSheet::Sprite DanmakuSpriteSheet::draw(const QString &text, double fontPx, const QColor &color,
                                                    qreal ratio)
{
    const Drawn drawn = render(text, fontPx, color, ratio);
    Sprite sprite = drawn.sprite;
    sprite.page = place(drawn.ink.size(), &sprite.area);
    if (sprite.page < 0) {
        sprite.image = QImage(drawn.ink.size(), QImage::Format_ARGB32_Premultiplied);
        write(drawn, sprite.image, QPoint(0, 0), false);
        return sprite;
    }
    Page &page = m_pages[sprite.page];
    ++page.live;
    page.version = ++m_lastVersion;
    write(drawn, page.image, sprite.area.topLeft(), false);
    return sprite;
}

DanmakuSpriteSheet::Sprite DanmakuSpriteSheet::drawInStrip(int stripId, int origin, const QString &text, double fontPx,
                                                           const QColor &color, qreal ratio)
{
    const Drawn drawn = render(text, fontPx, color, ratio);
    auto found = m_strips.find(stripId);
    // Where the picture's uncut left edge stands in the strip.
    int column = origin - drawn.pad;
    const bool fits = found != m_strips.end() && found->height == drawn.height && found->pad == drawn.pad
        && column + drawn.ink.left() >= 0 && column + drawn.ink.right() < found->area.width();
    if (!fits) {
        if (drawn.ink.width() > pageWidth - gap)
            return draw(text, fontPx, color, ratio);
        Strip strip;
        strip.height = drawn.height;
        strip.pad = drawn.pad;
        strip.page = place(QSize(pageWidth - gap, drawn.height), &strip.area);
        if (strip.page < 0) // taller than a page: a picture of its own
            return draw(text, fontPx, color, ratio);
        // Pictures are drawn over what the strip holds, so it starts clear.
        QImage &image = m_pages[strip.page].image;
        for (int y = strip.area.top(); y <= strip.area.bottom(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            std::fill(line + strip.area.left(), line + strip.area.right() + 1, 0);
        }
        ++m_pages[strip.page].live;
        stripId = ++m_lastStrip;
        found = m_strips.insert(stripId, strip);
        column = -drawn.ink.left();
        origin = column + drawn.pad;
    }
    Strip &strip = *found;
    const QRect ink = drawn.ink.translated(column, 0);
    strip.ink = strip.members == 0 ? ink : (strip.ink | ink);
    ++strip.members;
    Page &page = m_pages[strip.page];
    page.version = ++m_lastVersion;
    write(drawn, page.image, strip.area.topLeft() + ink.topLeft(), true);

    Sprite sprite = drawn.sprite;
    sprite.page = strip.page;
    sprite.area = ink.translated(strip.area.topLeft());
    sprite.strip = stripId;
    sprite.origin = origin;
    return sprite;
}

DanmakuSpriteSheet::Drawn DanmakuSpriteSheet::render(const QString &rawText, double fontPx, const QColor &color,
                                                     qreal ratio)
{
    const QString text = oneLine(rawText);
    const int pixelSize = std::max(1, int(std::lround(fontPx * ratio)));
    if (m_font.pixelSize() != pixelSize || m_baseFont != QGuiApplication::font()) {
        m_baseFont = QGuiApplication::font();
        m_font = m_baseFont;
        m_font.setPixelSize(pixelSize);
    }
    const QFontMetricsF metrics(m_font);
    const double sigma = shadowSigma * ratio;
    const int pad = int(std::ceil(shadowReach * sigma));
    // The text is shaped once, for its width and its glyphs alike: without the cache, ending the layout drops the
    // shaped glyphs and asking for them shapes the text again.
    QTextLayout layout(text, m_font);
    layout.setCacheEnabled(true);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setLineWidth(1e9);
    layout.endLayout();
    const int textWidth = line.isValid() ? int(std::ceil(line.horizontalAdvance())) : 0;
    const int textHeight = int(std::ceil(metrics.height()));
    const int w = std::min(textWidth + 2 * pad, widestTexture);
    const int h = textHeight + 2 * pad;

    // The glyphs' coverage: the text is that in its colour, the shadow that blurred, in black. Both are put
    // together from pictures of each glyph, drawn and blurred once; the blur of the whole is the sum of the
    // glyphs' blurs.
    coverage.assign(size_t(w) * h, 0);
    sums.assign(size_t(w) * h, 0);
    // A stream of comments in many scripts would keep adding glyphs: past a bound they are drawn anew.
    if (m_glyphCount >= maxGlyphs) {
        m_glyphs.clear();
        m_glyphCount = 0;
    }
    const double baseline = pad + metrics.ascent() - (line.isValid() ? line.ascent() : 0);
    for (const QGlyphRun &run : layout.glyphRuns()) {
        const QRawFont raw = run.rawFont();
        // The font's glyphs are looked up once per run, not per glyph.
        QHash<quint32, Glyph> &glyphs = m_glyphs[FontKey{raw.familyName(), raw.styleName(), raw.pixelSize(), pad}];
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < indexes.size(); ++i) {
            const Glyph &glyph = glyphOf(glyphs, raw, indexes.at(i), sigma, pad);
            if (glyph.coverage.isNull())
                continue;
            // Whole pixels, as the text's own pen stands.
            const int penX = int(std::floor(pad + positions.at(i).x() + 0.5));
            const int penY = int(std::floor(baseline + positions.at(i).y() + 0.5));
            const int gx = penX - glyph.origin.x();
            const int gy = penY - glyph.origin.y();
            const int gw = glyph.coverage.width();
            const int gh = glyph.coverage.height();
            // The loops run over bounds known before they start, with rows that never overlap, so the compiler
            // does many pixels at a time.
            const int x0 = std::max(0, -gx);
            const int x1 = std::min(gw, w - gx);
            for (int y = std::max(0, -gy), y1 = std::min(gh, h - gy); y < y1; ++y) {
                const uchar *__restrict in = glyph.coverage.constScanLine(y) + x0;
                uchar *__restrict out = &coverage[size_t(gy + y) * w + size_t(gx + x0)];
                for (int x = 0; x < x1 - x0; ++x) {
                    // Over what is there, as a painter puts one glyph over another.
                    const int c = in[x];
                    out[x] = uchar(c + div255(quint16(out[x] * (255 - c))));
                }
            }
            const int sw = gw + 2 * pad;
            const int sh = gh + 2 * pad;
            const int sx = gx - pad;
            const int sy = gy - pad;
            const int from = std::max(0, -sx);
            const int to = std::min(sw, w - sx);
            for (int y = std::max(0, -sy), y1 = std::min(sh, h - sy); y < y1; ++y) {
                const quint32 *__restrict in = &glyph.shadow[size_t(y) * sw + size_t(from)];
                quint32 *__restrict out = &sums[size_t(sy + y) * w + size_t(sx + from)];
                for (int x = 0; x < to - from; ++x)
                    out[x] += in[x];
            }
        }
    }

    const int alpha = color.alpha();
    const int red = div255(color.red() * alpha);
    const int green = div255(color.green() * alpha);
    const int blue = div255(color.blue() * alpha);
    // The alpha of each pixel first, to find where the picture has ink; then only that part is written, into its
    // place on a page.
    alphas.resize(size_t(w) * h);
    int left = w, right = -1, top = h, bottom = -1;
    for (int y = 0; y < h; ++y) {
        const uchar *__restrict cover = &coverage[size_t(y) * w];
        const quint32 *__restrict shade = &sums[size_t(y) * w];
        uchar *__restrict out = &alphas[size_t(y) * w];
        // The row's strongest alpha comes with the same pass, so a row of nothing but faint shadow is not
        // searched pixel by pixel.
        uchar strongest = 0;
        for (int x = 0; x < w; ++x) {
            const int textAlpha = div255(quint16(alpha * cover[x]));
            const int shadow = int(std::min<quint32>((shade[x] + (1u << 15)) >> 16, 255));
            out[x] = uchar(textAlpha + div255(quint16(shadow * (255 - textAlpha))));
            strongest = std::max(strongest, out[x]);
        }
        // What is fainter than the shadow's edge is cut away.
        if (strongest < faintestAlpha)
            continue;
        int first = 0;
        while (out[first] < faintestAlpha)
            ++first;
        int last = w - 1;
        while (out[last] < faintestAlpha)
            --last;
        left = std::min(left, first);
        right = std::max(right, last);
        top = std::min(top, y);
        bottom = y;
    }
    const QRect ink = right < 0 ? QRect(0, 0, 1, 1) : QRect(QPoint(left, top), QPoint(right, bottom));

    Drawn drawn;
    drawn.width = w;
    drawn.height = h;
    drawn.pad = pad;
    drawn.ink = ink;
    drawn.red = red;
    drawn.green = green;
    drawn.blue = blue;
    Sprite &sprite = drawn.sprite;
    sprite.fontPx = fontPx;
    sprite.color = color.rgba();
    sprite.ratio = ratio;
    sprite.textSize = QSizeF(textWidth / ratio, textHeight / ratio);
    sprite.offset = QPointF(ink.x() - pad, ink.y() - pad) / ratio;
    sprite.size = QSizeF(ink.size()) / ratio;
    return drawn;
}

void DanmakuSpriteSheet::write(const Drawn &drawn, QImage &target, QPoint at, bool over)
{
    const QRect &ink = drawn.ink;
    const int w = drawn.width;
    const int red = drawn.red;
    const int green = drawn.green;
    const int blue = drawn.blue;
    uchar *bits = target.bits();
    const qsizetype bytesPerLine = target.bytesPerLine();
    // White, the colour of most comments, and the greys need one product per pixel instead of three.
    const bool grey = red == green && green == blue;
    for (int y = ink.top(); y <= ink.bottom(); ++y) {
        const uchar *__restrict cover = &coverage[size_t(y) * w + size_t(ink.left())];
        const uchar *__restrict alphaRow = &alphas[size_t(y) * w + size_t(ink.left())];
        auto *__restrict out = reinterpret_cast<QRgb *>(bits + (at.y() + y - ink.top()) * bytesPerLine) + at.x();
        if (over) {
            // Premultiplied source over what the strip holds, channel by channel.
            for (int x = 0; x < ink.width(); ++x) {
                const int c = cover[x];
                const int a = alphaRow[x];
                const QRgb below = out[x];
                const int keep = 255 - a;
                out[x] = QRgb(a + div255(int(qAlpha(below)) * keep)) << 24
                    | QRgb(div255(red * c) + div255(int(qRed(below)) * keep)) << 16
                    | QRgb(div255(green * c) + div255(int(qGreen(below)) * keep)) << 8
                    | QRgb(div255(blue * c) + div255(int(qBlue(below)) * keep));
            }
            continue;
        }
        if (grey) {
            for (int x = 0; x < ink.width(); ++x)
                out[x] = QRgb(alphaRow[x]) << 24 | QRgb(div255(quint16(red * cover[x]))) * 0x010101u;
            continue;
        }
        for (int x = 0; x < ink.width(); ++x) {
            const int c = cover[x];
            out[x] = QRgb(alphaRow[x]) << 24 | QRgb(div255(quint16(red * c))) << 16
                | QRgb(div255(quint16(green * c))) << 8 | QRgb(div255(quint16(blue * c)));
        }
    }
}

const DanmakuSpriteSheet::Glyph &DanmakuSpriteSheet::glyphOf(QHash<quint32, Glyph> &glyphs, const QRawFont &font,
                                                             quint32 index, double sigma, int pad)
{
    const auto found = glyphs.constFind(index);
    if (found != glyphs.cend())
        return *found;
    ++m_glyphCount;
    Glyph glyph;
    const QRectF bounds = font.boundingRect(index);
    if (!bounds.isEmpty()) {
        // A pixel more on every side for the antialiased edge.
        const int left = int(std::floor(bounds.left())) - 1;
        const int top = int(std::floor(bounds.top())) - 1;
        const int right = int(std::ceil(bounds.right())) + 1;
        const int bottom = int(std::ceil(bounds.bottom())) + 1;
        glyph.origin = QPoint(-left, -top);
        glyph.coverage = QImage(std::min(right - left, widestTexture), bottom - top, QImage::Format_Alpha8);
        glyph.coverage.fill(0);
        QGlyphRun one;
        one.setRawFont(font);
        one.setGlyphIndexes({index});
        one.setPositions({QPointF(glyph.origin)});
        {
            QPainter painter(&glyph.coverage);
            painter.setPen(Qt::black);
            painter.drawGlyphRun(QPointF(0, 0), one);
        }
        glyph.shadow = blurSums(glyph.coverage, sigma, pad);
    }
    return *glyphs.insert(index, std::move(glyph));
}

void DanmakuSpriteSheet::release(const Sprite &sprite)
{
    if (sprite.strip != 0) {
        // A strip holds its place until its last picture is let go.
        const auto strip = m_strips.find(sprite.strip);
        if (strip == m_strips.end() || --strip->members > 0)
            return;
        m_strips.erase(strip);
    }
    if (sprite.page >= 0 && sprite.page < m_pages.size())
        --m_pages[sprite.page].live;
}

int DanmakuSpriteSheet::place(QSize size, QRect *area)
{
    if (size.width() + gap > pageWidth || size.height() + gap > pageHeight)
        return -1;
    // A page whose pixels the scene graph still holds, for a texture not yet uploaded, is left alone: writing
    // into it would copy the whole page.
    const auto fits = [&](const Page &page) {
        if (!page.image.isDetached())
            return false;
        if (page.cursor + size.width() <= pageWidth && size.height() + gap <= page.shelfHeight)
            return true;
        return page.shelfTop + page.shelfHeight + size.height() <= pageHeight;
    };
    if (m_filling < 0 || !fits(m_pages[m_filling])) {
        // A page whose comments have all landed starts over; else a new one.
        const auto empty = std::find_if(m_pages.begin(), m_pages.end(), [](const Page &page) { return page.live == 0 && page.image.isDetached(); });
        if (empty != m_pages.end()) {
            // Not cleared whole: each picture writes every pixel of its place, and the frame around it is
            // cleared below.
            m_filling = int(empty - m_pages.begin());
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
    if (page.cursor + size.width() > pageWidth || size.height() + gap > page.shelfHeight) {
        // A new shelf under the last one.
        page.shelfTop += page.shelfHeight;
        page.shelfHeight = size.height() + gap;
        page.cursor = 0;
    }
    *area = QRect(QPoint(page.cursor, page.shelfTop), size);
    page.cursor += size.width() + gap;
    clearFrame(page.image, *area);
    return m_filling;
}
