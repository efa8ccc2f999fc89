/*
 * Checks how stored bodies, either Quill JSON or HTML, are turned into comment runs, plain text,
 * notification text and image addresses. Most tests are pairs: a _data slot lists bodies with
 * expected results, and the slot of the same name passes them to one reader. The readers differ on
 * purpose in what they do with embeds, tags and entities, so similar bodies recur with different
 * results. initTestCase first sets the CDN base that the image tests expect in front of relative
 * addresses. The last tests use very large or deeply nested bodies to guard running time and
 * recursion.
 */
#include "core/network/service_config.h"
#include "features/home/rich_text/rich_text.h"
#include "support/json_shapes.h"
#include "support/test_main.h"

#include <QJSEngine>
#include <QQmlEngine>

// addColumn and QFETCH carry values by metatype, and this type is not declared to Qt by itself.
// The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {
// Fixtures are written with single quotes, which read better inside C++ strings.
QString q(const char *text)
{
    // Every apostrophe is replaced, so rows that need real single quotes around an attribute use
    // QStringLiteral instead.
    return QString::fromUtf8(QByteArray(text).replace('\'', '"'));
}

const QString cdn = QStringLiteral("https://cdn.example.test");

CommentSpan plain(const char *text)
{
    return CommentSpan::plain(QString::fromUtf8(text));
}
CommentSpan sticker(const char *key)
{
    return CommentSpan::sticker(QString::fromUtf8(key));
}
CommentSpan mention(const char *id, const char *name)
{
    return CommentSpan::mention(QString::fromUtf8(id), QString::fromUtf8(name));
}
} // namespace

// QTest finds it beside CommentSpan; static keeps it apart from the other suites of this program.
static char *toString(const CommentSpan &span)
{
    // The returned text is freed by QTest with delete[], hence QTest::toString in each branch.
    // Text is what remains when a run is neither a mention nor a sticker.
    if (span.isMention())
        return QTest::toString(QStringLiteral("mention(%1, %2)").arg(span.mentionId(), span.mentionName()));
    if (span.isSticker())
        return QTest::toString(QStringLiteral("sticker(%1)").arg(span.stickerKey()));
    return QTest::toString(QStringLiteral("text(%1)").arg(span.text()));
}

class TestRichText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // QTest runs this slot once, before the others. Only the CDN base is replaced in the copy;
        // the other settings stay as they were, and the change lasts for the rest of the program.
        ServiceConfig config = ServiceConfig::current();
        config.cdnBase = cdn;
        ServiceConfig::setCurrent(config);
    }

    void quillSpans_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<CommentSpans>("expected");
        QTest::newRow("empty") << QString() << CommentSpans{};
        // The ideographic space counts as a blank too.
        QTest::newRow("blanks") << QStringLiteral(" \n\u3000") << CommentSpans{};
        // A numeric identifier becomes text, 12 giving "12". The line end that closes the document
        // is not part of the last run.
        QTest::newRow("text, mention, text")
            << q("{'ops':[{'insert':'Hi '},{'insert':{'mention':{'id':12,'value':'Bob'}}},{'insert':' ok\\n'}]}")
            << CommentSpans{plain("Hi "), mention("12", "Bob"), plain(" ok")};
        // The pieces join to "ab\r\nc\n\n", the pair becomes one line feed, and one of the two
        // final line feeds goes: "ab\nc\n" is left.
        QTest::newRow("texts merge, line ends unified, one final line end removed")
            << q("{'ops':[{'insert':'a'},{'insert':'b\\r\\nc\\n\\n'}]}") << CommentSpans{plain("ab\nc\n")};
        QTest::newRow("lone carriage return") << q("{'ops':[{'insert':'x\\ry'}]}") << CommentSpans{plain("x\ny")};
        // Once its final line end is removed the text is empty, and it gives no run.
        QTest::newRow("sticker then line end") << q("{'ops':[{'insert':{'sticker':'ac-1'}},{'insert':'\\n'}]}")
                                               << CommentSpans{sticker("ac-1")};
        // An image makes no run and does not separate its neighbours.
        QTest::newRow("text around an image merges")
            << q("{'ops':[{'insert':'a'},{'insert':{'image':'/i/1.png'}},{'insert':'b'}]}") << CommentSpans{plain("ab")};
        // A mention needs a name and a sticker needs a non-empty text as key; without them the
        // embed is dropped. The identifier alone is not enough.
        QTest::newRow("mention without a name, empty sticker")
            << q("{'ops':[{'insert':{'mention':{'id':1,'value':''}}},{'insert':{'mention':{'id':2}}},"
                 "{'insert':{'sticker':''}},{'insert':{'sticker':5}}]}")
            << CommentSpans{};
        // A missing identifier, unlike a missing name, does not cost the run: it becomes empty.
        QTest::newRow("mention id null or missing")
            << q("{'ops':[{'insert':{'mention':{'id':null,'value':'A'}}},{'insert':{'mention':{'value':'B'}}}]}")
            << CommentSpans{mention("", "A"), mention("", "B")};
        // One insert can give two runs, the mention first whatever the order of the keys.
        QTest::newRow("mention and sticker in one insert")
            << q("{'ops':[{'insert':{'sticker':'tv-2','mention':{'id':'7','value':'Amy'}}}]}")
            << CommentSpans{mention("7", "Amy"), sticker("tv-2")};
        // Broken operations are passed over one by one, so the good one after them is still read.
        // Its attributes have no effect on the run.
        QTest::newRow("non-object operations and inserts skipped")
            << q("{'ops':[3,'x',{'insert':5},{'attributes':{}},{'insert':'ok','attributes':{'bold':true}}]}")
            << CommentSpans{plain("ok")};
        QTest::newRow("only a line end") << q("{'ops':[{'insert':'\\n'}]}") << CommentSpans{};
        // A body that is not a document is read as HTML.
        QTest::newRow("ops is a text") << q("{'ops':'x'}") << CommentSpans{CommentSpan::plain(q("{'ops':'x'}"))};
        QTest::newRow("invalid JSON") << QStringLiteral("{oops") << CommentSpans{plain("{oops")};
    }
    void quillSpans()
    {
        QFETCH(QString, body);
        QFETCH(CommentSpans, expected);
        QCOMPARE(commentSpans(body), expected);
    }

    void htmlSpans_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<CommentSpans>("expected");
        QTest::newRow("sticker between texts")
            << q("Hi<img class='sticker' alt='[ac-3]' src='/s/ac/3.png'>there<br>x")
            << CommentSpans{plain("Hi"), sticker("ac-3"), plain("there\nx")};
        // Without brackets the alt text is no key, so the last two parts of the path are used:
        // ac/12.png gives ac-12.
        QTest::newRow("key from the source when alt has no brackets")
            << q("<img class='sticker' alt='smile' src='https://cdn.example.test/s/ac/12.png'>")
            << CommentSpans{sticker("ac-12")};
        // The class word sticker-img marks a sticker as well as sticker does. There is no alt
        // here, so the key comes from the path.
        QTest::newRow("any letter case, single quotes, class among others")
            << QStringLiteral("<IMG SRC='/e/tv/7.gif' CLASS='emoji Sticker-Img'>!") << CommentSpans{sticker("tv-7"), plain("!")};
        QTest::newRow("two stickers in a row") << q("<img class='sticker' alt='[a-1]'><img class='sticker' alt='[b-2]'>")
                                               << CommentSpans{sticker("a-1"), sticker("b-2")};
        // The body is not blank, so it is read as HTML and gives one empty text run, where a blank
        // body gives an empty list.
        QTest::newRow("no visible text") << QStringLiteral("<p> </p>") << CommentSpans{plain("")};
        QTest::newRow("ordinary image is only a tag") << q("a<img src='/i/1.png'>b") << CommentSpans{plain("ab")};
        // Splitting wants class= with no blanks around it; such a tag is just removed.
        QTest::newRow("blanks around the class equals")
            << q("a<img class = 'sticker' alt='[ac-3]'>b") << CommentSpans{plain("ab")};
        // The tag ends at the first ">", so a class value after it is not the tag's.
        QTest::newRow("tag ends at the first >")
            << q("a<img alt='[ac-3]'> class='sticker'>b") << CommentSpans{CommentSpan::plain(q("a class='sticker'>b"))};
        // The hexadecimal reference lies above U+FFFF and has to become a surrogate pair.
        QTest::newRow("entities decoded") << QStringLiteral("Tom &amp; Jerry&nbsp;&#x1F600;")
                                          << CommentSpans{plain("Tom & Jerry \U0001F600")};
        // HTML bodies carry mentions as text; only Quill documents have mention runs.
        QTest::newRow("mention link stays text") << q("<a href='/u/12'>@Bob</a> hi") << CommentSpans{plain("@Bob hi")};
        // The breaks after the sticker are trimmed from the text that follows, and the paragraph's
        // end from the text before it.
        QTest::newRow("line breaks between stickers")
            << q("<p>a</p><img class='sticker' alt='[ac-1]'><br/><br />b")
            << CommentSpans{plain("a"), sticker("ac-1"), plain("b")};
    }
    void htmlSpans()
    {
        QFETCH(QString, body);
        QFETCH(CommentSpans, expected);
        QCOMPARE(commentSpans(body), expected);
    }

    void stickerKeys_data()
    {
        // An optional keeps a missing attribute apart from an empty one.
        QTest::addColumn<std::optional<QString>>("alt");
        QTest::addColumn<std::optional<QString>>("src");
        QTest::addColumn<QString>("expected");
        const std::optional<QString> none;
        const auto text = [](const char *value) { return std::optional<QString>(QString::fromUtf8(value)); };
        // Brackets win over the source, which would give tv-9.
        QTest::newRow("bracketed alt") << text("[ac-3]") << text("/s/tv/9.png") << QStringLiteral("ac-3");
        QTest::newRow("alt trimmed inside and out") << text(" [ ac-3 ] ") << none << QStringLiteral("ac-3");
        QTest::newRow("empty brackets fall back to the source") << text("[ ]") << text("/s/tv/5.png") << QStringLiteral("tv-5");
        // The query is not part of the path, so it ends up neither in the key nor in the
        // extension.
        QTest::newRow("last two segments, extension removed") << none << text("https://h.test/x/emoji/ac/12.gif?v=2")
                                                              << QStringLiteral("ac-12");
        QTest::newRow("only the last extension") << none << text("pack/a.b.png") << QStringLiteral("pack-a.b");
        QTest::newRow("segments percent-decoded") << none << text("/s/%E8%A1%A8/1.png") << QStringLiteral("表-1");
        // The path is split before it is decoded. Decoding first would make three segments and
        // give b-1.
        QTest::newRow("encoded slash stays in its segment") << none << text("/a%2Fb/1.png") << QStringLiteral("a/b-1");
        // A key needs two segments; with fewer the result is empty, not half a key.
        QTest::newRow("one segment") << none << text("/12.png") << QString();
        QTest::newRow("host only") << none << text("https://h.test/") << QString();
        // The bracket of the host is never closed, so the address does not parse and no key comes
        // out.
        QTest::newRow("not an address") << none << text("http://[::1/a/b.png") << QString();
        QTest::newRow("nothing") << none << none << QString();
    }
    void stickerKeys()
    {
        QFETCH(std::optional<QString>, alt);
        QFETCH(std::optional<QString>, src);
        QFETCH(QString, expected);
        QCOMPARE(stickerKey(alt, src), expected);
    }

    void htmlText_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("expected");
        // A closing paragraph tag gives a line end, runs of blanks shrink to one, and the blanks
        // at the ends of the text go.
        QTest::newRow("paragraphs, entity, blanks") << QStringLiteral("<P>a&amp;b</P><p>  c   d  </p>")
                                                    << QStringLiteral("a&b\nc d");
        QTest::newRow("no-break space is a blank") << QStringLiteral("a\u00A0\u00A0b") << QStringLiteral("a b");
        // Three or more line ends in a row are cut to two.
        QTest::newRow("five breaks give one empty line") << QStringLiteral("a<br><BR/><br /><br\t/><br>b")
                                                         << QStringLiteral("a\n\nb");
        // Closing div, li, blockquote and h6 tags end a line, in any letter case and with a blank
        // before the bracket. h7 and pre do not, so e, f and g run together.
        QTest::newRow("block ends") << QStringLiteral("a</div >b</LI>c</blockquote>d</h6>e</h7>f</pre>g")
                                    << QStringLiteral("a\nb\nc\nd\nefg");
        QTest::newRow("carriage returns") << QStringLiteral("a\r\nb\rc") << QStringLiteral("a\nb\nc");
        // The space after \x0b also ends the hex escape, which would otherwise take in the b.
        QTest::newRow("tabs, form feeds, vertical tabs") << QStringLiteral("a\t\x0c\x0b b") << QStringLiteral("a b");
        // Decoding comes after the tags are gone, so an escaped tag stays visible.
        QTest::newRow("escaped tag stays") << QStringLiteral("&lt;b&gt;x&lt;/b&gt;") << QStringLiteral("<b>x</b>");
        QTest::newRow("lone less-than sign") << QStringLiteral("a < b &amp; c") << QStringLiteral("a < b & c");
        // An ampersand that starts no known entity stays as typed. Code point zero is replaced by
        // U+FFFD and does not put a null character into the text.
        QTest::newRow("unknown entity kept") << QStringLiteral("AT&T &bogus; &#0;") << QStringLiteral("AT&T &bogus; \uFFFD");
        // Trimming has to come after decoding, or these two spaces would survive.
        QTest::newRow("decoded no-break space trimmed") << QStringLiteral("&nbsp;x&nbsp;") << QStringLiteral("x");
        // ECMAScript's \s includes the ideographic space.
        QTest::newRow("ideographic space inside a br") << QStringLiteral("a<br\u3000>b") << QStringLiteral("a\nb");
        QTest::newRow("unclosed tag kept as text") << QStringLiteral("a <b") << QStringLiteral("a <b");
        QTest::newRow("only blanks") << QStringLiteral("  ") << QString();
    }
    void htmlText()
    {
        QFETCH(QString, html);
        QFETCH(QString, expected);
        QCOMPARE(htmlToText(html), expected);
    }

    void quillText_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("expected");
        // Each sticker shows as the same placeholder whatever its key, a mention as @ and its
        // name, and an image as nothing.
        QTest::newRow("embeds as placeholders")
            << q("{'ops':[{'insert':'Hi '},{'insert':{'sticker':'ac-1'}},{'insert':{'mention':{'id':1,'value':'Bob'}}},"
                 "{'insert':{'image':'/i.png'}},{'insert':'\\n'}]}")
            << QStringLiteral("Hi [表情]@Bob");
        // Here the incomplete embeds keep their placeholders, while commentSpans drops them.
        QTest::newRow("empty sticker key, mention without value")
            << q("{'ops':[{'insert':{'sticker':''}},{'insert':{'mention':{'value':null}}}]}") << QStringLiteral("[表情]@");
        // This reader has no HTML fallback: a body that is no document is trimmed and otherwise
        // returned as it came.
        QTest::newRow("not JSON keeps its tags") << QStringLiteral("  <b>x</b> ") << QStringLiteral("<b>x</b>");
        QTest::newRow("invalid JSON") << QStringLiteral("{bad") << QStringLiteral("{bad");
        QTest::newRow("ops not an array") << q("{'ops':{}}") << q("{'ops':{}}");
        QTest::newRow("empty") << QStringLiteral(" ") << QString();
    }
    void quillText()
    {
        QFETCH(QString, body);
        QFETCH(QString, expected);
        QCOMPARE(quillToText(body), expected);
    }

    void plainText_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << QString() << QStringLiteral("暂无简介");
        QTest::newRow("two blanks") << QStringLiteral("  ") << QString();
        QTest::newRow("paragraph") << QStringLiteral("<p>x</p>") << QStringLiteral("x");
        QTest::newRow("document") << q("{'ops':[{'insert':'Hello\\n'}]}") << QStringLiteral("Hello");
        // Unlike quillToText, this reader writes nothing for a mention or a sticker.
        QTest::newRow("embeds ignored")
            << q("{'ops':[{'insert':'a'},{'insert':{'mention':{'value':'Bob'}}},{'insert':{'sticker':'ac-1'}},{'insert':'b'}]}")
            << QStringLiteral("ab");
        // A document without text must not show its JSON.
        QTest::newRow("document of embeds only") << q("{'ops':[{'insert':{'image':'/i.png'}},{'insert':' \\n'}]}") << QString();
        QTest::newRow("invalid JSON read as HTML") << QStringLiteral("{bad <b>x</b>") << QStringLiteral("{bad x");
    }
    void plainText()
    {
        QFETCH(QString, body);
        QFETCH(QString, expected);
        QCOMPARE(toPlainText(body), expected);
    }

    void notifyText_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("expected");
        QTest::newRow("less-than sign kept") << QStringLiteral("a < b") << QStringLiteral("a < b");
        QTest::newRow("bold") << QStringLiteral("<b>x</b>") << QStringLiteral("x");
        // Blanks before the opening brace do not stop the body from being read as a document.
        QTest::newRow("document") << q(" {'ops':[{'insert':{'mention':{'value':'Bob'}}},{'insert':' 赞了你\\n'}]}")
                                  << QStringLiteral("@Bob 赞了你");
        // Without a tag the body is plain text, so it is trimmed but its entity is left alone.
        QTest::newRow("plain, entities not decoded") << QStringLiteral(" a &amp; b ") << QStringLiteral("a &amp; b");
        QTest::newRow("empty") << QStringLiteral("\u3000") << QString();
    }
    void notifyText()
    {
        QFETCH(QString, body);
        QFETCH(QString, expected);
        QCOMPARE(notifyBodyText(body), expected);
    }

    void images_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("expected");
        // An address starting with a slash is put behind the CDN base. Empty, blank and non-text
        // values are dropped.
        QTest::newRow("document images, empty dropped")
            << q("{'ops':[{'insert':{'image':'/i/1.png'}},{'insert':{'image':''}},{'insert':{'image':'  '}},{'insert':{'image':7}}]}")
            << QStringList{cdn + "/i/1.png"};
        // The escaped quotes become JSON escapes, so the img tag is just a text inside a valid
        // document. Once a body is a document it is not searched for tags.
        QTest::newRow("document without images ignores its text")
            << q("{'ops':[{'insert':'<img src=\\'/y.png\\'>'}]}") << QStringList{};
        // An address starting with two slashes names its own host: it gets https and not the CDN
        // base.
        QTest::newRow("sticker left out") << q("<img class='sticker' src='/s/ac/1.png'><img src='//h.test/a.png'>")
                                          << QStringList{QStringLiteral("https://h.test/a.png")};
        // Blanks around the equals sign are accepted here, although commentSpans does not split at
        // such a tag. The class must match as a whole word, so stickers is no sticker and only
        // /b.png remains.
        QTest::newRow("sticker test allows blanks and other classes")
            << q("<IMG SRC='/a.png' CLASS = 'big sticker'><img src='/b.png' class='stickers'><img src='/c.png' class='sticker-img'>")
            << QStringList{cdn + "/b.png"};
        QTest::newRow("repeats kept, order kept") << q("<img src='/b.png'><img alt='x' src=\"/a.png\"><img src='/b.png'>")
                                                  << QStringList{cdn + "/b.png", cdn + "/a.png", cdn + "/b.png"};
        // The hyphen in data-src is a word boundary, so its value is taken; in xsrc there is none.
        // Values that are unquoted or empty give no address.
        QTest::newRow("src must be a whole word with a quoted value")
            << q("<img xsrc='/a.png'><img src=/b.png><img src=''><img data-src='/c.png'>") << QStringList{cdn + "/c.png"};
        // The tag name must be exactly img, and a tag without its closing bracket is not read.
        QTest::newRow("other tags and unclosed tags") << q("<image src='/a.png'><imgs src='/b.png'><img src='/c.png'")
                                                      << QStringList{};
        QTest::newRow("invalid JSON read as HTML") << q("{ <img src='/a.png'>") << QStringList{cdn + "/a.png"};
        QTest::newRow("empty") << QStringLiteral(" ") << QStringList{};
    }
    void images()
    {
        QFETCH(QString, body);
        QFETCH(QStringList, expected);
        QCOMPARE(contentImages(body), expected);
    }

    void uniqueImagesKeepFirstOccurrences()
    {
        // The empty address is dropped as well as the second "a".
        const QStringList addresses{QStringLiteral("a"), QString(), QStringLiteral("b"), QStringLiteral("a")};
        // The parentheses keep the comma inside the braces from splitting the macro's arguments.
        QCOMPARE(uniqueImages(addresses), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    }

    void plainTextOfSpans()
    {
        // The sticker adds nothing and only the ends are trimmed: " Hi @Bob ok " becomes "Hi @Bob
        // ok", with the inner blanks kept.
        const CommentSpans spans{plain(" Hi "), mention("1", "Bob"), sticker("ac-1"), plain(" ok ")};
        QCOMPARE(spansPlainText(spans), QStringLiteral("Hi @Bob ok"));
    }

    void spansReachQml()
    {
        QQmlEngine engine;
        // The script reads each property QML relies on and calls map, so the list has to arrive as
        // an array. A property missing from CommentSpan would show up as a wrong or undefined part
        // of the joined text. The outer parentheses make evaluate return the function.
        const QJSValue describe = engine.evaluate(QStringLiteral(
            "(function (spans) { return spans.map(function (s) {"
            " return s.isMention ? '@' + s.mentionId + ':' + s.mentionName : s.isSticker ? '[' + s.stickerKey + ']' : s.text;"
            " }).join('|'); })"));
        // A syntax error in the script would come back as an error value, which cannot be called.
        QVERIFY(describe.isCallable());
        const CommentSpans spans{plain("Hi "), mention("12", "Bob"), sticker("ac-3")};
        const QJSValue result = describe.call({engine.toScriptValue(spans)});
        // An exception thrown in the script is returned as the result and not thrown in C++, so it
        // is checked before the text is compared.
        QVERIFY2(!result.isError(), qPrintable(result.toString()));
        QCOMPARE(result.toString(), QStringLiteral("Hi |@12:Bob|[ac-3]"));
    }

    void hostileBodiesStayFast()
    {
        // Thousands of "<img" without a ">" must not make the sticker search rescan the body from each one.
        const QString tags = QStringLiteral("<img <img class='sticker' ").repeated(20000);
        // No bracket here is ever closed, so looking ahead for the end of a tag from each one
        // would be quadratic.
        const QString brackets = QStringLiteral("<").repeated(200000);
        QElapsedTimer timer;
        // Started after the fixtures are built, so that only the readers are timed.
        timer.start();
        QCOMPARE(commentSpans(tags).size(), 1);
        QCOMPARE(contentImages(tags), QStringList{});
        QCOMPARE(toPlainText(brackets), brackets);
        QCOMPARE(contentImages(brackets + u'>'), QStringList{});
        // One limit covers the four calls together. It is wide enough for a slow machine but not
        // for quadratic work on these sizes.
        QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
    }

    // Large documents of any shape are read in time linear in their size.
    void documentShapes_data()
    {
        // Each row expects a single run, since neighbouring texts merge and the extra keys and
        // arrays add none.
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("runs");
        const auto text = [](const QByteArray &bytes) { return QString::fromLatin1(bytes); };
        // mid(1) cuts the opening brace of the generated object, so its keys continue the object
        // begun here and its closing brace ends both.
        QTest::newRow("100,000 keys beside the inserts")
            << text("{\"ops\":[{\"insert\":\"a\"}]," + KelvuTest::manyKeys(100000).mid(1)) << "a" << 1;
        // Each generated object is turned into an insert of one letter. The 100,000 letters must
        // merge into one run without copying the text again for each of them.
        QByteArray inserts = KelvuTest::manyObjects(100000);
        inserts.replace("{\"k\":0}", "{\"insert\":\"a\"}");
        QTest::newRow("100,000 one-key inserts")
            << text("{\"ops\":" + inserts + '}') << QString(100000, u'a') << 1;
        QTest::newRow("1 MB string")
            << text("{\"ops\":[{\"insert\":" + KelvuTest::longString(1 << 20) + "}]}") << QString(1 << 20, u'x') << 1;
        // The document and its "ops" are two of the levels.
        QTest::newRow("arrays at the nesting limit")
            << text("{\"ops\":[{\"insert\":\"a\"}," + KelvuTest::nestedArrays(254) + "]}") << "a" << 1;
    }
    void documentShapes()
    {
        QFETCH(QString, body);
        QFETCH(QString, text);
        QFETCH(int, runs);
        // Both readers go through the same body, so neither may fall back to showing the JSON.
        QCOMPARE(quillToText(body), text);
        QCOMPARE(int(commentSpans(body).size()), runs);
    }

    void deeplyNestedDocumentIsNoDocument()
    {
        // Copying or writing out JSON this deep recurses once per level; such a body is shown as it came.
        const QString id = QStringLiteral("[").repeated(200'000) + QStringLiteral("]").repeated(200'000);
        // The JSON is well formed; only the depth of the identifier, 200,000 arrays, rules it out
        // as a document.
        const QString body = q("{'ops':[{'insert':{'mention':{'value':'Bob','id':") + id + QStringLiteral("}}}]}");
        // Having no tags or entities, the body passes through the HTML reading unchanged. The
        // three text readers must agree on it, and the image reader must find nothing.
        QCOMPARE(commentSpans(body), CommentSpans{CommentSpan::plain(body)});
        QCOMPARE(quillToText(body), body);
        QCOMPARE(toPlainText(body), body);
        QCOMPARE(contentImages(body), QStringList{});
    }
};

// The .moc include has to follow the class, whose Q_OBJECT is in this .cpp file.
KELVU_TEST_MAIN(TestRichText)
#include "tst_rich_text.moc"
