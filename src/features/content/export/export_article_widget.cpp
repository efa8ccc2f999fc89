/*
 * Turns an article into one tall white page of drawing pieces, then paints horizontal bands of
 * that page on request. The constructor fixes the scale and lays out title, author, body,
 * comments, footer and source in that order, with a Cursor carrying the y position down the page.
 * Each step appends pieces to m_pieces in page coordinates, and that order is also the painting
 * order, so a background has to be added before the text on it. The final cursor position gives
 * the height. Painting changes none of this, so bands can be drawn one after another from the same
 * layout.
 */
#include "features/content/export/export_article_widget.h"

#include "features/content/export/comment_collector.h"
#include "features/content/rich_content_blocks.h"
#include "core/common/value_converters.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace {

const QColor ink(0x1F, 0x23, 0x29);
const QColor grey(0x6B, 0x72, 0x80);
const QColor light(0x9C, 0xA3, 0xAF);
const QColor ruleColor(0xE5, 0xE7, 0xEB);
const QColor placeholderFill(0xF3, 0xF4, 0xF6);
// Insets, gaps and paddings are in page units and stay the same at every content scale; only font
// sizes go through scaled().
constexpr qreal insetLeft = 40;
constexpr qreal insetTop = 44;
constexpr qreal insetRight = 40;
constexpr qreal insetBottom = 40;
constexpr qreal blockGap = 12;
constexpr int codeSize = 13;
// The least room a list item's marker takes before its text, and the space after the marker.
constexpr qreal markerColumn = 24;
constexpr qreal markerGap = 6;

// A colour at an opacity over the white page, as an opaque colour.
QColor overWhite(const QColor &color, qreal opacity)
{
    // Each channel is blended with white's 255: a channel of 0 at opacity 0.07 gives 255 * 0.93 =
    // 237.15, so 237. The colour's own alpha is not read.
    auto mix = [opacity](int channel) { return int(std::lround(channel * opacity + 255 * (1 - opacity))); };
    return QColor(mix(color.red()), mix(color.green()), mix(color.blue()));
}

QString firstCharacter(const QString &name)
{
    if (name.isEmpty())
        return {};
    // A character outside the basic plane takes two UTF-16 units, so both are kept; one alone
    // would not draw as a character.
    return name.at(0).isHighSurrogate() && name.size() > 1 ? name.left(2) : name.left(1);
}

// A name of blanks only counts as no name, so the badge and the heading both get the fallback.
QString displayName(const QString &userName)
{
    const QString name = trimmedText(userName);
    return name.isEmpty() ? QStringLiteral("匿名用户") : name;
}

} // namespace

// Keeps hue and saturation but holds the lightness between 0.28 and 0.52, so that a pale brand
// colour stays visible on the white page: 0.9 becomes 0.52, 0.1 becomes 0.28, and 0.4 stays. A
// grey has no hue, which Qt gives as -1 and takes back as such.
QColor onWhite(const QColor &color)
{
    const QColor hsl = color.toHsl();
    const qreal lightness = std::clamp<qreal>(hsl.lightnessF(), 0.28, 0.52);
    return QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), lightness).toRgb();
}

// One thing to draw, with its rect in page coordinates. The kind decides which fields count:
// document for Text, address for Image, text and font for Line, Circle and Placeholder. Pieces are
// held by pointer, so a raw pointer to one stays valid while m_pieces grows.
struct ExportArticleWidget::Piece
{
    enum class Kind { Text, Line, Box, Circle, Image, Placeholder };
    Kind kind = Kind::Box;
    QRectF rect;
    QColor color;
    // For a Circle this is the colour of the letter, not of an outline.
    QColor border; // boxes: a left border of borderWidth
    qreal borderWidth = 0;
    qreal radius = 0;
    std::unique_ptr<QTextDocument> document;
    QString text;
    QFont font;
    QString address;
};

// The y at which the next piece starts. A step that must place a line without moving the page's
// position uses a Cursor of its own.
struct ExportArticleWidget::Cursor
{
    qreal y = 0;
};

ExportArticleWidget::ExportArticleWidget(Content content) : m_content(std::move(content))
{
    // Must come before layOut(), since every font size and so every height is derived from the
    // scale. A scale of 5 is laid out as 3.
    m_content.contentScale = std::clamp(m_content.contentScale, 0.4, 3.0);
    layOut();
}

// Defined here because destroying the owned pieces needs the complete Piece type.
ExportArticleWidget::~ExportArticleWidget() = default;

QString ExportArticleWidget::footerAddress()
{
    return QStringLiteral("github.com/orvane/kelvu_client");
}

// The floor of 1 is there because a font's pixel size must be positive. At scale 0.4 a size of 13
// gives 5.2, so 5.
int ExportArticleWidget::scaled(int pixelSize) const
{
    return std::max(1, int(std::lround(pixelSize * m_content.contentScale)));
}

// The width kept free before an item's text. "7." is measured as "00." and "123." as "000.", while
// a bullet is measured as it is. The result is rounded up, gets the gap and never falls below
// markerColumn.
qreal ExportArticleWidget::markerRoom(const QString &marker, int pixelSize) const
{
    QFont font;
    font.setPixelSize(scaled(pixelSize));
    // A number's room holds two digits at least, so that the items 1 to 99 of a list start their text alike.
    QString widest = marker;
    if (marker.endsWith(u'.'))
        widest = QString(std::max<qsizetype>(2, marker.size() - 1), u'0') + u'.';
    return std::max(markerColumn, std::ceil(QFontMetricsF(font).horizontalAdvance(widest)) + markerGap);
}

// Lays the HTML out in a document of its own, wrapped to the width, and moves the cursor down by
// the resulting height. The input is read as HTML, so callers must escape plain text first. The
// new piece is the last in m_pieces on return, which addBlocks relies on to place a list marker.
void ExportArticleWidget::addText(Cursor &cursor, const QString &html, int pixelSize, QColor color, qreal lineHeight,
                                  int weight, qreal left, qreal width, bool monospace)
{
    auto piece = std::make_unique<Piece>();
    piece->kind = Piece::Kind::Text;
    auto document = std::make_unique<QTextDocument>();
    // A document has a margin by default, which would shift the text away from the piece's left
    // edge and add to its height.
    document->setDocumentMargin(0);
    QFont font;
    if (monospace)
        font.setFamily(QStringLiteral("monospace"));
    font.setPixelSize(scaled(pixelSize));
    font.setWeight(QFont::Weight(weight));
    document->setDefaultFont(font);
    // The style sheet only affects HTML set after it, so it has to precede setHtml().
    document->setDefaultStyleSheet(QStringLiteral("body { color: %1; }").arg(color.name()));
    document->setHtml(QStringLiteral("<body>") + html + QStringLiteral("</body>"));
    QTextCursor all(document.get());
    all.select(QTextCursor::Document);
    QTextBlockFormat block;
    // Proportional heights are percentages: 1.85 becomes 185. Merging leaves the blocks' other
    // properties, such as alignment, as the HTML set them.
    block.setLineHeight(lineHeight * 100, QTextBlockFormat::ProportionalHeight);
    all.mergeBlockFormat(block);
    QTextCharFormat text;
    text.setForeground(color);
    // Inline code is written at the card's fixed size; on the page it follows the content scale as all text.
    QTextCharFormat code;
    code.setProperty(QTextFormat::FontPixelSize, scaled(codeSize));
    // Links and inline code keep the colours the block model gave them.
    for (QTextBlock b = document->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            const bool inlineCode = format.fontFamilies().toStringList().contains(QStringLiteral("monospace"));
            const bool coloured = format.isAnchor() || format.foreground().style() != Qt::NoBrush;
            // Four cases: coloured text that is not code needs nothing, coloured code gets only
            // the size, uncoloured code gets size and colour, and plain text gets only the colour.
            if (!inlineCode && coloured)
                continue;
            QTextCursor part(document.get());
            part.setPosition(fragment.position());
            part.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            if (inlineCode)
                part.mergeCharFormat(code);
            if (!coloured)
                part.mergeCharFormat(text);
        }
    }
    // The height depends on where lines wrap, so the width, like the fonts and line heights above,
    // must be set before the size is read.
    document->setTextWidth(width);
    const qreal height = document->size().height();
    piece->rect = QRectF(left, cursor.y, width, height);
    piece->document = std::move(document);
    cursor.y += height;
    m_pieces.push_back(std::move(piece));
}

// Adds a single line of plain text, which needs no escaping, unlike the input of addText(). Text
// wider than the width is cut with an ellipsis here, so painting needs no further measuring.
void ExportArticleWidget::addLine(Cursor &cursor, const QString &text, int pixelSize, QColor color, int weight,
                                  qreal left, qreal width)
{
    auto piece = std::make_unique<Piece>();
    piece->kind = Piece::Kind::Line;
    piece->font.setPixelSize(scaled(pixelSize));
    piece->font.setWeight(QFont::Weight(weight));
    const QFontMetricsF metrics(piece->font);
    piece->text = metrics.elidedText(text, Qt::ElideRight, width);
    piece->color = color;
    piece->rect = QRectF(left, cursor.y, width, metrics.height());
    cursor.y += metrics.height();
    m_pieces.push_back(std::move(piece));
}

// The text piece must already be laid out by addText(), as its first line is read here. The marker
// goes into the room directly left of the text and uses its own cursor, so the page's position
// does not move.
void ExportArticleWidget::addMarker(const Piece &text, const QString &marker, int pixelSize, QColor color, qreal room)
{
    // On the baseline of the text's first line, which a fallback font for Chinese may set lower than the
    // marker's own font would.
    qreal baseline = 0;
    const QTextLayout *layout = text.document->begin().layout();
    if (layout && layout->lineCount() > 0)
        baseline = layout->position().y() + layout->lineAt(0).y() + layout->lineAt(0).ascent();
    QFont font;
    font.setPixelSize(scaled(pixelSize));
    // Lines start at their top, so the marker's ascent is taken off the baseline: text at 100 with
    // its baseline 20 down and an ascent of 15 puts the marker's top at 105.
    Cursor line{text.rect.top() + baseline - QFontMetricsF(font).ascent()};
    addLine(line, marker, pixelSize, color, 400, text.rect.left() - room, room);
}

// Does not move the cursor: the caller sets a name beside the badge and then steps past the taller
// of the two. The radius is fixed while the letter follows the content scale.
void ExportArticleWidget::addBadge(Cursor &cursor, const QString &name, qreal left, qreal radius, int pixelSize)
{
    auto circle = std::make_unique<Piece>();
    circle->kind = Piece::Kind::Circle;
    circle->rect = QRectF(left, cursor.y, 2 * radius, 2 * radius);
    circle->color = ruleColor;
    circle->text = firstCharacter(name);
    circle->font.setPixelSize(scaled(pixelSize));
    circle->font.setWeight(QFont::Bold);
    circle->border = grey;
    m_pieces.push_back(std::move(circle));
}

// Parses the Markdown and adds one or more pieces per block. The gap goes only between blocks, so
// callers set the space before and after the whole run themselves.
void ExportArticleWidget::addBlocks(Cursor &cursor, const QString &markdown, qreal left, qreal width)
{
    RichTextColors colors;
    colors.link = onWhite(m_content.brand);
    colors.codeBackground = overWhite(m_content.brand, 0.08);
    const QList<RichBlock> blocks = richBlocksFromMarkdown(markdown, colors);
    // The marker column of each list around the block, outermost first: an item's marker sets its list's,
    // which the item's further blocks and the lists inside it keep.
    QList<qreal> markerRooms;
    bool first = true;
    for (const RichBlock &block : blocks) {
        if (!first)
            cursor.y += blockGap;
        first = false;
        const bool quoted = block.quoteDepth > 0;
        const int listDepth = std::max(0, block.listDepth);
        // Leaving an inner list drops its column and keeps the outer ones; a deeper level starts
        // with the default until its marker sets it. A block outside lists has depth 0 and clears
        // them all.
        markerRooms.resize(listDepth, markerColumn);
        // The depth check also guards markerRooms.last(), which needs a non-empty list.
        const bool marked = block.kind == RichBlockKind::ListItem && !block.marker.isEmpty() && listDepth > 0;
        // The font size must be the one addMarker() gets below, or the marker could be cut short
        // in its room.
        if (marked)
            markerRooms.last() = markerRoom(block.marker, quoted ? 15 : 16);
        // A block in one quote and two lists with columns of 24 and 30 is indented by 16 + 24 + 30
        // = 70.
        qreal indent = 16.0 * block.quoteDepth;
        for (const qreal room : std::as_const(markerRooms))
            indent += room;
        const qreal x = left + indent;
        // Deep nesting could use up the whole width; the floor keeps a column to wrap text in.
        const qreal w = std::max(40.0, width - indent);
        const qreal top = cursor.y;
        switch (block.kind) {
        case RichBlockKind::Heading: {
            const int size = block.level <= 1 ? 24 : block.level == 2 ? 21 : 18;
            addText(cursor, block.html, size, ink, 1.4, 800, x, w);
            break;
        }
        case RichBlockKind::Paragraph:
        case RichBlockKind::ListItem: {
            // A quote's text sits inside its box's padding.
            const qreal textLeft = x + (quoted ? 16 : 0);
            if (quoted) {
                // The quote's box holds the text with its border and padding.
                auto box = std::make_unique<Piece>();
                // The box has to come before the text to be painted beneath it, but its height is
                // known only after the text. Its rect is therefore filled in later through this
                // pointer.
                Piece *boxPiece = box.get();
                box->kind = Piece::Kind::Box;
                box->color = overWhite(m_content.brand, 0.07);
                box->border = onWhite(m_content.brand);
                box->borderWidth = 4;
                box->radius = 4;
                m_pieces.push_back(std::move(box));
                cursor.y += 8;
                // The 28 is the 16 of padding on the left, already in textLeft, and 12 on the
                // right.
                addText(cursor, block.html, 15, grey, 1.7, 400, textLeft, w - 28);
                cursor.y += 8;
                // Spans the full width from left rather than from x, so quotes at different depths
                // have their boxes and borders aligned.
                boxPiece->rect = QRectF(left, top, width, cursor.y - top);
            } else {
                addText(cursor, block.html, 16, ink, 1.85, 400, textLeft, w);
            }
            // Has to follow addText() directly, while the item's text is still the last piece.
            if (marked)
                addMarker(*m_pieces.back(), block.marker, quoted ? 15 : 16, quoted ? grey : ink, markerRooms.last());
            break;
        }
        case RichBlockKind::Code: {
            auto box = std::make_unique<Piece>();
            Piece *boxPiece = box.get();
            box->kind = Piece::Kind::Box;
            box->color = overWhite(m_content.brand, 0.06);
            box->radius = 6;
            m_pieces.push_back(std::move(box));
            cursor.y += 12;
            // Escaping comes first, or the inserted breaks and hard spaces would be escaped as
            // well. Without them HTML would collapse the code's line ends and indentation.
            addText(cursor, block.code.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>")).replace(
                                u' ', QStringLiteral("&nbsp;")),
                    13, ink, 1.4, 400, x + 12, w - 24, true);
            cursor.y += 12;
            boxPiece->rect = QRectF(x, top, w, cursor.y - top);
            break;
        }
        case RichBlockKind::Image: {
            const QString address = block.image.toString();
            const auto found = m_content.images.constFind(address);
            auto piece = std::make_unique<Piece>();
            cursor.y += 10;
            const qreal boxWidth = std::min<qreal>(imageMaxWidth, w);
            // A null image is handled like a missing one and gets the placeholder.
            if (found != m_content.images.constEnd() && !found->isNull()) {
                // An 800 by 600 image at pixel ratio 2 counts as 400 by 300. In a box 300 wide it
                // is shown as 300 by 225; in a wider box it keeps its size, as images are never
                // enlarged.
                const QSizeF natural = found->size() / std::max<qreal>(1.0, found->devicePixelRatio());
                const qreal shownWidth = std::min(boxWidth, natural.width());
                piece->kind = Piece::Kind::Image;
                piece->address = address;
                piece->rect = QRectF(x, cursor.y, shownWidth, shownWidth * natural.height() / natural.width());
            } else {
                piece->kind = Piece::Kind::Placeholder;
                const QString alt = trimmedText(block.alt);
                // A sticker's alt text is an internal key, so the general label is shown instead.
                piece->text = alt.isEmpty() || alt.startsWith(QStringLiteral("sticker:")) ? QStringLiteral("图片") : alt;
                piece->font.setPixelSize(scaled(12));
                piece->color = light;
                piece->rect = QRectF(x, cursor.y, boxWidth, 120);
            }
            cursor.y += piece->rect.height() + 10;
            m_pieces.push_back(std::move(piece));
            break;
        }
        case RichBlockKind::Rule: {
            auto rule = std::make_unique<Piece>();
            rule->kind = Piece::Kind::Box;
            rule->color = ruleColor;
            rule->rect = QRectF(x, cursor.y + 8, w, 1);
            // The line of 1 with 8 above and 8 below.
            cursor.y += 17;
            m_pieces.push_back(std::move(rule));
            break;
        }
        case RichBlockKind::Table: {
            // Cells go into the table as they are, so they must already be HTML. The table becomes
            // a single text piece, with its height taken from the document's layout.
            QString html = QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"6\" width=\"100%\">");
            for (qsizetype r = 0; r < block.rows.size(); ++r) {
                html += QStringLiteral("<tr>");
                const bool header = block.headerRow && r == 0;
                for (const QString &cell : block.rows.at(r))
                    html += (header ? QStringLiteral("<th>") : QStringLiteral("<td>")) + cell
                            + (header ? QStringLiteral("</th>") : QStringLiteral("</td>"));
                html += QStringLiteral("</tr>");
            }
            html += QStringLiteral("</table>");
            addText(cursor, html, 14, ink, 1.4, 400, x, w);
            break;
        }
        }
    }
}

// Leaves the cursor where it is; callers add the rule's height of 1 together with the space after
// it.
void ExportArticleWidget::addRule(Cursor &cursor)
{
    auto rule = std::make_unique<Piece>();
    rule->kind = Piece::Kind::Box;
    rule->color = ruleColor;
    rule->rect = QRectF(insetLeft, cursor.y, pageWidth - insetLeft - insetRight, 1);
    m_pieces.push_back(std::move(rule));
}

// Adds a heading, then for each comment a row with badge, name and date, the content, and a box
// with the replies. Replies are drawn one level deep: a reply's own replies are not read.
void ExportArticleWidget::addComments(Cursor &cursor)
{
    const qreal width = pageWidth - insetLeft - insetRight;
    cursor.y += 28;
    addRule(cursor);
    cursor.y += 1 + 24;
    addText(cursor, QStringLiteral("评论"), 22, ink, 1.4, 800, insetLeft, width);
    cursor.y += 16;
    for (const ArticleExportComment &comment : m_content.comments) {
        const QString name = displayName(comment.userName);
        const qreal rowTop = cursor.y;
        addBadge(cursor, name, insetLeft, 13, 12);
        const QString date = comment.createdAt ? formatExportDate(*comment.createdAt) : QString();
        QFont dateFont;
        dateFont.setPixelSize(scaled(12));
        // Slightly more than the measured width, so that addLine(), which cuts at this width,
        // leaves the date whole.
        const qreal dateWidth = date.isEmpty() ? 0 : QFontMetricsF(dateFont).horizontalAdvance(date) + 2;
        QFont nameFont;
        nameFont.setPixelSize(scaled(14));
        nameFont.setBold(true);
        const qreal nameLeft = insetLeft + 26 + 8;
        // The date keeps its full width and a long name gives way. With a width of 640 and a date
        // of 100, the name gets at most 640 - 34 - 110 = 496.
        const qreal nameRoom = width - 26 - 8 - (date.isEmpty() ? 0 : 10 + dateWidth);
        const qreal nameWidth = std::min(nameRoom, QFontMetricsF(nameFont).horizontalAdvance(name) + 2);
        const qreal lineHeight = QFontMetricsF(nameFont).height();
        Cursor line{rowTop + std::max<qreal>(0, (26 - lineHeight) / 2)};
        addLine(line, name, 14, ink, 700, nameLeft, std::max<qreal>(10, nameWidth));
        if (!date.isEmpty()) {
            Cursor dateLine{rowTop + std::max<qreal>(0, (26 - QFontMetricsF(dateFont).height()) / 2)};
            addLine(dateLine, date, 12, light, 400, nameLeft + nameWidth + 10, dateWidth);
        }
        // By now line.y is the bottom of the name, so the row ends at the lower of badge and name.
        cursor.y = std::max(rowTop + 26, line.y) + 8;
        if (!trimmedText(comment.content).isEmpty())
            addBlocks(cursor, comment.content, insetLeft, width);
        if (!comment.replies.isEmpty()) {
            cursor.y += 8;
            auto box = std::make_unique<Piece>();
            // As with quotes, the box is added first to lie under the replies and gets its rect
            // once their height is known.
            Piece *boxPiece = box.get();
            box->kind = Piece::Kind::Box;
            box->color = overWhite(m_content.brand, 0.05);
            box->border = onWhite(m_content.brand);
            box->borderWidth = 3;
            m_pieces.push_back(std::move(box));
            const qreal boxTop = cursor.y;
            cursor.y += 8;
            for (const ArticleExportComment &reply : comment.replies) {
                cursor.y += 4;
                const QString heading = displayName(reply.userName)
                                        + (reply.createdAt ? QStringLiteral(" · ") + formatExportDate(*reply.createdAt)
                                                           : QString());
                // Starts after the border of 3 and a padding of 12, and ends 12 before the box's
                // right edge.
                addLine(cursor, heading, 12, grey, 700, insetLeft + 12 + 3, width - 24 - 3);
                if (!trimmedText(reply.content).isEmpty()) {
                    cursor.y += 4;
                    addBlocks(cursor, reply.content, insetLeft + 12 + 3, width - 24 - 3);
                }
                cursor.y += 4;
            }
            cursor.y += 8;
            boxPiece->rect = QRectF(insetLeft, boxTop, width, cursor.y - boxTop);
        }
        cursor.y += 18;
    }
}

// Adds the closing note below a rule. The address is escaped because addText() reads HTML.
void ExportArticleWidget::addFooter(Cursor &cursor)
{
    const qreal width = pageWidth - insetLeft - insetRight;
    cursor.y += 32;
    addRule(cursor);
    cursor.y += 1 + 16;
    addText(cursor, QStringLiteral("关于 Kelvu Client"), 14, grey, 1.2, 700, insetLeft, width);
    cursor.y += 8;
    addText(cursor,
            QStringLiteral("本文由 Kelvu Client 导出，这是一个由社区支持的Material Design风格的Kelvu客户端，"
                           "完全开源免费无广告，请点个star吧！"),
            12, light, 1.4, 400, insetLeft, width);
    cursor.y += 6;
    addText(cursor, footerAddress().toHtmlEscaped(), 12, light, 1.4, 400, insetLeft, width);
}

// Builds the page from top to bottom. It appends to m_pieces without clearing it, so a second run
// would add every piece again. The title is written even when blank, with a fallback, while a
// blank author or source leaves out its whole section with its spacing.
void ExportArticleWidget::layOut()
{
    const qreal width = pageWidth - insetLeft - insetRight;
    Cursor cursor{insetTop};
    const QString title = trimmedText(m_content.data.title);
    addText(cursor, (title.isEmpty() ? QStringLiteral("未命名文章") : title).toHtmlEscaped(), 27, ink, 1.4, 800,
            insetLeft, width);
    const QString author = trimmedText(m_content.data.authorName);
    if (!author.isEmpty()) {
        cursor.y += 16;
        const qreal rowTop = cursor.y;
        addBadge(cursor, author, insetLeft, 15, 14);
        QFont font;
        font.setPixelSize(scaled(14));
        Cursor line{rowTop + std::max<qreal>(0, (30 - QFontMetricsF(font).height()) / 2)};
        addLine(line, author, 14, grey, 400, insetLeft + 30 + 10, width - 40);
        // The row is as high as the badge of 30, or as the name where a large scale makes it
        // taller.
        cursor.y = std::max(rowTop + 30, line.y);
    }
    cursor.y += 20;
    addRule(cursor);
    cursor.y += 1 + 20;
    addBlocks(cursor, m_content.markdown, insetLeft, width);
    if (!m_content.comments.isEmpty())
        addComments(cursor);
    if (m_content.includeFooter)
        addFooter(cursor);
    const QString source = trimmedText(m_content.data.sourceLink);
    if (!source.isEmpty()) {
        cursor.y += 28;
        addText(cursor, (QStringLiteral("来源：") + source).toHtmlEscaped(), 12, light, 1.4, 400, insetLeft, width);
    }
    // Known only once everything is placed; rounding up keeps a last partial row of pixels on the
    // page.
    m_height = int(std::ceil(cursor.y + insetBottom));
}

// The boxes in page coordinates, from top to bottom, placeholders included, as both take up an
// image's place.
QList<QRectF> ExportArticleWidget::imageBoxes() const
{
    QList<QRectF> boxes;
    for (const auto &piece : m_pieces) {
        if (piece->kind == Piece::Kind::Image || piece->kind == Piece::Kind::Placeholder)
            boxes.append(piece->rect);
    }
    return boxes;
}

// Draws the page's rows from top to top + rows at the painter's origin: with top 1000 and rows
// 500, a piece at 1200 lands at 200. The painter's state is restored at the end.
void ExportArticleWidget::paint(QPainter &painter, qreal top, qreal rows) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Filled before the translation, since this rect is in the painter's coordinates and the
    // pieces are in the page's.
    painter.fillRect(QRectF(0, 0, pageWidth, rows), Qt::white);
    painter.translate(0, -top);
    const QRectF band(0, top, pageWidth, rows);
    for (const auto &piece : m_pieces) {
        // The band is widened by 1 on both sides because smoothed edges of a piece just outside
        // can reach into it.
        if (!piece->rect.intersects(band.adjusted(0, -1, 0, 1)))
            continue;
        const QRectF &r = piece->rect;
        switch (piece->kind) {
        case Piece::Kind::Box: {
            painter.setPen(Qt::NoPen);
            // The border is a straight strip, so clipping to the rounded shape makes it follow the
            // corners. The save and restore keep that clip from applying to later pieces.
            if (piece->borderWidth > 0) {
                painter.save();
                QPainterPath path;
                path.addRoundedRect(r, piece->radius, piece->radius);
                painter.setClipPath(path);
                painter.fillRect(r, piece->color);
                painter.fillRect(QRectF(r.left(), r.top(), piece->borderWidth, r.height()), piece->border);
                painter.restore();
            } else if (piece->radius > 0) {
                painter.setBrush(piece->color);
                painter.drawRoundedRect(r, piece->radius, piece->radius);
            } else {
                painter.fillRect(r, piece->color);
            }
            break;
        }
        case Piece::Kind::Circle:
            painter.setPen(Qt::NoPen);
            painter.setBrush(piece->color);
            painter.drawEllipse(r);
            painter.setPen(piece->border);
            painter.setFont(piece->font);
            painter.drawText(r, Qt::AlignCenter, piece->text);
            break;
        case Piece::Kind::Line:
            painter.setPen(piece->color);
            painter.setFont(piece->font);
            painter.drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, piece->text);
            break;
        case Piece::Kind::Text: {
            painter.save();
            // The document draws from its own origin, so the painter moves to the piece first.
            painter.translate(r.topLeft());
            QAbstractTextDocumentLayout::PaintContext context;
            // The clip is in the document's coordinates: for a band from 1000 and a piece at 900
            // it starts at 99. It lets the layout skip text blocks outside the band, which matters
            // for long texts drawn in many bands.
            context.clip = QRectF(0, band.top() - r.top() - 1, r.width() + 1, band.height() + 2);
            piece->document->documentLayout()->draw(&painter, context);
            painter.restore();
            break;
        }
        case Piece::Kind::Image:
            // The layout chose this kind only for an address with a usable image, so the lookup
            // finds one; it is scaled to the rect.
            painter.drawImage(r, m_content.images.value(piece->address));
            break;
        case Piece::Kind::Placeholder: {
            painter.setPen(Qt::NoPen);
            painter.setBrush(placeholderFill);
            painter.drawRoundedRect(r, 8, 8);
            painter.setPen(piece->color);
            painter.setFont(piece->font);
            const QRectF inner = r.adjusted(16, 0, -16, 0);
            const QFontMetricsF metrics(piece->font);
            // At most two lines, the second cut with an ellipsis.
            // Two lines hold far fewer characters than this; a hostile alt text costs no more.
            const QString text = piece->text.left(200);
            const qreal lineWidth = inner.width();
            QString first = text;
            QString second;
            if (metrics.horizontalAdvance(text) > lineWidth) {
                int cut = int(text.size());
                // Shortens the first line one unit at a time until it fits, keeping at least one.
                // If 30 of 50 characters fit, the other 20 go to the second line, which is cut
                // with an ellipsis if they are still too wide.
                while (cut > 1 && metrics.horizontalAdvance(text.left(cut)) > lineWidth)
                    --cut;
                first = text.left(cut);
                second = metrics.elidedText(text.mid(cut), Qt::ElideRight, lineWidth);
            }
            const QString shown = second.isEmpty() ? first : first + u'\n' + second;
            painter.drawText(inner, Qt::AlignCenter, shown);
            break;
        }
        }
    }
    painter.restore();
}
