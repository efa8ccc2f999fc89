/*
 * Checks how article bodies in Quill JSON, HTML or Markdown are turned into one Markdown form, and
 * from there into blocks and plain text. Most slots are table driven: Qt Test runs the slot ending
 * in _data first, then calls its partner once per row, which fetches the row's columns and
 * compares exact output. The later tables turn from formatting to limits: deep nesting, text that
 * would form a link by accident, and time that must grow with the body's length. Slots share no
 * state, so they can run alone; some read sample files from the test data directory.
 */
#include "core/network/service_config.h"
#include "features/content/rich_content_blocks.h"
#include "features/content/rich_content_normalizer.h"
#include "support/cpu_time.h"
#include "support/test_main.h"

#include <QFile>

#include <functional>

using namespace Qt::Literals::StringLiterals;
using KelvuTest::bestMs;

namespace {

// Quill fixtures are written with ' for ".
QString quill(const char *text)
{
    // Every apostrophe is replaced, so a fixture cannot hold a literal one. The \\n in the
    // fixtures reaches the JSON as a backslash and an n, which the JSON parser then turns into a
    // line feed.
    return QString::fromUtf8(QByteArray(text).replace('\'', '"'));
}

// The address expected for a sticker that brings only its code, as in Quill bodies. It is built
// from the current configuration, so the expected text follows the configured host.
QString placeholder()
{
    return QStringLiteral("https://") + ServiceConfig::current().staticResourceHost
        + QStringLiteral("/image/sticker/x.png");
}

// A file that cannot be opened gives a marker text with its name instead of an empty string, so
// the failed comparison shows which file was not found.
QString readData(const QString &name)
{
    // CONTENT_TEST_DATA has to be defined as a string literal, because it is joined to the "/" at
    // compile time.
    QFile file(QStringLiteral(CONTENT_TEST_DATA "/") + name);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<missing %1>").arg(name);
}

} // namespace

using BodyShape = std::function<QString(int bytes)>;
// Makes the function type known to Qt's meta-type system, so that slowShapesConvertInLinearTime
// can carry a shape as a test column. The macro must stand at global scope, outside the unnamed
// namespace.
Q_DECLARE_METATYPE(BodyShape)

class TestRichContentNormalizer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void quillDelta_data()
    {
        // Column names and types must match the QFETCH lines of the partner slot, which looks the
        // values up by variable name.
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("markdown");

        // Quill puts a line's format on the operation that inserts its line feed, so the text has
        // to be held back until that operation arrives. The line feed ending the body leaves no
        // trace in the result.
        QTest::newRow("header from the line feed's operation")
            << quill("{'ops':[{'insert':'Title'},{'insert':'\\n','attributes':{'header':2}},{'insert':'Body\\n'}]}")
            << "## Title\nBody";
        // Markdown has heading levels 1 to 6, so a level outside that range moves to the nearer
        // end: 9 gives six marks, and 0 in the next row gives one.
        QTest::newRow("header 9 clamps to 6")
            << quill("{'ops':[{'insert':'A'},{'insert':'\\n','attributes':{'header':9}}]}") << "###### A";
        QTest::newRow("header 0 clamps to 1")
            << quill("{'ops':[{'insert':'A'},{'insert':'\\n','attributes':{'header':0}}]}") << "# A";
        // An unreadable level still makes a heading, at level 1, while digits inside a string are
        // read as a number: '3' gives three marks in the next row.
        QTest::newRow("header not a number")
            << quill("{'ops':[{'insert':'A'},{'insert':'\\n','attributes':{'header':'big'}}]}") << "# A";
        QTest::newRow("header as text number")
            << quill("{'ops':[{'insert':'A'},{'insert':'\\n','attributes':{'header':'3'}}]}") << "### A";
        // A null attribute counts as absent, so the list attribute on the same operation decides
        // the line's form.
        QTest::newRow("null header is no header")
            << quill("{'ops':[{'insert':'A'},{'insert':'\\n','attributes':{'header':null,'list':'bullet'}}]}")
            << "- A";
        // Markdown renderers count up from the first number of a list, so repeating 1 still
        // displays as 1, 2. The HTML route writes running numbers instead, as its ordered list row
        // shows.
        QTest::newRow("ordered items all numbered 1")
            << quill("{'ops':[{'insert':'one'},{'insert':'\\n','attributes':{'list':'ordered'}},"
                     "{'insert':'two'},{'insert':'\\n','attributes':{'list':'ordered'}}]}")
            << "1. one\n1. two";
        QTest::newRow("check list is a bullet")
            << quill("{'ops':[{'insert':'todo'},{'insert':'\\n','attributes':{'list':'unchecked'}}]}") << "- todo";
        QTest::newRow("blockquote")
            << quill("{'ops':[{'insert':'said'},{'insert':'\\n','attributes':{'blockquote':true}}]}") << "> said";
        // Only the JSON value true switches the format on; the string 'true' leaves the line
        // plain. Bold follows the same rule further down.
        QTest::newRow("blockquote as text is plain")
            << quill("{'ops':[{'insert':'said'},{'insert':'\\n','attributes':{'blockquote':'true'}}]}") << "said";
        // The format belongs to a single line, so neighbouring code lines are not merged: two
        // lines give two complete fences.
        QTest::newRow("code lines fenced one by one")
            << quill("{'ops':[{'insert':'a'},{'insert':'\\n','attributes':{'code-block':true}},"
                     "{'insert':'b'},{'insert':'\\n','attributes':{'code-block':true}}]}")
            << "```\na\n```\n```\nb\n```";
        // The attribute holds a language name here, not the value true, so the line gets no fence.
        QTest::newRow("code block with a language is a plain line")
            << quill("{'ops':[{'insert':'x = 1'},{'insert':'\\n','attributes':{'code-block':'python'}}]}")
            << "x = 1";
        // Code must be innermost because Markdown shows everything between backticks literally;
        // the other way round, the asterisks would appear as text.
        QTest::newRow("inline marks nest code innermost")
            << quill("{'ops':[{'insert':'t','attributes':{'code':true,'bold':true}},{'insert':'\\n'}]}")
            << "**`t`**";
        // The link goes outside the emphasis marks. There is no line feed in this body, so the
        // last line must also be written out when the operations end.
        QTest::newRow("bold italic link")
            << quill("{'ops':[{'insert':'t','attributes':{'bold':true,'italic':true,'link':'https://a.example/x'}}]}")
            << "[***t***](https://a.example/x)";
        QTest::newRow("strike; underline and colour dropped")
            << quill("{'ops':[{'insert':'t','attributes':{'strike':true,'underline':true,'color':'#f00'}}]}")
            << "~~t~~";
        QTest::newRow("bold as text does not count")
            << quill("{'ops':[{'insert':'t','attributes':{'bold':'true'}}]}") << "t";
        // A refused address removes only the link; the reader still gets its text.
        QTest::newRow("script link keeps its text")
            << quill("{'ops':[{'insert':'t','attributes':{'link':'javascript:alert(1)'}}]}") << "t";
        // A mention gives no text at all. The space after Hi survives because the sticker follows
        // it on the same line, so it is not at the end of the body.
        QTest::newRow("mention disappears, sticker placeholder")
            << quill("{'ops':[{'insert':'Hi '},{'insert':{'mention':{'id':'7','name':'ann'}}},"
                     "{'insert':{'sticker':'ac-12'}},{'insert':'\\n'}]}")
            << "Hi ![sticker:ac-12](" + placeholder() + ")";
        // The first address has no host to load from and is dropped. The second lacks only its
        // scheme and gets https. An embed has no alt text, so the default 图片 is used.
        QTest::newRow("image embeds: relative dropped, protocol-relative kept")
            << quill("{'ops':[{'insert':{'image':'/up/a.png'}},{'insert':{'image':'//cdn.example/b.png'}}]}")
            << "![图片](https://cdn.example/b.png)";
        QTest::newRow("embed with sticker and image gives both")
            << quill("{'ops':[{'insert':{'sticker':'p-1','image':'https://cdn.example/c.png'}}]}")
            << "![sticker:p-1](" + placeholder() + ")![图片](https://cdn.example/c.png)";
        QTest::newRow("non-string image and empty sticker ignored")
            << quill("{'ops':[{'insert':{'sticker':'','image':5}},{'insert':'ok'}]}") << "ok";
        // An operation without a usable insert is skipped alone, and the ones after it still
        // count. Attributes that are not an object cost the formatting but not the text, hence the
        // final ok.
        QTest::newRow("odd operations skipped")
            << quill("{'ops':[1,'x',{'insert':7},{'attributes':{'bold':true}},{'insert':'ok','attributes':3}]}")
            << "ok";
        // Five line feeds come down to two, which leaves one blank line. A Markdown body keeps its
        // blank lines, as passThrough checks.
        QTest::newRow("blank lines collapse")
            << quill("{'ops':[{'insert':'a\\n\\n\\n\\n\\nb'}]}") << "a\n\nb";
        // An empty list of operations is still a Quill body, so the result is empty rather than
        // the JSON text. In passThrough, an ops member that is a string leaves the body as it is.
        QTest::newRow("no ops gives empty") << quill("{'ops':[]}") << "";
    }
    void quillDelta()
    {
        QFETCH(QString, raw);
        QFETCH(QString, markdown);
        QCOMPARE(normalizeRichContent(raw), markdown);
    }

    void html_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("markdown");

        // Paragraphs that are empty or hold only white space must be left out before the blocks
        // are joined, or the gap between one and two would grow.
        QTest::newRow("paragraphs; empty ones add no blank line") << "<p>one</p><p></p><p> </p><p>two</p>"
                                                                  << "one\n\ntwo";
        // Levels 1 to 4 become Markdown headings. An h5 loses its heading marks but still stands
        // as a block of its own.
        QTest::newRow("headings; h5 is inline text")
            << "<h1>A</h1><h4>D</h4><h5>E</h5>" << "# A\n\n#### D\n\nE";
        // Unlike an empty paragraph, an empty heading is written, with the space after its marks.
        QTest::newRow("empty heading still written") << "<h2></h2><p>x</p>" << "## \n\nx";
        // An empty strong element must give nothing, since its opening and closing marks would
        // otherwise stand together as four asterisks in the text.
        QTest::newRow("inline marks; empty ones vanish")
            << "<p><b>b</b><strong></strong> <em>i</em> <del>d</del> <s>s</s></p>" << "**b** *i* ~~d~~ ~~s~~";
        // Numbers count the items written, not the items in the source: the blank second item is
        // skipped and the third one gets 2.
        QTest::newRow("ordered list skips an empty item")
            << "<ol><li>one</li><li> </li><li>three</li></ol>" << "1. one\n2. three";
        // Text of a nested list follows its parent item without a line break or indent, so the
        // inner item ends up on the same line.
        QTest::newRow("bullet list, nested list joins its item")
            << "<ul><li>a<ul><li>b</li></ul></li><li>c</li></ul>" << "- a- b\n- c";
        QTest::newRow("list without items") << "<ul><li></li></ul><p>x</p>" << "x";
        QTest::newRow("blockquote lines") << "<blockquote><p>one</p><p>  two </p></blockquote>"
                                          << "> one\n> two";
        QTest::newRow("pre code keeps its lines")
            << "<pre><code>int a;\nint b;</code></pre>" << "```\nint a;\nint b;\n```";
        QTest::newRow("inline code") << "<p>use <code>ls</code></p>" << "use `ls`";
        // An accepted address is written in normalised form: scheme and host in lower case and the
        // space as %20, while the path keeps its case.
        QTest::newRow("link; script link gives text")
            << "<p><a href=\"HTTPS://Example.COM/a b\">x</a> <a href=\"javascript:alert(1)\">y</a></p>"
            << "[x](https://example.com/a%20b) y";
        QTest::newRow("link without text") << "<p><a href=\"https://a.example\"></a>z</p>" << "z";
        // A missing alt attribute gets the default text, but an empty one is respected and stays
        // empty. An alt text with content is trimmed.
        QTest::newRow("image with and without alt")
            << "<img src=\"https://a.example/1.png\" alt=\" cat \"><img src=\"https://a.example/2.png\">"
               "<img src=\"https://a.example/3.png\" alt=\"\">"
            << "![cat](https://a.example/1.png)\n\n![图片](https://a.example/2.png)\n\n![](https://a.example/3.png)";
        QTest::newRow("image with a refused address") << "<p>a</p><img src=\"data:image/png;base64,AA\">" << "a";
        // The class is matched without regard to case and among several class names. The brackets
        // around the alt text mark it as a sticker code and are taken off.
        QTest::newRow("sticker with bracketed alt")
            << "<p>hi<img class=\"Emoji STICKER\" alt=\"[ac-3]\" src=\"https://cdn.example/s/ac/3.png\"></p>"
            << "hi![sticker:ac-3](https://cdn.example/s/ac/3.png)";
        // An alt text without brackets is not taken as a code, so the code is built from the last
        // folder and the file name without its ending: 3/12.png gives 3-12.
        QTest::newRow("sticker code from the path")
            << "<img class=\"sticker\" alt=\"smile\" src=\"https://cdn.example/s/3/12.png\">"
            << "![sticker:3-12](https://cdn.example/s/3/12.png)";
        // An HTML sticker whose address is refused disappears even though its code is known. Only
        // a Quill sticker, which brings no address, gets the placeholder.
        QTest::newRow("sticker without address is dropped")
            << "<p>x<img class=\"sticker\" alt=\"[a-1]\" src=\"/s/a/1.png\"></p>" << "x";
        QTest::newRow("table cells run together") << "<table><tr><td>a</td><td>b</td></tr></table>" << "ab";
        // Asterisks from the text are not escaped, so *c* will read as emphasis later on. Escapes
        // are added only where text would make a link, as onlyFilteredAddressesLink shows.
        QTest::newRow("entities decoded, text not escaped") << "<p>a &amp; b *c* &lt;d&gt;</p>" << "a & b *c* <d>";
        QTest::newRow("comments and hr give nothing") << "<p>a</p><!-- x --><hr><p>b</p>" << "a\n\nb";
        QTest::newRow("line break") << "<p>a<br>b</p>" << "a\nb";
        // A single tag sends the whole body down the HTML route. Markdown marks in it pass through
        // as text, but the blank lines now collapse: four line feeds become two.
        QTest::newRow("one bold tag makes it HTML") << "**md** and <b>x</b>\n\n\n\ny" << "**md** and **x**\n\ny";
        QTest::newRow("unclosed tags are closed") << "<p><b>open" << "**open**";
    }
    void html()
    {
        QFETCH(QString, raw);
        QFETCH(QString, markdown);
        QCOMPARE(normalizeRichContent(raw), markdown);
    }

    void passThrough_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("markdown");

        QTest::newRow("empty") << "" << "";
        QTest::newRow("blank") << " \n\t " << "";
        // Only the two ends are trimmed. The six line feeds inside stay, because the HTML and
        // Quill routes are not taken.
        QTest::newRow("trimmed markdown, blank lines kept") << "  # T\n\n\n\n\nbody  " << "# T\n\n\n\n\nbody";
        QTest::newRow("brace but not JSON") << "{not json" << "{not json";
        QTest::newRow("JSON whose ops is a string") << quill("{'ops':'x'}") << quill("{'ops':'x'}");
        // A tag name starts with a letter, so this body must not be taken for HTML, which could
        // lose the text between the angle brackets.
        QTest::newRow("less-than before a digit is no tag") << "1 <2 and 3> 0" << "1 <2 and 3> 0";
        // JSON without operations is not a Quill body, so it is judged like other text. The tag
        // inside it chooses the HTML route, and the JSON around the tag is kept as text.
        QTest::newRow("JSON with HTML inside goes to HTML") << quill("{'a':'<b>x</b>'}") << quill("{'a':'**x**'}");
    }
    void passThrough()
    {
        QFETCH(QString, raw);
        QFETCH(QString, markdown);
        QCOMPARE(normalizeRichContent(raw), markdown);
    }

    void safeHttpUri_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("accepted"); // "" when refused

        QTest::newRow("https") << " https://a.example/x?y=1 " << "https://a.example/x?y=1";
        // Scheme and host do not depend on case and are written in lower case. The path may depend
        // on it, so the P stays a capital.
        QTest::newRow("upper-case scheme and host") << "HTTP://A.Example/P" << "http://a.example/P";
        QTest::newRow("protocol-relative") << "//cdn.example/i.png" << "https://cdn.example/i.png";
        // The character is written as its three UTF-8 bytes, E5 9B BE, and the space as 20.
        QTest::newRow("unicode path encoded") << "https://a.example/图 1" << "https://a.example/%E5%9B%BE%201";
        QTest::newRow("file") << "file:///etc/passwd" << "";
        QTest::newRow("script") << "javascript:alert(1)" << "";
        QTest::newRow("data") << "data:text/html,<b>x</b>" << "";
        QTest::newRow("mail") << "mailto:a@b.example" << "";
        QTest::newRow("relative") << "/img/a.png" << "";
        QTest::newRow("bare name") << "a.png" << "";
        // This parses as a URL with an accepted scheme, so the scheme alone is not enough: a host
        // is required too.
        QTest::newRow("http without host") << "http:foo" << "";
        QTest::newRow("empty") << "  " << "";
        QTest::newRow("does not parse") << "http://[::1" << "";
    }
    void safeHttpUri()
    {
        QFETCH(QString, address);
        QFETCH(QString, accepted);
        // The leading :: is needed because this slot has the same name as the function and would
        // hide it inside the class.
        const auto url = ::safeHttpUri(address);
        // A refused address becomes a null QString, which Qt compares as equal to the empty string
        // in the table.
        QCOMPARE(url ? markdownAddress(*url) : QString(), accepted);
    }

    // An absent address is distinct from an empty one, which the table above covers; both are
    // refused.
    void absentAddressIsRefused() { QVERIFY(!::safeHttpUri(std::nullopt)); }

    void plainText_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("text");

        QTest::newRow("empty") << "   " << "";
        QTest::newRow("horizontal rule") << "a\n\n---\n\nb" << "a\n\n——\n\nb";
        // A bullet with nothing but spaces gives no line, so no lone bullet sign is left at the
        // end.
        QTest::newRow("bullets") << "- one\n- two\n-  \n" << "• one\n• two";
        // The numbers are given anew while empty items are skipped, so the item written as 3 comes
        // out as 2.
        QTest::newRow("numbers skip empty items") << "1. one\n2.\n3. three" << "1. one\n2. three";
        // A link leaves only its text, while images leave their alt text in brackets, with the
        // default for an empty one. The sticker: prefix is removed, so only the code shows.
        QTest::newRow("link text, image alt, sticker code")
            << "[site](https://a.example) ![cat](https://a.example/c.png) ![](https://a.example/d.png) "
               "![sticker:ac-1](https://s.example/x.png)"
            << "site [cat] [图片] [ac-1]";
        QTest::newRow("heading and emphasis") << "## Title\n\n**bold** *it* ~~gone~~" << "Title\n\nbold it gone";
        QTest::newRow("quote and code keep lines") << "> a\n> b\n\n```\nx\ny\n```" << "a\nb\n\nx\ny";
        QTest::newRow("table cells run together") << "| a | b |\n|---|---|\n| c | d |" << "abcd";
        QTest::newRow("entities shown decoded") << "a &amp; b & c" << "a & b & c";
        // This body goes through the HTML route, where backslashes are added to stop the text from
        // becoming links. Reading that Markdown back removes them, so the reader sees the text as
        // it was sent.
        QTest::newRow("escaped outside text shows as written") << "<p>[x](javascript:y) &lt;a:b&gt;</p>"
                                                               << "[x](javascript:y) <a:b>";
        // The tag selects the HTML route, which drops the element but keeps its content as text.
        QTest::newRow("a tag makes the body HTML first") << "x <script>alert(1)</script> y" << "x alert(1) y";
        // Neither a comment nor a lone closing tag selects the HTML route. The body is read as
        // Markdown, and its raw HTML is shown literally instead of being removed.
        QTest::newRow("raw HTML left in Markdown stays text") << "x <!-- note --> y\n\n</div>"
                                                              << "x <!-- note --> y\n\n</div>";
        // Plain text is made from the normalised Markdown, so a Quill body passes through both
        // steps. The heading ends its block, hence the blank line after T.
        QTest::newRow("from a Quill body")
            << quill("{'ops':[{'insert':'T'},{'insert':'\\n','attributes':{'header':1}},{'insert':'a & b\\n'}]}")
            << "T\n\na & b";
    }
    void plainText()
    {
        QFETCH(QString, raw);
        QFETCH(QString, text);
        QCOMPARE(richContentToPlainText(raw), text);
    }

    // Realistic bodies as delivered, against the Markdown and plain text they must give.
    void goldenArticles_data()
    {
        QTest::addColumn<QString>("sample");
        QTest::newRow("quill article") << "article_quill.json";
        QTest::newRow("html article") << "article_html.html";
        QTest::newRow("markdown article") << "article_markdown.md";
    }
    void goldenArticles()
    {
        QFETCH(QString, sample);
        const QString raw = readData(sample);
        // The part before the first dot names the expected files: article_quill.json leads to
        // article_quill.expected.md and article_quill.expected.txt.
        const QString stem = sample.section(u'.', 0, 0);
        // Results carry no white space at their ends, so the line feed that usually ends a text
        // file has to be trimmed from the expected side.
        QCOMPARE(normalizeRichContent(raw), readData(stem + QStringLiteral(".expected.md")).trimmed());
        QCOMPARE(richContentToPlainText(raw), readData(stem + QStringLiteral(".expected.txt")).trimmed());
    }

    // Shapes whose conversion once took time doubling with every level, or the depth times the size: each
    // would hang here.
    void hostileShapes_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("text");

        // Repeats opening tags only. The HTML parser has to close them at the end of the body, so
        // every level stays open around the inner text.
        const auto nested = [](const char *open, int levels, const QString &inner) {
            return QString::fromLatin1(open).repeated(levels) + inner;
        };
        const auto wrapped = [](const QString &mark, const QString &inner) { return mark + inner + mark; };
        // From 201 levels down a subtree gives its text alone.
        QTest::newRow("1,000 nested span") << u"<p>"_s + nested("<span>", 1000, u"x"_s) << u"x"_s << u"x"_s;
        QTest::newRow("1,000 nested unknown tags") << nested("<x-box>", 1000, u"x"_s) << u"x"_s << u"x"_s;
        // Bold survives on 201 levels with two asterisks each, which gives 402 on either side. The
        // italic row has one asterisk per level and so 201.
        QTest::newRow("1,000 nested b") << nested("<b>", 1000, u"x"_s) << wrapped(QString(402, u'*'), u"x"_s)
                                        << u"x"_s;
        QTest::newRow("1,000 nested i") << nested("<i>", 1000, u"x"_s) << wrapped(QString(201, u'*'), u"x"_s)
                                        << u"x"_s;
        // In HTML a new link closes the one still open, so these do not nest. The first 999 are
        // left without text and vanish, and the last one holds the x.
        QTest::newRow("1,000 links, each closing the one before")
            << nested("<a href=\"https://a.example/\">", 1000, u"x"_s) << u"[x](https://a.example/)"_s << u"x"_s;
        QTest::newRow("1,000 nested quotes")
            << nested("<blockquote>", 1000, u"x"_s) << u"> "_s.repeated(201) + u"x"_s << u"x"_s;
        QTest::newRow("broken table nesting")
            << nested("<table><tr><td><b>", 1000, u"x"_s) << wrapped(QString(80, u'*'), u"x"_s) << u"x"_s;
        QTest::newRow("rows and cells outside their tables")
            << nested("<table><td><span><tr><i>", 1000, u"x"_s) << u"****x****"_s << u"x"_s;

        // Every line carries the marks of its own depth once, not once more for every quote around it.
        QStringList lines;
        for (int depth = 1; depth <= 32'000; ++depth)
            lines.append(u"> "_s.repeated(std::min(depth, 201)) + u'a');
        // The plain text of these nested quotes runs together, so the 32,000 lines are expected as
        // one run of letters with no line feeds.
        QTest::newRow("32,000 nested quotes of a line each")
            << u"<blockquote>a\n"_s.repeated(32'000) << lines.join(u'\n') << QString(32'000, u'a');

        // The parser's renderer would write this anew in time growing with the square of the depth.
        QTest::newRow("100,000 nested Markdown quotes around a refused link")
            << QString(100'000, u'>') + u" [x](javascript:y)"_s << u"x"_s << u"x"_s;

        QTest::newRow("broken tables and inline tags found by the fuzzer")
            << readData(u"fuzz_tables.html"_s) << readData(u"fuzz_tables.expected.md"_s).trimmed()
            << readData(u"fuzz_tables.expected.txt"_s).trimmed();
    }
    void hostileShapes()
    {
        QFETCH(QString, raw);
        QFETCH(QString, markdown);
        QFETCH(QString, text);
        QCOMPARE(normalizeRichContent(raw), markdown);
        QCOMPARE(richContentToPlainText(raw), text);
    }

    // Only our own links and images, whose addresses passed the filter, are links: outside text is written as
    // it is except where it would make one, and a Markdown body keeps its blocks as written but for those
    // holding a refused link or image.
    void onlyFilteredAddressesLink_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("markdown");

        // Parentheses in an address are written as %28 and %29. A bare closing one would end our
        // link early and let the rest of the address be read as a second image.
        QTest::newRow("an address cannot close its link")
            << u"<a href=\"http://a.example/b)![p](file://h/s/a.png\">t</a>"_s
            << u"[t](http://a.example/b%29![p]%28file://h/s/a.png)"_s;
        QTest::newRow("nor can a link attribute")
            << quill("{'ops':[{'insert':'t','attributes':{'link':'http://a.example/b)![p](file://h/s/a.png'}}]}")
            << u"[t](http://a.example/b%29![p]%28file://h/s/a.png)"_s;
        QTest::newRow("or an image address")
            << quill("{'ops':[{'insert':{'image':'https://a.example/(x) y.png'}}]}")
            << u"![图片](https://a.example/%28x%29%20y.png)"_s;
        // One backslash before the closing bracket is enough, since a link needs ]( unescaped. The
        // opening bracket stays as it was, which keeps the change to the text small.
        QTest::newRow("text link") << u"<p>[x](javascript:alert(1))</p>"_s << u"[x\\](javascript:alert(1))"_s;
        QTest::newRow("text image") << u"<p>![p](file:///etc/x.png)</p>"_s << u"![p\\](file:///etc/x.png)"_s;
        // The bracket and the parenthesis come from different pieces of text with an empty element
        // between them. The check must therefore look at the joined text, not at each piece alone.
        QTest::newRow("text link across elements") << u"<p>[x<b></b>](javascript:y)</p>"_s
                                                   << u"[x\\](javascript:y)"_s;
        // Without the backslash the first paragraph would define an address for r and turn the
        // second one into a link. The second needs no escape once that definition is gone.
        QTest::newRow("reference definition") << u"<p>[r]: javascript:z</p><p>[r]</p>"_s
                                              << u"[r\\]: javascript:z\n\n[r]"_s;
        // An autolink needs a scheme or an @ and no spaces, so <d> and <x:y z> are left alone.
        // Only the opening bracket of a real one is escaped.
        QTest::newRow("autolinks; other angle brackets kept")
            << u"<p>&lt;javascript:alert(1)&gt; &lt;a@b.example&gt; &lt;d&gt; &lt;x:y z&gt;</p>"_s
            << u"\\<javascript:alert(1)> \\<a@b.example> <d> <x:y z>"_s;
        // CommonMark wants a scheme to begin with a letter, but the escaping has to follow what
        // md4c accepts, and that includes these quotes and asterisks.
        QTest::newRow("autolink of a scheme in quotes, as md4c reads it")
            << u"<p>a&lt;\"kelvu://article/2\"&gt;b &lt;*x:y*&gt;</p>"_s << u"a\\<\"kelvu://article/2\">b \\<*x:y*>"_s;
        QTest::newRow("autolink around markup") << u"<p>&lt;javascript:a<b>b</b>&gt;</p>"_s
                                                << u"\\<javascript:a**b**>"_s;
        // In the first link one backslash already escapes the bracket, so nothing is added. In the
        // second, two backslashes escape each other and leave the bracket active, so a third is
        // needed.
        QTest::newRow("backslashes of the text counted")
            << u"<p>[x\\](javascript:y) [x\\\\](javascript:y)</p>"_s
            << u"[x\\](javascript:y) [x\\\\\\](javascript:y)"_s;
        // Only the bracket that comes from the alt text is escaped. The last one is our own and
        // must stay active, or the image itself would be lost.
        QTest::newRow("alt text") << u"<img src=\"https://a.example/i.png\" alt=\"a](file:///x.png) ![b\">"_s
                                  << u"![a\\](file:///x.png) ![b](https://a.example/i.png)"_s;
        // The alt text begins and ends with a bracket, so the outer pair is removed as for a
        // normal code. What remains still holds a ]( and is escaped like any other text.
        QTest::newRow("sticker code from an alt text")
            << u"<p><img class=\"sticker\" alt=\"[x](file:///s.png) ![y]\" src=\"https://c.example/s/a/1.png\"></p>"_s
            << u"![sticker:x\\](file:///s.png) ![y](https://c.example/s/a/1.png)"_s;
        // The backtick in the text ends the code span early, which puts the brackets outside it.
        // They must be escaped although the source had them inside a code element.
        QTest::newRow("text leaving its code span") << u"<p><code>a` [x](javascript:y) `b</code></p>"_s
                                                    << u"`a` [x\\](javascript:y) `b`"_s;
        // An exclamation mark right before our link would turn it into an image, so here the mark
        // is escaped and not the bracket.
        QTest::newRow("a mark before a link of ours") << u"<p>Wow!<a href=\"https://a.example/\">t</a></p>"_s
                                                     << u"Wow\\![t](https://a.example/)"_s;
        QTest::newRow("text inside a link") << u"<p><a href=\"https://a.example/\">[x](javascript:y)</a></p>"_s
                                            << u"[[x\\](javascript:y)](https://a.example/)"_s;
        QTest::newRow("Quill text") << quill("{'ops':[{'insert':'[x](javascript:y)\\n'}]}")
                                    << u"[x\\](javascript:y)"_s;
        // The link would only form once the three inserts are joined, with the bold marks in the
        // middle, so the inserts cannot be checked one at a time.
        QTest::newRow("Quill text across inserts")
            << quill("{'ops':[{'insert':'[x'},{'insert':'y','attributes':{'bold':true}},{'insert':'](javascript:z)'}]}")
            << u"[x**y**\\](javascript:z)"_s;
        QTest::newRow("Quill sticker code") << quill("{'ops':[{'insert':{'sticker':'a](file:///s.png) ![b'}}]}")
                                            << u"![sticker:a\\](file:///s.png) ![b]("_s + placeholder() + u')';

        QTest::newRow("Markdown: refused link and image keep their text")
            << u"[a](javascript:x) and ![i](file:///etc/p.png) and [ok](https://a.example)"_s
            << u"a and i and [ok](https://a.example)"_s;
        // The use of the reference becomes plain text. The definition may stay as written because
        // a definition displays nothing by itself.
        QTest::newRow("Markdown: refused reference") << u"[a][r]\n\n[r]: javascript:x"_s << u"a\n\n[r]: javascript:x"_s;
        // Only the paragraph with the refused image is written anew, with the emphasis of its alt
        // text kept. The extra blank lines before end show that the rest is copied from the
        // source.
        QTest::newRow("Markdown: relative image; the other blocks as written")
            << u"# T\n\n![alt *em*](/up/a.png)\n\n\n\nend"_s << u"# T\n\nalt *em*\n\n\n\nend"_s;
        QTest::newRow("Markdown: a link whose text is its address stays a written link")
            << u"[https://a.example](https://a.example) [x](javascript:y)"_s
            << u"[https://a.example](https://a.example) x"_s;
        // The list is rewritten as a whole because it is one block, while the paragraph after it
        // is copied.
        QTest::newRow("Markdown: bullet list written anew")
            << u"- [x](mailto:a@b.example)\n- b\n\nafter"_s << u"- x\n- b\n\nafter"_s;
        QTest::newRow("Markdown: table written anew") << u"| a | [b](javascript:c) |\n|---|---|\n| 1 | 2 |"_s
                                            << u"| a | b |\n| --- | --- |\n| 1 | 2 |"_s;
        // The table follows its lead paragraph with no blank line between them. In the rewritten
        // form the two are separated by one, and the text after them is kept.
        QTest::newRow("Markdown: a table the parser's line numbers misplace, written anew whole")
            << u"# T\n\nlead [a](javascript:x)\n| h | [b](javascript:y) |\n|---|---|\n| 1 | 2 |\n\nafter"_s
            << u"# T\n\nlead a\n\n| h | b |\n| --- | --- |\n| 1 | 2 |\n\nafter"_s;
        // With no refused link in the block, the source is kept character by character. The
        // upper-case scheme is therefore not normalised here, unlike in the HTML route.
        QTest::newRow("Markdown: accepted links as written") << u"[s](HTTPS://A.example/x) ![s](//cdn.example/s.png)"_s
                                                   << u"[s](HTTPS://A.example/x) ![s](//cdn.example/s.png)"_s;
        QTest::newRow("Markdown: bare addresses are text") << u"a@b.example and www.a.example"_s
                                                 << u"a@b.example and www.a.example"_s;
    }
    void onlyFilteredAddressesLink()
    {
        QFETCH(QString, raw);
        QFETCH(QString, markdown);
        QCOMPARE(normalizeRichContent(raw), markdown);
    }

    // Shapes on which the Markdown parser once took time growing with the square of their length (seconds
    // at 16 KB, half a minute at 50 KB). Each conversion must grow about as the body does: by at most 2.5
    // times a doubling, where the square would give 4.
    void slowShapesConvertInLinearTime_data()
    {
        QTest::addColumn<BodyShape>("shape");
        // The inner function keeps only the pointer to the unit, so it must be given string
        // literals, which live as long as the program.
        const auto repeated = [](const char *unit) {
            return BodyShape([unit](int bytes) {
                const QString piece = QString::fromUtf8(unit);
                // The division rounds down and the added one makes up for it, so a body is never
                // shorter than the size asked for.
                return piece.repeated(bytes / int(qstrlen(unit)) + 1);
            });
        };
        QTest::newRow("run of | in a table row")
            << BodyShape([](int bytes) { return u"|a|b|\n|-|-|\n|"_s + QString(bytes, u'|'); });
        QTest::newRow("![[]() repeated") << repeated("![[]()");
        QTest::newRow("nested brackets")
            << BodyShape([](int bytes) { return QString(bytes / 2, u'[') + QString(bytes / 2, u']'); });
        QTest::newRow("*a_ repeated") << repeated("*a_");
        QTest::newRow("quotes and lists nested deep") << BodyShape([](int bytes) {
            return u"> - "_s.repeated(bytes / 4) + u'x';
        });
        // In paragraphs of a thousand, so that every size is read the one way: a paragraph of many brackets
        // is read another way, at a higher cost per byte.
        QTest::newRow("refused links written anew") << BodyShape([](int bytes) {
            // A paragraph has 18,002 characters, so the size moves in large steps: the four sizes
            // give 2, 3, 6 and 12 paragraphs.
            const QString paragraph = u"[a](javascript:x) "_s.repeated(1000) + u"\n\n"_s;
            return paragraph.repeated(bytes / int(paragraph.size()) + 1);
        });
        // md4c pads every row to the delimiter row's width.
        QTest::newRow("wide delimiter row over short rows") << BodyShape([](int bytes) {
            // Columns and rows both grow with the size. At 25,000 bytes there are 2,083 of each,
            // so writing out every padded cell would mean over four million cells, growing with
            // the square.
            const int columns = bytes / 12;
            return u"|"_s + u"a|"_s.repeated(columns) + u"\n|"_s + u"---|"_s.repeated(columns) + u"\n"_s
                + u"|\n"_s.repeated(columns);
        });
        QTest::newRow("![[]() in an HTML body") << BodyShape([](int bytes) {
            return u"<p>"_s + u"![[]()"_s.repeated(bytes / 6);
        });
        // The card links an address standing right after other text itself, and trims the ")" it does not open.
        QTest::newRow("address ending in a run of )") << BodyShape([](int bytes) {
            return u"链接：https://a.example/"_s + QString(bytes, u')');
        });
        // Elements opened and never closed: the HTML parser looked through every open one at each new one.
        QTest::newRow("<ul><li>item never closed") << repeated("<ul><li>item ");
        QTest::newRow("<span> never closed") << repeated("<span>a ");
        QTest::newRow("<blockquote> never closed") << repeated("<blockquote>q ");
        QTest::newRow("<table><tr><td> never closed") << repeated("<table><tr><td>c ");
        QTest::newRow("<div><b> never closed") << repeated("<div><b>d ");
    }
    void slowShapesConvertInLinearTime()
    {
        QFETCH(BodyShape, shape);
        constexpr int baseBytes = 25'000;
        constexpr int sizes = 4; // 1, 2, 4 and 8 times the base
        // The least time seen for each conversion and size; a loaded machine only ever adds to it.
        double ms[3][sizes];
        // The argument is a power of two, not a byte count: 0 stands for 25,000 bytes and 3 for
        // 200,000.
        const auto measure = [&](int size) {
            const QString raw = shape(baseBytes << size);
            // Normalised once outside the timed calls, so that the second figure covers only the
            // reading of blocks.
            const QString markdown = normalizeRichContent(raw);
            const double figures[3] = {bestMs([&] { normalizeRichContent(raw); }),
                                       bestMs([&] { richBlocksFromMarkdown(markdown); }),
                                       bestMs([&] { richContentToPlainText(raw); })};
            for (int conversion = 0; conversion < 3; ++conversion)
                ms[conversion][size] = std::min(ms[conversion][size], figures[conversion]);
        };
        // A starting value larger than any real time, so the first measurement always replaces it.
        for (auto &conversion : ms)
            std::fill(std::begin(conversion), std::end(conversion), 1e300);
        // The largest first: measured after the smaller ones, in a process that had run nothing larger, the
        // last doubling of a shape that grows evenly came out at four times.
        for (int size = sizes - 1; size >= 0; --size)
            measure(size);

        // The floor: an ordinary Markdown article of the smallest size. No shape may cost many times more
        // (the parser once took 500 times as long on a run of |).
        const QString article = readData(u"article_markdown.md"_s).repeated(baseBytes / 200);
        // The article is repeated 25,000 / 200 = 125 times. It is normalised before timing, as in
        // measure, so the floors compare like with like.
        const QString articleMarkdown = normalizeRichContent(article);
        const double floor[3] = {bestMs([&] { normalizeRichContent(article); }),
                                 bestMs([&] { richBlocksFromMarkdown(articleMarkdown); }),
                                 bestMs([&] { richContentToPlainText(article); })};

        // At most 2.5 times a doubling over the whole range (the square would give 64 times, not 15.6), and over
        // any two doublings 2.5 times each with some slack (the square: 16, not 8.75): one doubling alone may be
        // steeper where the work outgrows a cache. Figures that look too steep are measured up to three times
        // more, keeping the least time of each: another process's load only ever adds to a figure.
        constexpr double twoDoublings = 2.5 * 2.5 * 1.4;
        constexpr double wholeRange = 2.5 * 2.5 * 2.5;
        // Applies the same growth limits as the checks at the end, so a retry happens only when
        // one of them would fail. With 4 ms at the base, the limits are 35 ms two doublings later
        // and 62.5 ms at the largest size.
        const auto steep = [&](int conversion) {
            const double *figure = ms[conversion];
            bool steeper = figure[sizes - 1] > wholeRange * figure[0];
            for (int size = 2; size < sizes; ++size)
                steeper = steeper || figure[size] > twoDoublings * figure[size - 2];
            return steeper;
        };
        // Every size is measured again, not only the steep one, because a smaller base time also
        // changes the ratio. The loop ends as soon as all three conversions are within the limits.
        for (int retry = 0; retry < 3 && (steep(0) || steep(1) || steep(2)); ++retry) {
            for (int size = 0; size < sizes; ++size)
                measure(size);
        }
        // The order must match the figures in measure and in floor, because all of them are read
        // with the same index.
        const char *names[3] = {"normalise", "blocks", "plain text"};
        for (int conversion = 0; conversion < 3; ++conversion) {
            const double *figure = ms[conversion];
            QString figures;
            for (int size = 0; size < sizes; ++size)
                figures += QString::number(figure[size], 'f', 1) + u" ms "_s;
            const QString name = QString::fromLatin1(names[conversion]);
            // Growth alone would miss a shape that is slow at every size, so the smallest size is
            // also held to 30 times the ordinary article. A failing check leaves the slot at once,
            // and later conversions are then not reported.
            QVERIFY2(figure[0] <= 30 * floor[conversion],
                     qPrintable(name + u" took "_s + QString::number(figure[0] / floor[conversion], 'f', 1)
                                + u" times as long as an ordinary article's: "_s + figures));
            // Compares sizes 0 with 2 and 1 with 3, the two pairs that lie two doublings apart.
            for (int size = 2; size < sizes; ++size) {
                QVERIFY2(figure[size] <= twoDoublings * figure[size - 2],
                         qPrintable(name + u" grew over two doublings as the square would: "_s + figures));
            }
            QVERIFY2(figure[sizes - 1] <= wholeRange * figure[0],
                     qPrintable(name + u" grew more than 2.5 times each doubling: "_s + figures));
        }
    }

    // md4c leaves an emphasis here that it never entered, around a broken image; the fuzzer found the body
    // overrunning the rewrite's span stack.
    void spansLeftWithoutEnteringAreIgnored()
    {
        QFile file(QStringLiteral(CONTENT_TEST_DATA "/fuzz_unmatched_emphasis.md"));
        // Stops here if the sample is absent, so that a missing file is not mistaken for a
        // conversion error.
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The length is passed explicitly, so a zero byte in the sample would not cut the text
        // short.
        const QString raw = QString::fromUtf8(bytes.constData(), bytes.size());
        const QString markdown = normalizeRichContent(raw);
        QVERIFY(markdown.startsWith(u"# 标题"_s));
        // No refused link is left: normalised again, the Markdown stays as it is.
        QCOMPARE(normalizeRichContent(markdown), markdown);
        QVERIFY(!richBlocksFromMarkdown(markdown).isEmpty());
        QVERIFY(richContentToPlainText(raw).startsWith(u"标题"_s));
    }

    void deepNestingDoesNotOverflow()
    {
        QString html;
        // None of the tags is closed, so all 20,000 levels are open around the word. Code that
        // calls itself once per level could run out of stack here.
        for (int i = 0; i < 20000; ++i)
            html += QStringLiteral("<b>");
        html += QStringLiteral("deep");
        QVERIFY(normalizeRichContent(html).contains(QStringLiteral("deep")));
        // The same depth through the Markdown parser, which the HTML body above does not reach as
        // nested blocks. Only the survival of the text is checked, not its marks.
        QString quote = QString(20000, u'>') + QStringLiteral(" deep");
        QVERIFY(richContentToPlainText(quote).contains(QStringLiteral("deep")));
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included here, after the class is complete.
KELVU_TEST_MAIN(TestRichContentNormalizer)
#include "tst_rich_content_normalizer.moc"
