#include "features/content/rich_content_blocks.h"

#include "core/widgets/sticker_image_provider.h"
#include "features/content/rich_content_normalizer.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <cstring>
#include <memory>

namespace {

// Hostile bodies may nest without end; below this depth a subtree only contributes its text.
constexpr int maxNesting = 120;

struct DocumentDeleter
{
    void operator()(cmark_node *node) const { cmark_node_free(node); }
};
using Document = std::unique_ptr<cmark_node, DocumentDeleter>;

Document parse(const QString &markdown)
{
    cmark_gfm_core_extensions_ensure_registered();
    cmark_parser *parser = cmark_parser_new(CMARK_OPT_DEFAULT);
    for (const char *name : {"table", "strikethrough", "autolink", "tasklist"}) {
        if (cmark_syntax_extension *extension = cmark_find_syntax_extension(name))
            cmark_parser_attach_syntax_extension(parser, extension);
    }
    const QByteArray utf8 = markdown.toUtf8();
    cmark_parser_feed(parser, utf8.constData(), size_t(utf8.size()));
    Document document(cmark_parser_finish(parser));
    cmark_parser_free(parser);
    return document;
}

bool isType(cmark_node *node, const char *name)
{
    const char *type = cmark_node_get_type_string(node);
    return type && std::strcmp(type, name) == 0;
}

QString literal(cmark_node *node)
{
    const char *text = cmark_node_get_literal(node);
    return text ? QString::fromUtf8(text) : QString();
}

QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

// Every literal below a node, for subtrees nested deeper than we walk; visits each node once.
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

// Styled text of inline nodes, with the links met on the way.
class InlineWriter
{
public:
    explicit InlineWriter(const RichTextColors &colors) : m_colors(&colors) {}

    QString html;
    QStringList links;
    bool visible = false; // holds anything but blanks and line breaks

    void children(cmark_node *parent, int depth)
    {
        for (cmark_node *child = cmark_node_first_child(parent); child; child = cmark_node_next(child))
            node(child, depth + 1);
    }

    void text(const QString &text)
    {
        if (!text.trimmed().isEmpty())
            visible = true;
        html += escaped(text);
    }

    void node(cmark_node *node, int depth)
    {
        if (depth > maxNesting) {
            text(flatText(node));
            return;
        }
        switch (cmark_node_get_type(node)) {
        case CMARK_NODE_TEXT:
        case CMARK_NODE_HTML_INLINE:
            // Raw HTML stays the text it was written as.
            text(literal(node));
            return;
        case CMARK_NODE_SOFTBREAK:
        case CMARK_NODE_LINEBREAK:
            // Bodies come from line-based editors: a single line feed was a line break there.
            html += QStringLiteral("<br>");
            return;
        case CMARK_NODE_CODE:
            visible = visible || !literal(node).trimmed().isEmpty();
            html += QStringLiteral("<span style=\"font-family:monospace; font-size:14px; background-color:%1\">")
                        .arg(m_colors->codeBackground.name())
                + escaped(literal(node)).replace(u' ', QStringLiteral("&nbsp;")) + QStringLiteral("</span>");
            return;
        case CMARK_NODE_EMPH:
            wrap(QStringLiteral("<i>"), QStringLiteral("</i>"), node, depth);
            return;
        case CMARK_NODE_STRONG:
            wrap(QStringLiteral("<b>"), QStringLiteral("</b>"), node, depth);
            return;
        case CMARK_NODE_LINK:
            link(node, depth);
            return;
        case CMARK_NODE_IMAGE:
            image(node);
            return;
        default:
            break;
        }
        if (isType(node, "strikethrough")) {
            wrap(QStringLiteral("<s>"), QStringLiteral("</s>"), node, depth);
            return;
        }
        children(node, depth);
    }

    void wrap(const QString &open, const QString &close, cmark_node *node, int depth)
    {
        html += open;
        children(node, depth);
        html += close;
    }

    void link(cmark_node *node, int depth)
    {
        const char *url = cmark_node_get_url(node);
        const auto address = safeHttpUri(url ? QString::fromUtf8(url) : QString());
        if (!address) {
            children(node, depth);
            return;
        }
        html += QStringLiteral("<a href=\"#%1\" style=\"color:%2; text-decoration:none\">")
                    .arg(links.size())
                    .arg(m_colors->link.name());
        links.append(markdownAddress(*address));
        children(node, depth);
        html += QStringLiteral("</a>");
    }

    // A picture inside running text (in a link, a heading, a cell) cannot stand on its own: its alt text
    // stands in for it. Stickers are inline anyway.
    void image(cmark_node *node)
    {
        const QString alt = flatText(node);
        const QString code = stickerCodeOfAlt(alt);
        if (!code.isEmpty()) {
            sticker(code);
            return;
        }
        text(alt.trimmed().isEmpty() ? QStringLiteral("图片") : alt);
    }

    void sticker(const QString &code)
    {
        visible = true;
        html += QStringLiteral("<img src=\"%1\" width=\"42\" height=\"42\" align=\"middle\">")
                    .arg(escaped(StickerImageProvider::sourceFor(code).toString(QUrl::FullyEncoded)));
    }

private:
    const RichTextColors *m_colors;
};

class BlockWriter
{
public:
    explicit BlockWriter(const RichTextColors &colors) : m_colors(colors) {}

    QList<RichBlock> blocks;

    struct Context
    {
        int quoteDepth = 0;
        int listDepth = 0;
        QString marker; // the list item's marker, until its first block has taken it
    };

    void children(cmark_node *parent, Context context, int depth)
    {
        for (cmark_node *child = cmark_node_first_child(parent); child; child = cmark_node_next(child)) {
            if (cmark_node_get_type(child) != CMARK_NODE_PARAGRAPH)
                markerLine(context);
            block(child, context, depth + 1);
            context.marker.clear();
        }
        markerLine(context);
    }

private:
    void block(cmark_node *node, Context context, int depth)
    {
        if (depth > maxNesting) {
            InlineWriter writer(m_colors);
            writer.text(flatText(node));
            emitText(RichBlockKind::Paragraph, writer, context);
            return;
        }
        switch (cmark_node_get_type(node)) {
        case CMARK_NODE_PARAGRAPH:
            paragraph(node, context, depth);
            return;
        case CMARK_NODE_HEADING: {
            InlineWriter writer(m_colors);
            writer.children(node, depth);
            RichBlock heading = textBlock(RichBlockKind::Heading, writer, context);
            heading.level = std::clamp(cmark_node_get_heading_level(node), 1, 6);
            blocks.append(heading);
            return;
        }
        case CMARK_NODE_BLOCK_QUOTE:
            ++context.quoteDepth;
            children(node, context, depth);
            return;
        case CMARK_NODE_LIST:
            list(node, context, depth);
            return;
        case CMARK_NODE_CODE_BLOCK:
            code(node, context);
            return;
        case CMARK_NODE_HTML_BLOCK: {
            // Raw HTML stays the text it was written as.
            QString text = literal(node);
            if (text.endsWith(u'\n'))
                text.chop(1);
            InlineWriter writer(m_colors);
            writer.text(text);
            writer.html.replace(u'\n', QStringLiteral("<br>"));
            emitText(RichBlockKind::Paragraph, writer, context);
            return;
        }
        case CMARK_NODE_THEMATIC_BREAK:
            blocks.append(base(RichBlockKind::Rule, context));
            return;
        default:
            break;
        }
        if (isType(node, "table")) {
            table(node, context, depth);
            return;
        }
        children(node, context, depth);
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
        if (kind == RichBlockKind::Paragraph)
            context.marker.clear();
    }

    // An item that does not open with text shows its marker on a line of its own.
    void markerLine(Context &context)
    {
        if (context.marker.isEmpty())
            return;
        emitText(RichBlockKind::Paragraph, InlineWriter(m_colors), context);
    }

    // Runs of text become paragraphs; a picture among them stands as a block of its own between them.
    void paragraph(cmark_node *node, Context &context, int depth)
    {
        InlineWriter writer(m_colors);
        const auto flush = [&] {
            if (writer.visible)
                emitText(RichBlockKind::Paragraph, writer, context);
            writer = InlineWriter(m_colors);
        };
        for (cmark_node *child = cmark_node_first_child(node); child; child = cmark_node_next(child)) {
            if (cmark_node_get_type(child) != CMARK_NODE_IMAGE || !stickerCodeOfAlt(flatText(child)).isEmpty()) {
                writer.node(child, depth + 1);
                continue;
            }
            const QString alt = flatText(child).trimmed();
            const char *url = cmark_node_get_url(child);
            const auto address = safeHttpUri(url ? QString::fromUtf8(url) : QString());
            if (!address) {
                // A refused picture is never loaded; its alt text tells what was there.
                writer.text(alt.isEmpty() ? QStringLiteral("图片") : alt);
                continue;
            }
            flush();
            markerLine(context);
            RichBlock image = base(RichBlockKind::Image, context);
            image.image = *address;
            image.alt = alt.isEmpty() ? QStringLiteral("图片") : alt;
            blocks.append(image);
        }
        flush();
    }

    void list(cmark_node *node, const Context &context, int depth)
    {
        const bool ordered = cmark_node_get_list_type(node) == CMARK_ORDERED_LIST;
        int number = ordered ? cmark_node_get_list_start(node) : 0;
        for (cmark_node *item = cmark_node_first_child(node); item; item = cmark_node_next(item)) {
            Context inner = context;
            ++inner.listDepth;
            if (isType(item, "tasklist")) {
                inner.marker = cmark_gfm_extensions_get_tasklist_item_checked(item) ? QStringLiteral("☑")
                                                                                     : QStringLiteral("☐");
            } else {
                inner.marker = ordered ? QString::number(number) + u'.' : QStringLiteral("•");
            }
            ++number;
            children(item, inner, depth + 1);
        }
    }

    void code(cmark_node *node, const Context &context)
    {
        RichBlock block = base(RichBlockKind::Code, context);
        block.code = literal(node);
        if (block.code.endsWith(u'\n'))
            block.code.chop(1);
        const char *info = cmark_node_get_fence_info(node);
        block.language = info ? QString::fromUtf8(info).section(u' ', 0, 0, QString::SectionSkipEmpty) : QString();
        blocks.append(block);
    }

    void table(cmark_node *node, const Context &context, int depth)
    {
        RichBlock block = base(RichBlockKind::Table, context);
        block.columns = cmark_gfm_extensions_get_table_columns(node);
        for (cmark_node *row = cmark_node_first_child(node); row; row = cmark_node_next(row)) {
            if (row == cmark_node_first_child(node))
                block.headerRow = cmark_gfm_extensions_get_table_row_is_header(row) != 0;
            QStringList cells;
            for (cmark_node *cell = cmark_node_first_child(row); cell; cell = cmark_node_next(cell)) {
                InlineWriter writer(m_colors);
                writer.links = std::exchange(block.links, {});
                writer.children(cell, depth + 2);
                cells.append(writer.html);
                block.links = std::move(writer.links);
            }
            block.columns = std::max(block.columns, int(cells.size()));
            block.rows.append(cells);
        }
        for (QStringList &cells : block.rows) {
            while (cells.size() < block.columns)
                cells.append(QString());
        }
        blocks.append(block);
    }

    const RichTextColors &m_colors;
};

} // namespace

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
    const Document document = parse(markdown);
    BlockWriter writer(colors);
    writer.children(document.get(), {}, 0);
    return writer.blocks;
}
