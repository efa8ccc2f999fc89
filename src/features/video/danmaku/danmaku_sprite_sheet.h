#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRect>
#include <QSizeF>
#include <QString>
#include <vector>

class QRawFont;

// The pictures of the bullet comments in flight: each comment's text with its black shadow, drawn once as plain
// text, packed with the others into a few large pages so the scene graph draws them in a batch or two. A page
// whose comments have all landed is used again; a picture too large for a page gets an image of its own.
// Pictures that move together and overlap can share a strip instead: one place on a page holding them one over
// the other in the order drawn, so a crowded lane costs a picture or two per frame, not one per comment.
class DanmakuSpriteSheet
{
public:
    static constexpr int pageWidth = 1024;
    static constexpr int pageHeight = 512;

    struct Sprite
    {
        int page = -1; // -1: drawn in an image of its own
        QRect area;    // in the page, device pixels
        QImage image;  // a picture of its own only
        QSizeF size;   // logical
        // Where the picture's top-left corner stands from the text box's, logical: the shadow reaches beyond
        // the box, and what stays blank is cut away.
        QPointF offset;
        QSizeF textSize; // logical: the text's advance and line height
        double fontPx = 0;
        QRgb color = 0;
        qreal ratio = 1; // of the screen it was drawn for
        int strip = 0;   // the strip it was drawn into; 0 for none
        int origin = 0;  // in the strip: the column of its text box's left edge, device pixels
    };

    struct Strip
    {
        int page = -1;
        QRect area;   // the row it holds on the page, device pixels
        int height = 0; // of its pictures before they are cut to their ink: only pictures as tall join
        int pad = 0;
        QRect ink;    // what its pictures cover, in the strip
        int members = 0;
    };

    struct Page
    {
        QImage image;
        // New whenever its pixels change, never used by another page, so the texture made of it is made again.
        int version = 0;
        int live = 0;
        int shelfTop = 0;
        int shelfHeight = 0;
        int cursor = 0;
    };

    // The text on one line in the colour (its alpha the viewer's opacity) over a shadow that keeps full
    // strength, at the font size in logical pixels, for a screen of the given pixel ratio.
    Sprite draw(const QString &text, double fontPx, const QColor &color, qreal ratio);
    // The same picture drawn over what the strip holds, its text box's left edge at column `origin`; with a strip
    // of 0, or one it would not fit in, it starts a new strip whose first column is the picture's.
    Sprite drawInStrip(int strip, int origin, const QString &text, double fontPx, const QColor &color, qreal ratio);
    // nullptr once all its pictures were released.
    const Strip *strip(int id) const
    {
        const auto found = m_strips.constFind(id);
        return found == m_strips.cend() ? nullptr : &*found;
    }
    // The comment of this picture has landed.
    void release(const Sprite &sprite);
    void clear()
    {
        m_pages.clear();
        m_strips.clear();
        m_filling = -1;
    }

    const QList<Page> &pages() const { return m_pages; }

private:
    // One glyph of one font at one size: its coverage, with where its pen origin falls, and the fixed-point
    // sums of its shadow's blur, `pad` wider on every side.
    struct Glyph
    {
        QPoint origin;
        QImage coverage;
        std::vector<quint32> shadow;
    };
    // One font at one size, with the shadow's reach.
    struct FontKey
    {
        QString family;
        QString style;
        qreal pixelSize = 0;
        int pad = 0;
        bool operator==(const FontKey &) const = default;
        friend size_t qHash(const FontKey &key, size_t seed = 0)
        {
            return qHashMulti(seed, key.family, key.style, key.pixelSize, key.pad);
        }
    };
    static constexpr qsizetype maxGlyphs = 4096;

    // A picture drawn but not yet placed: its pixels wait in the drawing buffers.
    struct Drawn
    {
        int width = 0; // before cutting, device pixels
        int height = 0;
        int pad = 0;
        QRect ink;
        int red = 0; // premultiplied by the text's alpha
        int green = 0;
        int blue = 0;
        Sprite sprite; // all but where it stands
    };
    Drawn render(const QString &text, double fontPx, const QColor &color, qreal ratio);
    // Writes the drawn ink with its top-left corner at `at`, over what is there or in its stead.
    void write(const Drawn &drawn, QImage &target, QPoint at, bool over);

    const Glyph &glyphOf(QHash<quint32, Glyph> &glyphs, const QRawFont &font, quint32 index, double sigma, int pad);
    // A free place of that size on a page, or -1 when none fits any page.
    int place(QSize size, QRect *area);

    QHash<FontKey, QHash<quint32, Glyph>> m_glyphs;
    qsizetype m_glyphCount = 0;
    // The application's font at the last size drawn, kept so each comment does not resolve it again.
    QFont m_baseFont;
    QFont m_font;
    QList<Page> m_pages;
    QHash<int, Strip> m_strips;
    int m_lastStrip = 0;
    int m_filling = -1;
    int m_lastVersion = 0;
};
