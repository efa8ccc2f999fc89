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
    // The comment of this picture has landed.
    void release(const Sprite &sprite);
    void clear()
    {
        m_pages.clear();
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

    const Glyph &glyphOf(QHash<quint32, Glyph> &glyphs, const QRawFont &font, quint32 index, double sigma, int pad);
    // A free place of that size on a page, or -1 when none fits any page.
    int place(QSize size, QRect *area);

    QHash<FontKey, QHash<quint32, Glyph>> m_glyphs;
    qsizetype m_glyphCount = 0;
    // The application's font at the last size drawn, kept so each comment does not resolve it again.
    QFont m_baseFont;
    QFont m_font;
    QList<Page> m_pages;
    int m_filling = -1;
    int m_lastVersion = 0;
};
