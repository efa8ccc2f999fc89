/*
 * Turns a Markdown body into plain text, and takes the address off every written link or image
 * that the address filter refuses. Three readers do the work, each handed to readMarkdown, which
 * drives its enter, leave and text callbacks and gives it back with its result. PlainTextReader
 * collects the text, LinkScan notes which top-level blocks hold a refused address and where they
 * stand, and MarkdownRewriter writes each top-level block anew. markdownWithSafeLinks runs the
 * scan first, then tries to splice rewritten blocks into the source, then a full rewrite, then
 * escaped plain text, reading back the first two before it accepts them.
 */
#include "features/content/markdown_document.h"

#include "core/common/value_converters.h"
#include "features/content/markdown_parser.h"
#include "features/content/markdown_writer.h"
#include "features/content/rich_content_normalizer.h"

#include <QStringList>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace {

// ---- plain text ----

MarkdownElement plainImage()
{
    return MarkdownElement{
        .opening = QStringLiteral("["), .closing = QStringLiteral("]"), .emptyForm = QStringLiteral("[图片]")};
}

// Each top-level block gives a block text; a list gives its items' texts on lines of their own; everything
// further down gives its inline text.
class PlainTextReader : public MarkdownReader
{
public:
    // Cuts by position in the finished text. Marks are noted when an image closes, so a nested
    // image notes its mark before the outer one does; sorting makes them ascend, without which the
    // slice lengths below could turn negative. Blank lines are collapsed only after the cuts,
    // because the marks count characters of the text as the writer gave it.
    QString finish()
    {
        QString text = m_writer.finish();
        // A sticker's "[sticker:code]" loses "sticker:"; cut out at the end, so nothing moves meanwhile.
        std::sort(m_stickerMarks.begin(), m_stickerMarks.end());
        QString out;
        out.reserve(text.size());
        qsizetype from = 0;
        for (const qsizetype mark : m_stickerMarks) {
            out += QStringView(text).sliced(from, mark - from);
            // 8 is the length of "sticker:". For "[sticker:smile]" at the start of the text the
            // mark is 1, so "[" is copied, reading goes on at 9, and "smile]" follows.
            from = mark + 8;
        }
        out += QStringView(text).sliced(from);
        return trimmedText(collapseBlankLines(out));
    }

protected:
    void enterBlock(MD_BLOCKTYPE type, void *detail) override
    {
        if (type == MD_BLOCK_DOC)
            return;
        // Counted inside a flattened subtree too, since leaveBlock lowers it before asking
        // leaveNode. The two must keep the same order, or the level drifts after the first subtree
        // that is too deep.
        ++m_level;
        if (enterNode())
            return;
        // A top-level block opens an item in the outermost list, and a top-level list opens a
        // second element inside that item, so leaveBlock pops twice while m_topList is set.
        // Quotes, paragraphs and lists further down push nothing; their text runs into whatever
        // item is open.
        if (m_level == 1) {
            m_writer.push(MarkdownElement{.kind = MarkdownElement::Kind::Item});
            if (type == MD_BLOCK_UL || type == MD_BLOCK_OL) {
                m_writer.push(MarkdownElement{.kind = MarkdownElement::Kind::List,
                                              .trims = false,
                                              .separator = QStringLiteral("\n"),
                                              .bullet = QStringLiteral("• "),
                                              .numbered = type == MD_BLOCK_OL});
                m_topList = true;
            } else if (type == MD_BLOCK_HR) {
                m_writer.markup(u"——");
            }
            (void)detail;
        } else if (m_level == 2 && m_topList && type == MD_BLOCK_LI) {
            m_writer.push(MarkdownElement{.kind = MarkdownElement::Kind::Item});
        }
    }

    void leaveBlock(MD_BLOCKTYPE type, void *) override
    {
        if (type == MD_BLOCK_DOC)
            return;
        const int level = m_level--;
        if (leaveNode())
            return;
        if (level == 1) {
            if (std::exchange(m_topList, false))
                m_writer.pop();
            m_writer.pop();
        } else if (level == 2 && m_topList && type == MD_BLOCK_LI) {
            m_writer.pop();
        }
    }

    void enterSpan(MD_SPANTYPE type, void *) override
    {
        if (enterNode())
            return;
        if (type == MD_SPAN_IMG)
            m_writer.push(plainImage());
    }

    void leaveSpan(MD_SPANTYPE type, void *) override
    {
        if (leaveNode())
            return;
        if (type == MD_SPAN_IMG)
            closeImage();
    }

    void text(MD_TEXTTYPE type, const char *text, unsigned size) override
    {
        // Inside a flattened subtree the writer is not touched until leaveNode hands it the whole
        // text in one piece.
        if (m_flatDepth > 0) {
            m_flat += literal(type, text, size);
        } else if (type == MD_TEXT_SOFTBR || type == MD_TEXT_BR) {
            m_writer.markup(u"\n");
        } else {
            // Raw HTML stays the text it was written as.
            m_writer.text(literal(type, text, size));
        }
    }

private:
    // Below a bounded depth a subtree gives its text alone. True while inside such a subtree.
    bool enterNode()
    {
        if (m_flatDepth > 0) {
            ++m_flatDepth;
            return true;
        }
        // Blocks and spans share this count. The node that takes it past markdownMaxNesting starts
        // the flat subtree and stays counted; nodes inside it raise only m_flatDepth. Since the
        // callers return at once on true, no element is pushed for any of them.
        if (++m_depth <= markdownMaxNesting)
            return false;
        m_flatDepth = 1;
        m_flat.clear();
        return true;
    }

    bool leaveNode()
    {
        if (m_flatDepth == 0) {
            --m_depth;
            return false;
        }
        // At zero the node that started the subtree is closing, so its one step in m_depth is
        // taken back and its text written. The result is true for this node as well: nothing was
        // pushed for it, and a pop in the caller would close an element of its parent.
        if (--m_flatDepth == 0) {
            --m_depth;
            m_writer.text(std::exchange(m_flat, {}));
        }
        return true;
    }

    void closeImage()
    {
        // Has to come before pop(), while top() is still this image. openedAt + 1 steps over the
        // "[" that plainImage opens with, so the mark points at the "s" of "sticker:".
        const MarkdownElement &image = m_writer.top();
        if (image.started && QStringView(m_writer.written()).sliced(image.openedAt + 1).startsWith(u"sticker:"))
            m_stickerMarks.push_back(image.openedAt + 1);
        m_writer.pop();
    }

    MarkdownWriter m_writer{false,
                            MarkdownElement{.kind = MarkdownElement::Kind::List,
                                            .trims = false,
                                            .separator = QStringLiteral("\n\n")}};
    std::vector<qsizetype> m_stickerMarks;
    int m_level = 0; // blocks open below the document
    bool m_topList = false;
    int m_depth = 0;
    int m_flatDepth = 0;
    QString m_flat;
};

// ---- links of a Markdown body ----

// The top-level blocks of a body, where their text stands, and the links and images whose address the
// filter refuses. Only written links count: bare addresses and e-mail names are text here.
class LinkScan : public MarkdownReader
{
public:
    struct Block
    {
        MD_BLOCKTYPE type;
        qsizetype first = -1; // the offsets of its first and last text in the source
        qsizetype last = -1;
        bool refused = false;
    };
    std::vector<Block> blocks;
    bool refused = false;
    int deepest = 0;

    std::vector<MD_BLOCKTYPE> kinds() const
    {
        std::vector<MD_BLOCKTYPE> kinds;
        for (const Block &block : blocks)
            kinds.push_back(block.type);
        return kinds;
    }

protected:
    void enterBlock(MD_BLOCKTYPE type, void *) override
    {
        if (type == MD_BLOCK_DOC)
            return;
        if (m_depth == 0)
            blocks.push_back({type});
        // Counts blocks and spans together and leaves the document out, just as PlainTextReader
        // does, so that deepest can be compared with markdownMaxNesting.
        deepest = std::max(deepest, ++m_depth);
    }
    void leaveBlock(MD_BLOCKTYPE type, void *) override
    {
        if (type != MD_BLOCK_DOC)
            --m_depth;
    }
    void enterSpan(MD_SPANTYPE type, void *detail) override
    {
        deepest = std::max(deepest, ++m_depth);
        std::optional<QString> address;
        if (type == MD_SPAN_A)
            address = attribute(static_cast<MD_SPAN_A_DETAIL *>(detail)->href);
        else if (type == MD_SPAN_IMG)
            address = attribute(static_cast<MD_SPAN_IMG_DETAIL *>(detail)->src);
        // The block to blame is always the last one, however deep the link lies: a top-level block
        // is appended when it opens, and no other is appended until it has closed.
        if (address && !safeHttpUri(*address) && !blocks.empty()) {
            refused = true;
            blocks.back().refused = true;
        }
    }
    void leaveSpan(MD_SPANTYPE, void *) override { --m_depth; }
    void text(MD_TEXTTYPE, const char *text, unsigned) override
    {
        const qsizetype offset = offsetOf(text);
        if (offset < 0 || blocks.empty())
            return;
        // The first offset is set once and the last is overwritten by each later piece of text, so
        // it ends as the start of the final piece, not its end. That is enough to find the line. A
        // block with no text from the source, such as a lone image with an empty alt text, keeps
        // -1 in both.
        if (blocks.back().first < 0)
            blocks.back().first = offset;
        blocks.back().last = offset;
    }

private:
    int m_depth = 0;
};

// Writes each top-level block anew as Markdown, every link and image whose address the filter refuses
// reduced to its content, and all outside text escaped so that it can form none of its own.
class MarkdownRewriter : public MarkdownReader
{
public:
    std::vector<QString> blocks;

protected:
    void enterBlock(MD_BLOCKTYPE type, void *detail) override
    {
        if (type == MD_BLOCK_DOC)
            return;
        // Rows and cells stay out of m_open and m_leaf. If a closing cell went through the rest of
        // leaveBlock, it would reset m_leaf and the table would lose its remaining cells.
        if (inTable(type))
            return tablePart(type, detail, true);
        endImplicitParagraph();
        // The first block below the document starts a fresh output; nested ones add to it until
        // leaveBlock brings the count back to zero.
        if (m_open++ == 0) {
            m_out.clear();
            m_lineStart = true;
        }
        switch (type) {
        case MD_BLOCK_QUOTE:
            beginBlock();
            m_containers.push_back({type, QStringLiteral("> "), QStringLiteral("> ")});
            return;
        case MD_BLOCK_UL: {
            beginBlock();
            const auto *list = static_cast<MD_BLOCK_UL_DETAIL *>(detail);
            Container container{type};
            container.tight = list->is_tight;
            container.mark = QString(QLatin1Char(list->mark));
            m_containers.push_back(container);
            return;
        }
        case MD_BLOCK_OL: {
            beginBlock();
            const auto *list = static_cast<MD_BLOCK_OL_DETAIL *>(detail);
            Container container{type};
            container.tight = list->is_tight;
            container.mark = QString(QLatin1Char(list->mark_delimiter));
            container.number = list->start;
            m_containers.push_back(container);
            return;
        }
        case MD_BLOCK_LI: {
            // The container on top is the list itself here, because a list's direct children are
            // items. Breaks between items are therefore written with the marks of the outer
            // containers only.
            Container &list = m_containers.back();
            if (list.hasChild) {
                newLine();
                if (!list.tight)
                    blankLine();
            }
            list.hasChild = true;
            const QString marker = list.type == MD_BLOCK_OL ? QString::number(list.number++) + list.mark : list.mark;
            // The indent of further lines is as wide as the marker and its space: "10." gives "10.
            // " first and four spaces after. The task box is added to the first line alone, so an
            // item begun with "- [x] " goes on with two spaces, which is where its content
            // belongs.
            Container item{type, marker + u' ', QString(marker.size() + 1, u' ')};
            item.tight = list.tight;
            const auto *detailOfItem = static_cast<MD_BLOCK_LI_DETAIL *>(detail);
            if (detailOfItem->is_task)
                item.first += detailOfItem->task_mark == ' ' ? QStringLiteral("[ ] ") : QStringLiteral("[x] ");
            // This may move the vector's elements, so the reference to the list must not be used
            // afterwards.
            m_containers.push_back(item);
            return;
        }
        case MD_BLOCK_P:
            beginBlock();
            m_leaf = Leaf::Paragraph;
            return;
        case MD_BLOCK_H:
            beginBlock();
            m_leaf = Leaf::Heading;
            put(QString(int(static_cast<MD_BLOCK_H_DETAIL *>(detail)->level), u'#') + u' ');
            m_lineFresh = false;
            return;
        case MD_BLOCK_CODE:
            beginBlock();
            m_leaf = Leaf::Code;
            m_info = attribute(static_cast<MD_BLOCK_CODE_DETAIL *>(detail)->info);
            // The text is only gathered here. Its fence has to be longer than any run of the same
            // mark inside it, which is known once the block closes.
            m_literal.clear();
            return;
        case MD_BLOCK_HTML:
            beginBlock();
            m_leaf = Leaf::Html;
            m_literal.clear();
            return;
        case MD_BLOCK_HR:
            beginBlock();
            put(u"***");
            return;
        case MD_BLOCK_TABLE:
            beginBlock();
            m_leaf = Leaf::Table;
            m_rows.clear();
            m_alignments.clear();
            return;
        default:
            return;
        }
    }

    void leaveBlock(MD_BLOCKTYPE type, void *detail) override
    {
        if (type == MD_BLOCK_DOC)
            return;
        if (inTable(type))
            return tablePart(type, detail, false);
        endImplicitParagraph();
        switch (type) {
        case MD_BLOCK_QUOTE:
        case MD_BLOCK_LI:
            // An empty one still shows its mark.
            if (!m_containers.back().hasChild)
                put(QString());
            m_containers.pop_back();
            break;
        case MD_BLOCK_UL:
        case MD_BLOCK_OL:
            m_containers.pop_back();
            break;
        case MD_BLOCK_CODE:
            writeCode();
            break;
        case MD_BLOCK_HTML:
            writeLines(std::exchange(m_literal, {}));
            break;
        case MD_BLOCK_TABLE:
            writeTable();
            break;
        default:
            break;
        }
        if (type != MD_BLOCK_QUOTE && type != MD_BLOCK_LI && type != MD_BLOCK_UL && type != MD_BLOCK_OL)
            m_leaf = Leaf::None;
        // Gives one entry for each top-level block, an empty one included, in reading order.
        // markdownWithSafeLinks relies on this to pair entries with LinkScan's blocks by index.
        if (--m_open == 0)
            blocks.push_back(trailingBlanksRemoved(std::exchange(m_out, {})));
    }

    void enterSpan(MD_SPANTYPE type, void *detail) override
    {
        startImplicitParagraph();
        Span span{type};
        put(emphasisMark(type));
        switch (type) {
        case MD_SPAN_A:
        case MD_SPAN_IMG: {
            const QString target = attribute(type == MD_SPAN_A ? static_cast<MD_SPAN_A_DETAIL *>(detail)->href
                                                               : static_cast<MD_SPAN_IMG_DETAIL *>(detail)->src);
            // An accepted address opens the bracket now and keeps "](address)" for leaveSpan. For
            // a refused one nothing is opened and the closing stays empty, so only the content
            // between is written. A title is not carried over in either case.
            if (const auto address = safeHttpUri(target)) {
                span.closing = QStringLiteral("](") + markdownAddress(*address) + u')';
                put(type == MD_SPAN_IMG ? u"![" : u"[");
            }
            break;
        }
        case MD_SPAN_CODE:
            m_literal.clear();
            m_inCode = true;
            break;
        default:
            break;
        }
        m_spans.push_back(span);
    }

    void leaveSpan(MD_SPANTYPE type, void *) override
    {
        // Spans nest, as an image does inside a link, so each takes its own closing from the top
        // of the stack.
        const Span span = m_spans.back();
        m_spans.pop_back();
        put(emphasisMark(type));
        switch (type) {
        case MD_SPAN_A:
        case MD_SPAN_IMG:
            put(span.closing);
            break;
        case MD_SPAN_CODE:
            m_inCode = false;
            writeCodeSpan(std::exchange(m_literal, {}));
            break;
        default:
            break;
        }
    }

    void text(MD_TEXTTYPE type, const char *text, unsigned size) override
    {
        if (m_leaf == Leaf::Code || m_leaf == Leaf::Html || m_inCode) {
            m_literal += literal(type, text, size);
            return;
        }
        if (m_leaf == Leaf::Table && !m_inCell)
            return;
        startImplicitParagraph();
        switch (type) {
        case MD_TEXT_SOFTBR:
        case MD_TEXT_BR:
            // Only a paragraph can keep its line breaks. A heading is written on one "#" line and
            // a cell within one row, so a break there becomes a space; a newline would cut the
            // heading short or split the row. A hard break in a paragraph is a backslash before
            // the newline.
            if (m_leaf == Leaf::Paragraph) {
                if (type == MD_TEXT_BR)
                    put(u"\\");
                newLine();
            } else {
                put(u" ");
            }
            return;
        case MD_TEXT_NORMAL:
            putText(QString::fromUtf8(text, qsizetype(size)));
            return;
        case MD_TEXT_NULLCHAR:
            put(QString(QChar(0xfffd)));
            return;
        default:
            // Entities and raw HTML as they were written: neither can make a link.
            put(QString::fromUtf8(text, qsizetype(size)));
            return;
        }
    }

private:
    enum class Leaf { None, Paragraph, Heading, Code, Html, Table };
    struct Container
    {
        MD_BLOCKTYPE type;
        QString first; // what a quote or item puts before its first line, and before every further one
        QString rest;
        bool firstWritten = false;
        // For a list this means an item has been written, for a quote or item that a block has. It
        // decides whether the next one needs a break before it.
        bool hasChild = false;
        bool tight = false;
        QString mark;
        int number = 1;
    };
    struct Span
    {
        MD_SPANTYPE type;
        QString closing; // a link or image that stays
    };

    static bool inTable(MD_BLOCKTYPE type)
    {
        return type == MD_BLOCK_THEAD || type == MD_BLOCK_TBODY || type == MD_BLOCK_TR || type == MD_BLOCK_TH
            || type == MD_BLOCK_TD;
    }

    // What opens and closes emphasis, strong emphasis and strikethrough; nothing for other spans.
    static QStringView emphasisMark(MD_SPANTYPE type)
    {
        switch (type) {
        case MD_SPAN_EM:
            return u"*";
        case MD_SPAN_STRONG:
            return u"**";
        case MD_SPAN_DEL:
            return u"~~";
        default:
            return {};
        }
    }

    static QString trailingBlanksRemoved(QString text)
    {
        while (!text.isEmpty() && (text.back() == u' ' || text.back() == u'\n'))
            text.chop(1);
        return text;
    }

    // newLine does not go through here but writes to m_out, so nothing may break a line while a
    // cell is open.
    QString &target() { return m_inCell ? m_cell : m_out; }

    // Starts a line inside every open quote and item.
    void startLine()
    {
        // The marks wait for the line's first text instead of following the break at once, so
        // containers opened in between are included. A quote holding the item "a" gives "> - a",
        // and a second line of that item starts with "> " and two more spaces. Lists have no marks
        // of their own; their items carry them.
        if (!m_lineStart || m_inCell)
            return;
        m_lineStart = false;
        m_lineFresh = true;
        for (Container &container : m_containers) {
            if (container.type == MD_BLOCK_UL || container.type == MD_BLOCK_OL)
                continue;
            m_out += container.firstWritten ? container.rest : container.first;
            container.firstWritten = true;
        }
    }

    void put(QStringView text)
    {
        startLine();
        target() += text;
        if (!text.isEmpty())
            m_lineFresh = false;
    }

    void newLine()
    {
        m_out += u'\n';
        m_lineStart = true;
    }

    void blankLine()
    {
        QString prefix;
        for (const Container &container : m_containers) {
            if (container.type != MD_BLOCK_UL && container.type != MD_BLOCK_OL)
                prefix += container.rest;
        }
        // Inside a quote this leaves ">", which keeps the quote going where a fully empty line
        // would end it. Item indents alone shrink to an empty line.
        while (prefix.endsWith(u' '))
            prefix.chop(1);
        m_out += prefix + u'\n';
    }

    // Blocks inside a quote or an item stand apart by a blank line, those of a tight item by a line break.
    void beginBlock()
    {
        // Looks at the parent, so a quote or list has to call this before it pushes its own
        // container.
        if (m_containers.empty())
            return;
        Container &container = m_containers.back();
        if (container.hasChild) {
            newLine();
            if (!(container.type == MD_BLOCK_LI && container.tight))
                blankLine();
        }
        container.hasChild = true;
    }

    void startImplicitParagraph()
    {
        // md4c reports no paragraph for the text of a tight item, so the first text or span
        // directly in an item opens one here. It is treated like a real paragraph, line breaks
        // included, until endImplicitParagraph.
        if (m_leaf != Leaf::None || m_containers.empty() || m_containers.back().type != MD_BLOCK_LI)
            return;
        beginBlock();
        m_leaf = Leaf::Paragraph;
        m_implicit = true;
    }

    void endImplicitParagraph()
    {
        // Called first on entering and leaving a block, because no callback of its own ends such a
        // paragraph. Otherwise text after a nested list would find m_leaf in the wrong state and
        // not begin a block.
        if (std::exchange(m_implicit, false))
            m_leaf = Leaf::None;
    }

    // Outside text shows as it is: every mark that could mean something to the parser is escaped.
    void putText(const QString &text)
    {
        QString out;
        out.reserve(text.size() + 8);
        qsizetype i = 0;
        // These marks open a block, or underline a heading, only at the start of a line. Leading
        // blanks are dropped so that they cannot add to the indent. "*", "_" and ">" need no case
        // here, as the loop below escapes them anywhere.
        if (m_lineFresh && !m_inCell) {
            while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
                ++i;
            if (i < text.size() && QStringView(u"#+-=").contains(text[i])) {
                out += u'\\';
            } else {
                qsizetype digits = i;
                // isDigit() also accepts digits of other scripts, which number no list, hence the
                // limit to ASCII. For "12) a" the digits are copied, a backslash is added and the
                // loop goes on from ")", giving "12\) a".
                while (digits < text.size() && text[digits].isDigit() && text[digits].unicode() < 128)
                    ++digits;
                if (digits > i && digits < text.size() && (text[digits] == u'.' || text[digits] == u')')) {
                    out += QStringView(text).sliced(i, digits - i);
                    out += u'\\';
                    i = digits;
                }
            }
        }
        // The marks escaped above are not in this set, so none gets a second backslash.
        for (; i < text.size(); ++i) {
            if (QStringView(u"\\`*_[]<>&~|!").contains(text[i]))
                out += u'\\';
            out += text[i];
        }
        put(out);
    }

    void writeCodeSpan(const QString &code)
    {
        // A code span ends at a run of backticks as long as the one that opened it, so the fence
        // is one longer than the longest run inside: a text with one backtick in it gets two on
        // either side.
        qsizetype longest = 0;
        for (qsizetype i = 0, run = 0; i < code.size(); ++i) {
            run = code[i] == u'`' ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        const QString fence(longest + 1, u'`');
        // The parser takes one space off both ends when both have one and the text is not all
        // spaces. The added pair is what it removes, so spaces of the code's own survive, and a
        // backtick at an edge does not merge with the fence.
        const bool pad = code.startsWith(u'`') || code.endsWith(u'`')
            || (code.startsWith(u' ') && code.endsWith(u' ') && !code.trimmed().isEmpty());
        QString inner = code;
        // In a table a bare "|" ends the cell even within a code span.
        if (m_inCell)
            inner.replace(u'|', QStringLiteral("\\|"));
        const QString space = pad ? QStringLiteral(" ") : QString();
        put(fence + space + inner + space + fence);
    }

    void writeCode()
    {
        QString code = std::exchange(m_literal, {});
        if (code.endsWith(u'\n'))
            code.chop(1);
        // The info string of a backtick fence may not hold a backtick, so such a block is fenced
        // with tildes.
        const QChar mark = m_info.contains(u'`') ? u'~' : u'`';
        qsizetype longest = 0;
        for (qsizetype i = 0, run = 0; i < code.size(); ++i) {
            run = code[i] == mark ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        // Three marks are the least a fence may have. Code whose longest run is three gets four,
        // so no line of it can close the block.
        const QString fence(std::max<qsizetype>(3, longest + 1), mark);
        put(fence + m_info);
        newLine();
        if (!code.isEmpty()) {
            writeLines(code);
            newLine();
        }
        put(fence);
    }

    void writeLines(QString text)
    {
        if (text.endsWith(u'\n'))
            text.chop(1);
        // Each line passes through put(), so empty ones also get the marks of the open quotes and
        // items. One final newline has been dropped: "a\n\nb\n" gives three lines, not four.
        const QStringList lines = text.split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                newLine();
            put(lines.at(i));
        }
    }

    void tablePart(MD_BLOCKTYPE type, void *detail, bool enter)
    {
        if (m_leaf != Leaf::Table)
            return;
        if (type == MD_BLOCK_TR && enter) {
            m_rows.append(QStringList());
        } else if ((type == MD_BLOCK_TH || type == MD_BLOCK_TD) && !m_rows.isEmpty()) {
            m_inCell = enter;
            if (enter) {
                m_cell.clear();
                // The columns' alignment is taken from the header cells, while m_rows holds just
                // the first row.
                if (m_rows.size() == 1)
                    m_alignments.append(static_cast<MD_BLOCK_TD_DETAIL *>(detail)->align);
            } else {
                m_rows.last().append(trailingBlanksRemoved(std::exchange(m_cell, {})));
            }
        }
    }

    void writeTable()
    {
        for (qsizetype row = 0; row < m_rows.size(); ++row) {
            if (row > 0)
                newLine();
            put(QStringLiteral("| ") + m_rows.at(row).join(QStringLiteral(" | ")) + QStringLiteral(" |"));
            // Without a delimiter row right after the header the lines would be read as a
            // paragraph. Columns aligned left, not at all and right give "| :--- | --- | ---: |".
            if (row == 0) {
                QStringList delimiters;
                for (const MD_ALIGN align : std::as_const(m_alignments)) {
                    delimiters.append(align == MD_ALIGN_LEFT     ? QStringLiteral(":---")
                                      : align == MD_ALIGN_CENTER ? QStringLiteral(":---:")
                                      : align == MD_ALIGN_RIGHT  ? QStringLiteral("---:")
                                                                 : QStringLiteral("---"));
                }
                newLine();
                put(QStringLiteral("| ") + delimiters.join(QStringLiteral(" | ")) + QStringLiteral(" |"));
            }
        }
    }

    // Outermost first; startLine and blankLine write the marks in this order.
    std::vector<Container> m_containers;
    std::vector<Span> m_spans;
    int m_open = 0; // blocks open below the document
    Leaf m_leaf = Leaf::None;
    bool m_implicit = false;
    QString m_out;
    // Set by newLine and cleared by startLine: the containers' marks are still to be written on
    // this line.
    bool m_lineStart = true;
    bool m_lineFresh = true; // nothing written on the line past the containers' marks
    QString m_literal;       // a code block's, an HTML block's or a code span's text
    bool m_inCode = false;
    QString m_info;
    QList<QStringList> m_rows;
    QList<MD_ALIGN> m_alignments;
    QString m_cell;
    bool m_inCell = false;
};

// Markup that shows a text as it is: a backslash before every ASCII punctuation mark.
QString escapedText(const QString &text)
{
    QString out;
    // Twice the length is the most this can need, when every character is punctuation.
    out.reserve(text.size() * 2);
    for (const QChar c : text) {
        if (QStringView(u"!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~").contains(c))
            out += u'\\';
        out += c;
    }
    return out;
}


QString plainTextOf(const QByteArray &source, bool autolinks)
{
    return readMarkdown(source, autolinks, PlainTextReader()).finish();
}

// Whether every written link and image of a body points where the filter accepts, and, when given, its
// top-level blocks are of these kinds.
bool accepted(const QString &markdown, const std::vector<MD_BLOCKTYPE> &kinds = {})
{
    const LinkScan scan = readMarkdown(markdownSource(markdown), false, LinkScan());
    return !scan.refused && (kinds.empty() || scan.kinds() == kinds);
}

} // namespace

QString markdownPlainText(const QString &markdown)
{
    return plainTextOf(markdownSource(markdown), true);
}

// A Markdown body stays as its author wrote it unless one of its links or images points where rich content
// may not: then the top-level blocks that hold one are written anew, such a link as its text and such an
// image as its alt text, every other line as it was. What is written anew is read back: should a block have
// been misplaced (its place is known from its text only), the whole body is written anew, and should even
// that keep a refused link, the body becomes its plain text.
QString markdownWithSafeLinks(const QString &markdown)
{
    const QByteArray source = markdownSource(markdown);
    const LinkScan scan = readMarkdown(source, false, LinkScan());
    // The caller's own string goes back, not one rebuilt from the source bytes.
    if (!scan.refused)
        return markdown;
    // MarkdownRewriter keeps no depth limit of its own, whereas PlainTextReader flattens what lies
    // too deep, so a deeper body goes straight to the plain text at the end.
    if (scan.deepest <= markdownMaxNesting) {
        const MarkdownRewriter rewritten = readMarkdown(source, false, MarkdownRewriter());
        if (rewritten.blocks.size() == scan.blocks.size()) {
            const SourceLines lines(source);
            QByteArray spliced;
            // The source is copied up to this offset already, and nextLine is the first line not
            // yet taken up by a replaced block.
            qsizetype kept = 0;
            int nextLine = 0;
            bool placed = true;
            for (size_t i = 0; placed && i < scan.blocks.size(); ++i) {
                const LinkScan::Block &block = scan.blocks[i];
                if (!block.refused)
                    continue;
                const int first = block.first < 0 ? -1 : lines.lineOf(block.first);
                const int last = block.last < 0 ? -1 : lines.lineOf(block.last);
                // A block without text gives -1 and fails here, as does one that starts on a line
                // already replaced. Either way the splice is given up and the full rewrite below
                // is tried.
                placed = first >= nextLine && last >= first;
                if (!placed)
                    break;
                spliced += QByteArrayView(source).sliced(kept, lines.start(first) - kept);
                spliced += rewritten.blocks[i].toUtf8();
                kept = lines.end(last);
                nextLine = last + 1;
            }
            spliced += QByteArrayView(source).sliced(kept);
            const QString out = trimmedText(QString::fromUtf8(spliced));
            // Comparing the kinds catches a splice that changed the body's structure, for instance
            // when a leftover line now forms a block of its own or a replaced block has vanished.
            if (placed && accepted(out, scan.kinds()))
                return out;
        }
        QStringList written;
        for (const QString &block : rewritten.blocks) {
            // A block can end up empty, as when it held only a refused image without alt text.
            // Such blocks are left out, so the kinds may rightly differ and accepted() checks just
            // the addresses.
            if (!trimmedText(block).isEmpty())
                written.append(block);
        }
        const QString out = trimmedText(written.join(QStringLiteral("\n\n")));
        if (accepted(out))
            return out;
    }
    // Bare addresses are not looked for here, matching the other reads in this function. The
    // escaping keeps the extracted text from being read as new links when the body is parsed
    // again.
    return escapedText(plainTextOf(source, false));
}
