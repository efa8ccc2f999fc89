/*
 * Turns Markdown into a flat list of blocks for display, each with its own HTML or code and its
 * quote and list depth. The parser drives BlockReader through enter, leave and text callbacks:
 * quotes, lists and items go on a container stack, while a paragraph, heading, code block, raw
 * HTML or table is the one leaf being filled. Inline content gathers in an InlineWriter, which
 * escapes text and stores link targets in a list that the HTML refers to by index. A list marker
 * travels down in the context and is used up by the first block of its item. Calls must come in
 * matching pairs, because a depth counter and the stacks are raised on entry and lowered on
 * leaving.
 */
#include "features/content/rich_content_blocks.h"

#include "core/widgets/sticker_image_provider.h"
#include "features/content/markdown_parser.h"
#include "features/content/rich_content_normalizer.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Hostile bodies may nest without end; below this depth a subtree only contributes its text.
constexpr int maxNesting = 120;

QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

// The bound of 128 matters because isLetterOrNumber() also accepts Chinese characters. With it, an
// address right after such a character still starts there, and a domain ends before one.
bool isAsciiAlnum(QChar c)
{
    return c.unicode() < 128 && (c.isLetterOrNumber());
}

// The length of a bare web address ("http://" or "https://" and a domain) starting at a place not preceded
// by a letter or digit; 0 where none starts. It runs to a blank or "<", less the marks that end a
// sentence and a ")" it does not open.
qsizetype bareAddressAt(const QString &text, qsizetype at)
{
    if (at > 0 && isAsciiAlnum(text[at - 1]))
        return 0;
    const QStringView rest = QStringView(text).sliced(at);
    qsizetype domain = 0;
    for (const QStringView prefix : {u"https://", u"http://"}) {
        if (rest.startsWith(prefix, Qt::CaseInsensitive)) {
            domain = prefix.size();
            break;
        }
    }
    if (domain == 0)
        return 0;
    qsizetype end = domain;
    while (end < rest.size() && (isAsciiAlnum(rest[end]) || rest[end] == u'-' || rest[end] == u'_' || rest[end] == u'.'))
        ++end;
    if (end == domain)
        return 0;
    while (end < rest.size() && !rest[end].isSpace() && rest[end] != u'<')
        ++end;
    // Counted once: an address may end in a long run of ")".
    const qsizetype opened = rest.first(end).count(u'(');
    qsizetype closed = rest.first(end).count(u')');
    while (end > domain) {
        const QChar last = rest[end - 1];
        if (QStringView(u"?!.,:*_~'\"").contains(last)) {
            --end;
        } else if (last == u')' && closed > opened) {
            --end;
            --closed;
        } else {
            break;
        }
    }
    return end;
}

// Styled text of inline content, with the links met on the way.
class InlineWriter
{
public:
    // Held as a pointer so that a writer can be assigned over, which is how BlockReader resets its
    // own. The colors must outlive the writer.
    explicit InlineWriter(const RichTextColors &colors) : m_colors(&colors) {}

    QString html;
    // Position n holds the target of the anchor whose href is "#n", so html and links must be
    // handed on together.
    QStringList links;
    bool visible = false; // holds anything but blanks and line breaks

    // Escapes what it is given, so tags must go through markup() instead. Blank text is still
    // written but does not make the content visible.
    void text(const QString &text)
    {
        if (!text.trimmed().isEmpty())
            visible = true;
        html += escaped(text);
    }

    // Text in which a bare web address that md4c leaves alone, one standing right after a character
    // other than a blank (as in "链接：https://…"), links all the same.
    void textWithAddresses(const QString &text)
    {
        // Everything before this position is already in html. Plain text is written only when an
        // address is found or the end is reached.
        qsizetype written = 0;
        for (qsizetype at = 0; at < text.size();) {
            const qsizetype length = bareAddressAt(text, at);
            if (length == 0) {
                ++at;
                continue;
            }
            // The parameter hides the method of the same name, hence "this->".
            this->text(text.sliced(written, at - written));
            const QString address = text.sliced(at, length);
            // A refused address is still written as text; only the closing tag depends on the
            // result.
            const bool linked = openLink(address);
            this->text(address);
            if (linked)
                markup(QStringLiteral("</a>"));
            at += length;
            written = at;
        }
        this->text(text.sliced(written));
    }

    // Bodies come from line-based editors: a single line feed was a line break there.
    void lineBreak() { html += QStringLiteral("<br>"); }

    // Escaping comes before the blanks are replaced, otherwise the "&" of "&nbsp;" would itself be
    // escaped. The color is filled in before the code is joined on, so a "%1" in the code stays as
    // it is. The non-breaking blanks keep runs of spaces from collapsing.
    void code(const QString &code)
    {
        visible = visible || !code.trimmed().isEmpty();
        html += QStringLiteral("<span style=\"font-family:monospace; font-size:14px; background-color:%1\">")
                    .arg(m_colors->codeBackground.name())
            + escaped(code).replace(u' ', QStringLiteral("&nbsp;")) + QStringLiteral("</span>");
    }

    void markup(const QString &tag) { html += tag; }

    // Only an address the filter let pass becomes a link; the text of any other stays.
    bool openLink(const QString &target)
    {
        const auto address = safeHttpUri(target);
        if (!address)
            return false;
        // The href carries the index the target is about to get: with two links stored this one
        // becomes "#2", and the append below puts its address at position 2. The append must
        // therefore follow the use of links.size().
        html += QStringLiteral("<a href=\"#%1\" style=\"color:%2; text-decoration:none\">")
                    .arg(links.size())
                    .arg(m_colors->link.name());
        links.append(markdownAddress(*address));
        return true;
    }

    // A picture inside running text (in a link, a heading, a cell) cannot stand on its own: its alt text
    // stands in for it. Stickers are inline anyway.
    void image(const QString &alt)
    {
        const QString code = stickerCodeOfAlt(alt);
        if (!code.isEmpty()) {
            sticker(code);
            return;
        }
        text(alt.trimmed().isEmpty() ? QStringLiteral("图片") : alt);
    }

    void sticker(const QString &code)
    {
        // Set by hand because no text is written; otherwise a paragraph of nothing but stickers
        // would be dropped as blank.
        visible = true;
        html += QStringLiteral("<img src=\"%1\" width=\"42\" height=\"42\" align=\"middle\">")
                    .arg(escaped(StickerImageProvider::sourceFor(code).toString(QUrl::FullyEncoded)));
    }

private:
    const RichTextColors *m_colors;
};

// Three things can be in progress: containers, one leaf with its open spans, and a capture that
// swallows whatever lies below an element. While capturing, the callbacks only count depth and
// collect text, so the other state stays as it was when the capture began.
class BlockReader : public MarkdownReader
{
public:
    explicit BlockReader(const RichTextColors &colors) : m_colors(&colors), m_inline(colors) {}

    QList<RichBlock> blocks;

protected:
    void enterBlock(MD_BLOCKTYPE type, void *detail) override
    {
        // Nested blocks and spans share one count, so the capture ends exactly when the element
        // that began it is left.
        if (capturing()) {
            ++m_captureDepth;
            return;
        }
        // The document is the bottom container, which lets the code below use m_containers.back()
        // without a check. It is not counted in m_depth.
        if (type == MD_BLOCK_DOC) {
            m_containers.push_back({type, {}});
            return;
        }
        // Table parts return before m_depth changes, here and in leaveBlock alike, so the count
        // stays balanced.
        if (inTable(type))
            return tablePart(type, true);
        // A block that starts inside a tight item ends the text before it. This comes before the
        // depth test because it lowers m_depth.
        endImplicitParagraph();
        // The block is captured whole without raising m_depth, and leaveBlock returns before
        // lowering it. Its text comes out as one paragraph in finishBlockCapture().
        if (m_depth + 1 > maxNesting) {
            childStart(false);
            startCapture(Capture::Block);
            return;
        }
        ++m_depth;
        // This reference points into a vector that push_back may reallocate, so each case copies
        // or changes what it needs from the parent before pushing.
        Container &parent = m_containers.back();
        switch (type) {
        case MD_BLOCK_QUOTE: {
            // Must run before the context is copied: it writes out and clears a pending marker,
            // which the quote would otherwise inherit and show again.
            childStart(false);
            Context context = parent.context;
            ++context.quoteDepth;
            m_containers.push_back({type, context});
            return;
        }
        case MD_BLOCK_UL:
        case MD_BLOCK_OL: {
            childStart(false);
            Container list{type, parent.context};
            // A list that starts at 4 numbers its items "4.", "5." and so on.
            if (type == MD_BLOCK_OL)
                list.number = int(static_cast<MD_BLOCK_OL_DETAIL *>(detail)->start);
            m_containers.push_back(list);
            return;
        }
        case MD_BLOCK_LI: {
            const auto *item = static_cast<MD_BLOCK_LI_DETAIL *>(detail);
            Context context = parent.context;
            // The depth rises per item, not per list, so blocks in the item of an outer list have
            // depth 1 and those in an item nested in it have depth 2.
            ++context.listDepth;
            if (item->is_task)
                context.marker = item->task_mark == ' ' ? QStringLiteral("☐") : QStringLiteral("☑");
            else
                context.marker = parent.type == MD_BLOCK_OL ? QString::number(parent.number) + u'.' : QStringLiteral("•");
            // Task items count too: an ordered list whose first item is a task shows "2." on the
            // next plain one.
            ++parent.number;
            m_containers.push_back({type, context});
            return;
        }
        case MD_BLOCK_P:
            startLeaf(Leaf::Paragraph, true);
            return;
        case MD_BLOCK_H:
            // A heading block has no marker of its own, so false makes a pending one appear on a
            // line before it.
            startLeaf(Leaf::Heading, false);
            m_level = std::clamp(int(static_cast<MD_BLOCK_H_DETAIL *>(detail)->level), 1, 6);
            return;
        case MD_BLOCK_CODE: {
            startLeaf(Leaf::Code, false);
            const QString info = attribute(static_cast<MD_BLOCK_CODE_DETAIL *>(detail)->info);
            // Takes the first word of the info string: "cpp title=x" gives "cpp".
            m_language = info.section(u' ', 0, 0, QString::SectionSkipEmpty);
            return;
        }
        case MD_BLOCK_HTML:
            startLeaf(Leaf::Html, false);
            return;
        case MD_BLOCK_HR:
            childStart(false);
            blocks.append(base(RichBlockKind::Rule, m_containers.back().context));
            return;
        case MD_BLOCK_TABLE:
            startLeaf(Leaf::Table, false);
            m_table = base(RichBlockKind::Table, m_leafContext);
            m_table.columns = int(static_cast<MD_BLOCK_TABLE_DETAIL *>(detail)->col_count);
            return;
        default:
            return;
        }
    }

    void leaveBlock(MD_BLOCKTYPE type, void *) override
    {
        // Only a block capture is finished here; the other kinds end in leaveSpan.
        if (capturing()) {
            if (--m_captureDepth == 0 && m_capture == Capture::Block)
                finishBlockCapture();
            return;
        }
        if (type == MD_BLOCK_DOC) {
            markerLine(m_containers.back().context);
            m_containers.clear();
            return;
        }
        if (inTable(type))
            return tablePart(type, false);
        // Closes the text of a tight item first, while its container is still on the stack and
        // before this block's own level is taken off m_depth.
        endImplicitParagraph();
        --m_depth;
        switch (type) {
        case MD_BLOCK_QUOTE:
        case MD_BLOCK_LI:
            // An item that held nothing still has its marker here and gets a line for it. This
            // must happen before the container is popped.
            markerLine(m_containers.back().context);
            m_containers.pop_back();
            childDone();
            return;
        case MD_BLOCK_UL:
        case MD_BLOCK_OL:
            m_containers.pop_back();
            childDone();
            return;
        case MD_BLOCK_HR:
            childDone();
            return;
        default:
            finishLeaf();
            return;
        }
    }

    void enterSpan(MD_SPANTYPE type, void *detail) override
    {
        if (capturing()) {
            ++m_captureDepth;
            return;
        }
        // A tight item may begin with a span, such as bold text, so the paragraph has to exist
        // before any tag is written. It also raises m_depth, which the test below relies on.
        startImplicitParagraph();
        if (m_depth + 1 > maxNesting) {
            startCapture(Capture::Span);
            return;
        }
        ++m_depth;
        Span span{type};
        m_inline.markup(styleTag(type, false));
        switch (type) {
        case MD_SPAN_A:
            span.link = m_inline.openLink(attribute(static_cast<MD_SPAN_A_DETAIL *>(detail)->href));
            // Counted even when the address was refused, so an address in the text of a refused
            // link does not become a link by itself.
            ++m_links;
            break;
        case MD_SPAN_IMG:
            m_imageSource = attribute(static_cast<MD_SPAN_IMG_DETAIL *>(detail)->src);
            // Decided before this span is pushed, so empty means that no other span is open.
            // Splitting the paragraph inside an open tag or link would leave unbalanced HTML on
            // both sides.
            m_imageStandsAlone = m_leaf == Leaf::Paragraph && m_spans.empty();
            startCapture(Capture::Alt);
            break;
        case MD_SPAN_CODE:
            startCapture(Capture::Code);
            break;
        default:
            break;
        }
        // Pictures and code spans are pushed although they capture, since leaveSpan pops them.
        // Only a span beyond the nesting limit returns earlier and is never pushed.
        m_spans.push_back(span);
    }

    void leaveSpan(MD_SPANTYPE, void *) override
    {
        if (capturing()) {
            if (--m_captureDepth > 0)
                return;
            const Capture capture = std::exchange(m_capture, Capture::None);
            const QString captured = std::exchange(m_captured, {});
            // Such a span was neither counted in m_depth nor pushed, so it returns before both are
            // undone.
            if (capture == Capture::Span) {
                m_inline.text(captured);
                return;
            }
            if (capture == Capture::Code)
                m_inline.code(captured);
            else
                image(captured);
        }
        --m_depth;
        const Span span = m_spans.back();
        m_spans.pop_back();
        m_inline.markup(styleTag(span.type, true));
        switch (span.type) {
        case MD_SPAN_A:
            if (span.link)
                m_inline.markup(QStringLiteral("</a>"));
            --m_links;
            break;
        default:
            break;
        }
    }

    void text(MD_TEXTTYPE type, const char *text, unsigned size) override
    {
        if (capturing()) {
            m_captured += literal(type, text, size);
            return;
        }
        switch (m_leaf) {
        // These leaves collect in m_captured without setting m_capture; finishLeaf() takes the
        // text from there.
        case Leaf::Code:
        case Leaf::Html:
            m_captured += literal(type, text, size);
            return;
        case Leaf::Table:
            // Text between cells belongs to no cell and is dropped.
            if (!m_inCell)
                return;
            break;
        case Leaf::None:
            startImplicitParagraph();
            break;
        default:
            break;
        }
        // Addresses are looked for only in normal text outside links, because an anchor inside
        // another anchor would be invalid HTML.
        if (type == MD_TEXT_SOFTBR || type == MD_TEXT_BR)
            m_inline.lineBreak();
        else if (type == MD_TEXT_NORMAL && !inLink())
            m_inline.textWithAddresses(literal(type, text, size));
        else
            m_inline.text(literal(type, text, size));
    }

private:
    // Copied from container to container and then to the leaf, so clearing the marker in one copy
    // leaves the others unchanged. That is why both emitText() and childDone() clear it.
    struct Context
    {
        int quoteDepth = 0;
        int listDepth = 0;
        QString marker; // the list item's marker, until its first block has taken it
    };
    // The document, a quote, a list or an item: what the blocks inside stand in.
    struct Container
    {
        MD_BLOCKTYPE type;
        Context context;
        int number = 1; // a list's next item number
    };
    enum class Leaf { None, Paragraph, Heading, Code, Html, Table };
    struct Span
    {
        MD_SPANTYPE type;
        bool link = false; // a link whose address passed
    };
    // Text gathered below an element rather than written: a picture's alt text, a code span, or a subtree
    // too deep to walk.
    enum class Capture { None, Alt, Code, Span, Block };

    bool capturing() const { return m_capture != Capture::None; }

    // The tag of emphasis, strong emphasis and strikethrough; none for other spans.
    static QString styleTag(MD_SPANTYPE type, bool closing)
    {
        const char *name = type == MD_SPAN_EM ? "i" : type == MD_SPAN_STRONG ? "b" : type == MD_SPAN_DEL ? "s" : nullptr;
        return name ? QStringLiteral("<%1%2>").arg(closing ? QStringLiteral("/") : QString(), QLatin1String(name))
                    : QString();
    }

    bool inLink() const { return m_links > 0; }

    void startCapture(Capture capture)
    {
        m_capture = capture;
        // Starts at 1 to count the capturing element itself, whose own leave call brings it back
        // to 0.
        m_captureDepth = 1;
        m_captured.clear();
    }

    // Uses a writer of its own and plain text(), so nothing in the subtree is styled or linked.
    // The marker was already written by childStart() when the capture began.
    void finishBlockCapture()
    {
        m_capture = Capture::None;
        InlineWriter writer(*m_colors);
        writer.text(std::exchange(m_captured, {}));
        Context context = m_containers.back().context;
        emitText(RichBlockKind::Paragraph, writer, context);
        childDone();
    }

    static bool inTable(MD_BLOCKTYPE type)
    {
        return type == MD_BLOCK_THEAD || type == MD_BLOCK_TBODY || type == MD_BLOCK_TR || type == MD_BLOCK_TH
            || type == MD_BLOCK_TD;
    }

    void tablePart(MD_BLOCKTYPE type, bool enter)
    {
        if (m_leaf != Leaf::Table)
            return;
        if (type == MD_BLOCK_TR && enter) {
            // The first row alone decides whether the table has a header row; m_inHead was set
            // when the head was entered, before this row.
            if (m_table.rows.isEmpty())
                m_table.headerRow = m_inHead;
            m_table.rows.append(QStringList());
        } else if (type == MD_BLOCK_THEAD) {
            m_inHead = enter;
        } else if ((type == MD_BLOCK_TH || type == MD_BLOCK_TD) && !m_table.rows.isEmpty()) {
            if (enter) {
                // Each cell gets fresh html, but the links move from table to writer and back, so
                // their numbers run on through the table. If the first cell stored links 0 and 1,
                // the next one starts at "#2".
                m_inline = InlineWriter(*m_colors);
                m_inline.links = std::exchange(m_table.links, {});
            } else {
                m_table.rows.last().append(m_inline.html);
                m_table.links = std::move(m_inline.links);
            }
            m_inCell = enter;
        }
    }

    static RichBlock base(RichBlockKind kind, const Context &context)
    {
        RichBlock block;
        block.kind = kind;
        block.quoteDepth = context.quoteDepth;
        block.listDepth = context.listDepth;
        return block;
    }

    // Text inside a list is an item's text; only the item's first block shows the marker.
    static RichBlock textBlock(RichBlockKind kind, const InlineWriter &writer, const Context &context)
    {
        // Only paragraphs turn into list items. Other kinds keep their kind and show their place
        // through listDepth alone.
        const bool item = kind == RichBlockKind::Paragraph && context.listDepth > 0;
        RichBlock block = base(item ? RichBlockKind::ListItem : kind, context);
        if (item)
            block.marker = context.marker;
        block.html = writer.html;
        block.links = writer.links;
        return block;
    }

    void emitText(RichBlockKind kind, const InlineWriter &writer, Context &context)
    {
        blocks.append(textBlock(kind, writer, context));
        // Clears the caller's copy, so text that follows a picture in the same paragraph does not
        // repeat the marker.
        if (kind == RichBlockKind::Paragraph)
            context.marker.clear();
    }

    // An item that does not open with text shows its marker on a line of its own.
    void markerLine(Context &context)
    {
        if (context.marker.isEmpty())
            return;
        emitText(RichBlockKind::Paragraph, InlineWriter(*m_colors), context);
    }

    void childStart(bool paragraph)
    {
        if (!paragraph)
            markerLine(m_containers.back().context);
    }

    // Clears the container's own copy. A leaf works on m_leafContext, so without this a second
    // paragraph in an item would show the marker again.
    void childDone() { m_containers.back().context.marker.clear(); }

    void startLeaf(Leaf leaf, bool paragraph)
    {
        // Runs before the context is copied, so m_leafContext holds a marker only when the leaf is
        // a paragraph that will show it.
        childStart(paragraph);
        m_leaf = leaf;
        m_leafContext = m_containers.back().context;
        m_inline = InlineWriter(*m_colors);
        m_captured.clear();
        m_spans.clear();
        m_links = 0;
    }

    // A tight list's items hold their text without a paragraph around it.
    void startImplicitParagraph()
    {
        // Does nothing when a leaf is already open, so text() and enterSpan() can call it freely.
        if (m_leaf != Leaf::None || m_containers.empty() || m_containers.back().type != MD_BLOCK_LI)
            return;
        ++m_depth;
        startLeaf(Leaf::Paragraph, true);
        m_implicit = true;
    }

    void endImplicitParagraph()
    {
        if (!m_implicit)
            return;
        m_implicit = false;
        --m_depth;
        finishLeaf();
    }

    void finishLeaf()
    {
        // The leaf is reset before its content is handled, so the reader is ready for the next
        // block whichever case runs.
        switch (std::exchange(m_leaf, Leaf::None)) {
        case Leaf::Paragraph:
            flush();
            break;
        case Leaf::Heading: {
            RichBlock heading = textBlock(RichBlockKind::Heading, m_inline, m_leafContext);
            heading.level = m_level;
            blocks.append(heading);
            break;
        }
        case Leaf::Code: {
            RichBlock block = base(RichBlockKind::Code, m_leafContext);
            block.code = std::exchange(m_captured, {});
            // Removes one line break only, so blank lines at the end of the code survive: "a\n\n"
            // becomes "a\n".
            if (block.code.endsWith(u'\n'))
                block.code.chop(1);
            block.language = m_language;
            blocks.append(block);
            break;
        }
        case Leaf::Html: {
            // Raw HTML stays the text it was written as.
            QString text = std::exchange(m_captured, {});
            if (text.endsWith(u'\n'))
                text.chop(1);
            InlineWriter writer(*m_colors);
            writer.text(text);
            // Done after escaping, which would have turned the "<br>" into visible text.
            writer.html.replace(u'\n', QStringLiteral("<br>"));
            emitText(RichBlockKind::Paragraph, writer, m_leafContext);
            break;
        }
        case Leaf::Table:
            // The widest row has to be known before any row is filled up. With 2 columns declared
            // and rows of 3 and 2 cells, columns becomes 3 and the second row gets one empty cell.
            for (const QStringList &cells : std::as_const(m_table.rows))
                m_table.columns = std::max(m_table.columns, int(cells.size()));
            for (QStringList &cells : m_table.rows) {
                while (cells.size() < m_table.columns)
                    cells.append(QString());
            }
            blocks.append(std::exchange(m_table, {}));
            m_inCell = false;
            break;
        case Leaf::None:
            // Nothing was open, so no child is reported as done and a pending marker stays.
            return;
        }
        childDone();
    }

    // Runs of text become paragraphs; a picture among them stands as a block of its own between them.
    void flush()
    {
        // Blanks and line breaks alone, as between two pictures, give no paragraph.
        if (m_inline.visible)
            emitText(RichBlockKind::Paragraph, m_inline, m_leafContext);
        // The fresh writer also starts a new link list, so the text after a picture counts its
        // links from "#0" again.
        m_inline = InlineWriter(*m_colors);
    }

    void image(const QString &alt)
    {
        if (!m_imageStandsAlone || !stickerCodeOfAlt(alt).isEmpty()) {
            m_inline.image(alt);
            return;
        }
        const QString shown = alt.trimmed().isEmpty() ? QStringLiteral("图片") : alt.trimmed();
        const auto address = safeHttpUri(m_imageSource);
        if (!address) {
            // A refused picture is never loaded; its alt text tells what was there.
            m_inline.text(shown);
            return;
        }
        // The order decides who shows the marker. In "- text ![a](u)" the text takes it here and
        // markerLine() finds none left; in "- ![a](u)" there is no text, so the marker gets its
        // own line before the picture.
        flush();
        markerLine(m_leafContext);
        RichBlock picture = base(RichBlockKind::Image, m_leafContext);
        picture.image = *address;
        picture.alt = shown;
        blocks.append(picture);
    }

    const RichTextColors *m_colors;
    std::vector<Container> m_containers;
    // Open blocks and spans together, an implicit paragraph included; the document, table parts
    // and anything captured for being too deep are left out.
    int m_depth = 0;
    Leaf m_leaf = Leaf::None;
    bool m_implicit = false;
    // The context as it was when the leaf started, less the marker once that has been shown.
    Context m_leafContext;
    int m_level = 0;
    QString m_language;
    InlineWriter m_inline;
    std::vector<Span> m_spans;
    int m_links = 0; // links open around the text
    QString m_imageSource;
    bool m_imageStandsAlone = false;
    RichBlock m_table;
    bool m_inHead = false;
    bool m_inCell = false;
    Capture m_capture = Capture::None;
    int m_captureDepth = 0;
    QString m_captured;
};

} // namespace

// "sticker: smile " gives "smile". An empty result means no sticker, and a prefix with nothing
// after it is treated the same way, as ordinary alt text.
QString stickerCodeOfAlt(const QString &alt)
{
    static const QString prefix = QStringLiteral("sticker:");
    const QString trimmed = alt.trimmed();
    return trimmed.startsWith(prefix) ? trimmed.mid(prefix.size()).trimmed() : QString();
}

QList<RichBlock> richBlocksFromMarkdown(const QString &markdown, const RichTextColors &colors)
{
    if (markdown.trimmed().isEmpty())
        return {};
    // The reader is handed over and comes back filled, so the blocks are taken from the returned
    // one. It keeps only the address of colors, which lives through the call.
    return readMarkdown(markdownSource(markdown), true, BlockReader(colors)).blocks;
}
