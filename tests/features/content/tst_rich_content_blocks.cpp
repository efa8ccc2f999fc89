/*
 * Checks how Markdown becomes a flat list of RichBlock values, and how RichContentModel serves
 * such a list to Qt views. The converter tests pass text through blocksOf(), which fixes the
 * colours so that the resulting HTML can be compared with literal strings. Tests with several
 * inputs come as a _data slot that fills a table and a slot of the same name that QtTest runs once
 * per row. The model tests set a body, then let the event loop run until the result from the
 * thread pool has arrived. Their order of calls matters: spies are set up before the change they
 * count.
 */
#include "features/content/rich_content_blocks.h"
#include "features/content/rich_content_model.h"
#include "support/test_main.h"

#include <QSignalSpy>
#include <QThreadPool>

#include <memory>

// Lets a RichBlockKind travel in a QVariant. The name lookup in kinds() rests on something else:
// QMetaEnum::fromType needs the enum registered with Q_ENUM or Q_ENUM_NS.
Q_DECLARE_METATYPE(RichBlockKind)

using namespace Qt::Literals::StringLiterals;

namespace {

// The first colour comes back in the HTML as the link colour #112233, the second as the inline
// code background #aabbcc. Both are spelled out in the expected strings below, so a change here
// must be made there too.
RichTextColors testColors()
{
    return {QColor(0x11, 0x22, 0x33), QColor(0xaa, 0xbb, 0xcc)};
}

QList<RichBlock> blocksOf(const QString &markdown)
{
    return richBlocksFromMarkdown(markdown, testColors());
}

// Joins the enum's own key names in block order, so renaming an enumerator breaks the expected
// strings. No blocks give an empty string.
QString kinds(const QList<RichBlock> &blocks)
{
    QStringList names;
    for (const RichBlock &block : blocks) {
        const char *name = QMetaEnum::fromType<RichBlockKind>().valueToKey(int(block.kind));
        names.append(QString::fromLatin1(name));
    }
    return names.join(u' ');
}

// A block's styled text after its marker, or a table's rows as "[cell|cell]".
QString shown(const RichBlock &block)
{
    QString rows;
    // The header is the first of the rows, so a table of header a, b and one body row x, y reads
    // "[a|b][x|y]".
    for (const QStringList &cells : block.rows)
        rows += u'[' + cells.join(u'|') + u']';
    if (block.kind == RichBlockKind::Table)
        return rows;
    return block.marker.isEmpty() ? block.html : block.marker + u' ' + block.html;
}

// The anchor the converter is expected to write for entry index of the block's links. The text
// goes in with the last arg(), so a percent sign in it is not taken for a placeholder; it must
// already be escaped as HTML.
QString link(const QString &text, int index)
{
    return uR"(<a href="#%1" style="color:#112233; text-decoration:none">%2</a>)"_s.arg(index).arg(text);
}

} // namespace

// QtTest runs the private slots as tests. The helpers at the end are plain private functions,
// outside the slots section, so they are not run as tests.
class TestRichContentBlocks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void blockKinds_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("expected");

        QTest::newRow("headings and a paragraph") << "# 一\n\n## 二\n\n正文" << "Heading Heading Paragraph";
        // A quote has no kind of its own: its text is an ordinary Paragraph, and only quoteDepth
        // tells it apart.
        QTest::newRow("quote") << "> 引用\n\n后文" << "Paragraph Paragraph";
        QTest::newRow("bullet list") << "- 甲\n- 乙" << "ListItem ListItem";
        // Nesting is flattened: the inner item is a block between its neighbours, not a child of
        // the first.
        QTest::newRow("nested list") << "- 甲\n  - 乙\n- 丙" << "ListItem ListItem ListItem";
        QTest::newRow("fenced code") << "```\nint a;\n```" << "Code";
        QTest::newRow("image alone") << "![图](https://cdn.example/a.png)" << "Image";
        // A block image splits the paragraph around it, so one paragraph of Markdown gives three
        // blocks.
        QTest::newRow("image between text") << "前\n![图](https://cdn.example/a.png)\n后"
                                            << "Paragraph Image Paragraph";
        QTest::newRow("sticker stays inline") << "好![sticker:a-1](https://static.example/x.png)"
                                              << "Paragraph";
        QTest::newRow("rule") << "上\n\n---\n\n下" << "Paragraph Rule Paragraph";
        QTest::newRow("table") << "| a | b |\n|---|---|\n| 1 | 2 |" << "Table";
        QTest::newRow("raw html block") << "<div>\n<b>x</b>\n</div>" << "Paragraph";
        // The item still gets a ListItem block ahead of its code, although it has no text before
        // the fence.
        QTest::newRow("item opening with code") << "- ```\n  x\n  ```" << "ListItem Code";
        QTest::newRow("empty item") << "-\n- 乙" << "ListItem ListItem";
        // Blank input gives no blocks at all, rather than one empty paragraph.
        QTest::newRow("blank") << "   \n" << "";
        // GitHub's tables, as the site's editors write them.
        QTest::newRow("table right under a paragraph's line") << "下表：\n| a | b |\n|---|---|\n| 1 | 2 |"
                                                              << "Paragraph Table";
        QTest::newRow("delimiter of one dash a cell") << "|a|b|\n|-|-|\n|1|2|" << "Table";
        QTest::newRow("table in a tight list item") << "- 项\n  |a|b|\n  |:-|-:|\n  |1|2|" << "ListItem Table";
        // The header has two cells and the delimiter one, so this is no table and all three lines
        // stay in one paragraph.
        QTest::newRow("header and delimiter of other widths") << "|a|b|\n|-|\n|1|2|" << "Paragraph";
        QTest::newRow("table-like lines in code stay code") << "```\n|a|b|\n|-|-|\n```" << "Code";
        // Short rows are padded to the header's width, so these roughly 16,000 characters would
        // grow to 2000 body rows of 2000 cells, four million in all. The converter has to turn the
        // table down before building it.
        QTest::newRow("a table padded out past the body's size is text")
            << u"|"_s + u"a|"_s.repeated(2000) + u"\n|"_s + u"---|"_s.repeated(2000) + u"\n"_s + u"|\n"_s.repeated(2000)
            << "Paragraph";
    }
    void blockKinds()
    {
        QFETCH(QString, markdown);
        QFETCH(QString, expected);
        QCOMPARE(kinds(blocksOf(markdown)), expected);
    }

    void blocksCarryTheirStructure()
    {
        const QList<RichBlock> blocks = blocksOf(
            QStringLiteral("### 三级\n\n> 引\n> > 深\n\n3. 甲\n4. 乙\n   - 内\n\n- [x] 完成\n- [ ] 未完\n"));
        // The count comes first because a failed QCOMPARE leaves the function, which keeps the
        // at() calls below within range.
        QCOMPARE(blocks.size(), 8);
        QCOMPARE(blocks.at(0).level, 3);
        QCOMPARE(blocks.at(1).quoteDepth, 1);
        QCOMPARE(blocks.at(2).quoteDepth, 2);
        // Ordered markers count on from the number the list starts with, here 3, not from 1.
        QCOMPARE(blocks.at(3).marker, QStringLiteral("3."));
        QCOMPARE(blocks.at(4).marker, QStringLiteral("4."));
        QCOMPARE(blocks.at(5).marker, QStringLiteral("•"));
        // Depth counts the lists around an item whatever their type: the bullet sits inside the
        // numbered list, so it is at 2.
        QCOMPARE(blocks.at(5).listDepth, 2);
        QCOMPARE(blocks.at(6).marker, QStringLiteral("☑"));
        QCOMPARE(blocks.at(7).marker, QStringLiteral("☐"));
    }

    void continuationOfAnItemHasNoMarker()
    {
        // The blank line and the indent put a second paragraph in the same item. It stays a
        // ListItem, and its empty marker is what tells it from a new item.
        const QList<RichBlock> blocks = blocksOf(QStringLiteral("- 第一段\n\n  第二段\n"));
        QCOMPARE(blocks.size(), 2);
        QCOMPARE(blocks.at(0).marker, QStringLiteral("•"));
        QVERIFY(blocks.at(1).marker.isEmpty());
        QCOMPARE(blocks.at(1).kind, RichBlockKind::ListItem);
    }

    void inlineStyles_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("html");

        QTest::newRow("emphasis") << "*斜* **粗** ~~删~~" << "<i>斜</i> <b>粗</b> <s>删</s>";
        // Tags typed in the text are escaped and shown as written; they never act as markup.
        QTest::newRow("markup is text") << "a <b>b</b> & c" << "a &lt;b&gt;b&lt;/b&gt; &amp; c";
        QTest::newRow("escaped characters") << "1 \\< 2 \"q\"" << "1 &lt; 2 &quot;q&quot;";
        // A single line feed is kept as a visible break, not folded into a space.
        QTest::newRow("soft break") << "一\n二" << "一<br>二";
        // HTML collapses runs of blanks, so the two spaces in the code must become two
        // non-breaking ones to show.
        QTest::newRow("inline code") << "`a  b`"
                                     << "<span style=\"font-family:monospace; font-size:14px; "
                                        "background-color:#aabbcc\">a&nbsp;&nbsp;b</span>";
        QTest::newRow("refused link keeps its text") << "[点我](javascript:alert(1))" << "点我";
        // The alt text joins the text before it, so the paragraph is not split as it would be for
        // an accepted image.
        QTest::newRow("refused image shows its alt") << "前![本地](file:///etc/passwd)" << "前本地";
        // The https address would pass on its own, but inside a link the image gives way to its
        // alt text and the whole stays one anchor in one block.
        QTest::newRow("image inside a link shows its alt")
            << "[![徽章](https://cdn.example/b.png)](https://example.com/)"
            << "<a href=\"#0\" style=\"color:#112233; text-decoration:none\">徽章</a>";
    }
    void inlineStyles()
    {
        QFETCH(QString, markdown);
        QFETCH(QString, html);
        const QList<RichBlock> blocks = blocksOf(markdown);
        QCOMPARE(blocks.size(), 1);
        QCOMPARE(blocks.first().html, html);
    }

    void linksGoIntoTheSideTable()
    {
        const QList<RichBlock> blocks =
            blocksOf(QStringLiteral("[甲](<https://Example.com/a b>) 与 <https://kelvu.community/video/7> 和 www.x.cn"));
        QCOMPARE(blocks.size(), 1);
        const RichBlock &block = blocks.first();
        QCOMPARE(block.links, QStringList({QStringLiteral("https://example.com/a%20b"),
                                           QStringLiteral("https://kelvu.community/video/7"),
                                           QStringLiteral("http://www.x.cn")}));
        // The HTML holds only "#" and the position in links; the address itself has to be looked
        // up there.
        QVERIFY(block.html.contains(QStringLiteral("href=\"#0\"")));
        QVERIFY(block.html.contains(QStringLiteral("href=\"#2\"")));
        QVERIFY(!block.html.contains(QStringLiteral("example.com")));
    }

    // A bare address links after a character other than a blank too, as Chinese text writes it.
    void bareAddressesLink_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QStringList>("links");

        QTest::newRow("after a blank") << "见 https://a.example/x" << QStringList{u"https://a.example/x"_s};
        QTest::newRow("after a full-width colon") << "链接：https://a.example/x 后文" << QStringList{u"https://a.example/x"_s};
        QTest::newRow("after Chinese, the full stop left out")
            << "详见https://a.example/x." << QStringList{u"https://a.example/x"_s};
        // A Latin letter right before the address stops it from linking, while the Chinese
        // character in the row above does not.
        QTest::newRow("not after a letter") << "abchttps://a.example/x" << QStringList();
        // Only the outer destination is listed, since an anchor cannot hold another one.
        QTest::newRow("not inside a link") << "[详见https://a.example/x](https://b.example/)"
                                           << QStringList{u"https://b.example/"_s};
        QTest::newRow("not in code") << "`详见https://a.example/x`" << QStringList();
        // Of the three closing brackets only the one matching the "(" belongs to the address; the
        // other two and the full stop stay text. The kept pair is stored as %28 and %29.
        QTest::newRow("a ) it opens kept, the rest left out")
            << "链接：https://a.example/x_(y)))." << QStringList{u"https://a.example/x_%28y%29"_s};
        QTest::newRow("no ) it does not open") << "见：https://a.example/x))) 后文" << QStringList{u"https://a.example/x"_s};
    }
    void bareAddressesLink()
    {
        QFETCH(QString, markdown);
        QFETCH(QStringList, links);
        const QList<RichBlock> blocks = blocksOf(markdown);
        QCOMPARE(blocks.size(), 1);
        QCOMPARE(blocks.first().links, links);
    }

    void stickerIsAnInlineImageOfItsCode()
    {
        const QList<RichBlock> blocks =
            blocksOf(QStringLiteral("![sticker:cat-12](https://static.kelvu.community/image/sticker/x.png)"));
        QCOMPARE(blocks.size(), 1);
        QCOMPARE(blocks.first().kind, RichBlockKind::Paragraph);
        // The code after "sticker:" in the alt text picks the picture from the image provider. The
        // address written in the Markdown does not appear in the result.
        QCOMPARE(blocks.first().html,
                 QStringLiteral("<img src=\"image://sticker/cat-12\" width=\"42\" height=\"42\" align=\"middle\">"));
    }

    void imagesPassTheFilter_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("image");
        QTest::addColumn<QString>("alt");

        QTest::newRow("https") << "![图一](https://cdn.example/a.png)" << "https://cdn.example/a.png" << "图一";
        // An address starting with // takes https, and an empty alt text is replaced by a default
        // label.
        QTest::newRow("protocol relative") << "![](//cdn.example/a.png)" << "https://cdn.example/a.png" << "图片";
        QTest::newRow("spaces in the alt") << "![  猫  ](http://cdn.example/c.jpg)" << "http://cdn.example/c.jpg"
                                           << "猫";
    }
    void imagesPassTheFilter()
    {
        QFETCH(QString, markdown);
        QFETCH(QString, image);
        QFETCH(QString, alt);
        const QList<RichBlock> blocks = blocksOf(markdown);
        QCOMPARE(blocks.size(), 1);
        QCOMPARE(blocks.first().kind, RichBlockKind::Image);
        // toEncoded() gives pure ASCII, so fromLatin1() loses nothing and the comparison sees the
        // percent-encoding as it is.
        QCOMPARE(QString::fromLatin1(blocks.first().image.toEncoded()), image);
        QCOMPARE(blocks.first().alt, alt);
    }

    void refusedImagesNeverBecomeImages_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("file") << "file:///home/user/a.png";
        QTest::newRow("qrc") << "qrc:/Kelvu/shared_ui/assets/kelvu_logo.png";
        QTest::newRow("data") << "data:image/png;base64,AAAA";
        QTest::newRow("relative") << "/static/a.png";
        // Stickers use this scheme in the HTML the converter writes, yet a body may not name such
        // an address itself.
        QTest::newRow("image provider") << "image://sticker/a-1";
    }
    void refusedImagesNeverBecomeImages()
    {
        QFETCH(QString, address);
        const QList<RichBlock> blocks = blocksOf(QStringLiteral("![替代](") + address + u')');
        QCOMPARE(blocks.size(), 1);
        QCOMPARE(blocks.first().kind, RichBlockKind::Paragraph);
        // The exact comparison also shows that nothing of the refused address is left in the
        // block.
        QCOMPARE(blocks.first().html, QStringLiteral("替代"));
    }

    void codeBlocks()
    {
        const QList<RichBlock> blocks = blocksOf(QStringLiteral("```cpp extra\nint a;\n  <b>\n```\n\n```\n\n```"));
        QCOMPARE(blocks.size(), 2);
        // Code is kept raw: the indent stays and "<b>" is not escaped. Only the line feed before
        // the closing fence goes.
        QCOMPARE(blocks.at(0).code, QStringLiteral("int a;\n  <b>"));
        // Only the first word after the fence names the language; "extra" is dropped.
        QCOMPARE(blocks.at(0).language, QStringLiteral("cpp"));
        // A block of a lone line feed has no text: the view draws it plain, without a copy button.
        QCOMPARE(blocks.at(1).code, QString());
    }

    void tables()
    {
        const QList<RichBlock> blocks =
            blocksOf(QStringLiteral("| 名 | 链接 |\n|---|---|\n| **甲** | [a](https://a.example) |\n| 乙 |\n"));
        QCOMPARE(blocks.size(), 1);
        const RichBlock &table = blocks.first();
        QCOMPARE(table.columns, 2);
        QVERIFY(table.headerRow);
        // The header counts as a row, so the body starts at index 1.
        QCOMPARE(table.rows.size(), 3);
        QCOMPARE(table.rows.at(1).at(0), QStringLiteral("<b>甲</b>"));
        // The last row was written with one cell and is filled up to the two columns, so each row
        // can be read at either column.
        QCOMPARE(table.rows.at(2).size(), 2);
        // Links in cells go into the one table of the whole block, not into one per cell.
        QCOMPARE(table.links, QStringList{QStringLiteral("https://a.example")});
    }

    // A paragraph of very many brackets, or a table row of very many cells, reads as md4c reads it however
    // they are cut short for it.
    void manyBracketsAndCellsReadAsWritten_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("links");

        const QString opening(6000, u'[');
        const QString closing(6000, u']');
        const QString code = uR"(<span style="font-family:monospace; font-size:14px; background-color:#aabbcc">%1</span>)"_s;
        QTest::newRow("brackets around a link") << opening + u"[a](https://a.example/)"_s + closing
                                                << opening + link(u"a"_s, 0) + closing
                                                << QStringList{u"https://a.example/"_s};
        // In each repeat "[]()" is a link without text, which leaves no anchor and no entry in
        // links. What remains is the "![" before it.
        QTest::newRow("![[]() repeated") << u"![[]()"_s.repeated(4000) << u"!["_s.repeated(4000) << QStringList{};
        // 12,000 unmatched brackets come first. Those inside the code must still stay code, and
        // the emphasis after it must still be found.
        QTest::newRow("code and emphasis after them")
            << opening + opening + u" `a[b]` *c*"_s << opening + opening + u" "_s + code.arg(u"a[b]"_s) + u" <i>c</i>"_s
            << QStringList{};
        QTest::newRow("emphasis around pairs") << u"*[a]*"_s.repeated(3000) + opening
                                               << u"<i>[a]</i>"_s.repeated(3000) + opening << QStringList{};
        // The lone "[" belongs to the destination. If it were treated as one of the surplus
        // brackets, the link would be lost or its address changed.
        QTest::newRow("a bracket in a link's destination")
            << closing + closing + u" [a](https://a.example/[b) x"_s << closing + closing + u" "_s + link(u"a"_s, 0) + u" x"_s
            << QStringList{u"https://a.example/[b"_s};
        QTest::newRow("brackets in a bare address")
            << opening + opening + u" https://a.example/[x]y"_s
            << opening + opening + u" "_s + link(u"https://a.example/[x]y"_s, 0) << QStringList{u"https://a.example/[x]y"_s};
        // The "[ ]" of the box becomes the marker and is gone from the text, while the 12,000
        // brackets after it stay.
        QTest::newRow("a task item's box") << u"- [ ] "_s + closing + closing << u"☐ "_s + closing + closing
                                           << QStringList{};

        const QString pipes(1000, u'|');
        // The header sets two columns, so everything after y is dropped, the z at the far end
        // included.
        QTest::newRow("cells past the columns") << u"|a|b|\n|---|---|\n|x|y|"_s + pipes + u"z"_s << u"[a|b][x|y]"_s
                                                << QStringList{};
        // The run counts as a single separator: y is the second cell, and z and w fall past the
        // two columns.
        QTest::newRow("a run of | between cells") << u"|a|b|\n|---|---|\n|x"_s + pipes + u"y|z|w"_s
                                                  << u"[a|b][x|y]"_s << QStringList{};
        // The | between backticks does not end the cell, so p|q is the first cell and r the
        // second.
        QTest::newRow("a | in code") << u"|a|b|\n|-|-|\n|`p|q`|r|"_s + pipes
                                     << u"[a|b]["_s + code.arg(u"p|q"_s) + u"|r]"_s << QStringList{};
        // A row without text is kept and filled with two empty cells, which shown() writes as
        // "[|]".
        QTest::newRow("a row of | alone") << u"|a|b|\n|-|-|\n|"_s + pipes + pipes << u"[a|b][|]"_s << QStringList{};
    }
    void manyBracketsAndCellsReadAsWritten()
    {
        QFETCH(QString, markdown);
        QFETCH(QString, shown);
        QFETCH(QStringList, links);
        const QList<RichBlock> blocks = blocksOf(markdown);
        QCOMPARE(blocks.size(), 1);
        // The fetched column hides the helper of the same name, hence the leading "::".
        QCOMPARE(::shown(blocks.first()), shown);
        QCOMPARE(blocks.first().links, links);
    }

    void hostileNestingIsBounded()
    {
        // 5000 quote levels must still end in a single block with its text intact; the depth it
        // reports is not checked.
        const QString quotes = QString(5000, u'>') + QStringLiteral(" 深处");
        const QList<RichBlock> deep = blocksOf(quotes);
        QCOMPARE(deep.size(), 1);
        QVERIFY(deep.first().html.contains(QStringLiteral("深处")));

        QString emphasis;
        // 6000 emphasis openers that are never closed. Here and for the lists below it is enough
        // that the conversion returns with some blocks.
        for (int i = 0; i < 3000; ++i)
            emphasis += QStringLiteral("*a **b ");
        QVERIFY(!blocksOf(emphasis).isEmpty());

        QString lists;
        // Each item is indented two blanks more than the one before, so the list nests 400 levels
        // deep and the last line starts with 798 blanks.
        for (int i = 0; i < 400; ++i)
            lists += QString(i * 2, u' ') + QStringLiteral("- x\n");
        QVERIFY(!blocksOf(lists).isEmpty());
    }

    void modelFollowsTheBody()
    {
        RichContentModel model;
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        // The body is HTML here, while the next test sets Markdown: setContent() takes both.
        model.setContent(QStringLiteral("<p>甲 <a href=\"https://a.example/x\">链</a></p><p><img src=\"https://cdn.example/p.png\" alt=\"配图\"></p>"));
        // The result comes from another thread, so the check has to keep the event loop running
        // until the reset is seen.
        QTRY_COMPARE(reset.size(), 1);
        QCOMPARE(model.rowCount(), 2);
        QVERIFY(!model.empty());
        QCOMPARE(model.data(model.index(1), RichContentModel::ImageRole).toString(),
                 QStringLiteral("https://cdn.example/p.png"));
        QCOMPARE(model.data(model.index(0), RichContentModel::BodyFirstRole).toBool(), true);
        QCOMPARE(model.data(model.index(1), RichContentModel::BodyLastRole).toBool(), true);
        // linkAddress() takes a row and the href as it stands in that row's HTML. An index past
        // the table, a href that is a full address and a row that does not exist each give an
        // empty string.
        QCOMPARE(model.linkAddress(0, QStringLiteral("#0")), QStringLiteral("https://a.example/x"));
        QCOMPARE(model.linkAddress(0, QStringLiteral("#1")), QString());
        QCOMPARE(model.linkAddress(0, QStringLiteral("https://a.example/x")), QString());
        QCOMPARE(model.linkAddress(5, QStringLiteral("#0")), QString());
        // Blocks are parted by a blank line, and an image is stood in for by its alt text in
        // square brackets.
        QCOMPARE(model.plainText(), QStringLiteral("甲 链\n\n[配图]"));

        // New colours restyle the rows in place, so a list showing them keeps its place.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.setLinkColor(QColor(0x12, 0x34, 0x56));
        // The colour is written into each anchor's HTML, so the new one arrives as changed data.
        // The reset count must still be 1 from the first body.
        QTRY_COMPARE(changed.size(), 1);
        QCOMPARE(reset.size(), 1);
        QVERIFY(model.data(model.index(0), RichContentModel::HtmlRole).toString().contains(QStringLiteral("#123456")));

        model.setContent(QStringLiteral("   "));
        QTRY_VERIFY(!model.converting());
        QVERIFY(model.empty());
        QCOMPARE(model.rowCount(), 0);
    }

    // The body converts on the thread pool; only the result for the latest body and colours applies, and a
    // model gone before its result arrives is not touched.
    void onlyTheLatestConversionApplies()
    {
        RichContentModel model;
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        model.setContent(slowBody());
        // No events have run since setContent(), so the model must report the conversion as soon
        // as it is asked for.
        QVERIFY(model.converting());
        model.setContent(QStringLiteral("[后来的正文](https://a.example/)"));
        // A colour change asks for a conversion too, so the two before it are both out of date by
        // now.
        model.setLinkColor(QColor(0x12, 0x34, 0x56));
        // The slow body may keep the pool busy for longer than the five seconds QTRY_VERIFY waits
        // by default.
        QTRY_VERIFY_WITH_TIMEOUT(!model.converting(), 20000);
        // Late results get their chance to arrive before the count is taken; otherwise a wrongly
        // applied one could come after the check and go unseen.
        settle();
        // Three requests, one reset: the outdated results were dropped, not applied and then
        // replaced.
        QCOMPARE(reset.size(), 1);
        QCOMPARE(model.markdown(), QStringLiteral("[后来的正文](https://a.example/)"));
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.blocks().first().html,
                 QStringLiteral("<a href=\"#0\" style=\"color:#123456; text-decoration:none\">后来的正文</a>"));
    }

    void aModelGoneBeforeItsResultIsLeftAlone()
    {
        auto model = std::make_unique<RichContentModel>();
        QSignalSpy destroyed(model.get(), &QObject::destroyed);
        model->setContent(slowBody());
        // Destroys the model while its conversion is most likely still running. The settle() below
        // then delivers whatever the worker sends, and the test holds if nothing reaches the dead
        // object.
        model.reset();
        settle();
        QCOMPARE(destroyed.size(), 1);
    }

private:
    // Long enough that the GUI thread would stall for it.
    static QString slowBody() { return QStringLiteral("![[]()").repeated(40'000); }

    // Every conversion under way has ended and its result has reached the GUI thread.
    static void settle()
    {
        // Waiting comes first, so that the results are already posted when the loop below delivers
        // them. It covers work on the global pool only.
        QThreadPool::globalInstance()->waitForDone();
        // Handling one event may post another, so a single pass might leave the last one
        // undelivered.
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }
};

// The .moc include has to follow the class: with Q_OBJECT in a .cpp file, moc's output must be
// compiled where the class definition is visible.
KELVU_TEST_MAIN(TestRichContentBlocks)
#include "tst_rich_content_blocks.moc"
