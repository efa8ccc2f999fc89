#include "features/content/rich_content_normalizer.h"

#include "core/common/html_fragment.h"
#include "core/common/json.h"
#include "core/network/service_config.h"
#include "features/home/rich_text.h"
#include "core/common/value_converters.h"

#include <QRegularExpression>
#include <QStringList>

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

QString formatQuillInline(const QString &text, const Json *attributes)
{
    QString out = text;
    if (isTrue(attributes, "code"))
        out = u'`' + out + u'`';
    if (isTrue(attributes, "bold"))
        out = QStringLiteral("**") + out + QStringLiteral("**");
    if (isTrue(attributes, "italic"))
        out = u'*' + out + u'*';
    if (isTrue(attributes, "strike"))
        out = QStringLiteral("~~") + out + QStringLiteral("~~");
    if (const Json *link = member(attributes, "link")) {
        if (const auto url = safeHttpUri(jsonTextForm(*link)))
            out = u'[' + out + QStringLiteral("](") + markdownAddress(*url) + u')';
    }
    return out;
}

int headerLevel(const Json &value)
{
    bool ok = false;
    const qlonglong parsed = jsonTextForm(value).toLongLong(&ok, 10);
    if (!ok)
        return 1;
    return int(std::clamp<qlonglong>(parsed, 1, 6));
}

void finishLine(QString &output, QString &line, const Json *attributes)
{
    const QString text = std::exchange(line, QString());
    const Json *header = member(attributes, "header");
    const Json *list = member(attributes, "list");
    if (header && !header->is_null()) {
        output += QString(headerLevel(*header), u'#') + u' ' + text + u'\n';
    } else if (list && list->is_string() && list->get<std::string>() == "ordered") {
        output += QStringLiteral("1. ") + text + u'\n';
    } else if (list && !list->is_null()) {
        output += QStringLiteral("- ") + text + u'\n';
    } else if (isTrue(attributes, "blockquote")) {
        output += QStringLiteral("> ") + text + u'\n';
    } else if (isTrue(attributes, "code-block")) {
        output += QStringLiteral("```\n") + text + QStringLiteral("\n```\n");
    } else {
        output += text + u'\n';
    }
}

QString quillToMarkdown(const Json &ops)
{
    QString output;
    QString line;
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
                line += QStringLiteral("![sticker:") + JsonText::toQString(sticker->get<std::string>())
                    + QStringLiteral("](") + stickerPlaceholder() + u')';
            }
            const Json *image = member(insert, "image");
            if (const auto url = safeHttpUri(image ? jsonTextForm(*image) : QString()))
                line += QStringLiteral("![图片](") + markdownAddress(*url) + u')';
        } else if (insert->is_string()) {
            const QStringList parts = JsonText::toQString(insert->get<std::string>()).split(u'\n');
            for (qsizetype i = 0; i < parts.size(); ++i) {
                if (!parts.at(i).isEmpty())
                    line += formatQuillInline(parts.at(i), attributes);
                if (i + 1 < parts.size())
                    finishLine(output, line, attributes);
            }
        }
    }
    if (!line.isEmpty())
        finishLine(output, line, nullptr);
    return trimmed(collapseBlankLines(output));
}

// ---- HTML ----

QString utf8(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

std::optional<QString> attribute(const GumboNode *node, const char *name)
{
    const GumboAttribute *found = gumbo_get_attribute(&node->v.element.attributes, name);
    if (!found)
        return std::nullopt;
    return utf8(found->value);
}

QString renderNode(const GumboNode *node, int depth);

QString renderChildren(const GumboNode *node, int depth)
{
    if (depth > maxNesting)
        return HtmlFragment::textContent(node);
    QString out;
    const GumboVector &children = node->v.element.children;
    for (unsigned i = 0; i < children.length; ++i)
        out += renderNode(static_cast<const GumboNode *>(children.data[i]), depth + 1);
    return out;
}

QString renderList(const GumboNode *node, bool numbered, int depth)
{
    QStringList items;
    const GumboVector &children = node->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
        const auto *child = static_cast<const GumboNode *>(children.data[i]);
        if (child->type != GUMBO_NODE_ELEMENT || child->v.element.tag != GUMBO_TAG_LI)
            continue;
        const QString text = trimmed(renderChildren(child, depth + 1));
        if (text.isEmpty())
            continue;
        items.append((numbered ? QString::number(items.size() + 1) + QStringLiteral(". ") : QStringLiteral("- "))
                     + text);
    }
    if (items.isEmpty())
        return {};
    return items.join(u'\n') + QStringLiteral("\n\n");
}

QString renderImage(const GumboNode *node)
{
    const auto url = safeHttpUri(attribute(node, "src"));
    if (attribute(node, "class").value_or(QString()).toLower().contains(QStringLiteral("sticker"))) {
        const QString code = stickerKey(attribute(node, "alt"), attribute(node, "src"));
        if (!code.isEmpty() && url)
            return QStringLiteral("![sticker:") + code + QStringLiteral("](") + markdownAddress(*url) + u')';
    }
    if (!url)
        return {};
    const auto alt = attribute(node, "alt");
    const QString altText = alt ? trimmed(*alt) : QStringLiteral("图片");
    return QStringLiteral("![") + altText + QStringLiteral("](") + markdownAddress(*url) + QStringLiteral(")\n\n");
}

QString wrapped(const QString &mark, const QString &inner)
{
    return inner.isEmpty() ? QString() : mark + inner + mark;
}

QString renderNode(const GumboNode *node, int depth)
{
    switch (node->type) {
    case GUMBO_NODE_TEXT:
    case GUMBO_NODE_WHITESPACE:
    case GUMBO_NODE_CDATA:
        return utf8(node->v.text.text);
    case GUMBO_NODE_ELEMENT:
    case GUMBO_NODE_TEMPLATE:
        break;
    default:
        return {};
    }
    const GumboTag tag = node->v.element.tag;
    switch (tag) {
    case GUMBO_TAG_UL:
        return renderList(node, false, depth);
    case GUMBO_TAG_OL:
        return renderList(node, true, depth);
    case GUMBO_TAG_IMG:
        return renderImage(node);
    case GUMBO_TAG_BR:
        return QStringLiteral("\n");
    default:
        break;
    }
    const QString inner = trimmed(renderChildren(node, depth));
    switch (tag) {
    case GUMBO_TAG_P:
    case GUMBO_TAG_DIV:
    case GUMBO_TAG_SECTION:
        return inner.isEmpty() ? QStringLiteral("\n") : inner + QStringLiteral("\n\n");
    case GUMBO_TAG_H1:
    case GUMBO_TAG_H2:
    case GUMBO_TAG_H3:
    case GUMBO_TAG_H4:
        return QString(int(tag - GUMBO_TAG_H1) + 1, u'#') + u' ' + inner + QStringLiteral("\n\n");
    case GUMBO_TAG_STRONG:
    case GUMBO_TAG_B:
        return wrapped(QStringLiteral("**"), inner);
    case GUMBO_TAG_EM:
    case GUMBO_TAG_I:
        return wrapped(QStringLiteral("*"), inner);
    case GUMBO_TAG_S:
    case GUMBO_TAG_STRIKE:
    case GUMBO_TAG_DEL:
        return wrapped(QStringLiteral("~~"), inner);
    case GUMBO_TAG_BLOCKQUOTE: {
        QStringList lines;
        for (const QString &line : inner.split(u'\n')) {
            const QString kept = trimmed(line);
            if (!kept.isEmpty())
                lines.append(QStringLiteral("> ") + kept);
        }
        return lines.join(u'\n') + QStringLiteral("\n\n");
    }
    case GUMBO_TAG_PRE:
        return inner.isEmpty() ? QString()
                               : QStringLiteral("\n```\n") + inner + QStringLiteral("\n```\n\n");
    case GUMBO_TAG_CODE: {
        const GumboNode *parent = node->parent;
        if (parent && parent->type == GUMBO_NODE_ELEMENT && parent->v.element.tag == GUMBO_TAG_PRE)
            return inner;
        return wrapped(QStringLiteral("`"), inner);
    }
    case GUMBO_TAG_LI:
        return inner;
    case GUMBO_TAG_A: {
        const auto url = safeHttpUri(attribute(node, "href"));
        if (url && !inner.isEmpty())
            return u'[' + inner + QStringLiteral("](") + markdownAddress(*url) + u')';
        return inner;
    }
    default:
        return renderChildren(node, depth);
    }
}

QString htmlToMarkdown(const QString &html)
{
    const HtmlFragment fragment(html);
    if (!fragment.isValid())
        return trimmed(html);
    return trimmed(collapseBlankLines(renderChildren(fragment.root(), 0)));
}

// ---- plain text ----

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

QString plainTextInline(cmark_node *node, int depth);

QString plainTextChildren(cmark_node *node, int depth)
{
    if (depth > maxNesting)
        return flatText(node);
    QString out;
    for (cmark_node *child = cmark_node_first_child(node); child; child = cmark_node_next(child))
        out += plainTextInline(child, depth + 1);
    return out;
}

QString plainTextInline(cmark_node *node, int depth)
{
    switch (cmark_node_get_type(node)) {
    case CMARK_NODE_TEXT:
    case CMARK_NODE_CODE:
    case CMARK_NODE_CODE_BLOCK:
    case CMARK_NODE_HTML_INLINE:
    case CMARK_NODE_HTML_BLOCK:
        // Raw HTML stays the text it was written as.
        return literal(node);
    case CMARK_NODE_SOFTBREAK:
    case CMARK_NODE_LINEBREAK:
        return QStringLiteral("\n");
    case CMARK_NODE_IMAGE: {
        const QString alt = trimmed(plainTextChildren(node, depth));
        if (alt.startsWith(QStringLiteral("sticker:")))
            return u'[' + alt.mid(8) + u']';
        return alt.isEmpty() ? QStringLiteral("[图片]") : u'[' + alt + u']';
    }
    default:
        return plainTextChildren(node, depth);
    }
}

QString plainTextList(cmark_node *node, int depth)
{
    const bool numbered = cmark_node_get_list_type(node) == CMARK_ORDERED_LIST;
    QStringList items;
    for (cmark_node *item = cmark_node_first_child(node); item; item = cmark_node_next(item)) {
        if (cmark_node_get_type(item) != CMARK_NODE_ITEM)
            continue;
        const QString text = trimmed(plainTextChildren(item, depth + 1));
        if (text.isEmpty())
            continue;
        items.append((numbered ? QString::number(items.size() + 1) + QStringLiteral(". ") : QStringLiteral("• "))
                     + text);
    }
    return items.join(u'\n');
}

QString plainTextBlock(cmark_node *node)
{
    switch (cmark_node_get_type(node)) {
    case CMARK_NODE_TEXT:
        return trimmed(literal(node));
    case CMARK_NODE_LIST:
        return plainTextList(node, 0);
    case CMARK_NODE_THEMATIC_BREAK:
        return QStringLiteral("——");
    case CMARK_NODE_CODE_BLOCK:
    case CMARK_NODE_HTML_BLOCK:
        return trimmed(literal(node));
    default:
        return trimmed(plainTextChildren(node, 0));
    }
}

cmark_node *parseMarkdown(const QByteArray &markdown)
{
    cmark_gfm_core_extensions_ensure_registered();
    cmark_parser *parser = cmark_parser_new(CMARK_OPT_DEFAULT);
    for (const char *name : {"table", "strikethrough", "autolink", "tasklist"}) {
        if (cmark_syntax_extension *extension = cmark_find_syntax_extension(name))
            cmark_parser_attach_syntax_extension(parser, extension);
    }
    cmark_parser_feed(parser, markdown.constData(), size_t(markdown.size()));
    cmark_node *document = cmark_parser_finish(parser);
    cmark_parser_free(parser);
    return document;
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
    return QString::fromLatin1(url.toEncoded());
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
    return text;
}

QString richContentToPlainText(const QString &raw)
{
    const QString markdown = normalizeRichContent(raw);
    if (markdown.isEmpty())
        return {};
    cmark_node *document = parseMarkdown(markdown.toUtf8());
    QStringList blocks;
    for (cmark_node *node = cmark_node_first_child(document); node; node = cmark_node_next(node)) {
        const QString block = plainTextBlock(node);
        if (!block.isEmpty())
            blocks.append(block);
    }
    cmark_node_free(document);
    return trimmed(collapseBlankLines(blocks.join(QStringLiteral("\n\n"))));
}
