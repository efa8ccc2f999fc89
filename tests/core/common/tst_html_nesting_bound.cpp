#include "core/common/html_fragment.h"
#include "core/common/html_nesting_bound.h"
#include "support/test_main.h"

#include <utility>
#include <vector>

namespace {

int depthOf(const GumboNode *root)
{
    int deepest = 0;
    std::vector<std::pair<const GumboNode *, int>> pending{{root, 0}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, depth);
        if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE)
            continue;
        const GumboVector &children = node->v.element.children;
        for (unsigned i = 0; i < children.length; ++i)
            pending.push_back({static_cast<const GumboNode *>(children.data[i]), depth + 1});
    }
    return deepest;
}

} // namespace

class TestHtmlNestingBound : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Elements that close one another, or that gumbo opens again only a few at a time, never come near the
    // bound, however many there are: such a fragment reaches the parser as it is.
    void elementsThatCloseEachOtherPass_data()
    {
        QTest::addColumn<QByteArray>("html");
        QTest::newRow("paragraphs, each with a bold never closed") << QByteArray("<p><b>x").repeated(2000);
        QTest::newRow("list items") << "<ul>" + QByteArray("<li>a").repeated(2000);
        QTest::newRow("rows and cells") << "<table>" + QByteArray("<tr><td>a<td>b").repeated(2000);
        QTest::newRow("links, each closing the one before") << QByteArray("<a href=\"https://a.example/\">a").repeated(2000);
        QTest::newRow("definitions") << "<dl>" + QByteArray("<dt>a<dd>b").repeated(2000);
        QTest::newRow("bold closed by its end") << QByteArray("<b>a</b>").repeated(2000);
        QTest::newRow("a division's end closes its bold") << QByteArray("<div><b>a</div>").repeated(2000);
        QTest::newRow("forms, which do not nest") << QByteArray("<form>a").repeated(2000);
        QTest::newRow("tags in a script or a comment") << "<script>" + QByteArray("<div>").repeated(2000)
                                                            + "</script><!--" + QByteArray("<div>").repeated(2000)
                                                            + "-->";
        QTest::newRow("500 nested spans") << QByteArray("<span>").repeated(500) + "x";
    }
    void elementsThatCloseEachOtherPass()
    {
        QFETCH(QByteArray, html);
        QCOMPARE(HtmlNestingBound::bounded(html), html);
    }

    // Past the bound the parser holds no more elements open, and every text stays.
    void deepNestingIsBounded_data()
    {
        QTest::addColumn<QByteArray>("unit");
        QTest::newRow("spans") << QByteArray("<span>a ");
        QTest::newRow("list items") << QByteArray("<ul><li>a ");
        QTest::newRow("quotes") << QByteArray("<blockquote>a ");
        QTest::newRow("tables") << QByteArray("<table><tr><td>a ");
        QTest::newRow("divisions and bold") << QByteArray("<div><b>a ");
        QTest::newRow("bold") << QByteArray("<b>a ");
        QTest::newRow("unknown tags with attributes") << QByteArray("<x-box title=\"a>b\">a ");
    }
    void deepNestingIsBounded()
    {
        QFETCH(QByteArray, unit);
        const QByteArray html = unit.repeated(5000);
        QVERIFY(HtmlNestingBound::bounded(html).size() < html.size());
        const HtmlFragment fragment(QString::fromUtf8(html));
        QCOMPARE(fragment.textContent(), QStringLiteral("a ").repeated(5000));
        // gumbo adds a body for each table's rows to what the bound counts.
        QVERIFY2(depthOf(fragment.root()) <= 2 * HtmlNestingBound::maxOpenElements,
                 qPrintable(QString::number(depthOf(fragment.root()))));
    }

    // The end of an element left out goes with it, so the ends after close what they closed before.
    void endsOfLeftOutElementsGoWithThem()
    {
        const QByteArray html = QByteArray("<span>").repeated(600) + "x" + QByteArray("</span>").repeated(600) + "y";
        const HtmlFragment fragment(QString::fromUtf8(HtmlNestingBound::bounded(html)));
        const GumboVector &top = fragment.root()->v.element.children;
        QCOMPARE(top.length, 2u);
        const auto *last = static_cast<const GumboNode *>(top.data[1]);
        QCOMPARE(last->type, GUMBO_NODE_TEXT);
        QCOMPARE(QString::fromUtf8(last->v.text.text), QStringLiteral("y"));
        QCOMPARE(fragment.textContent(), QStringLiteral("xy"));
    }
};

KELVU_TEST_MAIN(TestHtmlNestingBound)
#include "tst_html_nesting_bound.moc"
