/*
 * Checks that HtmlFragment turns HTML into a gumbo tree with the expected text and nodes, and that
 * the tree's memory is handled properly. Text cases go through a data table, while the structural
 * ones walk the nodes below root(). The rest cover moving, parsing over reused heap memory and
 * releasing very deep input.
 */
#include "core/common/html_fragment.h"
#include "support/test_main.h"

#include <algorithm>
#include <cstdlib>

class TestHtmlFragment : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void textContent_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("expected");
        // Hexadecimal 4E2D is 中 and decimal 25991 is 文; the closing &copy is resolved even without
        // its semicolon.
        QTest::newRow("named and numeric references") << QStringLiteral("a&amp;b &lt;&#x4E2D;&#25991;&gt; &copy")
                                                      << QStringLiteral("a&b <中文> ©");
        // An ampersand that starts no known reference stays as literal text, as in AT&T.
        QTest::newRow("unknown reference kept") << QStringLiteral("&bogus; AT&T") << QStringLiteral("&bogus; AT&T");
        QTest::newRow("comments left out, white space kept") << QStringLiteral("<p> a <!-- x --></p>\n<b>b</b>")
                                                             << QStringLiteral(" a \nb");
        // Both CR LF and a lone CR become a single LF.
        QTest::newRow("line ends unified") << QStringLiteral("a\r\nb\rc") << QStringLiteral("a\nb\nc");
        QTest::newRow("empty") << QString() << QString();
    }
    void textContent()
    {
        QFETCH(QString, html);
        QFETCH(QString, expected);
        const HtmlFragment fragment(html);
        QVERIFY(fragment.isValid());
        QCOMPARE(fragment.textContent(), expected);
    }

    void fragmentNodesAreTheRootsChildren()
    {
        // Parsed as the inside of a body: no <head> or <body> wrapped around the nodes.
        const HtmlFragment fragment(QStringLiteral("<p>a</p>b"));
        const GumboNode *root = fragment.root();
        QVERIFY(root);
        const GumboVector &children = root->v.element.children;
        QCOMPARE(children.length, 2u);
        const auto *first = static_cast<const GumboNode *>(children.data[0]);
        const auto *second = static_cast<const GumboNode *>(children.data[1]);
        QCOMPARE(first->type, GUMBO_NODE_ELEMENT);
        QCOMPARE(first->v.element.tag, GUMBO_TAG_P);
        QCOMPARE(second->type, GUMBO_NODE_TEXT);
    }

    void movedTreeStaysUsable()
    {
        HtmlFragment moved(QStringLiteral("x"));
        {
            // The source dies at the end of the inner block, so the text read afterwards must come
            // from a tree that the target owns alone. The target already held the tree for "x",
            // which the assignment has to replace.
            HtmlFragment source(QStringLiteral("<i>&amp;</i>"));
            moved = std::move(source);
        }
        QCOMPARE(moved.textContent(), QStringLiteral("&"));
    }

    void parsesTheSameWhateverTheMemoryHeld()
    {
        // The fragment's document must be in no-quirks mode, which closes a paragraph before a table; memory
        // left holding ones once read as quirks mode, which keeps the table inside.
        for (int round = 0; round < 20; ++round) {
            // Ten block sizes, doubling from 16 to 8192 bytes, are filled with ones and freed, so
            // that the parser's own allocations are likely to get that memory back.
            for (std::size_t size = 16; size <= 8192; size *= 2) {
                auto *block = static_cast<quint32 *>(std::malloc(size));
                std::fill(block, block + size / sizeof(quint32), 1u);
                std::free(block);
            }
            const HtmlFragment fragment(QStringLiteral("<p>a<table></table>"));
            const GumboVector &children = fragment.root()->v.element.children;
            // The paragraph and the table are siblings; with the table kept inside, there would be
            // one child.
            QCOMPARE(children.length, 2u);
            const auto *paragraph = static_cast<const GumboNode *>(children.data[0]);
            QCOMPARE(paragraph->v.element.children.length, 1u);
        }
    }

    void deepNestingIsFreedWithoutOverflow()
    {
        // gumbo's own clean-up recurses once per level and overflows the stack on this.
        const QString html = QStringLiteral("<span>").repeated(400'000) + QStringLiteral("x");
        // The destructor runs as the slot returns, so releasing the tree is tested too, after the
        // comparison.
        const HtmlFragment fragment(html);
        QCOMPARE(fragment.textContent(), QStringLiteral("x"));
    }
};

KELVU_TEST_MAIN(TestHtmlFragment)
#include "tst_html_fragment.moc"
