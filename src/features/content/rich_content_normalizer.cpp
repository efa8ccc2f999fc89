/*
 * Brings a body in any of its accepted forms to one Markdown form. normalizeRichContent() tells
 * the forms apart and hands a Quill delta to quillToMarkdown(), text with a tag to
 * htmlToMarkdown() and the rest to markdownWithSafeLinks(). Both converters keep two streams
 * apart: syntax written here goes through markup(), text from the body through text(). Link and
 * image addresses they take from the body pass safeHttpUri() first and are then spelled by
 * markdownAddress(). No state is kept between calls.
 */
#include "features/content/rich_content_normalizer.h"

#include "core/common/html_fragment.h"
#include "core/common/json.h"
#include "core/common/value_converters.h"
#include "core/network/service_config.h"
#include "features/content/markdown_document.h"
#include "features/content/markdown_writer.h"
#include "features/home/rich_text/rich_text.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace {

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
    // A string gives its bare text without quotes, other values their JSON form, so a header given
    // as 2 or as "2" reads the same.
    if (value.is_string())
        return JsonText::toQString(value.get<std::string>());
    return JsonText::dump(value);
}

const Json *member(const Json *object, const char *key)
{
    // Accepts a null or non-object parent, so callers can look up keys without checking first. The
    // result points into the parent and lives no longer than it. A key whose value is JSON null
    // still gives a pointer, which is why finishLine() tests is_null() itself.
    if (!object || !object->is_object())
        return nullptr;
    const auto it = object->find(key);
    return it == object->end() ? nullptr : &*it;
}

bool isTrue(const Json *attributes, const char *key)
{
    const Json *value = member(attributes, key);
    // Only the JSON boolean true switches a mark on; 1 or "true" does not.
    return value && value->is_boolean() && value->get<bool>();
}

QString stickerPlaceholder()
{
    // A delta names a sticker by its code alone, but a Markdown image needs an address. This one
    // fills the place; the code itself travels in the alt text.
    return QStringLiteral("https://") + ServiceConfig::current().staticResourceHost
        + QStringLiteral("/image/sticker/x.png");
}

// A line's block format comes from the operation that ends it, so its pieces wait for that.
struct Piece
{
    QString text;
    // True for text from the body, which finishLine() passes to text(); false for syntax, which it
    // passes to markup(). Mixing them up would let body text act as Markdown.
    bool outside;
};
using QuillLine = std::vector<Piece>;

// Appends one run of text to the open line as three pieces: opening marks, the text, closing
// marks. For bold text with a link, "**" is wrapped first and the link around it, so the pieces
// are "[**", the text and "**](address)".
void formatQuillInline(QuillLine &line, const QString &text, const Json *attributes)
{
    // The first mark is innermost.
    QString before;
    QString after;
    const auto wrap = [&](const QString &open, const QString &close) {
        before.prepend(open);
        after.append(close);
    };
    // Code has to be innermost, because asterisks or tildes inside backticks would show as plain
    // characters.
    if (isTrue(attributes, "code"))
        wrap(QStringLiteral("`"), QStringLiteral("`"));
    if (isTrue(attributes, "bold"))
        wrap(QStringLiteral("**"), QStringLiteral("**"));
    if (isTrue(attributes, "italic"))
        wrap(QStringLiteral("*"), QStringLiteral("*"));
    if (isTrue(attributes, "strike"))
        wrap(QStringLiteral("~~"), QStringLiteral("~~"));
    if (const Json *link = member(attributes, "link")) {
        // When the filter refuses the address no brackets are written, and the text stays with its
        // other marks.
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
    // A level that cannot be read as a whole number counts as 1; others are brought into 1 to 6,
    // so 0 becomes 1 and 9 becomes 6.
    if (!ok)
        return 1;
    return int(std::clamp<qlonglong>(parsed, 1, 6));
}

// Writes the collected pieces behind the prefix of their block and empties the line for the next
// one. When several formats are set, only the first in the order header, list, quote, code
// applies. A null header or list counts as not set.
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
        // Every numbered item is written as "1. "; Markdown takes the start from the first item of
        // a list and counts on by itself.
        output.markup(u"1. ");
    } else if (list && !list->is_null()) {
        output.markup(u"- ");
    } else if (isTrue(attributes, "blockquote")) {
        output.markup(u"> ");
    } else if (isTrue(attributes, "code-block")) {
        // The line gets a fence pair of its own. The closing fence already ends in a line feed,
        // hence the early return.
        output.markup(u"```\n");
        writeLine();
        output.markup(u"\n```\n");
        return;
    }
    writeLine();
    output.markup(u"\n");
}

// Collects pieces until a line feed arrives, then lets the attributes of the operation holding
// that line feed format the whole line. For "Title" followed by "\n" with header 2, the first
// operation only adds pieces; the second splits into two empty parts and ends the line once,
// giving "## Title".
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
            // A missing image becomes an empty address, which the filter refuses, so one test
            // covers both cases.
            if (const auto url = safeHttpUri(image ? jsonTextForm(*image) : QString()))
                line.push_back({QStringLiteral("![图片](") + markdownAddress(*url) + u')', false});
        } else if (insert->is_string()) {
            const QStringList parts = JsonText::toQString(insert->get<std::string>()).split(u'\n');
            for (qsizetype i = 0; i < parts.size(); ++i) {
                // Empty parts are skipped, or a bold line feed would leave a bare "****" in the
                // text.
                if (!parts.at(i).isEmpty())
                    formatQuillInline(line, parts.at(i), attributes);
                // Splitting at n line feeds gives n + 1 parts, and only a part followed by a line
                // feed ends its line. The last one stays open for the next operation.
                if (i + 1 < parts.size())
                    finishLine(output, line, attributes);
            }
        }
    }
    // Text after the last line feed has no operation to format it and is written as a plain line.
    if (!line.empty())
        finishLine(output, line, nullptr);
    return trimmed(collapseBlankLines(output.take()));
}

// ---- HTML ----

std::optional<QString> attribute(const GumboNode *node, const char *name)
{
    // Keeps a missing attribute apart from an empty one. writeImage() depends on it: a missing alt
    // becomes "图片", an empty alt stays empty.
    const GumboAttribute *found = gumbo_get_attribute(&node->v.element.attributes, name);
    if (!found)
        return std::nullopt;
    return utf8(found->value);
}

// Writes an image as a sticker when its class contains "sticker" in any letter case and both a
// code and an accepted address are found; otherwise it is treated as an ordinary picture. A
// sticker is written inline, whereas a picture ends in a blank line and so closes its paragraph.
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
    // A picture with a refused address leaves nothing behind, not even its alt text.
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
        // The heading tags follow one another in Gumbo's enumeration, so the distance from h1 plus
        // one is the level: h3 gives "### ". Levels 5 and 6 have no case here and pass on their
        // content without a heading mark.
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
        // Inside pre the fence already marks the text as code, and backticks within a fence would
        // show literally.
        if (parent && parent->type == GUMBO_NODE_ELEMENT && parent->v.element.tag == GUMBO_TAG_PRE)
            return MarkdownElement{};
        return marks(QStringLiteral("`"));
    }
    case GUMBO_TAG_LI:
        // Reached only for an item outside a list, since htmlToMarkdown() handles the items of ul
        // and ol itself.
        return MarkdownElement{};
    case GUMBO_TAG_A:
        if (const auto url = safeHttpUri(attribute(node, "href")))
            return MarkdownElement{.opening = QStringLiteral("["),
                                   .closing = QStringLiteral("](") + markdownAddress(*url) + u')'};
        // Without an accepted address the link's content remains, but no link is written.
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

// Walks the parsed tree with its own stack instead of recursion, so deep nesting uses heap memory
// and not the call stack. Every push() on the writer needs exactly one pop(): when the element's
// children are used up, or at once when its content is written as flat text.
QString htmlToMarkdown(const QString &html)
{
    // The nodes held in the visits point into this fragment, so it has to outlive the walk.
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
    // The root opened nothing on the writer, so its entry is marked as not written and ends
    // without a pop().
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
        // Copied out before anything is added to the stack: push_back() may move the entries and
        // leave the reference above dangling.
        const int depth = visit.depth + 1;
        const bool inList = visit.list;
        if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_WHITESPACE || child->type == GUMBO_NODE_CDATA) {
            // Text directly inside a list, usually the white space between its items, is not part
            // of any item and is dropped.
            if (!inList)
                writer.text(utf8(child->v.text.text));
            continue;
        }
        if (child->type != GUMBO_NODE_ELEMENT && child->type != GUMBO_NODE_TEMPLATE)
            continue;

        bool wrote = false;
        if (inList) {
            // Anything but an li directly under a list is skipped together with its content.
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
        // Past the limit the element's whole text is written in one go and its children are not
        // visited. It gets no entry on the stack, so its pop() has to happen here.
        if (depth > markdownMaxNesting) {
            writer.text(HtmlFragment::textContent(child));
            if (wrote)
                writer.pop();
        } else {
            visits.push_back({child, 0, depth, wrote, false});
        }
    }
    return trimmed(collapseBlankLines(writer.finish()));
}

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
    // For example, "a(1).png" is written as "a%281%29.png".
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
    // The delta is tried before the tag test, because its text may itself contain something like
    // "<b>". If parsing fails or there is no "ops" array, the body goes on to the tests below, so
    // plain text may begin with a brace.
    if (text.startsWith(u'{')) {
        if (const auto decoded = JsonText::parse(text)) {
            const Json *ops = member(&*decoded, "ops");
            if (ops && ops->is_array())
                return quillToMarkdown(*ops);
        }
    }
    // Needs a letter right after the bracket, so "1 < 2" does not count as HTML. Being static, the
    // pattern is built once.
    static const QRegularExpression tag(QStringLiteral("<[A-Za-z][^>]*>"));
    if (tag.match(text).hasMatch())
        return htmlToMarkdown(text);
    return markdownWithSafeLinks(text);
}

QString richContentToPlainText(const QString &raw)
{
    // Normalises first, so the caller may pass any of the body forms.
    const QString markdown = normalizeRichContent(raw);
    if (markdown.isEmpty())
        return {};
    return markdownPlainText(markdown);
}
