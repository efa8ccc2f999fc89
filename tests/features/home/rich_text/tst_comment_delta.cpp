/*
 * Checks both directions of a comment's text: composer text is cut into plain, mention and sticker
 * runs, and runs are written out as Quill JSON. The rows built by each _data slot reach the slot
 * of the same name through QFETCH. One worked example, exampleText with exampleSpans, serves the
 * parsing, writing, image and round-trip tests, so changing it means changing their expected JSON
 * too. Besides fixed rows, the parser is compared with a regular expression over all short texts
 * of a small alphabet.
 */
#include "features/home/rich_text/comment_delta.h"
#include "features/home/rich_text/rich_text.h"
#include "support/test_main.h"

#include <QRegularExpression>

namespace {
// Fixtures are written with single quotes, which read better inside C++ strings.
QString q(const char *text)
{
    // Every apostrophe becomes a double quote, so a fixture cannot hold one as data. A doubled
    // backslash before n stays two characters here: the JSON escape, not a real line end.
    return QString::fromUtf8(QByteArray(text).replace('\'', '"'));
}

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

// The composer's text of the worked example and its runs.
const QString exampleText = QStringLiteral("Hi [@12:Bob] look [ac-3]\nbye");
const CommentSpans exampleSpans{plain("Hi "), mention("12", "Bob"), plain(" look "), sticker("ac-3"), plain("\nbye")};
} // namespace

// QTest finds it beside CommentSpan; static keeps it apart from the other suites of this program.
static char *toString(const CommentSpan &span)
{
    // QTest frees the returned text with delete[], so it has to come from QTest::toString. The
    // two-argument arg() fills both places in one pass, so an identifier holding %2 is not filled
    // again.
    if (span.isMention())
        return QTest::toString(QStringLiteral("mention(%1, %2)").arg(span.mentionId(), span.mentionName()));
    if (span.isSticker())
        return QTest::toString(QStringLiteral("sticker(%1)").arg(span.stickerKey()));
    return QTest::toString(QStringLiteral("text(%1)").arg(span.text()));
}

class TestCommentDelta : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void spansFromText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<CommentSpans>("expected");
        QTest::newRow("worked example") << exampleText << exampleSpans;
        // Trimming leaves nothing, and that gives an empty list, not one empty text run.
        QTest::newRow("empty") << QStringLiteral(" \n ") << CommentSpans{};
        QTest::newRow("trimmed before reading") << QStringLiteral("  [@Bob]  ") << CommentSpans{mention("", "Bob")};
        QTest::newRow("colon without identifier") << QStringLiteral("[@:Bob]") << CommentSpans{mention("", "Bob")};
        // Only the first colon separates; later ones belong to the name.
        QTest::newRow("colon inside the name") << QStringLiteral("[@12:a:b]") << CommentSpans{mention("12", "a:b")};
        // The pattern backtracks into the digits, or past the optional colon, to find a name.
        QTest::newRow("digits only") << QStringLiteral("[@12]") << CommentSpans{mention("1", "2")};
        // After 12 and the colon no character is left for the name, which needs at least one. The
        // optional colon is given back and becomes the name.
        QTest::newRow("colon only") << QStringLiteral("[@12:]") << CommentSpans{mention("12", ":")};
        // \d is ASCII: other digits belong to the name.
        QTest::newRow("non-ASCII digits") << QStringLiteral("[@١٢:Bob]") << CommentSpans{mention("", "١٢:Bob")};
        // In turn these lack the hyphen, the ASCII letters, the digits after the hyphen and the
        // name. The failed tokens stay in one text run and do not split it.
        QTest::newRow("not stickers") << QStringLiteral("[ac3] [表情] [a-b] [@]") << CommentSpans{plain("[ac3] [表情] [a-b] [@]")};
        QTest::newRow("upper-case sticker") << QStringLiteral("[AC-03]") << CommentSpans{sticker("AC-03")};
        // Adjoining tokens leave no empty text run between them.
        QTest::newRow("tokens back to back") << QStringLiteral("[ac-1][@7:Amy][tv-2]")
                                             << CommentSpans{sticker("ac-1"), mention("7", "Amy"), sticker("tv-2")};
        QTest::newRow("unclosed mention") << QStringLiteral("a] [@12:Bob") << CommentSpans{plain("a] [@12:Bob")};
        // A name takes everything but a closing bracket, so it swallows the inner opening one and
        // the sticker is not seen. The second closing bracket is left over as text.
        QTest::newRow("name runs to the first bracket") << QStringLiteral("[@1:[ac-2]]")
                                                        << CommentSpans{mention("1", "[ac-2"), plain("]")};
        // Line ends are not unified on this side.
        QTest::newRow("carriage return kept") << QStringLiteral("a\r\nb") << CommentSpans{plain("a\r\nb")};
        QTest::newRow("mention after an unclosed sticker") << QStringLiteral("[ab-[@1:x]")
                                                           << CommentSpans{plain("[ab-"), mention("1", "x")};
        // A backtracking pattern takes minutes on these; the scan reads each character a bounded number of times.
        const QString digits(300000, u'7');
        QTest::newRow("300,000 digits after [@") << QStringLiteral("[@") + digits
                                                 << CommentSpans{CommentSpan::plain(QStringLiteral("[@") + digits)};
        // The name needs one character, so the last 7 is given back: the identifier keeps 299,999
        // digits and the name is 7.
        QTest::newRow("300,000 digits, then the bracket")
            << QStringLiteral("[@") + digits + u']'
            << CommentSpans{CommentSpan::mention(digits.chopped(1), QStringLiteral("7"))};
        // Each opening could be a mention, so searching for the closing bracket afresh from each
        // one would cost quadratic time.
        const QString opens = QStringLiteral("[@a").repeated(100000);
        QTest::newRow("100,000 unclosed mentions") << opens << CommentSpans{CommentSpan::plain(opens)};
        const QString stickers = QStringLiteral("[a-").repeated(100000);
        QTest::newRow("100,000 unclosed stickers") << stickers << CommentSpans{CommentSpan::plain(stickers)};
    }
    void spansFromText()
    {
        QFETCH(QString, text);
        QFETCH(CommentSpans, expected);
        QCOMPARE(commentSpansFromText(text), expected);
    }

    // The scan reads tokens exactly as the grammar's pattern does (leftmost match, its backtracking included):
    // every text of up to six characters over the grammar's alphabet.
    void spansMatchTheGrammar()
    {
        // Groups 1 and 2 belong to a mention, group 3 to a sticker; a match fills one side only.
        static const QRegularExpression token(QStringLiteral("\\[@(\\d*):?([^\\]]+)\\]|\\[([A-Za-z]+-\\d+)\\]"));
        // Seven characters give 7 + 49 + ... + 117,649 = 137,256 texts. Six places are just enough
        // for a full mention such as [@1:a]. The alphabet has no blank, because the parser trims
        // its text and the lambda below does not.
        const QString alphabet = QStringLiteral("[@1:a-]");
        const auto expected = [](const QString &text) {
            CommentSpans spans;
            qsizetype position = 0;
            QRegularExpressionMatchIterator matches = token.globalMatch(text);
            while (matches.hasNext()) {
                const QRegularExpressionMatch match = matches.next();
                if (match.capturedStart() > position)
                    spans.append(CommentSpan::plain(text.mid(position, match.capturedStart() - position)));
                // hasCaptured asks whether the group took part, not whether it holds text. [@a]
                // has an empty identifier and is still a mention; a test for emptiness would turn
                // it into a sticker.
                spans.append(match.hasCaptured(1) ? CommentSpan::mention(match.captured(1), match.captured(2))
                                                  : CommentSpan::sticker(match.captured(3)));
                position = match.capturedEnd();
            }
            if (position < text.size())
                spans.append(CommentSpan::plain(text.sliced(position)));
            return spans;
        };
        // Works as a counter in base seven, one index into the alphabet per character, with the
        // first place running fastest.
        QList<int> digits;
        for (int length = 1; length <= 6; ++length) {
            digits = QList<int>(length, 0);
            for (;;) {
                QString text;
                for (int digit : digits)
                    text += alphabet.at(digit);
                QCOMPARE(commentSpansFromText(text), expected(text));
                int at = 0;
                // Adds one and carries. For length 2, {6, 0} becomes {0, 1}, while {6, 6} rolls
                // over to {0, 0} with at == 2, which ends this length. The bound is tested first,
                // so digits[at] stays in range.
                while (at < length && ++digits[at] == alphabet.size())
                    digits[at++] = 0;
                if (at == length)
                    break;
            }
        }
    }

    void delta_data()
    {
        QTest::addColumn<CommentSpans>("spans");
        QTest::addColumn<bool>("inlineMode");
        QTest::addColumn<QString>("expected");
        // Line mode cuts text after each line end and closes every piece with one, even before a
        // mention: "Hi " is written with a line end the member did not type. The last run "\nbye"
        // gives two inserts.
        QTest::newRow("worked example, lines")
            << exampleSpans << false
            << q("{'ops':[{'insert':'Hi \\n'},{'insert':{'mention':{'id':'12','value':'Bob'}}},{'insert':' look \\n'},"
                 "{'insert':{'sticker':'ac-3'}},{'insert':'\\n'},{'insert':'bye\\n'}]}");
        // Inline mode leaves the texts whole and only adds the closing line end, here inside the
        // last text insert.
        QTest::newRow("worked example, inline")
            << exampleSpans << true
            << q("{'ops':[{'insert':'Hi '},{'insert':{'mention':{'id':'12','value':'Bob'}}},{'insert':' look '},"
                 "{'insert':{'sticker':'ac-3'}},{'insert':'\\nbye\\n'}]}");
        // Both modes must give the same JSON for these. The mode is part of the row name to keep
        // the names distinct.
        for (const bool inlineMode : {false, true}) {
            const char *mode = inlineMode ? "inline" : "lines";
            QTest::addRow("no runs, %s", mode) << CommentSpans{} << inlineMode << q("{'ops':[{'insert':'\\n'}]}");
            QTest::addRow("one text, %s", mode) << CommentSpans{plain("x")} << inlineMode << q("{'ops':[{'insert':'x\\n'}]}");
            // An embed cannot carry the closing line end, so it gets an insert of its own.
            QTest::addRow("one sticker, %s", mode)
                << CommentSpans{sticker("ac-1")} << inlineMode << q("{'ops':[{'insert':{'sticker':'ac-1'}},{'insert':'\\n'}]}");
            // An empty run writes no insert; the result is the same as for no runs.
            QTest::addRow("empty text, %s", mode) << CommentSpans{plain("")} << inlineMode << q("{'ops':[{'insert':'\\n'}]}");
            QTest::addRow("non-ASCII and quotes written as themselves, %s", mode)
                << CommentSpans{CommentSpan::plain(QStringLiteral("表情 \"ü\""))} << inlineMode
                << QStringLiteral("{\"ops\":[{\"insert\":\"表情 \\\"ü\\\"\\n\"}]}");
        }
        // The cut is made after the line feed, so the carriage return stays at the end of the
        // first piece.
        QTest::newRow("carriage return, lines") << CommentSpans{plain("a\r\nb")} << false
                                                << q("{'ops':[{'insert':'a\\r\\n'},{'insert':'b\\n'}]}");
        // A text that already ends in a line end gets no second one.
        QTest::newRow("text ending in a line end, inline") << CommentSpans{plain("a\n")} << true
                                                           << q("{'ops':[{'insert':'a\\n'}]}");
        QTest::newRow("text before a mention ends its line, lines")
            << CommentSpans{plain("a"), mention("", "Bob")} << false
            << q("{'ops':[{'insert':'a\\n'},{'insert':{'mention':{'id':'','value':'Bob'}}},{'insert':'\\n'}]}");
    }
    void delta()
    {
        QFETCH(CommentSpans, spans);
        QFETCH(bool, inlineMode);
        QFETCH(QString, expected);
        QCOMPARE(inlineMode ? commentReplyQuillJson(spans) : commentQuillJson(spans), expected);
    }

    void imagesFollowTheRuns_data()
    {
        QTest::addColumn<bool>("inlineMode");
        QTest::addColumn<QString>("expected");
        QTest::newRow("lines") << false
                               << q("{'ops':[{'insert':'Hi \\n'},{'insert':{'mention':{'id':'12','value':'Bob'}}},"
                                    "{'insert':' look \\n'},{'insert':{'sticker':'ac-3'}},{'insert':'\\n'},{'insert':'bye\\n'},"
                                    "{'insert':{'image':'https://h.test/a.png'}},{'insert':{'image':'/b.png'}},{'insert':'\\n'}]}");
        // With images behind it, "\nbye" is no longer last, so the closing line end moves after
        // the images. In line mode "bye" keeps its own and another follows the images.
        QTest::newRow("inline") << true
                                << q("{'ops':[{'insert':'Hi '},{'insert':{'mention':{'id':'12','value':'Bob'}}},"
                                     "{'insert':' look '},{'insert':{'sticker':'ac-3'}},{'insert':'\\nbye'},"
                                     "{'insert':{'image':'https://h.test/a.png'}},{'insert':{'image':'/b.png'}},{'insert':'\\n'}]}");
    }
    void imagesFollowTheRuns()
    {
        QFETCH(bool, inlineMode);
        QFETCH(QString, expected);
        const QStringList images{QStringLiteral("https://h.test/a.png"), QStringLiteral("/b.png")};
        QCOMPARE(buildQuillJson(exampleSpans, images, inlineMode), expected);
    }

    // Depends on inline mode, since line mode would add breaks around the mention and the sticker.
    // The one line end added by the writer is the one the reader removes.
    void replyReadsBackAsTyped()
    {
        // What a reply sends, the readers show as the member typed it.
        QCOMPARE(commentSpans(commentReplyQuillJson(commentSpansFromText(exampleText))), exampleSpans);
    }
};

// The .moc include below is needed because a class with Q_OBJECT is defined in a .cpp file.
KELVU_TEST_MAIN(TestCommentDelta)
#include "tst_comment_delta.moc"
