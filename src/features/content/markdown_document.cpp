#include "features/content/markdown_document.h"

#include "core/common/value_converters.h"
#include "features/content/markdown_writer.h"
#include "features/content/rich_content_normalizer.h"

#include <QStringList>

#include <algorithm>
#include <vector>

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

namespace {

QString utf8(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

cmark_node *parseMarkdown(const QByteArray &markdown, bool autolinks, int options = CMARK_OPT_DEFAULT)
{
    cmark_gfm_core_extensions_ensure_registered();
    cmark_parser *parser = cmark_parser_new(options);
    for (const char *name : {"table", "strikethrough", "autolink", "tasklist"}) {
        if (!autolinks && qstrcmp(name, "autolink") == 0)
            continue;
        if (cmark_syntax_extension *extension = cmark_find_syntax_extension(name))
            cmark_parser_attach_syntax_extension(parser, extension);
    }
    cmark_parser_feed(parser, markdown.constData(), size_t(markdown.size()));
    cmark_node *document = cmark_parser_finish(parser);
    cmark_parser_free(parser);
    return document;
}

QString literal(cmark_node *node)
{
    return utf8(cmark_node_get_literal(node));
}

// Every literal below a node, for subtrees nested deeper than we walk.
QString flatText(cmark_node *node)
{
    QString out;
    cmark_iter *iter = cmark_iter_new(node);
    for (cmark_event_type event; (event = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
        if (event == CMARK_EVENT_ENTER)
            out += literal(cmark_iter_get_node(iter));
    }
    cmark_iter_free(iter);
    return out;
}

// ---- plain text ----

MarkdownElement plainImage()
{
    return MarkdownElement{
        .opening = QStringLiteral("["), .closing = QStringLiteral("]"), .emptyForm = QStringLiteral("[图片]")};
}

class PlainTextWriter
{
public:
    void block(cmark_node *node)
    {
        m_writer.push(MarkdownElement{.kind = MarkdownElement::Kind::Item});
        switch (cmark_node_get_type(node)) {
        case CMARK_NODE_TEXT:
        case CMARK_NODE_CODE_BLOCK:
        case CMARK_NODE_HTML_BLOCK:
            m_writer.text(literal(node));
            break;
        case CMARK_NODE_LIST:
            m_writer.push(MarkdownElement{.kind = MarkdownElement::Kind::List,
                                  .trims = false,
                                  .separator = QStringLiteral("\n"),
                                  .bullet = QStringLiteral("• "),
                                  .numbered = cmark_node_get_list_type(node) == CMARK_ORDERED_LIST});
            for (cmark_node *item = cmark_node_first_child(node); item; item = cmark_node_next(item)) {
                if (cmark_node_get_type(item) != CMARK_NODE_ITEM)
                    continue;
                m_writer.push(MarkdownElement{.kind = MarkdownElement::Kind::Item});
                children(item, 1);
                m_writer.pop();
            }
            m_writer.pop();
            break;
        case CMARK_NODE_THEMATIC_BREAK:
            m_writer.markup(u"——");
            break;
        default:
            children(node, 0);
        }
        m_writer.pop();
    }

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
            from = mark + 8;
        }
        out += QStringView(text).sliced(from);
        return trimmedText(collapseBlankLines(out));
    }

private:
    // The inline text of a node's children, the node standing at the given depth.
    void children(cmark_node *node, int depth)
    {
        struct Visit
        {
            cmark_node *next;
            int depth; // of the nodes it visits
            bool image;
        };
        std::vector<Visit> visits;
        const auto enter = [&](cmark_node *parent, int parentDepth, bool image) {
            if (parentDepth > markdownMaxNesting) {
                m_writer.text(flatText(parent));
                if (image)
                    closeImage();
            } else {
                visits.push_back({cmark_node_first_child(parent), parentDepth + 1, image});
            }
        };
        enter(node, depth, false);
        while (!visits.empty()) {
            Visit &visit = visits.back();
            cmark_node *child = visit.next;
            if (!child) {
                if (visit.image)
                    closeImage();
                visits.pop_back();
                continue;
            }
            visit.next = cmark_node_next(child);
            const int childDepth = visit.depth;
            switch (cmark_node_get_type(child)) {
            case CMARK_NODE_TEXT:
            case CMARK_NODE_CODE:
            case CMARK_NODE_CODE_BLOCK:
            case CMARK_NODE_HTML_INLINE:
            case CMARK_NODE_HTML_BLOCK:
                // Raw HTML stays the text it was written as.
                m_writer.text(literal(child));
                break;
            case CMARK_NODE_SOFTBREAK:
            case CMARK_NODE_LINEBREAK:
                m_writer.markup(u"\n");
                break;
            case CMARK_NODE_IMAGE:
                m_writer.push(plainImage());
                enter(child, childDepth, true);
                break;
            default:
                enter(child, childDepth, false);
            }
        }
    }

    void closeImage()
    {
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
};

// ---- links of a Markdown body ----

// Whether every link and image the Markdown makes points where the filter accepts.
bool linksAccepted(const QString &markdown)
{
    cmark_node *document = parseMarkdown(markdown.toUtf8(), false);
    bool accepted = true;
    cmark_iter *iter = cmark_iter_new(document);
    for (cmark_event_type event; accepted && (event = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
        cmark_node *node = cmark_iter_get_node(iter);
        const cmark_node_type type = cmark_node_get_type(node);
        if (event == CMARK_EVENT_ENTER && (type == CMARK_NODE_LINK || type == CMARK_NODE_IMAGE))
            accepted = safeHttpUri(utf8(cmark_node_get_url(node))).has_value();
    }
    cmark_iter_free(iter);
    cmark_node_free(document);
    return accepted;
}

// Where each line of a text begins, as the Markdown parser counts lines (it ends them at "\n", "\r\n" and
// "\r"), and one more entry past the end.
std::vector<qsizetype> lineStarts(const QString &text)
{
    std::vector<qsizetype> starts{0};
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        if (text[i] == u'\n' || text[i] == u'\r')
            starts.push_back(i + 1);
    }
    starts.push_back(text.size() + 1);
    return starts;
}

// One top-level block written anew by the Markdown renderer.
QString renderedBlock(cmark_node *block)
{
    char *rendered = cmark_render_commonmark(block, CMARK_OPT_DEFAULT, 0);
    QString text = utf8(rendered);
    cmark_get_default_mem_allocator()->free(rendered);
    while (text.endsWith(u'\n'))
        text.chop(1);
    // The renderer indents a bullet list by two, which a later trim of the body would undo on its first
    // line only, nesting the other items in it.
    if (cmark_node_get_type(block) == CMARK_NODE_LIST && cmark_node_get_list_type(block) == CMARK_BULLET_LIST) {
        QStringList lines = text.split(u'\n');
        for (QString &line : lines) {
            if (line.startsWith(QStringLiteral("  ")))
                line.remove(0, 2);
        }
        text = lines.join(u'\n');
    }
    return text;
}

// The body with the given top-level blocks written anew and every other line as it was; null when the
// parser's line numbers do not place the blocks (the table extension loses some).
QString splicedBlocks(const QString &markdown, const std::vector<cmark_node *> &blocks)
{
    const std::vector<qsizetype> starts = lineStarts(markdown);
    const int lines = int(starts.size()) - 1;
    const auto lineStart = [&](int line) { return starts[size_t(line) - 1]; };
    const auto lineEnd = [&](int line) { // without its line end
        qsizetype end = std::min(starts[size_t(line)] - 1, markdown.size());
        while (end > lineStart(line) && (markdown[end - 1] == u'\n' || markdown[end - 1] == u'\r'))
            --end;
        return end;
    };
    QString out;
    qsizetype kept = 0;
    int nextLine = 1;
    for (cmark_node *block : blocks) {
        const int first = cmark_node_get_start_line(block);
        // A block ends at column 0 of a line when it ended with the line before; blank lines it took in
        // after its text stay as they were.
        int last = cmark_node_get_end_line(block) - (cmark_node_get_end_column(block) == 0 ? 1 : 0);
        if (first < nextLine || last < first || last > lines)
            return {};
        while (last > first
               && trimmedText(QStringView(markdown).sliced(lineStart(last), lineEnd(last) - lineStart(last))).isEmpty())
            --last;
        out += QStringView(markdown).sliced(kept, lineStart(first) - kept);
        out += renderedBlock(block);
        kept = lineEnd(last);
        nextLine = last + 1;
    }
    out += QStringView(markdown).sliced(kept);
    return out;
}

// Markup that shows a text as it is: a backslash before every ASCII punctuation mark.
QString escapedText(const QString &text)
{
    QString out;
    out.reserve(text.size() * 2);
    for (const QChar c : text) {
        if (QStringView(u"!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~").contains(c))
            out += u'\\';
        out += c;
    }
    return out;
}

} // namespace

QString markdownPlainText(const QString &markdown)
{
    cmark_node *document = parseMarkdown(markdown.toUtf8(), true);
    PlainTextWriter writer;
    for (cmark_node *node = cmark_node_first_child(document); node; node = cmark_node_next(node))
        writer.block(node);
    cmark_node_free(document);
    return writer.finish();
}

// A Markdown body stays as its author wrote it unless one of its links or images points where rich content
// may not: then the top-level blocks that hold one are written anew from their parse, such a link as its
// text and such an image as its alt text. Bare addresses and e-mail names are text here; only written links
// count. What is written anew is read back: should the parser's line numbers have misplaced a block, the
// whole body is written anew, and should even that keep a refused link, the body becomes its plain text.
QString markdownWithSafeLinks(const QString &markdown)
{
    cmark_node *document = parseMarkdown(markdown.toUtf8(), false, CMARK_OPT_SOURCEPOS);
    std::vector<cmark_node *> refused;
    std::vector<cmark_node *> blocks; // those holding a refused one, in order
    std::vector<cmark_node *> links;
    cmark_node *block = nullptr;
    int depth = 0;
    int deepest = 0;
    cmark_iter *iter = cmark_iter_new(document);
    for (cmark_event_type event; (event = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
        cmark_node *node = cmark_iter_get_node(iter);
        // Only nodes with children are left as well as entered.
        if (cmark_node_first_child(node)) {
            depth += event == CMARK_EVENT_ENTER ? 1 : -1;
            deepest = std::max(deepest, depth);
        }
        if (event != CMARK_EVENT_ENTER)
            continue;
        if (cmark_node_parent(node) == document)
            block = node;
        const cmark_node_type type = cmark_node_get_type(node);
        if (type != CMARK_NODE_LINK && type != CMARK_NODE_IMAGE)
            continue;
        if (!safeHttpUri(utf8(cmark_node_get_url(node)))) {
            refused.push_back(node);
            if (blocks.empty() || blocks.back() != block)
                blocks.push_back(block);
        } else if (type == CMARK_NODE_LINK) {
            links.push_back(node);
        }
    }
    cmark_iter_free(iter);
    if (refused.empty()) {
        cmark_node_free(document);
        return markdown;
    }
    // Parents come before their children, so a refused link inside another keeps its place.
    for (cmark_node *node : refused) {
        while (cmark_node *child = cmark_node_first_child(node))
            cmark_node_insert_before(node, child);
        cmark_node_free(node);
    }
    // A link whose text is its address would be written "<address>", which reads as a tag when the body is
    // normalised again; an empty raw piece in front keeps it a written link.
    for (cmark_node *link : links) {
        cmark_node *text = cmark_node_first_child(link);
        if (text && cmark_node_get_type(text) == CMARK_NODE_TEXT) {
            cmark_node *spacer = cmark_node_new(CMARK_NODE_HTML_INLINE);
            cmark_node_set_literal(spacer, "");
            cmark_node_prepend_child(link, spacer);
        }
    }

    // The parser's own renderer takes time growing with the square of the nesting: a body nested deeper than
    // we walk becomes its plain text straight away.
    QString out;
    bool accepted = false;
    if (deepest <= markdownMaxNesting) {
        const QString spliced = splicedBlocks(markdown, blocks);
        out = trimmedText(spliced);
        accepted = !spliced.isNull() && linksAccepted(out);
        if (!accepted) {
            QStringList written;
            for (cmark_node *node = cmark_node_first_child(document); node; node = cmark_node_next(node)) {
                if (const QString text = renderedBlock(node); !trimmedText(text).isEmpty())
                    written.append(text);
            }
            out = trimmedText(written.join(QStringLiteral("\n\n")));
            accepted = linksAccepted(out);
        }
    }
    if (!accepted) {
        PlainTextWriter plain;
        for (cmark_node *node = cmark_node_first_child(document); node; node = cmark_node_next(node))
            plain.block(node);
        out = escapedText(plain.finish());
    }
    cmark_node_free(document);
    return out;
}
