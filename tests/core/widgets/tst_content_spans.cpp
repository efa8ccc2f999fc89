/*
 * Tests turning comment text into pieces for display. Text is searched for web addresses and the
 * site's own identifiers, punctuation and leftover brackets behind an address are cut off, and the
 * pieces are joined into one styled text. An href such as #0 is an index into the list of found
 * links, so a click is resolved through that list and not from the markup. The tables use the
 * notation of written(), which shows a link's text and target side by side.
 */
#include "core/widgets/content_spans.h"
#include "features/home/rich_text/comment_span.h"
#include "support/test_main.h"

#include <QSignalSpy>

namespace {

const QString site = QStringLiteral("kelvu.community");

// Segments written as "text" for plain pieces and "[text](url)" for links.
QString written(const QList<TextSegment> &segments)
{
    QString out;
    for (const TextSegment &segment : segments)
        out += segment.isLink() ? u'[' + segment.text + QStringLiteral("](") + segment.url + u')' : segment.text;
    return out;
}

// Wraps the spans into variants, the form in which styledRuns and setSpans receive them.
QVariantList runs(const CommentSpans &spans)
{
    QVariantList list;
    for (const CommentSpan &span : spans)
        list.append(QVariant::fromValue(span));
    return list;
}

} // namespace

class TestContentSpans : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void segments_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");

        QTest::newRow("no links") << "只是一句话" << "只是一句话";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("http address") << "看 https://a.example/p?q=1#x 这里"
                                      << "看 [https://a.example/p?q=1#x](https://a.example/p?q=1#x) 这里";
        QTest::newRow("www shows as typed, opens with https")
            << "去 www.example.com 看" << "去 [www.example.com](https://www.example.com) 看";
        // An address with a scheme keeps its case in the target, unlike the identifier two rows
        // below.
        QTest::newRow("upper-case scheme") << "HTTP://A.example" << "[HTTP://A.example](HTTP://A.example)";
        QTest::newRow("video identifier") << "推荐kx 与 kx123 吧" << "推荐kx 与 [kx123](https://kelvu.community/kx123) 吧";
        QTest::newRow("upper-case identifier opens in lower case")
            << "KX42" << "[KX42](https://kelvu.community/kx42)";
        // A Latin letter or a digit right before kx stops the match, while a Chinese character, as
        // in the next row, does not.
        QTest::newRow("identifier glued to a letter") << "abckx12 和 9kx3" << "abckx12 和 9kx3";
        QTest::newRow("identifier glued to Chinese") << "看kx7" << "看[kx7](https://kelvu.community/kx7)";
        // The address takes up the whole range, so the kx99 in it does not become a second link.
        QTest::newRow("identifier inside an address stays the address")
            << "https://a.example/kx99" << "[https://a.example/kx99](https://a.example/kx99)";
        // The link opens what it shows: the tail after the address is no part of it.
        QTest::newRow("full stop after an address")
            << "见 https://a.example/x." << "见 [https://a.example/x](https://a.example/x).";
        // The opening parenthesis stands before the address, so the closing one has no partner
        // inside it and goes back to the text with the comma.
        QTest::newRow("comma and parenthesis")
            << "(参考 https://a.example/x),然后" << "(参考 [https://a.example/x](https://a.example/x)),然后";
        QTest::newRow("www with a tail") << "www.example.com!" << "[www.example.com](https://www.example.com)!";
        QTest::newRow("full-width stop ends the address")
            << "见https://a.example/x。好" << "见[https://a.example/x](https://a.example/x)。好";
        QTest::newRow("two links") << "https://a.example 和 kx1" << "[https://a.example](https://a.example) 和 [kx1](https://kelvu.community/kx1)";
    }

    // A closing bracket that balances one inside the address is the address's own; one left over is the
    // text's around it.
    void bracketedLinks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // This address ends in a bracket of its own, which has to survive the trimming.
        const QString wiki = QStringLiteral("https://en.example.org/wiki/Foo_(bar)");
        QTest::newRow("balanced") << "见 " + wiki << "见 [" + wiki + "](" + wiki + ")";
        QTest::newRow("balanced, then a full stop") << wiki + "." << "[" + wiki + "](" + wiki + ").";
        // Two brackets close at the end but one was opened inside the address: the first stays and
        // the second is text.
        QTest::newRow("balanced inside parentheses")
            << "(参考 " + wiki + ")" << "(参考 [" + wiki + "](" + wiki + "))";
        QTest::newRow("unbalanced") << "(参考 https://a.example/x)" << "(参考 [https://a.example/x](https://a.example/x))";
        QTest::newRow("nested") << "https://a.example/f_(a_(b))" << "[https://a.example/f_(a_(b))](https://a.example/f_(a_(b)))";
        // Two are opened and three closed, so just the last one is cut.
        QTest::newRow("nested, one extra") << "https://a.example/f_(a_(b)))" << "[https://a.example/f_(a_(b))](https://a.example/f_(a_(b))))";
        // Trimming takes closing brackets from the end; an opening one without a partner stays in
        // the address.
        QTest::newRow("opening bracket only") << "https://a.example/f_(a" << "[https://a.example/f_(a](https://a.example/f_(a)";
        QTest::newRow("square brackets balanced") << "https://a.example/q?k[0]=1" << "[https://a.example/q?k[0]=1](https://a.example/q?k[0]=1)";
        QTest::newRow("square bracket around") << "[https://a.example/x]" << "[[https://a.example/x](https://a.example/x)]";
        // The kinds are counted apart: the round bracket has no round partner and is cut, and the
        // open square one stays.
        QTest::newRow("a round bracket does not balance a square one")
            << "https://a.example/[x)" << "[https://a.example/[x](https://a.example/[x))";
        // Markdown gets no treatment of its own: the address inside is found, and the marks around
        // it remain text.
        QTest::newRow("Markdown link") << "[文档](https://a.example/doc)" << "[文档]([https://a.example/doc](https://a.example/doc))";
        QTest::newRow("Markdown link to a bracketed address")
            << "[词条](" + wiki + ")" << "[词条]([" + wiki + "](" + wiki + "))";
        QTest::newRow("Markdown link, then a comma") << "[词条](" + wiki + ")，好" << "[词条]([" + wiki + "](" + wiki + "))，好";
        // Full-width brackets are no part of an address: the address ends before them.
        QTest::newRow("full-width brackets around") << "（见 https://a.example/x）" << "（见 [https://a.example/x](https://a.example/x)）";
        QTest::newRow("full-width bracket after a balanced one") << "（见" + wiki + "）" << "（见[" + wiki + "](" + wiki + ")）";
        QTest::newRow("www with a balanced bracket")
            << "www.example.org/Foo_(bar))" << "[www.example.org/Foo_(bar)](https://www.example.org/Foo_(bar)))";
    }
    void bracketedLinks()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(written(textSegments(text, site)), expected);
    }
    void segments()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(written(textSegments(text, site)), expected);
    }

    void matchesAreSortedWithoutOverlap()
    {
        // kx2 has the shape of an identifier as well, but lies inside the www address; counted on
        // its own it would make 4 matches.
        const QList<LinkMatch> found = findLinks(QStringLiteral("kx1 www.a.cn/kx2 kx3"), site);
        QCOMPARE(found.size(), 3);
        QCOMPARE(found.at(0).text, QStringLiteral("kx1"));
        QCOMPARE(found.at(1).text, QStringLiteral("www.a.cn/kx2"));
        QCOMPARE(found.at(1).start, 4);
        QCOMPARE(found.at(1).end, 16);
        QCOMPARE(found.at(2).url, QStringLiteral("https://kelvu.community/kx3"));
    }

    void trailingPunctuation_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << "abc" << "abc";
        QTest::newRow("ascii run") << "abc).;" << "abc";
        QTest::newRow("full-width marks") << "好，。！？；：、」』）】" << "好";
        QTest::newRow("apostrophe") << "it'" << "it";
        // Trimming would leave nothing here, so the input comes back unchanged.
        QTest::newRow("only punctuation stays whole") << ".,!" << ".,!";
        QTest::newRow("inner punctuation stays") << "a.b" << "a.b";
        // Once the stop is gone, the bracket at the end has its partner and stays.
        QTest::newRow("a balanced bracket stays") << "a(b)." << "a(b)";
        QTest::newRow("only the extra bracket goes") << "a(b))" << "a(b)";
        QTest::newRow("full-width brackets balance too") << "好（是）。" << "好（是）";
        QTest::newRow("an unbalanced full-width bracket goes") << "好）】" << "好";
    }
    void trailingPunctuation()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(trimTrailingPunctuation(text), expected);
    }

    void runsBecomeOneEscapedStyledText()
    {
        // Tags typed into a text or a name have to come out as visible characters, since the
        // result is read as markup.
        const CommentSpans spans{CommentSpan::plain(QStringLiteral("<b>粗</b> & <img src=\"file:///etc/x\">\n")),
                                 CommentSpan::mention(QStringLiteral("7"), QStringLiteral("<i>小明</i>")),
                                 CommentSpan::sticker(QStringLiteral("cat-1")),
                                 CommentSpan::plain(QStringLiteral(" kx5."))};
        // 26 is the side of a sticker, the first colour is for mentions and the second for links.
        const StyledRuns styled = styledRuns(runs(spans), 26, QColor(0x10, 0x20, 0x30), QColor(0x40, 0x50, 0x60), site);
        QCOMPARE(styled.html,
                 QStringLiteral("&lt;b&gt;粗&lt;/b&gt; &amp; &lt;img src=&quot;file:///etc/x&quot;&gt;<br>"
                                "<b><font color=\"#102030\">@&lt;i&gt;小明&lt;/i&gt;</font></b>"
                                "<img src=\"image://sticker/cat-1\" width=\"26\" height=\"26\" align=\"middle\">"
                                " <a href=\"#0\"><font color=\"#405060\"><u>kx5</u></font></a>."));
        // The stop after kx5 lies outside the link, and the #0 in the markup is the index of this
        // one entry.
        QCOMPARE(styled.links.size(), 1);
        QCOMPARE(styled.links.first().url, QStringLiteral("https://kelvu.community/kx5"));
    }

    void runsOfEveryShape()
    {
        // A mention without a name is text, and an empty text shows nothing.
        const QVariantList mixed{QVariantMap{{QStringLiteral("text"), QStringLiteral("甲")}},
                                 QVariant::fromValue(CommentSpan::mention(QStringLiteral("3"), QString())),
                                 QVariant::fromValue(CommentSpan::plain(QString())),
                                 QVariantMap{{QStringLiteral("stickerKey"), QStringLiteral("a-b-c")}}};
        // Runs may be maps or CommentSpan values, mixed in one list. Four go in, and two leave a
        // trace, the text and the sticker, whose key keeps its hyphens.
        const StyledRuns styled = styledRuns(mixed, 30, Qt::black, Qt::blue, site);
        QCOMPARE(styled.html, QStringLiteral("甲<img src=\"image://sticker/a-b-c\" width=\"30\" height=\"30\" "
                                             "align=\"middle\">"));
    }

    void stylerFindsLinksByTheirHref()
    {
        StyledSpans styled;
        QSignalSpy changed(&styled, &StyledSpans::styledTextChanged);
        styled.setLinkColor(Qt::blue);
        styled.setText(QStringLiteral("看 www.a.cn/x, 和 https://b.example"));
        // A lower bound, because setting the colour may bring a signal of its own before the text
        // does.
        QVERIFY(changed.size() >= 1);
        QCOMPARE(styled.linkAddress(QStringLiteral("#0")), QStringLiteral("https://www.a.cn/x"));
        QCOMPARE(styled.linkDisplayText(QStringLiteral("#0")), QStringLiteral("www.a.cn/x"));
        QCOMPARE(styled.linkAddress(QStringLiteral("#1")), QStringLiteral("https://b.example"));
        // There are two links, so #2 is past the end. This and the strings below that are no
        // #number give an empty answer; the href itself is not handed back as an address.
        QCOMPARE(styled.linkAddress(QStringLiteral("#2")), QString());
        QCOMPARE(styled.linkAddress(QStringLiteral("https://b.example")), QString());
        QCOMPARE(styled.linkAddress(QString()), QString());

        // New spans replace the text together with its links, so an old #0 must not lead to the
        // former address.
        styled.setSpans(runs({CommentSpan::mention(QStringLiteral("1"), QStringLiteral("甲"))}));
        QVERIFY(styled.styledText().contains(QStringLiteral("@甲")));
        QCOMPARE(styled.linkAddress(QStringLiteral("#0")), QString());
    }
};

KELVU_TEST_MAIN(TestContentSpans)
#include "tst_content_spans.moc"
