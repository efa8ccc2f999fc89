#pragma once

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <QByteArray>
#include <QString>

// Header only, so that the fuzz targets read Markdown as the tests do; both link the parser's extensions.
namespace KelvuTest {

// The document a Markdown reader makes of the text, with the extensions the client reads with. The caller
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

} // namespace KelvuTest
