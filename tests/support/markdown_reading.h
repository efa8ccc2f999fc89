#pragma once

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

// Header only, so that the fuzz targets read Markdown as the tests do. It is not the client's own reader: what an
// export holds is checked as another CommonMark viewer would read the file.
namespace KelvuTest {

// The document a Markdown reader makes of the text, with the extensions the client also reads. The caller
// frees it with cmark_node_free.
inline cmark_node *parseMarkdown(const QString &markdown)
{
    cmark_gfm_core_extensions_ensure_registered();
    cmark_parser *parser = cmark_parser_new(CMARK_OPT_DEFAULT);
    for (const char *name : {"table", "strikethrough", "tasklist"})
        cmark_parser_attach_syntax_extension(parser, cmark_find_syntax_extension(name));
    const QByteArray utf8 = markdown.toUtf8();
    cmark_parser_feed(parser, utf8.constData(), size_t(utf8.size()));
    cmark_node *document = cmark_parser_finish(parser);
    cmark_parser_free(parser);
    return document;
}

// What a Markdown reader makes of a text: its links, images and raw HTML in order ("link <address>",
// "image <address>", "html <markup>"), and the text it shows, line breaks as "\n".
struct MarkdownReading
{
    QStringList nodes;
    QString shown;
};

inline MarkdownReading readMarkdown(const QString &markdown)
{
    cmark_node *document = parseMarkdown(markdown);
    MarkdownReading reading;
    cmark_iter *iter = cmark_iter_new(document);
    for (cmark_event_type event; (event = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
        if (event != CMARK_EVENT_ENTER)
            continue;
        cmark_node *node = cmark_iter_get_node(iter);
        switch (cmark_node_get_type(node)) {
        case CMARK_NODE_LINK:
            reading.nodes.append("link " + QString::fromUtf8(cmark_node_get_url(node)));
            break;
        case CMARK_NODE_IMAGE:
            reading.nodes.append("image " + QString::fromUtf8(cmark_node_get_url(node)));
            break;
        case CMARK_NODE_HTML_INLINE:
        case CMARK_NODE_HTML_BLOCK:
            reading.nodes.append("html " + QString::fromUtf8(cmark_node_get_literal(node)).trimmed());
            break;
        case CMARK_NODE_TEXT:
        case CMARK_NODE_CODE:
        case CMARK_NODE_CODE_BLOCK:
            reading.shown += QString::fromUtf8(cmark_node_get_literal(node));
            break;
        case CMARK_NODE_SOFTBREAK:
        case CMARK_NODE_LINEBREAK:
        case CMARK_NODE_PARAGRAPH:
        case CMARK_NODE_HEADING:
            reading.shown += u'\n';
            break;
        default:
            break;
        }
    }
    cmark_iter_free(iter);
    cmark_node_free(document);
    return reading;
}

} // namespace KelvuTest
