#include "features/content/rich_content_normalizer.h"

#include "core/common/html_fragment.h"
#include "core/common/json.h"
#include "core/common/value_converters.h"
#include "core/network/service_config.h"
#include "features/content/markdown_writer.h"
#include "features/home/rich_text.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <vector>

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

namespace {

// Hostile bodies may nest without end; below this depth a subtree only contributes its text.
constexpr int maxNesting = 200;

QString collapseBlankLines(QString text)
{
    static const QRegularExpression runs(QStringLiteral("\\n{3,}"));
    text.replace(runs, QStringLiteral("\n\n"));
    return text;
}

QString trimmed(const QString &text)
{
    return trimmedText(text);
}

QString utf8(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// ---- Quill delta ----

QString jsonTextForm(const Json &value)
{
    if (value.is_string())
        return JsonText::toQString(value.get<std::string>());
    return JsonText::dump(value);
}

const Json *member(const Json *object, const char *key)
{
    if (!object || !object->is_object())
        return nullptr;
    const auto it = object->find(key);
    return it == object->end() ? nullptr : &*it;
}

bool isTrue(const Json *attributes, const char *key)
{
    const Json *value = member(attributes, key);
    return value && value->is_boolean() && value->get<bool>();
}

QString stickerPlaceholder()
{
    return QStringLiteral("https://") + ServiceConfig::current().staticResourceHost
        + QStringLiteral("/image/sticker/x.png");
}

// A line's block format comes from the operation that ends it, so its pieces wait for that.
struct Piece
{
    QString text;
    bool outside;
};
using QuillLine = std::vector<Piece>;

void formatQuillInline(QuillLine &line, const QString &text, const Json *attributes)
{
    // The first mark is innermost.
    QString before;
    QString after;
    const auto wrap = [&](const QString &open, const QString &close) {
        before.prepend(open);
        after.append(close);
    };
    if (isTrue(attributes, "code"))
        wrap(QStringLiteral("`"), QStringLiteral("`"));
    if (isTrue(attributes, "bold"))
        wrap(QStringLiteral("**"), QStringLiteral("**"));
    if (isTrue(attributes, "italic"))
        wrap(QStringLiteral("*"), QStringLiteral("*"));
    if (isTrue(attributes, "strike"))
        wrap(QStringLiteral("~~"), QStringLiteral("~~"));
    if (const Json *link = member(attributes, "link")) {
        if (const auto url = safeHttpUri(jsonTextForm(*link)))
            wrap(QStringLiteral("["), QStringLiteral("](") + markdownAddress(*url) + u')');
    }
    line.push_back({before, false});
    line.push_back({text, true});
    line.push_back({after, false});
}

int headerLevel(const Json &value)
{
    bool ok = false;
    const qlonglong parsed = jsonTextForm(value).toLongLong(&ok, 10);
    if (!ok)
        return 1;
    return int(std::clamp<qlonglong>(parsed, 1, 6));
}

void finishLine(MarkdownText &output, QuillLine &line, const Json *attributes)
{
    const auto writeLine = [&] {
        for (const Piece &piece : line)
            piece.outside ? output.text(piece.text) : output.markup(piece.text);
        line.clear();
    };
    const Json *header = member(attributes, "header");
    const Json *list = member(attributes, "list");
    if (header && !header->is_null()) {
        output.markup(QString(headerLevel(*header), u'#') + u' ');
    } else if (list && list->is_string() && list->get<std::string>() == "ordered") {
        output.markup(u"1. ");
    } else if (list && !list->is_null()) {
        output.markup(u"- ");
    } else if (isTrue(attributes, "blockquote")) {
        output.markup(u"> ");
    } else if (isTrue(attributes, "code-block")) {
        output.markup(u"```\n");
        writeLine();
        output.markup(u"\n```\n");
        return;
    }
    writeLine();
    output.markup(u"\n");
}

QString quillToMarkdown(const Json &ops)
{
    MarkdownText output(true);
    QuillLine line;
    for (const Json &op : ops) {
        if (!op.is_object())
            continue;
        const Json *attributes = member(&op, "attributes");
        if (attributes && !attributes->is_object())
            attributes = nullptr;
        const Json *insert = member(&op, "insert");
        if (!insert)
            continue;
        if (insert->is_object()) {
            const Json *sticker = member(insert, "sticker");
            if (sticker && sticker->is_string() && !sticker->get<std::string>().empty()) {
                line.push_back({QStringLiteral("![sticker:"), false});
                line.push_back({JsonText::toQString(sticker->get<std::string>()), true});
                line.push_back({QStringLiteral("](") + stickerPlaceholder() + u')', false});
            }
            const Json *image = member(insert, "image");
            if (const auto url = safeHttpUri(image ? jsonTextForm(*image) : QString()))
                line.push_back({QStringLiteral("![图片](") + markdownAddress(*url) + u')', false});
        } else if (insert->is_string()) {
            const QStringList parts = JsonText::toQString(insert->get<std::string>()).split(u'\n');
            for (qsizetype i = 0; i < parts.size(); ++i) {
                if (!parts.at(i).isEmpty())
                    formatQuillInline(line, parts.at(i), attributes);
                if (i + 1 < parts.size())
                    finishLine(output, line, attributes);
            }
        }
    }
    if (!line.empty())
        finishLine(output, line, nullptr);
    return trimmed(collapseBlankLines(output.take()));
}

// ---- HTML ----

std::optional<QString> attribute(const GumboNode *node, const char *name)
{
    const GumboAttribute *found = gumbo_get_attribute(&node->v.element.attributes, name);
    if (!found)
        return std::nullopt;
    return utf8(found->value);
}

void writeImage(MarkdownWriter &writer, const GumboNode *node)
{
    const auto url = safeHttpUri(attribute(node, "src"));
    if (attribute(node, "class").value_or(QString()).toLower().contains(QStringLiteral("sticker"))) {
        const QString code = stickerKey(attribute(node, "alt"), attribute(node, "src"));
        if (!code.isEmpty() && url) {
            writer.markup(u"![sticker:");
            writer.text(code);
            writer.markup(QStringLiteral("](") + markdownAddress(*url) + u')');
            return;
        }
    }
    if (!url)
        return;
    const auto alt = attribute(node, "alt");
    writer.markup(u"![");
    writer.text(alt ? trimmed(*alt) : QStringLiteral("图片"));
    writer.markup(QStringLiteral("](") + markdownAddress(*url) + QStringLiteral(")\n\n"));
}

MarkdownElement marks(const QString &mark)
{
    return MarkdownElement{.opening = mark, .closing = mark};
}

// The element an HTML element writes; none for one that only passes its content on untrimmed.
std::optional<MarkdownElement> htmlElement(const GumboNode *node)
{
    const GumboTag tag = node->v.element.tag;
    switch (tag) {
    case GUMBO_TAG_P:
    case GUMBO_TAG_DIV:
    case GUMBO_TAG_SECTION:
        return MarkdownElement{.closing = QStringLiteral("\n\n"), .emptyForm = QStringLiteral("\n")};
    case GUMBO_TAG_H1:
    case GUMBO_TAG_H2:
    case GUMBO_TAG_H3:
    case GUMBO_TAG_H4: {
        const QString hashes = QString(int(tag - GUMBO_TAG_H1) + 1, u'#') + u' ';
        return MarkdownElement{
            .opening = hashes, .closing = QStringLiteral("\n\n"), .emptyForm = hashes + QStringLiteral("\n\n")};
    }
    case GUMBO_TAG_STRONG:
    case GUMBO_TAG_B:
        return marks(QStringLiteral("**"));
    case GUMBO_TAG_EM:
    case GUMBO_TAG_I:
        return marks(QStringLiteral("*"));
    case GUMBO_TAG_S:
    case GUMBO_TAG_STRIKE:
    case GUMBO_TAG_DEL:
        return marks(QStringLiteral("~~"));
    case GUMBO_TAG_BLOCKQUOTE:
        return MarkdownElement{.kind = MarkdownElement::Kind::Quote,
                       .opening = QStringLiteral("> "),
                       .closing = QStringLiteral("\n\n"),
                       .emptyForm = QStringLiteral("\n\n")};
    case GUMBO_TAG_PRE:
        return MarkdownElement{.opening = QStringLiteral("\n```\n"), .closing = QStringLiteral("\n```\n\n")};
    case GUMBO_TAG_CODE: {
        const GumboNode *parent = node->parent;
        if (parent && parent->type == GUMBO_NODE_ELEMENT && parent->v.element.tag == GUMBO_TAG_PRE)
            return MarkdownElement{};
        return marks(QStringLiteral("`"));
    }
    case GUMBO_TAG_LI:
        return MarkdownElement{};
    case GUMBO_TAG_A:
        if (const auto url = safeHttpUri(attribute(node, "href")))
            return MarkdownElement{.opening = QStringLiteral("["),
                                   .closing = QStringLiteral("](") + markdownAddress(*url) + u')'};
        return MarkdownElement{};
    default:
        return std::nullopt;
    }
}

MarkdownElement htmlList(bool numbered)
{
    return MarkdownElement{.kind = MarkdownElement::Kind::List,
                   .trims = false,
                   .closing = QStringLiteral("\n\n"),
                   .separator = QStringLiteral("\n"),
                   .bullet = QStringLiteral("- "),
                   .numbered = numbered};
}

QString htmlToMarkdown(const QString &html)
{
    const HtmlFragment fragment(html);
    if (!fragment.isValid())
        return trimmed(html);

    MarkdownWriter writer(true, MarkdownElement{});
    // An element whose children are being written: the next child, its own depth, whether it wrote an
    // element of its own and whether it is a list, whose only children are its items.
    struct Visit
    {
        const GumboNode *node;
        unsigned next;
        int depth;
        bool wrote;
        bool list;
    };
    std::vector<Visit> visits{{fragment.root(), 0, 0, false, false}};
    while (!visits.empty()) {
        Visit &visit = visits.back();
        const GumboVector &children = visit.node->v.element.children;
        if (visit.next == children.length) {
            if (visit.wrote)
                writer.pop();
            visits.pop_back();
            continue;
        }
        const auto *child = static_cast<const GumboNode *>(children.data[visit.next++]);
        const int depth = visit.depth + 1;
        const bool inList = visit.list;
        if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_WHITESPACE || child->type == GUMBO_NODE_CDATA) {
            if (!inList)
                writer.text(utf8(child->v.text.text));
            continue;
        }
        if (child->type != GUMBO_NODE_ELEMENT && child->type != GUMBO_NODE_TEMPLATE)
            continue;

        bool wrote = false;
        if (inList) {
            if (child->type != GUMBO_NODE_ELEMENT || child->v.element.tag != GUMBO_TAG_LI)
                continue;
            writer.push(MarkdownElement{.kind = MarkdownElement::Kind::Item});
            wrote = true;
        } else {
            switch (child->v.element.tag) {
            case GUMBO_TAG_UL:
            case GUMBO_TAG_OL:
                // Its items are looked at however deep the list is; their content is what the depth limits.
                writer.push(htmlList(child->v.element.tag == GUMBO_TAG_OL));
                visits.push_back({child, 0, depth, true, true});
                continue;
            case GUMBO_TAG_IMG:
                writeImage(writer, child);
                continue;
            case GUMBO_TAG_BR:
                writer.markup(u"\n");
                continue;
            default:
                if (std::optional<MarkdownElement> element = htmlElement(child)) {
                    writer.push(std::move(*element));
                    wrote = true;
                }
            }
        }
        if (depth > maxNesting) {
            writer.text(HtmlFragment::textContent(child));
            if (wrote)
                writer.pop();
        } else {
            visits.push_back({child, 0, depth, wrote, false});
        }
    }
    return trimmed(collapseBlankLines(writer.finish()));
}

// ---- Markdown ----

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

// A Markdown body stays as its author wrote it unless one of its links or images points where rich content
// may not: then the top-level blocks that hold one are written anew from their parse, such a link as its
// text and such an image as its alt text. Bare addresses and e-mail names are text here; only written links
// count.
QString withSafeLinks(const QString &markdown)
{
    cmark_node *document = parseMarkdown(markdown.toUtf8(), false, CMARK_OPT_SOURCEPOS);
    std::vector<cmark_node *> refused;
    std::vector<cmark_node *> blocks; // those holding a refused one, in order
    std::vector<cmark_node *> links;
    cmark_node *block = nullptr;
    cmark_iter *iter = cmark_iter_new(document);
    for (cmark_event_type event; (event = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
        cmark_node *node = cmark_iter_get_node(iter);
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

    const std::vector<qsizetype> starts = lineStarts(markdown);
    const auto lineEnd = [&](int line) { // without its line end
        qsizetype end = starts[size_t(line)] - 1;
        while (end > starts[size_t(line) - 1] && (markdown[end - 1] == u'\n' || markdown[end - 1] == u'\r'))
            --end;
        return std::min(end, markdown.size());
    };
    QString out;
    qsizetype kept = 0;
    for (cmark_node *written : blocks) {
        const int first = cmark_node_get_start_line(written);
        // A block ends at column 0 of a line when it ended with the line before; blank lines it took in after
        // its text stay as they were.
        int last = cmark_node_get_end_line(written) - (cmark_node_get_end_column(written) == 0 ? 1 : 0);
        last = std::clamp(last, first, int(starts.size()) - 1);
        while (last > first && trimmedText(QStringView(markdown).sliced(starts[size_t(last) - 1],
                                                                          lineEnd(last) - starts[size_t(last) - 1]))
                                   .isEmpty())
            --last;
        out += QStringView(markdown).sliced(kept, starts[size_t(first) - 1] - kept);
        out += renderedBlock(written);
        kept = lineEnd(last);
    }
    out += QStringView(markdown).sliced(kept);
    cmark_node_free(document);
    return trimmed(out);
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
        return trimmed(collapseBlankLines(out));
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
            if (parentDepth > maxNesting) {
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

} // namespace

std::optional<QUrl> safeHttpUri(const std::optional<QString> &text)
{
    QString address = trimmed(text.value_or(QString()));
    if (address.isEmpty())
        return std::nullopt;
    if (address.startsWith(QStringLiteral("//")))
        address.prepend(QStringLiteral("https:"));
    const QUrl url(address, QUrl::TolerantMode);
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if ((scheme != QStringLiteral("https") && scheme != QStringLiteral("http")) || url.host().isEmpty())
        return std::nullopt;
    return url;
}

QString markdownAddress(const QUrl &url)
{
    // A parenthesis, angle bracket or blank would end the address inside "(…)" and let the rest be read as
    // Markdown of its own.
    QString address = QString::fromLatin1(url.toEncoded());
    address.replace(u'(', QStringLiteral("%28"));
    address.replace(u')', QStringLiteral("%29"));
    address.replace(u'<', QStringLiteral("%3C"));
    address.replace(u'>', QStringLiteral("%3E"));
    address.replace(u' ', QStringLiteral("%20"));
    return address;
}

QString normalizeRichContent(const QString &raw)
{
    const QString text = trimmed(raw);
    if (text.isEmpty())
        return {};
    if (text.startsWith(u'{')) {
        if (const auto decoded = JsonText::parse(text)) {
            const Json *ops = member(&*decoded, "ops");
            if (ops && ops->is_array())
                return quillToMarkdown(*ops);
        }
    }
    static const QRegularExpression tag(QStringLiteral("<[A-Za-z][^>]*>"));
    if (tag.match(text).hasMatch())
        return htmlToMarkdown(text);
    return withSafeLinks(text);
}

QString richContentToPlainText(const QString &raw)
{
    const QString markdown = normalizeRichContent(raw);
    if (markdown.isEmpty())
        return {};
    cmark_node *document = parseMarkdown(markdown.toUtf8(), true);
    PlainTextWriter writer;
    for (cmark_node *node = cmark_node_first_child(document); node; node = cmark_node_next(node))
        writer.block(node);
    cmark_node_free(document);
    return writer.finish();
}
